/*
 * Adds liquid to a tile in one of two ways. An entity the layer carries is tried first, and its
 * answer is final when it has a Name, even an answer of 0. Otherwise, unless the layer blocks
 * movement, a new entity is spawned, laid on the tile as a layer and given its amount. The
 * manager's lock is taken in separate short scopes, so none of them is held across the spawn or
 * the layer hook.
 */
#include "data/entities/LiquidPlacement.h"

#include "Kelvane/util/Random.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

namespace {

// Into the entity the layer carries; nullopt when the layer carries no named entity.
std::optional<int> pourIntoEntity(Kelvane::Manager& manager, int entity, int liquidType)
{
    ManagerLock lock(manager.mutex);
    if (entity == 0 || !manager.has<Name>(entity))
        return std::nullopt;
    if (!manager.has<LiquidSource>(entity)) {
        LiquidSource source(liquidType, Kelvane::randomInt(5, 20));
        // The branch below turns away a source that is not open, so a later pour depends on this
        // flag.
        source.open = true;
        source.changed = true;
        manager.addComponent(entity, source);
        return source.amount;
    }
    LiquidSource& source = manager.getComponent<LiquidSource>(entity);
    // This 0 is a value, not nullopt: the caller returns it and lays no pool.
    if (source.liquidType != liquidType || !source.open)
        return 0;
    const int added = Kelvane::randomInt(10, 20);
    source.amount += added;
    source.changed = true;
    return added;
}

} // namespace

int addLiquidAt(Kelvane::Manager& manager, const TileLayer& layer, int liquidType,
                const Kelvane::GridPosition& position)
{
    if (std::optional<int> poured = pourIntoEntity(manager, layer.entityId, liquidType))
        return *poured;
    if (layer.blocksMovement)
        return 0;
    EntityDatabase& database = EntityDatabase::instance();
    const int pool =
        database.spawnBaseLiquid(liquidType, manager, position, database.services().currentRegion());
    if (pool == 0)
        return 0;
    TileLayer poolLayer;
    {
        std::shared_lock lock(manager.mutex);
        poolLayer = makeTileEntry(manager, pool);
    }
    database.services().pushLayer(poolLayer, position);
    ManagerLock lock(manager.mutex);
    const int amount = Kelvane::randomInt(5, 20);
    if (!manager.has<LiquidSource>(pool))
        manager.addComponent(pool, LiquidSource(liquidType, amount));
    // The spawn may already have given the pool a source; overwriting its amount keeps the
    // returned number equal to what the pool holds.
    LiquidSource& source = manager.getComponent<LiquidSource>(pool);
    source.amount = amount;
    source.open = true;
    source.changed = true;
    return amount;
}

int addLiquidAt(const TileLayer& layer, int liquidType, const Kelvane::GridPosition& position)
{
    return addLiquidAt(Manager::instance(), layer, liquidType, position);
}
