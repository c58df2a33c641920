/*
 * Rejects a tile off the level being viewed, then leaves the answer to the region map.
 */
#include "systems/sight/PlayerSight.h"

#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace PlayerSight {

bool seenOnLevelInView(Manager& manager, const Kelvane::GridPosition& tile)
{
    const int player = playerEntityId;
    if (player != 0 && manager.has<Position2D>(player)) {
        // With the player at z 2 and an offset of -1, only tiles at z 1 pass.
        const int offset = manager.has<Player>(player) ? manager.getComponent<Player>(player).viewedLevelOffset : 0;
        if (tile.z != manager.getComponent<Position2D>(player).z + offset)
            return false;
    }
    return RegionMap::instance().isOpenToBelow(tile);
}

} // namespace PlayerSight
