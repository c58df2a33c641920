/*
 * Turns key presses and clicks in the action row into actions for one item of the equipment.
 * useItemKeys first tries production, then repair, and finally the use of the item, which is open
 * only to the player. Production, repair and reading are put at the front of the actor's queue,
 * while an ability is readied on the ability bar instead. Keys are consumed once they have started
 * an action, and selection is cleared after production or use.
 */
#include <algorithm>
#include <string>

#include "Kelvane/input/InputManager.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Usable.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/crafting/Recipes.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentScreen.h"

namespace {

constexpr GameplayKey kRepeatActionHeldKey = 71;
constexpr int kBarFullMessage = 291;
// The player's state while an ability waits for its target.
constexpr int kChoosingTarget = 2;

} // namespace

// The shown entity must have Equipment as soon as an action's key or cap is pressed, because the
// tool check reads it without testing.
void EquipmentScreen::useItemKeys(Actor& actor, int item, bool usePressed)
{
    const int owner = shownEntityOrPlayer();
    Kelvane::InputManager& keys = *manager->inputManager;
    KeyBindings& bindings = KeyBindings::instance();
    CharacterDatabase& characters = CharacterDatabase::instance();
    const Kelvane::GridPosition here =
        manager->has<Position2D>(owner) ? manager->getComponent<Position2D>(owner).grid() : Kelvane::noPosition;
    const std::string race = shownRace().first;
    // A production action of the equipment that this entity may do with the tools at hand, on its key
    // or its cap in the action row.
    const auto keyedAction = [&](const ProductionAction& action) {
        // The cap is compared by action id, so it also works for an action with a negative key,
        // which has no key of its own. The tool check comes last and runs only for an action that
        // passed all other tests.
        const bool pressed = (!pressedProductionAction.empty() && action.id == pressedProductionAction) ||
                             (action.actionKey >= 0 && keys.isKeyPressed(static_cast<std::uint32_t>(action.actionKey)));
        if (!action.equipment || !pressed)
            return false;
        if (!action.raceRestriction.empty() &&
            std::find(action.raceRestriction.begin(), action.raceRestriction.end(), race) == action.raceRestriction.end())
            return false;
        return hasToolAvailable(*manager, RegionMap::instance(), owner, manager->getComponent<Equipment>(owner),
                                action.requiredTool);
    };

    if (manager->has<Producer>(item) && manager->has<Name>(item)) {
        const ProductTable products = EntityTemplates::instance().getProducts(manager->getComponent<Name>(item).definitionId);
        // Only the first matching action is queued; the break keeps one press from starting two
        // productions.
        for (const ProductionAction& action : characters.productionActions) {
            if (!products.contains(action.id) || !keyedAction(action))
                continue;
            Action producing(ActionType::Production, "Producing", item, here);
            producing.productionAction = action.id;
            producing.startTime = WorldClock::instance().minute;
            producing.repeat = bindings.isHeld(kRepeatActionHeldKey, keys);
            actor.actionQueue.push_front(std::move(producing));
            // A negative key would turn into a huge number in the cast, so it is never passed on.
            if (action.actionKey >= 0)
                keys.consumeKey(static_cast<std::uint32_t>(action.actionKey));
            selection = -1;
            break;
        }
    }

    if (manager->has<Durability>(item)) {
        for (const ProductionAction& action : characters.productionActions) {
            const Durability& wear = manager->getComponent<Durability>(item);
            // Skips actions that do not repair, items whose maximum is below what the action asks
            // for, and items without wear. For an action durability of 20, a maximum of 15 is
            // refused, 30 of 30 needs nothing, and 12 of 30 can be repaired.
            if (action.durability == 0 || wear.maximum < action.durability || wear.current == wear.maximum ||
                !keyedAction(action))
                continue;
            Action repair(ActionType::Production, "Repair", item, here);
            repair.productionAction = action.id;
            repair.startTime = WorldClock::instance().minute;
            actor.actionQueue.push_front(std::move(repair));
            if (action.actionKey >= 0)
                keys.consumeKey(static_cast<std::uint32_t>(action.actionKey));
        }
    }

    if (!usePressed || owner != playerEntityId || !manager->has<Usable>(item))
        return;
    const Usable& usable = manager->getComponent<Usable>(item);
    // The kinds of use exclude each other in this order: an item with both a recipe and a skill
    // point is read as a recipe.
    if (!usable.recipe.empty()) {
        Action reading(ActionType::Using, "Read recipe", item, here);
        reading.startTime = WorldClock::instance().minute;
        actor.actionQueue.push_front(std::move(reading));
    } else if (!usable.skillPoint.empty()) {
        Action reading(ActionType::Using, "Read book", item, here);
        reading.startTime = WorldClock::instance().minute;
        actor.actionQueue.push_front(std::move(reading));
    } else if (!usable.ability.empty() && manager->has<AbilityUser>(owner)) {
        AbilityUser& user = manager->getComponent<AbilityUser>(owner);
        // The bar holds indices into abilities, with -1 for an empty slot, and needs at least one
        // slot.
        for (int index = 0; index < static_cast<int>(user.abilities.size()); ++index) {
            if (user.abilities[static_cast<std::size_t>(index)].itemEntity != item)
                continue;
            // Readied on the bar: where it already is, else the first empty slot, else the last slot.
            auto slot = std::find(user.slots.begin(), user.slots.end(), index);
            bool room = true;
            if (slot == user.slots.end())
                slot = std::find(user.slots.begin(), user.slots.end(), -1);
            // With slots {4, 5, 2}, ability 2 stays in the third slot, while ability 7 finds no
            // room and replaces the 2 there. The replaced slot is selected, but the player gets
            // the message and does not go on to choose a target.
            if (slot == user.slots.end()) {
                slot = user.slots.end() - 1;
                *slot = index;
                room = false;
                ItemHelper::postMessage(kBarFullMessage);
            }
            *slot = index;
            user.selectedSlot = static_cast<int>(slot - user.slots.begin());
            if (room && manager->has<Player>(owner))
                manager->getComponent<Player>(owner).state = kChoosingTarget;
        }
    }
    // Reached even when the Usable has nothing to offer, so pressing use on such an item still
    // clears the selection.
    selection = -1;
}
