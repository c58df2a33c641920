/*
 * Runs a modal box that divides one item stack between the original entity and a new one. Opening
 * zeroes both amounts; the next input pass sees that they do not add up to the stack's count and
 * sets up the slider, so input has to be handled before the first drawing for the confirm button
 * to have something to split. From then on the slider moves units between the two amounts while
 * their sum stays the count. Drawing also reads the buttons, and confirming hands the right amount
 * to the static split, which does its checks before it creates anything.
 */
#include "ui/items/ItemSlots.h"
#include "ui/equipment/SplitStackPopup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Craftable.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/PopupButtons.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/menu/MenuSound.h"

namespace {

constexpr int kSplitBackgroundImage = 9;
constexpr int kNumberBoxImage = 102;
constexpr int kSplitButtonSheet = 31;
constexpr int kSplitTitleMessage = 497;
constexpr int kConfirmMessage = 179;
constexpr int kNoRoomMessage = 3;
constexpr int kSplitTextColourType = 1;
constexpr int kSliderGrabSound = 33;

// An entity that is gone or has no Stackable counts as 0, which makes handleInput close the popup.
int stackCount(Manager& manager, std::uint32_t item)
{
    const int id = static_cast<int>(item);
    return manager.entities.contains(id) && manager.has<Stackable>(id) ? manager.getComponent<Stackable>(id).count : 0;
}

} // namespace

SplitStackPopup::SplitStackPopup()
{
    splitSlider.trackWidth = 70.0f;
    splitSlider.trackHeight = 5.0f;
    splitSlider.knobWidth = 4.0f;
    splitSlider.knobHeight = 7.0f;
    splitSlider.fillThickness = 1;
    splitSlider.padX = 3.0f;
    splitSlider.padY = 2.0f;
}

void SplitStackPopup::open(std::uint32_t item, int owner)
{
    splitStackEntity = item;
    splitOwner = owner;
    // A sum of 0 cannot match a stack of two or more, so the next handleInput sets the amounts and
    // slider afresh, even if the new stack has the same count as the last one.
    splitLeftAmount = 0;
    splitRightAmount = 0;
}

void SplitStackPopup::close()
{
    splitStackEntity = 0;
    splitLeftAmount = 0;
    splitRightAmount = 0;
    splitOwner = 0;
}

void SplitStackPopup::handleInput(Manager& manager)
{
    if (splitStackEntity == 0)
        return;
    const int count = stackCount(manager, splitStackEntity);
    if (count <= 1) {
        close();
        return;
    }
    // The sum serves as the remembered count. If a stack of 10 drops to 9 while the popup is open,
    // the sum no longer fits and the amounts restart at 8 and 1.
    if (count != splitLeftAmount + splitRightAmount) {
        splitLeftAmount = count - 1;
        splitRightAmount = 1;
        splitSlider.minimum = 0;
        splitSlider.maximum = count;
        // The slider outlives each opening, so it may hold a value from a larger stack, such as 12
        // against a new maximum of 5. That is put back in range before the value is set to 1.
        if (splitSlider.value < 0 || splitSlider.value > count)
            splitSlider.value = 0;
        splitSlider.setValue(1);
    }
    if (manager.inputManager == nullptr)
        return;
    splitSlider.handleInput(
        *manager.inputManager, interfacePointer(*manager.inputManager),
        [this](int value) {
            // The left amount has to be worked out first, while the old right amount still stands.
            // With 9 and 1, moving to 4 gives 9 + 1 - 4 = 6 on the left, then 4 on the right.
            splitLeftAmount = splitLeftAmount + splitRightAmount - value;
            splitRightAmount = value;
        },
        [] { playMenuSound(kSliderGrabSound); });
}

bool SplitStackPopup::draw(Kelvane::Renderer& renderer, Manager& manager)
{
    if (splitStackEntity == 0 || manager.inputManager == nullptr)
        return false;
    AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const float W = static_cast<float>(settings.resolution.x);
    const float H = static_cast<float>(settings.resolution.y);
    const float fh = static_cast<float>(renderer.getFontHeight());
    Kelvane::InputManager& input = *manager.inputManager;
    const glm::vec2 pointer = interfacePointer(input);
    const Kelvane::Color textColour = assets.getColor(kSplitTextColourType);
    const Kelvane::Rect whole(0.0f, 0.0f, 1.0f, 1.0f);

    const float bw = std::floor(160.0f * s);
    const float bh = std::floor(80.0f * s);
    // Centred on the screen: at 1920 by 1080 and scale 2 the box is 320 by 160 and starts at 800,
    // 460.
    box = Kelvane::Rect(std::round(W / 2.0f - bw / 2.0f), std::round(H / 2.0f - bh / 2.0f), bw, bh);
    const float side = std::floor(20.0f * s);
    const float numbersBottom = std::floor(box.y() + 30.0f * s);
    // The right box starts 40 units from the edge and is 20 wide, so it keeps the same 20 unit
    // margin as the left one.
    const Kelvane::Rect numberBoxes[2] = {
        Kelvane::Rect(std::floor(box.x() + 20.0f * s), numbersBottom, side, side),
        Kelvane::Rect(std::floor(box.x() + bw - 40.0f * s), numbersBottom, side, side)};

    // The title has no wrap width: a long name is cut at the box's edges.
    const int item = static_cast<int>(splitStackEntity);
    const std::string name = manager.has<Name>(item) ? manager.getComponent<Name>(item).getFullName() : "";
    const Kelvane::TextLabel& titleMessage = MessageDatabase::instance().getMessage(kSplitTitleMessage);
    Kelvane::TextLabel title(titleMessage.text + name, textColour, 1);
    // The item's name is shown as it is, without its brackets being read as mark-up.
    title.parseMarkup = false;
    const Kelvane::Rect divider =
        drawDivider(renderer, {std::floor(box.x()), std::floor(box.y() + bh - 10.0f * s - fh)}, box, 180.0f);
    renderer.drawTextAt(title,
                        {std::floor(divider.x() + divider.width / 2.0f), std::floor(divider.y() + divider.height + 4.0f * s)},
                        box, 200.2f);

    // Depth, not call order, decides what covers what: the title drawn above lies at 200.2, over
    // this background at 200.1.
    renderer.drawTexture(box, assets.getUiImage(kSplitBackgroundImage), 200.1f, Kelvane::WHITE);
    const int amounts[2] = {splitLeftAmount, splitRightAmount};
    for (int k = 0; k < 2; ++k) {
        renderer.drawTexture(numberBoxes[k], assets.getUiImage(kNumberBoxImage), 200.1f, Kelvane::WHITE);
        Kelvane::TextLabel number(fmt::format("{}", amounts[k]), textColour, 1);
        renderer.drawText(number,
                          {numberBoxes[k].x() + side / 2.0f, std::floor(numberBoxes[k].y() + side / 2.0f - fh / 2.0f)},
                          200.2f);
    }

    splitSlider.trackTexture = assets.getUiImage(kSliderTrackImage);
    splitSlider.fillTexture = assets.getUiImage(kSliderFillImage);
    splitSlider.knobTexture = assets.getUiImage(kSliderKnobImage);
    splitSlider.knobHoveredTexture = assets.getUiImage(kSliderKnobHoverImage);
    splitSlider.draw(renderer,
                     {std::floor(box.x() + bw / 2.0f - splitSlider.track.width / 2.0f), std::floor(box.y() + 36.0f * s)},
                     200.3f, s, Kelvane::Rect());

    PopupButton confirm;
    confirm.rect = Kelvane::Rect(std::floor(box.x() + bw / 2.0f - std::floor(82.0f * s) / 2.0f),
                                 std::floor(box.y() + 7.0f * s), std::floor(82.0f * s), std::floor(14.0f * s));
    confirm.sheet = kSplitButtonSheet;
    confirm.depth = 200.3f;
    confirm.captionMessage = kConfirmMessage;
    confirm.captionColour = textColour;
    bool result = false;
    if (drawPopupConfirmButton(renderer, input, pointer, confirm)) {
        // The slider reaches both 0 and the full count. Either end leaves nothing to split, so
        // confirming there just closes the popup, and false tells the caller that no split was
        // made.
        if (splitLeftAmount == 0 || splitRightAmount == 0) {
            close();
            return false;
        }
        splitStack(manager, item, splitOwner, splitRightAmount);
        close();
        result = true;
    }
    if (drawPopupCloseButton(renderer, input, pointer, box, std::floor(12.0f * s), 200.5f)) {
        close();
        result = true;
    }
    // The darkening sheet over the whole screen lies at 199, below the box although it is drawn
    // last.
    renderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, W, H), assets.getUiImage(kSplitBackgroundImage), 199.0f,
                         Kelvane::Color(0, 0, 0, 33), whole);
    return result;
}

bool SplitStackPopup::splitStack(Manager& manager, int item, int owner, int right)
{
    if (owner == 0 || !manager.entities.contains(owner) || !manager.has<Equipment>(owner) ||
        !manager.has<Stackable>(item) || !manager.has<Name>(item))
        return false;
    const int count = manager.getComponent<Stackable>(item).count;
    // Both stacks must end up with at least one unit: for a count of 10 the right part may be 1 to
    // 9.
    if (right <= 0 || right >= count)
        return false;
    {
        // A full backpack is found out before the entity exists, so there is nothing to undo. The
        // reference is kept to this block because it may not be valid after the creation below.
        const Equipment& equipment = manager.getComponent<Equipment>(owner);
        if (std::find(equipment.backpack.begin(), equipment.backpack.end(), 0u) == equipment.backpack.end()) {
            ItemHelper::postMessage(kNoRoomMessage);
            return false;
        }
    }
    // Made off the map: the new stack goes straight into the backpack and never shows on a tile.
    Kelvane::GridPosition at{0, 0, 0};
    // The item's own position is preferred, then the owner's. If neither has one, the part is made
    // at 0, 0, 0 with region -1.
    int region = -1;
    if (manager.has<Position2D>(item)) {
        at = manager.getComponent<Position2D>(item).grid();
        region = manager.getComponent<Position2D>(item).region;
    } else if (manager.has<Position2D>(owner)) {
        at = manager.getComponent<Position2D>(owner).grid();
        region = manager.getComponent<Position2D>(owner).region;
    }
    const std::string definition = manager.getComponent<Name>(item).definitionId;
    // The ingredients are handed on so that the new part is created from the same materials as the
    // original.
    const IngredientMap ingredients =
        manager.has<Craftable>(item) ? manager.getComponent<Craftable>(item).ingredients : IngredientMap{};
    const int part = EntityDatabase::instance().createEntity(definition, at, manager, 0, region, 0, ingredients);
    if (part == 0)
        return false;
    ItemHelper::copyStackIdentity(manager, item, part);
    // Written after the identity is copied, so the part holds exactly the requested units whatever
    // count it had until then.
    manager.getOrAdd<Stackable>(part).count = right;
    ItemHelper::grantItemAbility(manager, owner, part);
    // The components the new entity got may have moved the owner's: look them up again.
    Equipment& equipment = manager.getComponent<Equipment>(owner);
    // If the part finds no place, the ability granted for it is taken back before the entity is
    // destroyed. The original stack has not been reduced yet, so no units are lost.
    if (!ItemHelper::putInContainer(manager, part, equipment, false, false)) {
        ItemHelper::removeTemporaryAbility(manager, owner, part);
        manager.destroyEntity(part);
        return false;
    }
    // The original shrinks once the part is stored: splitting 4 from 10 leaves 6. The weight is
    // summed after this, when both counts are final.
    manager.getComponent<Stackable>(item).count = count - right;
    ItemHelper::recomputeCarriedWeight(manager, equipment);
    return true;
}
