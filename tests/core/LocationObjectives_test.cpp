// The last objective of a special location completes it.

#include <gtest/gtest.h>

#include "components/LocationObjective.h"
#include "core/LocationObjectives.h"
#include "core/maps/RegionMap.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"

namespace {

// The two holders of LocationObjective stand for unfinished goals, and the bystander has none.
TEST(LocationObjectives, OnlyTheLastObjectiveCompletesItsLocation)
{
    Manager manager;
    manager.registerComponents();
    RegionMap& map = RegionMap::instance();
    // Index 2 needs three regions to exist.
    map.worldRegions.regions.assign(3, WorldRegion{});
    map.worldRegions.regions[2].specialLocation = "barrow";
    LocationDatabase::instance().setLastCompletedLocation("");
    const int first = manager.createEntity();
    const int second = manager.createEntity();
    const int bystander = manager.createEntity();
    manager.addComponent(first, LocationObjective{});
    manager.addComponent(second, LocationObjective{});

    // The bystander carries no objective and second still has its own, so neither call may
    // complete the barrow.
    completeLocationObjective(manager, bystander, 2);
    completeLocationObjective(manager, first, 2);
    EXPECT_EQ(map.worldRegions.regions[2].specialLocationState, 0) << "another objective remains";
    manager.destroyEntity(second);
    // With second destroyed, first is the last holder: the same call now sets state 3 and records
    // the name.
    completeLocationObjective(manager, first, 2);
    EXPECT_EQ(map.worldRegions.regions[2].specialLocationState, 3);
    EXPECT_EQ(LocationDatabase::instance().lastCompletedLocation(), "barrow");
    // Region 7 lies beyond the three assigned, so the call just has to return.
    completeLocationObjective(manager, first, 7);

    map.worldRegions.regions.clear();
    LocationDatabase::instance().setLastCompletedLocation("");
}

} // namespace
