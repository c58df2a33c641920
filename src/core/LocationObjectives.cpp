#include "core/LocationObjectives.h"

#include "components/LocationObjective.h"
#include "core/maps/RegionMap.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/history/WorldLocks.h"
#include "data/world/RegionListLock.h"

namespace {
constexpr int kCompletedLocationState = 3;
} // namespace

void completeLocationObjective(Manager& manager, int entity, int regionIndex)
{
    if (!manager.has<LocationObjective>(entity))
        return;
    for (int other : manager.getEntities(Kelvane::componentTypeId<LocationObjective>))
        if (other != entity)
            return;
    WorldRegions& world = RegionMap::instance().worldRegions;
    std::string location;
    {
        WorldWriteLock guard(regionListLock());
        if (regionIndex < 0 || static_cast<std::size_t>(regionIndex) >= world.regions.size())
            return;
        WorldRegion& region = world.getRegion(regionIndex);
        if (region.specialLocation.empty())
            return;
        region.specialLocationState = kCompletedLocationState;
        location = region.specialLocation;
    }
    LocationDatabase::instance().setLastCompletedLocation(location);
}
