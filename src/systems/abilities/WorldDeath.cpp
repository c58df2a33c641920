// How an entity leaves the world when it dies or is used up.

#include "components/Member.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

void Manager::recordWorldDeath(int entity, int year, int day, int cause)
{
    (void)year;
    (void)day;
    (void)cause;
    if (entity == 0 || !entities.contains(entity))
        return;
    RegionMap& map = RegionMap::instance();
    if (has<Position2D>(entity)) {
        const Kelvane::GridPosition tile = getComponent<Position2D>(entity).grid();
        if (map.levelAt(tile.z) != nullptr && map.isInBounds(tile))
            map.removeEntityAt(entity, tile);
    }
    if (has<Persona>(entity))
        getComponent<Persona>(entity).dead = true;
    // The player's character stays in the registry: the death screen and every system still read it.
    if (entity == playerEntityId)
        return;
    if (has<Persona>(entity) && has<Member>(entity)) {
        removeComponentIfPresent(entity, Kelvane::componentTypeId<Position2D>);
        return;
    }
    destroyEntity(entity);
}
