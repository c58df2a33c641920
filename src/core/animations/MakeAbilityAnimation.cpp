/*
 * Forwards to the builder overload that takes its definitions and roof test as arguments. The
 * lambda refers to the region map singleton, so floor marks are read when the builder asks, not
 * copied beforehand.
 */
#include "core/animations/MakeAbilityAnimation.h"

#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"

AbilityAnimation makeAbilityAnimation(const std::string& id, const Kelvane::GridPosition& origin,
                                      const std::vector<Kelvane::GridPosition>& targets, int entity,
                                      float delayOffset)
{
    const RegionMap& map = RegionMap::instance();
    return makeAbilityAnimation(EntityDatabase::instance().animations(), id, origin, targets, entity,
                                delayOffset,
                                [&map](const Kelvane::GridPosition& tile) { return map.hasFloorMark(tile); });
}
