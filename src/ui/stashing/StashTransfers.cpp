/*
 * Moves goods between backpacks, the ground and a settlement's stash, which keeps them in two
 * ways: resources holds an amount for each definition, and items holds the ids of entities that
 * stay distinct. The four moves share one course: check the entities, find the settlement, take
 * the registry's and the manager's locks, look up the record under them, then move. Goods reach
 * their new place before they leave the old one, so when an entity can't be made or doesn't fit
 * the backpack, the source keeps what was not moved. A move that changes a backpack ends by
 * recomputing its carried weight.
 */
#include "ui/stashing/StashingScreen.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "components/Craftable.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Weight.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/ItemHelper.h"

namespace {

// Item types that stash as counted goods even when crafted: their ingredients are not kept.
bool stashesAsGoods(int itemType)
{
    return itemType == 16 || itemType == 17 || itemType == 20 || itemType == 24;
}

// Having the component is enough, whatever ingredients it lists.
bool craftedItem(Manager& manager, int item)
{
    return manager.has<Craftable>(item);
}

// Hands out a copy, empty for an item that was not crafted, so the caller's map doesn't depend on
// the component staying in place.
IngredientMap ingredientsOf(Manager& manager, int item)
{
    return manager.has<Craftable>(item) ? manager.getComponent<Craftable>(item).ingredients : IngredientMap{};
}

// The registry's record of the settlement, or null when it is gone: a missed id is never written to.
Faction* stashRecord(FactionRegistry& factions, int id)
{
    // The pointer leads into the registry itself, so it may be used only while the registry's lock
    // is held.
    const auto found = factions.settlements.find(id);
    return found == factions.settlements.end() ? nullptr : &found->second;
}

// An item made from the definition with no place on the map, for the backpack or the stash. The
// manager's lock is let go while it is made, as the entity factory takes it itself.
int makeStashEntity(Manager& manager, WorldLockSet& locks, const std::string& definition, int region,
                    const IngredientMap& ingredients)
{
    // The guard lasts until the return, so the caller has the lock again when it goes on. Entities
    // may change in between, which is why callers test the new id before using it.
    const auto around = locks.releasedFrom(manager.mutex);
    return EntityDatabase::instance().createEntity(definition, Kelvane::noPosition, manager, 0, region, 0,
                                                   ingredients);
}

// A stack of the definition the player carries as their own, or 0: goods out of the stock have lost
// whatever made one stack differ from another, so they join it.
int carriedStackOf(Manager& manager, const Equipment& equipment, const std::string& definition)
{
    // The first match wins. A stack that belongs to someone else is passed over, as units added to
    // it would no longer be the player's own.
    for (const std::uint32_t entry : equipment.backpack) {
        const int item = static_cast<int>(entry);
        if (item != 0 && manager.has<Stackable>(item) && manager.has<Name>(item) &&
            manager.getComponent<Name>(item).definitionId == definition &&
            !ItemHelper::isOwnedByOther(manager, playerEntityId, item))
            return item;
    }
    return 0;
}

// Taking 1 from 2.5 leaves 1.5, and taking 1 from 1.0 removes the entry. That removal makes
// iterators to the entry invalid, so callers must not use theirs afterwards.
void lowerStock(Faction& stash, const std::string& definition, double amount)
{
    const auto found = stash.resources.find(definition);
    if (found == stash.resources.end())
        return;
    found->second -= amount;
    if (found->second <= 0.0)
        stash.resources.erase(found);
}

} // namespace

// Gives how many of the wanted units can be added before the carried weight passes the capacity,
// from 0 up to wanted. Reaching the capacity exactly is allowed.
int stashUnitsThatFit(int wanted, float unitWeight, float capacity, float carried)
{
    // Comes before the weightless case, so someone already over the limit gets nothing, not even
    // goods that weigh nothing.
    if (wanted <= 0 || carried > capacity)
        return 0;
    // Weightless goods always leave here, which also keeps a zero out of the division below.
    if (unitWeight <= 0.0f || static_cast<double>(wanted) * unitWeight + carried <= capacity)
        return wanted;
    // For 10 units of 2.5 with capacity 50 and 40 carried, all would make 65, so the room is
    // floor(10 / 2.5) = 4. The clamp keeps the result in range before it becomes an int.
    const double room = std::floor((static_cast<double>(capacity) - carried) / unitWeight);
    return static_cast<int>(std::clamp(room, 0.0, static_cast<double>(wanted)));
}

// It is the player's limit even when party members are listed, because both ways of taking goods
// fill the player's own backpack.
float StashingScreen::carriedWeightLimit() const
{
    const int player = playerEntityId;
    return ItemHelper::carryCapacity(*manager, player, getCarryAttribute(*manager, player));
}

// Takes one unit, or the whole stack, out of the owner's backpack. Depending on the item, the
// units join a stashed stack, the entity itself is stashed, or only an amount is added to the
// resources.
void StashingScreen::stashCarriedItem(int owner, int item, bool whole)
{
    if (owner == 0 || !manager->entities.contains(owner) || !manager->has<Equipment>(owner) ||
        !manager->entities.contains(item) || !manager->has<Name>(item))
        return;
    {
        const std::vector<std::uint32_t>& backpack = manager->getComponent<Equipment>(owner).backpack;
        // The list is drawn from a copy of the backpack, so the item has to be proved still there
        // before it is moved.
        if (std::find(backpack.begin(), backpack.end(), static_cast<std::uint32_t>(item)) == backpack.end())
            return;
    }
    const int settlementId = ownSettlementOf(owner);
    if (settlementId == 0)
        return;
    const int region = manager->has<Position2D>(owner) ? manager->getComponent<Position2D>(owner).region : -1;
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {manager->mutex, LockMode::Exclusive}};
    // The settlement's id was found before the locks were taken, so the record may be gone by now.
    Faction* stash = stashRecord(factions, settlementId);
    if (stash == nullptr)
        return;
    const std::string definition = manager->getComponent<Name>(item).definitionId;
    const bool stackable = manager->has<Stackable>(item);
    const bool crafted = craftedItem(*manager, item);
    int units = 1;
    if (stackable) {
        const int count = manager->getComponent<Stackable>(item).count;
        // A used-up stack can still lie in the backpack with a count of 0 and has nothing left to
        // give.
        if (count < 1)
            return;
        units = whole ? count : 1;
    }

    if (stackable && crafted && !stashesAsGoods(ItemHelper::itemTypeOf(*manager, item))) {
        // Joins a stashed stack made of the same ingredients, or starts one.
        const IngredientMap ingredients = ingredientsOf(*manager, item);
        int target = 0;
        // Ids whose entity is gone are collected here and erased after the loop, since erasing
        // from the set while walking it would break the walk.
        std::vector<unsigned> gone;
        for (const unsigned entry : stash->items) {
            const int candidate = static_cast<int>(entry);
            if (!manager->entities.contains(candidate) || !manager->has<Name>(candidate)) {
                gone.push_back(entry);
                continue;
            }
            if (target == 0 && manager->getComponent<Name>(candidate).definitionId == definition &&
                manager->has<Craftable>(candidate) && manager->has<Stackable>(candidate) &&
                manager->getComponent<Craftable>(candidate).ingredients == ingredients)
                target = candidate;
        }
        for (const unsigned entry : gone)
            stash->items.erase(entry);
        if (target == 0) {
            target = makeStashEntity(*manager, locks, definition, region, ingredients);
            // Nothing has left the owner's stack yet, so giving up here loses no goods.
            if (target == 0 || !manager->entities.contains(target))
                return;
            // The stashed stack is made of what this one was, whatever its definition spawns with.
            ItemHelper::copyStackIdentity(*manager, item, target);
            // Starts from 0 whatever count the definition spawns with, so the addition below gives
            // exactly the units moved.
            manager->getOrAdd<Stackable>(target).count = 0;
            stash->items.insert(static_cast<unsigned>(target));
        }
        manager->getComponent<Stackable>(target).count += units;
    } else if (crafted && !stackable) {
        // The entity itself goes into the stash, so it must not be destroyed when it leaves the
        // backpack further down.
        stash->items.insert(static_cast<unsigned>(item));
    } else {
        // A definition not yet in stock starts at 0. Crafted stacks of the goods types end up here
        // too and are from then on only an amount.
        stash->resources[definition] += units;
    }

    // Looked up only now, after an entity may have been made with the lock let go, instead of
    // being held across that.
    Equipment& equipment = manager->getComponent<Equipment>(owner);
    if (stackable) {
        Stackable& stack = manager->getComponent<Stackable>(item);
        stack.count -= units;
        // The empty stack is not destroyed here. It keeps its backpack entry and is noted as used
        // up, and the list switches its buttons off at 0.
        if (stack.count <= 0)
            equipment.usedUpItems.push_back(static_cast<std::uint32_t>(item));
    } else {
        // The slot is set to 0 rather than removed, so the other entries keep their places.
        std::replace(equipment.backpack.begin(), equipment.backpack.end(), static_cast<std::uint32_t>(item), 0u);
        ItemHelper::removeTemporaryAbility(*manager, owner, item);
        // An uncrafted piece lives on only as an amount in the resources, so its entity goes. Its
        // ability was taken away first, while the item still existed.
        if (!crafted)
            manager->destroyEntity(item);
    }
    ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(owner));
}

// Works like stashCarriedItem for an item lying on a tile, but has no backpack or weight to
// update. A crafted single piece keeps its entity, and everything else becomes an amount in the
// resources.
void StashingScreen::stashGroundItem(int item, const Kelvane::GridPosition& tile, bool whole)
{
    RegionMap& map = RegionMap::instance();
    if (!manager->entities.contains(item) || !manager->has<Name>(item) || !manager->has<Item>(item) ||
        map.findLayer(item, tile) == nullptr)
        return;
    const int settlementId = ownSettlementOf(playerEntityId);
    if (settlementId == 0)
        return;
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {manager->mutex, LockMode::Exclusive}};
    Faction* stash = stashRecord(factions, settlementId);
    if (stash == nullptr)
        return;
    const bool stackable = manager->has<Stackable>(item);
    // Clears both records of where the item lies: the layer on the tile and the item's own
    // position. A stashed entity that kept either would still seem to be on the map.
    const auto offTheMap = [&] {
        map.removeEntityAt(item, tile);
        if (manager->has<Position2D>(item)) {
            Position2D& position = manager->getComponent<Position2D>(item);
            position.x = Kelvane::noPosition.x;
            position.y = Kelvane::noPosition.y;
            position.z = Kelvane::noPosition.z;
        }
    };
    if (craftedItem(*manager, item) && !stackable) {
        stash->items.insert(static_cast<unsigned>(item));
        offTheMap();
        return;
    }
    int units = 1;
    if (stackable) {
        const int count = manager->getComponent<Stackable>(item).count;
        if (count < 1)
            return;
        units = whole ? count : 1;
    }
    stash->resources[manager->getComponent<Name>(item).definitionId] += units;
    if (stackable) {
        Stackable& stack = manager->getComponent<Stackable>(item);
        stack.count -= units;
        // With 3 on the ground, moving one leaves 2 and the stack stays where it is. Moving all
        // leaves 0, and the entity is removed below.
        if (stack.count > 0)
            return;
    }
    // Off the tile first, then destroyed, so that no layer is left naming an entity that is gone.
    offTheMap();
    manager->destroyEntity(item);
}

// Turns an amount in the resources back into entities. Stackable goods join a carried stack or
// come as one new stack, and others are made one at a time, as far as weight and backpack allow.
void StashingScreen::takeStockItem(const std::string& definition, bool whole)
{
    const int player = playerEntityId;
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Equipment>(player))
        return;
    const int settlementId = ownSettlementOf(player);
    if (settlementId == 0)
        return;
    const int region = manager->has<Position2D>(player) ? manager->getComponent<Position2D>(player).region : -1;
    const float unitWeight = EntityTemplates::instance().getWeight(definition).weight;
    const float capacity = carriedWeightLimit();
    EntityDatabase& database = EntityDatabase::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {manager->mutex, LockMode::Exclusive}};
    Faction* stash = stashRecord(factions, settlementId);
    if (stash == nullptr)
        return;
    const auto stored = stash->resources.find(definition);
    // The amount may have dropped since the row was drawn, so it is tested again under the locks.
    if (stored == stash->resources.end() || stored->second < 1.0)
        return;
    // Only whole units leave the stock: a fraction stays behind.
    const int available = static_cast<int>(std::min(std::floor(stored->second), 2147483647.0));
    const int wanted = whole ? available : 1;
    // Read once before anything is added; the loop for single pieces keeps its own sum on top of
    // it.
    const float carried = manager->getComponent<Equipment>(player).carriedWeight;

    if (database.isStackable(definition)) {
        const int units = stashUnitsThatFit(wanted, unitWeight, capacity, carried);
        if (units <= 0)
            return;
        // Joining a carried stack needs no new entity, so the locks stay held throughout.
        if (const int stack = carriedStackOf(*manager, manager->getComponent<Equipment>(player), definition); stack != 0) {
            manager->getComponent<Stackable>(stack).count += units;
            lowerStock(*stash, definition, units);
            ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(player));
            return;
        }
        const int taken = makeStashEntity(*manager, locks, definition, region, {});
        if (taken == 0 || !manager->entities.contains(taken))
            return;
        manager->getOrAdd<Stackable>(taken).count = units;
        if (ItemHelper::putInContainer(*manager, taken, manager->getComponent<Equipment>(player), false, true)) {
            lowerStock(*stash, definition, units);
            // The new stack may have been merged into another one and be gone, so it is checked
            // before an ability is granted.
            if (manager->entities.contains(taken))
                ItemHelper::grantAbilityOnPickUp(*manager, player, taken);
        } else {
            // Nothing was taken from the stock yet, so dropping the new stack leaves the goods
            // where they were.
            manager->destroyEntity(taken);
        }
    } else {
        float added = 0.0f;
        // Each piece is made, stored and paid for by itself, so a stop halfway costs the stock
        // only what was handed over.
        for (int unit = 0; unit < wanted; ++unit) {
            // With capacity 50, 44 carried and pieces of 2.5, the weight goes to 46.5 and then 49.
            // A third piece would make 51.5, so two are taken.
            if (stashUnitsThatFit(1, unitWeight, capacity, carried + added) < 1)
                break;
            const int taken = makeStashEntity(*manager, locks, definition, region, {});
            if (taken == 0 || !manager->entities.contains(taken))
                break;
            if (!ItemHelper::putInContainer(*manager, taken, manager->getComponent<Equipment>(player), false, true)) {
                manager->destroyEntity(taken);
                break;
            }
            lowerStock(*stash, definition, 1.0);
            ItemHelper::grantAbilityOnPickUp(*manager, player, taken);
            added += unitWeight;
        }
    }
    ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(player));
}

// Takes a stashed entity back. If the whole stack or a single piece fits, the entity itself moves
// to the backpack; otherwise a new stack is split off and the rest stays in the stash.
void StashingScreen::takeStashedItem(int item, bool whole)
{
    const int player = playerEntityId;
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Equipment>(player))
        return;
    const int settlementId = ownSettlementOf(player);
    if (settlementId == 0)
        return;
    const int region = manager->has<Position2D>(player) ? manager->getComponent<Position2D>(player).region : -1;
    const float capacity = carriedWeightLimit();
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {manager->mutex, LockMode::Exclusive}};
    Faction* stash = stashRecord(factions, settlementId);
    // Only an id the stash holds at this moment may be taken, so a second request for the same
    // item does nothing.
    if (stash == nullptr || !stash->items.contains(static_cast<unsigned>(item)))
        return;
    // An id without a usable entity can never be taken, so it is dropped from the stash here.
    if (!manager->entities.contains(item) || !manager->has<Name>(item)) {
        stash->items.erase(static_cast<unsigned>(item));
        return;
    }
    // An item without weight weighs nothing.
    const float unitWeight = manager->has<Weight>(item) ? manager->getComponent<Weight>(item).weight : 0.0f;
    const float carried = manager->getComponent<Equipment>(player).carriedWeight;

    if (manager->has<Stackable>(item)) {
        const int count = manager->getComponent<Stackable>(item).count;
        const int units = stashUnitsThatFit(whole ? count : 1, unitWeight, capacity, carried);
        if (units <= 0)
            return;
        // A stack of 10 with room for 4 is split: the part gets 4 and the stashed stack keeps 6.
        // Asking for one unit of a larger stack comes this way too.
        if (units < count) {
            const int part = makeStashEntity(*manager, locks, manager->getComponent<Name>(item).definitionId, region,
                                             ingredientsOf(*manager, item));
            if (part == 0 || !manager->entities.contains(part))
                return;
            // The part must stay the same kind of goods as the stack it came from, so it is made
            // with the same ingredients and then takes over its identity.
            ItemHelper::copyStackIdentity(*manager, item, part);
            manager->getOrAdd<Stackable>(part).count = units;
            // The stashed count is lowered only once the part is in the backpack, so a refusal
            // changes nothing in the stash.
            if (ItemHelper::putInContainer(*manager, part, manager->getComponent<Equipment>(player), false, true))
                manager->getComponent<Stackable>(item).count = count - units;
            else
                manager->destroyEntity(part);
            ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(player));
            return;
        }
    } else if (stashUnitsThatFit(1, unitWeight, capacity, carried) < 1) {
        return;
    }
    // If the backpack refuses the item, its id stays in the stash and it can be taken later.
    if (ItemHelper::putInContainer(*manager, item, manager->getComponent<Equipment>(player), false, true)) {
        stash->items.erase(static_cast<unsigned>(item));
        // A stack merged into one already carried is gone; anything else is the player's again.
        if (manager->entities.contains(item))
            ItemHelper::grantAbilityOnPickUp(*manager, player, item);
    }
    ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(player));
}
