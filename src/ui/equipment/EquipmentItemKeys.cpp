/*
 * Turns the item action keys into work for the selected item. All keys are read first, then the
 * selection is resolved to an entity, and one chain of branches picks at most one action in a
 * fixed order. Actions that take the actor's time go to the front of its queue, while wearing,
 * taking off and dropping go through fields of Equipment, and a light is switched on the spot. The
 * use key is passed on to useItemKeys afterwards, resting works without a selection, and the marks
 * are cleared last.
 */
#include <algorithm>

#include "Kelvane/input/InputManager.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "core/WorldClock.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/ColorText.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/CardTexts.h"

namespace {

// Gameplay keys of the item actions.
constexpr GameplayKey kUseKey = 17;
constexpr GameplayKey kRestKey = 18;
constexpr GameplayKey kSalvageKey = 26;
constexpr GameplayKey kEatKey = 30;
constexpr GameplayKey kEquipKey = 31;
constexpr GameplayKey kDropKey = 32;
constexpr GameplayKey kSplitKey = 34;
constexpr GameplayKey kDrinkKey = 35;
constexpr GameplayKey kFillKey = 36;
constexpr GameplayKey kLightKey = 37;
constexpr GameplayKey kCleanKey = 40;
constexpr GameplayKey kClearKey = 54;
constexpr GameplayKey kRepeatHeldKey = 71;

constexpr int kCorpseEaterKind = 18;
constexpr int kNeverEatsKind = 20;
constexpr int kFoodType = 16;
constexpr int kWaterLiquid = 1;
// From this rarity upwards, salvaging asks for confirmation first.
constexpr int kMythicRarity = 4;
constexpr int kBrokenItemMessage = 116;
constexpr int kTakeOffSound = 29;
constexpr int kNoRoomToSplitMessage = 3;

// The drop sound of an item type: armour, weapons, other things, cloth; none for no type.
int dropSoundOf(int itemType)
{
    switch (itemType) {
    case 0:
        return -1;
    case 1: case 3: case 4: case 7: case 12: case 14:
        return 22;
    case 13: case 15: case 21:
        return 24;
    case 2: case 5: case 6: case 8: case 9: case 10: case 11:
        return 23;
    // Catches every type not listed above, including ones added later.
    default:
        return 25;
    }
}

} // namespace

// Clears both places where a click on the action row can leave a mark, the key bindings and the
// pending production action.
void EquipmentScreen::clearActionMarks()
{
    KeyBindings::instance().clearMarks();
    pressedProductionAction.clear();
}

// Called by input() after the mouse has been handled, so a click and a key in the same frame act
// on the new selection. The shown entity must have Equipment, which input() has checked.
void EquipmentScreen::handleItemKeys(Actor& actor)
{
    KeyBindings& bindings = KeyBindings::instance();
    Kelvane::InputManager& keys = *manager->inputManager;
    // Every key is asked first, so a key of a branch that does not run is still taken this frame.
    const bool salvage = bindings.isPressed(kSalvageKey, keys);
    const bool eat = bindings.isPressed(kEatKey, keys, true);
    const bool equip = bindings.isPressed(kEquipKey, keys);
    const bool drop = bindings.isPressed(kDropKey, keys);
    const bool drink = bindings.isPressed(kDrinkKey, keys);
    const bool fill = bindings.isPressed(kFillKey, keys);
    const bool light = bindings.isPressed(kLightKey, keys, true);
    const bool clean = bindings.isPressed(kCleanKey, keys, true);
    const bool clear = bindings.isPressed(kClearKey, keys);
    const bool split = bindings.isPressed(kSplitKey, keys);
    const bool use = bindings.isPressed(kUseKey, keys, true);

    const int owner = shownEntityOrPlayer();
    Equipment& equipment = manager->getComponent<Equipment>(owner);
    // Selection 23 reads backpack cell 3. No selection, an empty place and an index past the end
    // all give 0, which skips the item keys but not the rest key.
    const std::uint32_t selected =
        selection < 0 ? 0u
        : selection < 20 ? equipment.slots[static_cast<std::size_t>(selection)]
        : static_cast<std::size_t>(selection - 20) < equipment.backpack.size()
            ? equipment.backpack[static_cast<std::size_t>(selection - 20)]
            : 0u;
    const int item = static_cast<int>(selected);
    // A split refused for want of room ends the item's keys for this frame.
    bool refused = false;
    if (item != 0) {
        const auto [race, corpseEater] = shownRace();
        const bool neverEats = CharacterDatabase::instance().getRaceById(race).hasPassiveEffect(kNeverEatsKind);
        const int itemType = ItemHelper::itemTypeOf(*manager, item);
        // The action goes ahead of whatever the actor has queued already, and the selection ends
        // with it.
        const auto queueFront = [&](Action action) {
            actor.actionQueue.push_front(std::move(action));
            selection = -1;
        };

        // A corpse eater takes the second branch and needs only the food item type; others need a
        // Food component, and a race that never eats matches neither unless it is a corpse eater.
        // An unmatched key falls through, so another key pressed in the same frame can still act.
        if (eat && !(corpseEater || neverEats) && manager->has<Food>(item))
            queueFront(Action(ActionType::Eating, "Eat", item, Kelvane::noPosition));
        else if (eat && corpseEater && itemType == kFoodType)
            queueFront(Action(ActionType::Eating, "Consume", item, Kelvane::noPosition));
        else if (equip) {
            // A worn item is taken off, while a carried one is put on. Durability 0 is refused
            // with a message, and food is passed over silently. The selection ends in each of
            // these cases.
            if (selection < 20) {
                equipment.unequipSlotIndex = selection;
                playMenuSound(kTakeOffSound);
            } else if (manager->has<Durability>(item) && manager->getComponent<Durability>(item).current == 0) {
                // The name is the item's own text: escaped before it goes into colour mark-up.
                const std::string name = manager->has<Name>(item) ? manager->getComponent<Name>(item).getFullName() : "";
                ItemHelper::postMessage(kBrokenItemMessage,
                                        colorText(cardText(name), ItemHelper::rarityColour(*manager, item)));
            } else if (itemType != kFoodType) {
                equipment.equipQueue.push_back(selected);
                equipment.equipTargetSlot = ItemHelper::equipSlotForItem(*manager, item, itemType, equipment);
            }
            selection = -1;
        } else if (drop && splitStackPopup.splitStackEntity == 0) {
            // Dropping waits while the split popup is open. The item is only queued here, and its
            // type decides the sound, with a negative value meaning silence.
            equipment.dropQueue.push_back(selected);
            selection = -1;
            if (const int sound = dropSoundOf(itemType); sound >= 0)
                playMenuSound(sound);
        } else if (drink && manager->has<LiquidSource>(item) && manager->has<Consumer>(owner))
            queueFront(Action(ActionType::Drinking, "Drink", item));
        else if (clean && manager->has<LiquidSource>(item)) {
            // Cleaning needs a closed vessel that holds some water. With any other content the key
            // does nothing, yet it still ends the chain.
            const LiquidSource& liquid = manager->getComponent<LiquidSource>(item);
            if (!liquid.open && liquid.liquidType == kWaterLiquid && liquid.amount > 0)
                queueFront(Action(ActionType::Cleaning, "Clean", item));
        } else if (fill && manager->has<Container>(item))
            queueFront(Action(ActionType::Filling, "FillingLiquid", item, Kelvane::noPosition));
        else if (clear && manager->has<Container>(item))
            queueFront(Action(ActionType::Clearing, "ClearContainer", item));
        else if (light && manager->has<LightSource>(item) && selection < 20) {
            // Only a worn light can be switched, which fits clickBackpack putting lights out in
            // the backpack. Lighting one marks the player's field of view as outdated even when
            // the light belongs to another shown entity.
            LightSource& source = manager->getComponent<LightSource>(item);
            source.lit = !source.lit;
            if (source.lit && playerEntityId != 0 && manager->has<Sight>(playerEntityId))
                manager->getComponent<Sight>(playerEntityId).fovDirty = true;
            selection = -1;
        } else if (salvage && manager->has<Name>(item) &&
                   EntityDatabase::instance().isCraftable(manager->getComponent<Name>(item).definitionId)) {
            // Rarity 3 is salvaged straight away and rarity 4 opens the confirmation instead. An
            // item without an Item component gets neither.
            if (manager->has<Item>(item) && manager->getComponent<Item>(item).rarity < kMythicRarity) {
                Action action(ActionType::Salvaging, "Salvage", item, Kelvane::noPosition);
                // Has to be set before the action is moved into the queue. Holding the repeat key
                // as well asks for repeated salvaging.
                action.repeat = bindings.isHeld(kRepeatHeldKey, keys);
                queueFront(std::move(action));
            } else if (manager->has<Item>(item)) {
                openSalvageConfirm(selected, owner);
            }
        } else if (split && manager->has<Stackable>(item)) {
            // The split-off part needs a cell of its own, so an empty one must exist even if the
            // stack is worn. A stack of 1 does not open the popup.
            if (std::find(equipment.backpack.begin(), equipment.backpack.end(), 0u) == equipment.backpack.end()) {
                ItemHelper::postMessage(kNoRoomToSplitMessage);
                refused = true;
            } else if (manager->getComponent<Stackable>(item).count > 1) {
                splitStackPopup.open(selected, owner);
            }
        }
        // Runs even when a branch above has acted and cleared the selection; the item was resolved
        // before that and is passed on directly.
        if (!refused)
            useItemKeys(actor, item, use);
    }

    // Resting joins the back of the queue, so it waits for the actions already there, unlike the
    // item actions put at the front.
    if (bindings.isPressed(kRestKey, keys, true))
        actor.actionQueue.push_back(Action(ActionType::Resting, "Rest"));
    // The action row's marks were for this pass; whatever they pressed, none outlives it.
    clearActionMarks();
}
