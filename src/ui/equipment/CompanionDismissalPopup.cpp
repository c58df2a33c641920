/*
 * Draws the box that asks whether a companion should leave the party, and carries out the answer.
 * The box is open while dismissCompanionEntity is not 0, and each call draws one frame of it and
 * checks its two buttons. Confirming removes the companion's Party component and turns the screen
 * back to the player; the close button just sets the id back to 0.
 */
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Name.h"
#include "components/Party.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/equipment/PopupButtons.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/tooltips/CardTexts.h"

namespace {

constexpr int kDismissalBoxImage = 34;
constexpr int kDismissalButtonSheet = 54;
constexpr int kDismissalTitleMessage = 617;
constexpr int kDismissalQuestionMessage = 618;
constexpr int kDismissalConfirmMessage = 179;
constexpr int kDismissalCaptionColourType = 6;

} // namespace

// Returns true in the one frame where the dismissal is confirmed, which tells the caller that
// shownEntity and selection have changed under it. A closed box, an open one and a cancelled one
// all give false.
bool EquipmentScreen::drawCompanionDismissal(Kelvane::Renderer& renderer)
{
    if (dismissCompanionEntity == 0 || manager->inputManager == nullptr)
        return false;
    AssetRegistry& assets = AssetRegistry::instance();
    MessageDatabase& messages = MessageDatabase::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    Kelvane::InputManager& input = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(input);
    const int companion = dismissCompanionEntity;
    // The same box as the salvage question: the name has to be read whole.
    const Kelvane::Rect box = salvageBox();
    // The y axis points up, so the texts are placed by subtracting from the top edge. With the top
    // at 500, a font height of 20 and a scale of 2, the title is at 468 and the question at 436.
    const float top = box.y() + box.height;
    const float centre = std::floor(box.width / 2.0f + box.x());

    const Kelvane::TextLabel& titleMessage = messages.getMessage(kDismissalTitleMessage);
    Kelvane::TextLabel title(cardMessage(kDismissalTitleMessage), titleMessage.color, 1);
    renderer.drawText(title, {centre, std::floor(top - fh - 6.0f * s)}, 200.2f);
    const std::string name =
        manager->has<Name>(companion) ? manager->getComponent<Name>(companion).getFullName() : std::string();
    Kelvane::TextLabel question(formatCardMessage(kDismissalQuestionMessage, name),
                                messages.getMessage(kDismissalQuestionMessage).color, 1);
    question.wrapWidth = static_cast<int>(box.width - 60.0f);
    renderer.drawText(question, {centre, std::floor(top - 2.0f * fh - 12.0f * s)}, 200.2f);
    // Submitted after the texts, yet it lies behind them: its depth of 200.1 is below their 200.2.
    renderer.drawTexture(box, assets.getUiImage(kDismissalBoxImage), 200.1f, Kelvane::WHITE);

    PopupButton confirm;
    const float buttonW = std::floor(82.0f * s);
    confirm.rect = Kelvane::Rect(std::round(box.x() + box.width / 2.0f - buttonW / 2.0f), std::floor(box.y() + 8.0f * s),
                                 buttonW, std::floor(14.0f * s));
    confirm.sheet = kDismissalButtonSheet;
    confirm.depth = 200.3f;
    confirm.captionMessage = kDismissalConfirmMessage;
    confirm.captionColour = cardColour(kDismissalCaptionColourType);
    if (drawPopupConfirmButton(renderer, input, pointer, confirm)) {
        // One that left the party meanwhile only closes the box.
        if (manager->entities.contains(companion) && manager->has<Party>(companion))
            manager->removeComponent(companion, Kelvane::componentTypeId<Party>);
        // Done even if the companion had already left. The selection is an index into the shown
        // entity's items, so it is dropped along with the switch to the player.
        dismissCompanionEntity = 0;
        shownEntity = playerEntityId;
        selection = -1;
        return true;
    }
    // Reached when confirm was not pressed, so one click cannot answer both ways.
    if (drawPopupCloseButton(renderer, input, pointer, box, std::floor(10.0f * s), 200.5f))
        dismissCompanionEntity = 0;
    return false;
}
