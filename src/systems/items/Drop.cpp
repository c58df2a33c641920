/*
 * Empties the drop queue of each actor that has equipment and a position, front first. A queued id
 * is first released from the backpack and slots; the item then either adds its count to a like
 * stack on the actor's tile and is destroyed, or gets the tile's position and a layer on the map.
 * The inventory state is refreshed once, after the queue has run empty.
 */
#include "systems/items/Drop.h"

#include <algorithm>
#include <set>

#include "Kelvane/log/Logger.h"
#include "components/Actor.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kDropsMessage = 758;

// Takes the item out of wherever the actor keeps it; false when the actor does not hold it.
bool releaseFromInventory(Equipment& equipment, std::uint32_t item)
{
    bool held = false;
    if (auto entry = std::find(equipment.backpack.begin(), equipment.backpack.end(), item);
        entry != equipment.backpack.end()) {
        *entry = 0;
        // The search goes on into the slots after a hit here, so that an id listed in both places
        // is cleared from both.
        held = true;
    }
    // The second weapon set too, so that no slot keeps an item lying on the ground.
    for (std::uint32_t& slot : equipment.slots) {
        if (slot == item) {
            slot = 0;
            held = true;
        }
    }
    return held;
}

// A like stack on the tile: same definition, same ingredients, and not the item itself.
int stackOnTile(Manager& manager, int item, const Kelvane::GridPosition& tile)
{
    // Reads the Name without a check, so the caller must know that the item has one.
    const std::string& definition = manager.getComponent<Name>(item).definitionId;
    for (const TileLayer& layer : RegionMap::instance().tileAt(tile)) {
        const int other = layer.entityId;
        if (other != 0 && other != item && layer.name == definition && manager.has<Stackable>(other) &&
            ItemHelper::sameIngredients(manager, other, item))
            return other;
    }
    return 0;
}

} // namespace

int Drop::update(float)
{
    for (int actor : manager->view<Actor, Equipment, Position2D>()) {
        if (!manager->getComponent<Equipment>(actor).dropQueue.empty())
            dropQueued(actor);
    }
    return 0;
}

void Drop::dropQueued(int actor)
{
    const bool logging = selectEntityLog(*manager, actor);
    std::set<std::uint32_t> dropped;
    while (true) {
        // Fetched afresh: destroying a merged stack may move the storages.
        Equipment& equipment = manager->getComponent<Equipment>(actor);
        if (equipment.dropQueue.empty())
            break;
        const std::uint32_t queued = equipment.dropQueue.front();
        // Removed before the checks below, so that a refused item cannot keep the loop going on
        // the same entry.
        equipment.dropQueue.pop_front();
        const auto item = static_cast<int>(queued);
        if (logging)
            Kelvane::getLogger("")->info("Drop: dropping item {}.", item);
        // With 7 queued twice, the first pass inserts it and goes on, while the second finds it in
        // the set and stops here. Skipping it matters because the first pass may have destroyed
        // the item in a merge.
        if (!dropped.insert(queued).second || !releaseFromInventory(equipment, queued)) {
            if (logging)
                Kelvane::getLogger("")->info("Drop: item {} is not held, nothing dropped.", item);
            continue;
        }
        // Posted before the merge below, which destroys the item along with the name and count
        // that the message shows.
        if (actor == ItemHelper::playerEntity() && manager->has<Name>(item))
            ItemHelper::postMessage(kDropsMessage, manager->getComponent<Name>(actor).getFullName(),
                                    ItemHelper::countedItemName(*manager, item));
        const Position2D& at = manager->getComponent<Position2D>(actor);
        // Tile and region are copied, because giving the item a position may move the storage that
        // the reference points into.
        const Kelvane::GridPosition tile = at.grid();
        const int region = at.region;
        const int stack = manager->has<Stackable>(item) && manager->has<Name>(item) ? stackOnTile(*manager, item, tile) : 0;
        if (stack != 0) {
            // Dropping 3 onto a stack of 5 leaves a stack of 8. The map entry and the ability are
            // cleared while the item still exists, and it is destroyed last.
            manager->getComponent<Stackable>(stack).count += manager->getComponent<Stackable>(item).count;
            RegionMap::instance().forgetEntityOnLevel(item, tile);
            ItemHelper::removeTemporaryAbility(*manager, actor, item);
            manager->destroyEntity(item);
            continue;
        }
        placeOnGround(item, tile, region);
        ItemHelper::removeTemporaryAbility(*manager, actor, item);
    }
    ItemHelper::refreshInventoryState(*manager, actor);
}

void Drop::placeOnGround(int item, const Kelvane::GridPosition& position, int region)
{
    if (item == 0)
        return;
    // An item that was carried may have no position yet, so the component is added where it is
    // missing.
    Position2D& itemPosition = manager->getOrAdd<Position2D>(item);
    itemPosition.x = position.x;
    itemPosition.y = position.y;
    itemPosition.z = position.z;
    itemPosition.region = region;
    RegionMap::instance().insertLayer(makeTileEntry(*manager, item), position);
    // The tile has changed, so the player's field of view is marked as out of date.
    const int player = ItemHelper::playerEntity();
    if (manager->has<Sight>(player))
        manager->getComponent<Sight>(player).fovDirty = true;
    if (debugLogging())
        Kelvane::getLogger("")->info("Drop: item {} dropped at {},{},{}.", item, position.x, position.y, position.z);
}
