/*
 * Turns mouse and key input on the equipment screen into changes of the selection and of the worn
 * and carried items. The same click handlers run on a press and again on the release, and tell the
 * two apart by mouseHeld, so both click-then-click and dragging work. Wearing and taking off by a
 * second press are only requested, through equipQueue, equipTargetSlot and unequipSlotIndex, while
 * moves within the backpack, putting a worn item into an empty cell and swapping hands happen at
 * once. A stale selection is dropped first, because the handlers use it as an index.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "components/Actor.h"
#include "components/Armor.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Name.h"
#include "components/Stackable.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/EquipmentSlotFigure.h"
#include "ui/menu/MenuSound.h"

namespace {

constexpr int kEquipmentClickSound = 33;
constexpr int kPutAwaySound = 25;
constexpr int kRightMouseButton = 3;
constexpr int kLeftHandSlot = 7;
constexpr int kRightHandSlot = 8;
// Food and drink stack whatever they were made of.
constexpr int kFoodItemType = 16;
constexpr int kDrinkItemType = 17;


} // namespace

// Each popup is open exactly while its entity is not 0. New left presses on the screen are ignored
// during that time.
bool EquipmentScreen::popupOpen() const
{
    return salvageConfirmEntity != 0 || splitStackPopup.splitStackEntity != 0 || dismissCompanionEntity != 0;
}

// Resetting mouseHeld as well means that letting go of the button afterwards is not handled as a
// second click.
void EquipmentScreen::clearSelection()
{
    selection = -1;
    mouseHeld = false;
    heldTime = 0.0f;
}

// Drops the selection when another entity is shown or the backpack has become too short. With 10
// cells, selection 29 is the last valid one and 30 is dropped. A selectionShownFor of 0 means no
// entity was noted yet, so the selection is kept.
void EquipmentScreen::dropStaleSelection(const Equipment& equipment)
{
    if ((selectionShownFor != 0 && selectionShownFor != shownEntity) ||
        (selection >= 20 && static_cast<std::size_t>(selection - 20) >= equipment.backpack.size()))
        clearSelection();
    selectionShownFor = shownEntity;
}

void EquipmentScreen::input()
{
    const int owner = shownEntityOrPlayer();
    if (owner == 0 || manager->inputManager == nullptr || !manager->has<Equipment>(owner))
        return;
    dropStaleSelection(manager->getComponent<Equipment>(owner));
    Kelvane::InputManager& keys = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(keys);

    const bool pressed = keys.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON, false) && !popupOpen();
    // Captured keyboard input counts as the button being up, so a drag under way ends as if it had
    // been released.
    const bool buttonDown = keys.isKeyDown(Kelvane::LEFT_MOUSE_BUTTON) && !keys.keyboardCaptured;
    if (pressed || (mouseHeld && !buttonDown)) {
        // Set before the handlers run, since they read it: true means this pass is a press, false
        // a release. They may also set it to false to end the press early.
        mouseHeld = buttonDown;
        clickEquipmentSlot(pointer);
        clickBackpack(pointer);
        giveDraggedItemToCompanion(pointer);
        // Reached on a release and also when a handler has finished the press itself; either way
        // the next press starts its drag time from zero.
        if (!mouseHeld) {
            keys.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            heldTime = 0.0f;
        }
    }

    // The item keys queue actions on an Actor. Without one the marks still have to go, or they
    // would wait for a later pass.
    if (manager->has<Actor>(owner))
        handleItemKeys(manager->getComponent<Actor>(owner));
    else
        clearActionMarks();

    if (keys.isKeyPressed(kRightMouseButton, false))
        clearSelection();

    splitStackPopup.handleInput(*manager);

    // Closes the salvage and dismiss popups only; the split popup gets its own input in the call
    // above.
    if ((salvageConfirmEntity != 0 || dismissCompanionEntity != 0) && keys.isKeyPressed(27)) {
        salvageConfirmEntity = 0;
        salvageConfirmOwner = 0;
        dismissCompanionEntity = 0;
        keys.consumeKey(27);
    }

    const auto dragStarted = [] { playMenuSound(kEquipmentClickSound); };
    statsScroll.handleInput(keys, pointer, dragStarted);
    backpackScroll.handleInput(keys, pointer, dragStarted);
}

// Handles a press or release over a worn slot, depending on what is already chosen. input() has
// checked that the owner has Equipment.
void EquipmentScreen::clickEquipmentSlot(glm::vec2 pointer)
{
    const int owner = shownEntityOrPlayer();
    Equipment& equipment = manager->getComponent<Equipment>(owner);
    // Disabled slots come from the owner's entity template. An owner without a Name has none
    // disabled.
    const std::vector<int> disabled =
        manager->has<Name>(owner)
            ? EntityTemplates::instance().getDisabledSlots(manager->getComponent<Name>(owner).definitionId)
            : std::vector<int>{};
    for (int slot = 0; slot < static_cast<int>(kWornSlotCount); ++slot) {
        if (!equipmentSlotRect(equipmentPanelRect, slot, cellSize).contains(pointer))
            continue;
        if (std::find(disabled.begin(), disabled.end(), slot) != disabled.end())
            continue;
        const int chosen = selection;
        if (chosen == slot && mouseHeld) {
            // A second press on the worn item takes it off.
            equipment.unequipSlotIndex = slot;
            selection = -1;
            playMenuSound(kEquipmentClickSound);
            return;
        }
        // Below 20 covers both another worn slot and -1, nothing chosen.
        if (chosen < 20) {
            const bool hands = (chosen == kLeftHandSlot && slot == kRightHandSlot) ||
                               (chosen == kRightHandSlot && slot == kLeftHandSlot);
            const std::uint32_t left = equipment.slots[kLeftHandSlot];
            // Hands may swap when the left one is empty or holds something other than armour. With
            // slot 8 chosen and slot 7 empty, a click on 7 moves the item across.
            if (hands && (left == 0 || !manager->has<Armor>(static_cast<int>(left)))) {
                std::swap(equipment.slots[kLeftHandSlot], equipment.slots[kRightHandSlot]);
                clearSelection();
                playMenuSound(kEquipmentClickSound);
                return;
            }
            if (equipment.slots[static_cast<std::size_t>(slot)] == 0)
                return;
            selection = slot;
            playMenuSound(kEquipmentClickSound);
            return;
        }
        const std::size_t entry = static_cast<std::size_t>(chosen - 20);
        const std::uint32_t item = entry < equipment.backpack.size() ? equipment.backpack[entry] : 0u;
        if (item == 0 || !manager->has<Name>(static_cast<int>(item))) {
            selection = -1;
            mouseHeld = false;
            continue;
        }
        // Merging is tried before wearing, so a stack dropped on a matching worn stack joins it
        // instead of replacing it. If neither is possible the item stays in the backpack, but the
        // selection still ends.
        if (!tryMergeStacks(item, equipment, slot)) {
            const int type = ItemHelper::itemTypeOf(*manager, static_cast<int>(item));
            if (ItemHelper::canEquipInSlot(*manager, owner, static_cast<int>(item), type, slot, equipment)) {
                equipment.equipQueue.push_back(item);
                equipment.equipTargetSlot = slot;
            }
        }
        selection = -1;
        mouseHeld = false;
        playMenuSound(kEquipmentClickSound);
        return;
    }
}

// Handles a press or release over a backpack cell. With nothing chosen, a press picks the item up;
// with a worn slot chosen, the item there is exchanged or put away; with another cell chosen, the
// items are moved, merged or swapped.
void EquipmentScreen::clickBackpack(glm::vec2 pointer)
{
    const int owner = shownEntityOrPlayer();
    Equipment& equipment = manager->getComponent<Equipment>(owner);
    const float offset = backpackScroll.getOffset();
    for (int k = 0; k < static_cast<int>(equipment.backpack.size()); ++k) {
        const Kelvane::Rect placed = inventoryCellRect(cellSize, k, backpackPanelRect);
        const Kelvane::Rect cell(placed.x(), placed.y() + offset, placed.width, placed.height);
        if (!cell.contains(pointer))
            continue;
        const std::size_t index = static_cast<std::size_t>(k);
        const int chosen = selection;
        const std::uint32_t here = equipment.backpack[index];
        if (chosen >= 0 && chosen < 20 && here != 0) {
            // Onto a carried item: it is worn instead, and the worn one comes back here.
            const int type = ItemHelper::itemTypeOf(*manager, static_cast<int>(here));
            if (ItemHelper::canEquipInSlot(*manager, owner, static_cast<int>(here), type, chosen, equipment)) {
                equipment.equipQueue.push_back(here);
                equipment.equipTargetSlot = chosen;
            }
            selection = -1;
            playMenuSound(kEquipmentClickSound);
            continue;
        }
        // A second press on the chosen cell lets it go. The release of the first press also lands
        // here but with mouseHeld false, so it passes through and the item stays chosen for the
        // item keys.
        if (chosen == 20 + k && mouseHeld) {
            selection = -1;
            playMenuSound(kEquipmentClickSound);
            continue;
        }
        if (chosen == -1) {
            if (mouseHeld && here != 0) {
                selection = 20 + k;
                playMenuSound(kEquipmentClickSound);
            }
            continue;
        }
        if (here == 0 && chosen >= 20) {
            const std::size_t from = static_cast<std::size_t>(chosen - 20);
            // Cells are moved, not erased: with 25 chosen and a release on empty cell 2, cell 2
            // takes the item and cell 5 becomes 0, while the others keep their index.
            equipment.backpack[index] = equipment.backpack[from];
            equipment.backpack[from] = 0;
            selection = -1;
        } else if (here == 0) {
            // This way of taking off bypasses unequipSlotIndex, so the item's temporary ability
            // and the inventory state are updated right here, after the slot has been emptied.
            const std::uint32_t worn = equipment.slots[static_cast<std::size_t>(chosen)];
            equipment.backpack[index] = worn;
            equipment.slots[static_cast<std::size_t>(chosen)] = 0;
            ItemHelper::removeTemporaryAbility(*manager, owner, static_cast<int>(worn));
            ItemHelper::refreshInventoryState(*manager, owner);
            selection = -1;
        } else if (chosen != 20 + k) {
            const std::size_t from = static_cast<std::size_t>(chosen - 20);
            // The target is passed in selection numbering, hence 20 + k. A successful merge clears
            // the selection itself.
            if (!tryMergeStacks(equipment.backpack[from], equipment, 20 + k)) {
                std::swap(equipment.backpack[index], equipment.backpack[from]);
                selection = -1;
            }
        }
        // Read again because the cell may hold another item by now. A light source laid into the
        // backpack goes out.
        const int now = static_cast<int>(equipment.backpack[index]);
        if (now != 0 && manager->has<LightSource>(now))
            manager->getComponent<LightSource>(now).lit = false;
        playMenuSound(kPutAwaySound);
    }
}

// Returns false with nothing changed unless both items are stacks of the same definition with the
// same ingredients, or of food or drink. An item is refused as its own target, since it would
// otherwise add its count to itself and be used up.
bool EquipmentScreen::tryMergeStacks(std::uint32_t dragged, Equipment& equipment, int target)
{
    const int item = static_cast<int>(dragged);
    if (!manager->has<Stackable>(item) || !manager->has<Name>(item))
        return false;
    const std::uint32_t onto = target < 20 ? equipment.slots[static_cast<std::size_t>(target)]
                                           : equipment.backpack[static_cast<std::size_t>(target - 20)];
    const int other = static_cast<int>(onto);
    if (onto == 0 || other == item || !manager->has<Name>(other) || !manager->has<Stackable>(other))
        return false;
    if (manager->getComponent<Name>(other).definitionId != manager->getComponent<Name>(item).definitionId)
        return false;
    const int type = ItemHelper::itemTypeOf(*manager, item);
    if (!ItemHelper::sameIngredients(*manager, item, other) && type != kFoodItemType && type != kDrinkItemType)
        return false;
    // Dragging 5 onto 7 makes the target 12 at once, while the dragged stack falls to 1 and is
    // listed in usedUpItems.
    Stackable& stack = manager->getComponent<Stackable>(item);
    manager->getComponent<Stackable>(other).count += stack.count;
    // The emptied stack keeps one unit for the destroying system to take, so the sum is whole once it ran.
    stack.count = 1;
    equipment.usedUpItems.push_back(dragged);
    selection = -1;
    return true;
}
