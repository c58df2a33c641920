/*
 * Asks whether an item should be salvaged and, on a yes, queues that action on the entity the
 * question was opened for. The item and its owner are kept in two fields that are set and cleared
 * together, and an item of 0 means that no question is open. Nothing is salvaged here: the confirm
 * button only adds an entry to the owner's action queue. drawUI draws the question in each pass
 * until it is confirmed, closed or dismissed with Escape.
 */
#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/equipment/PopupButtons.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/tooltips/CardTexts.h"

namespace {

constexpr int kSalvageBoxImage = 34;
constexpr int kSalvageButtonSheet = 54;
constexpr int kSalvageTitleMessage = 81;
constexpr int kSalvageQuestionMessage = 53;
constexpr int kSalvageConfirmMessage = 179;
constexpr int kCaptionColourType = 6;
// The box is at least this large in interface units, whatever size the box picture has: the question
// names the item and has to be read.
constexpr float kLeastBoxWidth = 160.0f;
constexpr float kLeastBoxHeight = 80.0f;

} // namespace

// Only records the question, which the next drawUI shows. A second call replaces a question still
// open.
void EquipmentScreen::openSalvageConfirm(std::uint32_t item, int owner)
{
    salvageConfirmEntity = item;
    salvageConfirmOwner = owner;
}

Kelvane::Rect EquipmentScreen::salvageBox() const
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const Kelvane::Texture& image = AssetRegistry::instance().getUiImage(kSalvageBoxImage);
    // Takes the larger of picture and minimum for each side on its own, then scales. A picture of
    // 120 by 100 at scale 2 gives 320 by 200, which a window of 1920 by 1080 places at 800, 440.
    const float bw = std::floor(std::max(static_cast<float>(image.width), kLeastBoxWidth) * s);
    const float bh = std::floor(std::max(static_cast<float>(image.height), kLeastBoxHeight) * s);
    return Kelvane::Rect(std::round(static_cast<float>(settings.resolution.x) / 2.0f - bw / 2.0f),
                         std::round(static_cast<float>(settings.resolution.y) / 2.0f - bh / 2.0f), bw, bh);
}

// True tells drawUI to clear the selection. Closing the question without confirming returns false,
// so the item stays selected.
bool EquipmentScreen::drawSalvageConfirm(Kelvane::Renderer& renderer)
{
    if (salvageConfirmEntity == 0 || manager->inputManager == nullptr)
        return false;
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    Kelvane::InputManager& input = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(input);
    const int item = static_cast<int>(salvageConfirmEntity);
    const Kelvane::Rect box = salvageBox();
    // The y axis points up, so the top edge is y plus height and the text lines are placed by
    // subtracting from it.
    const float top = box.y() + box.height;
    const float centre = std::floor(box.width / 2.0f + box.x());

    const Kelvane::TextLabel& titleMessage = MessageDatabase::instance().getMessage(kSalvageTitleMessage);
    Kelvane::TextLabel title(cardMessage(kSalvageTitleMessage), titleMessage.color, 1);
    renderer.drawText(title, {centre, std::floor(top - fh - 6.0f * s)}, 200.2f);
    // The item's name is its own text: escaped before it meets the rarity colour.
    const Kelvane::TextLabel& questionMessage = MessageDatabase::instance().getMessage(kSalvageQuestionMessage);
    Kelvane::TextLabel question(cardMessage(kSalvageQuestionMessage) + ItemHelper::itemDisplayName(*manager, item),
                                questionMessage.color, 1);
    // The margin of 60 is not scaled: a box 320 wide wraps the question at 260.
    question.wrapWidth = static_cast<int>(box.width - 60.0f);
    renderer.drawText(question, {centre, std::floor(top - 2.0f * fh - 12.0f * s)}, 200.2f);
    // Popups are drawn before the tab's panels, so depth has to keep them in front: values around
    // 200 here against about 20 for the panels.
    renderer.drawTexture(box, assets.getUiImage(kSalvageBoxImage), 200.1f, Kelvane::WHITE);

    PopupButton confirm;
    const float buttonW = std::floor(82.0f * s);
    // Centred across the box and 8 units above its lower edge. At scale 2, a box at 800, 440 that
    // is 320 wide gets a button 164 wide at 878, 456.
    confirm.rect = Kelvane::Rect(std::round(box.x() + box.width / 2.0f - buttonW / 2.0f), std::floor(box.y() + 8.0f * s),
                                 buttonW, std::floor(14.0f * s));
    confirm.sheet = kSalvageButtonSheet;
    confirm.depth = 200.3f;
    confirm.captionMessage = kSalvageConfirmMessage;
    confirm.captionColour = assets.getColor(kCaptionColourType);
    if (drawPopupConfirmButton(renderer, input, pointer, confirm)) {
        // The one it was asked for, even if the tab shows someone else by now.
        const int owner = salvageConfirmOwner;
        // The owner may have gone while the question was open. Then nothing is queued, but the
        // question still closes.
        if (owner != 0 && manager->entities.contains(owner) && manager->has<Actor>(owner))
            manager->getComponent<Actor>(owner).actionQueue.push_back(
                Action(ActionType::Salvaging, "Salvage", item));
        salvageConfirmEntity = 0;
        salvageConfirmOwner = 0;
        return true;
    }
    drawSalvageCloseButton(renderer, pointer, box);
    return false;
}

// The input manager is used without a test, so the caller must have checked it, as
// drawSalvageConfirm does.
void EquipmentScreen::drawSalvageCloseButton(Kelvane::Renderer& renderer, glm::vec2 pointer, const Kelvane::Rect& box)
{
    const float s = GlobalSettings::instance().getUiScale();
    if (drawPopupCloseButton(renderer, *manager->inputManager, pointer, box, std::floor(10.0f * s), 200.5f)) {
        salvageConfirmEntity = 0;
        salvageConfirmOwner = 0;
    }
}
