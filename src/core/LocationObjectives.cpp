/*
 * Turns the end of an objective entity into a completed special location. Both entry points first
 * check that no other objective entity is left, then mark the region's record while the region
 * list is locked, and last pass the location's id to the location database. They differ in who
 * takes that lock.
 */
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

namespace {

// The entity must still carry its LocationObjective here: once the component has been removed the
// answer is false, even with no objective left.
bool isLastObjective(Manager& manager, int entity)
{
    if (!manager.has<LocationObjective>(entity))
        return false;
    for (int other : manager.getEntities(Kelvane::componentTypeId<LocationObjective>))
        if (other != entity)
            return false;
    return true;
}

// The completed location's id; empty when the region holds none. The caller holds the region list.
std::string markCompleted(int regionIndex)
{
    WorldRegions& world = RegionMap::instance().worldRegions;
    if (regionIndex < 0 || static_cast<std::size_t>(regionIndex) >= world.regions.size())
        return {};
    WorldRegion& region = world.getRegion(regionIndex);
    if (region.specialLocation.empty())
        return {};
    region.specialLocationState = kCompletedLocationState;
    return region.specialLocation;
}

} // namespace

void completeLocationObjective(Manager& manager, int entity, int regionIndex)
{
    if (!isLastObjective(manager, entity))
        return;
    // Declared outside the block so that the id outlives the guard; the database is told once the
    // lock is released.
    std::string location;
    {
        WorldWriteLock guard(regionListLock());
        location = markCompleted(regionIndex);
    }
    if (!location.empty())
        LocationDatabase::instance().setLastCompletedLocation(location);
}

void completeLocationObjectiveLocked(Manager& manager, int entity, int regionIndex)
{
    if (!isLastObjective(manager, entity))
        return;
    // The caller's lock stays held to the end, so here the database call runs under it too.
    regionListLock().assertExclusive();
    const std::string location = markCompleted(regionIndex);
    if (!location.empty())
        LocationDatabase::instance().setLastCompletedLocation(location);
}
