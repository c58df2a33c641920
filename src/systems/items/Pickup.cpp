/*
 * Moves items from map tiles into backpacks in two stages for an actor. A front PickingUp action
 * is resolved first by approachTarget, which hands the items near the actor to
 * ItemHelper::pickUpItem or clears the actor's actions. When it returns true, processQueue empties
 * the actor's pickUpQueue, and takeQueued judges an item by existence, reach, weight and room, in
 * that order. Time ties the updates together: a taken item adds to Actor::time, and a non-player
 * actor is passed over until the world clock is far enough ahead of that again.
 */
#include "systems/items/Pickup.h"

#include "Kelvane/log/Logger.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Weight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {

// Serves both as the least lag behind the world clock before a non-player actor may act and as the
// time one taken item costs.
constexpr float kPickUpMinutes = 0.2f;
constexpr int kCorpseType = 18;
constexpr int kNotAnItemMessage = 132;
constexpr int kTooHeavyToTakeMessage = 230;
constexpr int kNoRoomToPickUpMessage = 29;
constexpr int kPicksUpMessage = 274;

} // namespace

int Pickup::update(float)
{
    const int player = MovementRules::player();
    const float now = WorldClock::instance().minute;
    for (int actor : manager->view<Name, Actor, Equipment>()) {
        const Actor& state = manager->getComponent<Actor>(actor);
        // The lag is tested once per update, but the whole queue is then worked off. With now at
        // 100 and time at 99.5, five items bring time to 100.5, so the actor is skipped until the
        // clock nears 100.7. The player is exempt because its own pick-ups advance the clock.
        if (actor != player && now - state.time < kPickUpMinutes)
            continue;
        const bool queued = !manager->getComponent<Equipment>(actor).pickUpQueue.empty();
        // A player's PickingUp action without a target does not count here, so by itself it starts
        // no work.
        const bool action = !state.actionQueue.empty() && state.actionQueue.front().type == ActionType::PickingUp &&
                            (state.actionQueue.front().target != 0 || actor != player);
        if (!queued && !action)
            continue;
        selectEntityLog(*manager, actor);
        if (approachTarget(actor))
            processQueue(actor);
    }
    return 1;
}

// Returns true whenever processQueue may run, which includes having no pick-up action at the
// front.
bool Pickup::approachTarget(int actor)
{
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (queue.empty() || queue.front().type != ActionType::PickingUp)
        return true;
    // Taken by value, so target and position stay readable whatever happens to the deque during
    // the pick-up calls below.
    const Action action = queue.front();
    const bool logging = debugLogging();
    const Kelvane::GridPosition at = manager->has<Position2D>(actor) ? manager->getComponent<Position2D>(actor).grid()
                                                                     : Kelvane::noPosition;
    Kelvane::GridPosition place = action.position;
    // An action without a position means one item, named by target. An action with a position
    // means whatever can be picked up on that tile.
    if (action.position == Kelvane::noPosition) {
        if (action.target == 0 || !manager->has<Name>(action.target)) {
            if (logging)
                Kelvane::getLogger("")->info("Pickup: Entity {} tried to pickup non-existent item {}, clearing actions.",
                                             actor, action.target);
            queue.clear();
            return false;
        }
        // A target that exists but has no place on the map skips the reach test and ends in the
        // clearing at the bottom.
        place = manager->has<Position2D>(action.target) ? manager->getComponent<Position2D>(action.target).grid()
                                                        : Kelvane::noPosition;
        if (place != Kelvane::noPosition && MovementRules::reach(at, place) <= 1) {
            ItemHelper::pickUpItem(*manager, actor, action.target);
            // The component is looked up again here instead of relying on the reference taken
            // before pickUpItem ran.
            manager->getComponent<Actor>(actor).actionQueue.pop_front();
            if (logging)
                Kelvane::getLogger("")->info("Pickup: Pickup attempt - popping action");
            return true;
        }
    } else {
        // The player's positional action is left in the queue untouched; only the items already
        // waiting in pickUpQueue are served.
        if (actor == MovementRules::player())
            return true;
        if (MovementRules::reach(at, place) <= 1) {
            // The ids are gathered first, so the tile's layers are not being walked while
            // pickUpItem works on them. Corpses are left out.
            std::vector<int> items;
            for (const TileLayer& layer : RegionMap::instance().tileAt(place)) {
                if (layer.entityId != 0 && manager->has<Item>(layer.entityId) &&
                    manager->getComponent<Item>(layer.entityId).itemType != kCorpseType)
                    items.push_back(layer.entityId);
            }
            for (int item : items)
                ItemHelper::pickUpItem(*manager, actor, item);
            // The action also ends when the tile held nothing to take, otherwise the actor would
            // repeat it on later updates.
            manager->getComponent<Actor>(actor).actionQueue.pop_front();
            if (logging)
                Kelvane::getLogger("")->info("Pickup: Pickup attempt - popping action");
            return true;
        }
    }
    if (logging)
        Kelvane::getLogger("")->info("Pickup: Entity {} can't reach item {}. Need to move first to {},{},{}.", actor,
                                     action.target, place.x, place.y, place.z);
    // Being out of reach ends the whole plan: the actor loses its other actions too, and the false
    // result leaves its pickUpQueue waiting for a later update.
    if (manager->has<Moveable>(actor))
        manager->getComponent<Moveable>(actor).setGrid(Kelvane::noPosition);
    manager->getComponent<Actor>(actor).actionQueue.clear();
    return false;
}

bool Pickup::liesWithinReach(int actor, int item)
{
    if (!manager->has<Position2D>(item) || !manager->has<Position2D>(actor))
        return false;
    const Kelvane::GridPosition place = manager->getComponent<Position2D>(item).grid();
    // The item's own position is not enough: the map must also list it on that tile, which rules
    // out a position that no longer matches the map.
    return place != Kelvane::noPosition && RegionMap::instance().findLayer(item, place) != nullptr &&
           MovementRules::reach(manager->getComponent<Position2D>(actor).grid(), place) <= 1;
}

void Pickup::processQueue(int actor)
{
    while (true) {
        // Fetched anew in each round, because takeQueued changes components and a reference kept
        // across it could go stale.
        ItemQueue& queue = manager->getComponent<Equipment>(actor).pickUpQueue;
        if (queue.empty())
            return;
        const auto item = static_cast<int>(queue.front());
        // Removed before the attempt, so a refused item is dropped from the queue instead of being
        // tried again.
        queue.pop_front();
        takeQueued(actor, item);
    }
}

// A refusal returns before any time is spent, so only a successful take costs the actor minutes.
void Pickup::takeQueued(int actor, int item)
{
    const bool logging = debugLogging();
    const bool isPlayer = actor == MovementRules::player();
    if (item == 0 || !manager->has<Name>(item)) {
        Kelvane::getLogger("")->warn("Pickup: Entity {} tried to pickup non-existent item {}", actor, item);
        return;
    }
    const std::string fullName = manager->getComponent<Name>(item).getFullName();
    if (!manager->has<Item>(item)) {
        ItemHelper::postMessage(kNotAnItemMessage, fullName);
        Kelvane::getLogger("")->warn("Pickup: Entity {} tried picking up non-item {}.", actor, fullName);
        return;
    }
    // Whatever was queued, only an item still lying within reach is taken: one another actor took first
    // is in that actor's backpack now.
    if (!liesWithinReach(actor, item)) {
        if (logging)
            Kelvane::getLogger("")->info("Pickup: Entity {} can't reach item {}.", actor, item);
        return;
    }
    const std::string name = ItemHelper::itemDisplayName(*manager, item);
    Equipment& equipment = manager->getComponent<Equipment>(actor);
    if (manager->has<Weight>(item)) {
        // Weight is per piece. A stack of 20 at 0.5 weighs 10; with 45 carried and a capacity of
        // 50 that makes 55 and is refused, while a total of exactly 50 passes. Items without a
        // Weight component skip the limit.
        const float weight =
            manager->getComponent<Weight>(item).weight * static_cast<float>(ItemHelper::stackCountOf(*manager, item));
        const float capacity = ItemHelper::carryCapacity(*manager, actor, getCarryAttribute(*manager, actor));
        if (weight + equipment.carriedWeight > capacity) {
            if (isPlayer)
                ItemHelper::postMessage(kTooHeavyToTakeMessage, name);
            if (logging)
                Kelvane::getLogger("")->info("Pickup: Entity {} can't carry {}, too heavy.", actor, item);
            return;
        }
    }
    // Judged as the item lies: once it joins a stack its owner is gone with it.
    const bool owned = manager->has<Ownership>(item);
    const Ownership ownership = owned ? manager->getComponent<Ownership>(item) : Ownership{};
    // Only the player and party members can steal; other actors take owned goods without
    // consequence.
    const bool stolen = owned && ItemHelper::isOwnedByOther(*manager, actor, item) &&
                        (isPlayer || manager->has<Party>(actor));
    if (!takeIntoBackpack(actor, item, equipment)) {
        if (isPlayer)
            ItemHelper::postMessage(kNoRoomToPickUpMessage, name);
        if (logging)
            Kelvane::getLogger("")->info("Pickup: Entity {} couldn't pick up {}.", actor, item);
        return;
    }
    if (logging)
        Kelvane::getLogger("")->info("Pickup: Entity {} picks up {}.", actor, item);
    // Tested again because the item entity may have vanished into a stack during the take.
    if (manager->has<Name>(item))
        ItemHelper::grantAbilityOnPickUp(*manager, actor, item);
    // Must follow the take and precede the next queued item, whose weight check reads the
    // carriedWeight refreshed here.
    ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(actor));
    if (stolen)
        checkTheft(actor, ownership, fullName);
    if (isPlayer)
        WorldClock::instance().advance(kPickUpMinutes);
    manager->getComponent<Actor>(actor).time += kPickUpMinutes;
}

// The item must still have its Position2D on entry, which liesWithinReach has ensured for
// takeQueued. False means putInContainer refused it, and nothing here has been changed or
// announced.
bool Pickup::takeIntoBackpack(int actor, int item, Equipment& equipment)
{
    // Text, type and visibility are read before the move, since afterwards the item may be merged
    // away or have left its tile.
    const std::string text = ItemHelper::countedItemName(*manager, item);
    const int itemType = ItemHelper::itemTypeOf(*manager, item);
    const bool seen = RegionMap::instance().isOpenToBelow(manager->getComponent<Position2D>(item).grid());
    if (!ItemHelper::putInContainer(*manager, item, equipment, true, true))
        return false;
    // An item that survives as its own entity is put out if it is a light and detached from the
    // map's regions with -1.
    if (manager->has<Name>(item)) {
        if (manager->has<LightSource>(item))
            manager->getComponent<LightSource>(item).lit = false;
        if (manager->has<Position2D>(item))
            manager->getComponent<Position2D>(item).region = -1;
    }
    if (actor == MovementRules::player() || seen) {
        const std::string actorName =
            manager->has<Name>(actor) ? manager->getComponent<Name>(actor).getFullName() : std::string();
        ItemHelper::postMessage(kPicksUpMessage, actorName, text);
        playPickUpSound(itemType);
    }
    return true;
}

// Types without a case up to 21 use sound 29, so type 3 gives 29, while type 22 and above stay
// silent.
void Pickup::playPickUpSound(int itemType)
{
    int sound = 29;
    switch (itemType) {
    case 1: case 4: case 7: case 14: sound = 26; break;
    case 2: case 5: case 6: case 8: case 9: case 10: case 11: sound = 27; break;
    case 13: sound = 28; break;
    default:
        if (itemType > 21)
            return;
    }
    MovementRules::playSound(sound);
}
