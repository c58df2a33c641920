/*
 * Walks the list of saved regions and rebuilds it: an index is either kept, or its file is deleted
 * and its region record reset. The player's region is read first under the manager lock; the list
 * and the records are then changed together under the exclusive region list lock. The filtered
 * list replaces the old one only after the whole walk.
 */
#include "history/simulators/RegionRemovalSimulator.h"

#include <vector>

#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"
#include "history/SavedWorldChanges.h"

namespace {

constexpr int completedLocation = 3;
constexpr int forgottenAfterYears = 2;

bool regionIsNeeded(const WorldRegion& region)
{
    // A special location holds its region only until its state reaches 3; a settlement holds it in
    // any case.
    return region.settlementId > 0 ||
           (!region.specialLocation.empty() && region.specialLocationState != completedLocation);
}

void forgetRegion(WorldRegion& region)
{
    if (!region.specialLocation.empty()) {
        region.specialLocation.clear();
        region.specialLocationState = 0;
        region.specialLocationRect = LocationRect{};
        region.siteTile = -1;
    }
    region.lastVisitDay = -1;
    region.lastVisitYear = -1;
}

} // namespace

bool regionLongUnvisited(const WorldRegion& region, const WorldClock& clock)
{
    // Only full years count: for a region left on day 100 of year 5, day 99 of year 7 gives 7 - 5
    // - 1 = 1 and it stays, while day 100 gives 2.
    const int years = clock.year - region.lastVisitYear - (clock.day < region.lastVisitDay ? 1 : 0);
    return years >= forgottenAfterYears;
}

void RegionRemovalSimulator::run(int /*days*/)
{
    // Nothing goes from a world that may not be written, nor from one without a folder of its own.
    const SaveGameIO& io = SaveGameIO::instance();
    if (io.worldWritesSuppressed || io.worldDamaged || !worldHasSaveFolder())
        return;
    // Stays -1 without a player or a position. That matches no region, as negative indices are
    // kept before the comparison.
    int playerRegion = -1;
    {
        WorldReadLock guard(manager.mutex);
        const int player = playerEntityId;
        if (player != 0 && manager.has<Position2D>(player))
            playerRegion = manager.getComponent<Position2D>(player).region;
    }
    RegionMap& map = RegionMap::instance();
    WorldWriteLock guard(regionListLock());
    const std::vector<int> saved = map.savedRegionIndices;
    std::vector<int> kept;
    for (const int index : saved) {
        // An index outside the world has no record to judge by, so it stays listed.
        if (index < 0 || static_cast<std::size_t>(index) >= map.worldRegions.regions.size()) {
            kept.push_back(index);
            continue;
        }
        WorldRegion& region = map.worldRegions.getRegion(index);
        if (regionIsNeeded(region) || index == playerRegion || !regionLongUnvisited(region, clock)) {
            kept.push_back(index);
            continue;
        }
        // A file that could not go stays listed, and the region as it was.
        if (!forgetRegionFile(index)) {
            reportHistoryGap("region file " + std::to_string(index), "The file of region " +
                                                                         std::to_string(index) +
                                                                         " could not be deleted; it is kept");
            kept.push_back(index);
            continue;
        }
        forgetRegion(region);
    }
    map.savedRegionIndices = std::move(kept);
}
