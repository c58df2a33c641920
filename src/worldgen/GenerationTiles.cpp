/*
 * Turns definition names into tile layers and strips layers from tiles while keeping entities and
 * tiles in step. The removing functions that may meet entities note the ids, take the layers off
 * the level and only then destroy the entities, so no tile is left showing a destroyed one.
 */
#include "worldgen/GenerationTiles.h"

#include <vector>

#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

std::optional<TileLayer> makeNamedLayer(Manager& manager, const std::string& name,
                                        const Kelvane::GridPosition& position, int regionIndex)
{
    EntityDatabase& entities = EntityDatabase::instance();
    if (entities.isLayerDefinition(name))
        return entities.makeTileEntry(name);
    const int entity = entities.createEntity(name, position, manager, 0, regionIndex);
    if (entity == 0)
        return std::nullopt;
    return makeTileEntry(manager, entity);
}

namespace {

// An entity with several layers on a tile is listed once for each, so a later mention has to be
// skipped when the entity is already gone.
void destroyAll(Manager& manager, const std::vector<int>& doomed)
{
    for (int entity : doomed)
        if (manager.entities.contains(entity))
            manager.destroyEntity(entity);
}

} // namespace

void clearTileDestroying(Manager& manager, LocalMap& level, const Kelvane::GridPosition& position)
{
    // Read before clearTile, after which the tile has no layers left to take ids from.
    std::vector<int> doomed;
    for (const TileLayer& layer : level.stackAt(position))
        if (layer.entityId != 0)
            doomed.push_back(layer.entityId);
    level.clearTile(position);
    destroyAll(manager, doomed);
}

void removeEntitiesDestroying(Manager& manager, LocalMap& level, const Kelvane::GridPosition& position)
{
    // Gathered first, so that no layer is removed while the stack is being walked.
    std::vector<int> doomed;
    for (const TileLayer& layer : level.stackAt(position))
        if (layer.entityId != 0)
            doomed.push_back(layer.entityId);
    for (int entity : doomed)
        level.removeEntityAt(entity, position);
    destroyAll(manager, doomed);
}

void removeBlockingTerrain(LocalMap& level, const Kelvane::GridPosition& position)
{
    const LayerStack& stack = level.stackAt(position);
    // A stack of 4 is visited at 3, 2 and 1, never at the ground in 0. Going downwards, a removal
    // does not shift the layers still to be visited.
    for (std::size_t i = stack.size(); i-- > 1;)
        if (stack[i].entityId == 0 && stack[i].blocksMovement)
            level.removeLayer(position.x, position.y, static_cast<int>(i));
}

void removeEntityDestroying(Manager& manager, LocalMap& level, int entity,
                            const Kelvane::GridPosition& position)
{
    level.removeEntityAt(entity, position);
    destroyAll(manager, {entity});
}

LocalMap* levelWithTile(const Kelvane::GridPosition& position)
{
    LocalMap* level = RegionMap::instance().levelAt(position.z);
    return level != nullptr && level->isInside(position) ? level : nullptr;
}
