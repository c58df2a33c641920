/*
 * Answers two cheap questions about a target by tile geometry: whether the straight line to it is
 * free, and whether it can be approached at all, which is decided without searching for a path.
 */
#include "systems/combat/LineOfFire.h"

#include <algorithm>
#include <cstdlib>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/GridShapes.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "systems/movement/MovementRules.h"

bool isLineClear(Manager& manager, const RegionMap& region, const Kelvane::GridPosition& from,
                 const Kelvane::GridPosition& to)
{
    if (from.z != to.z)
        return false;
    Kelvane::PositionList line = Kelvane::linePositions(from, to, 100);
    if (line.empty())
        return true;
    // The last tile is where the target stands; left in, the target would block the line to
    // itself.
    line.pop_back();
    return std::none_of(line.begin(), line.end(), [&](const Kelvane::GridPosition& tile) {
        return region.blocksLineOrActor(manager, tile);
    });
}

bool Manager::isTargetReachable(const Position2D& from, int target, std::string_view logName)
{
    // Must come first, as the position is read right below.
    if (target == 0 || !has<Name>(target) || !has<Position2D>(target)) {
        if (debugLogging())
            Kelvane::getLogger("")->info("{}: Enemy {} unavailable in Manager.", logName, target);
        return false;
    }
    const Position2D& at = getComponent<Position2D>(target);
    if (at.region != from.region) {
        if (debugLogging())
            Kelvane::getLogger("")->info("{}: Target {} in different world position, skipping.", logName, target);
        return false;
    }
    // Asked before the surrounded test: an attacker already beside the target may itself be part
    // of the ring around it.
    if (MovementRules::reach(at.grid(), from.grid()) == 1)
        return true;
    if (RegionMap::instance().isSurrounded(*this, at.grid())) {
        if (debugLogging())
            Kelvane::getLogger("")->info("{}: Target {} surrounded, skipping.", logName, target);
        return false;
    }
    return true;
}
