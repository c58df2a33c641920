// The saved maps of regions left alone for two years are forgotten.

#include "history/simulators/RegionRemovalSimulator.h"

#include <gtest/gtest.h>

#include "data/world/RegionListLock.h"
#include "history/HistoryTestSupport.h"

namespace {

// Runs RegionRemovalSimulator on a world of four regions where region 2 alone has a saved map,
// last visited on day 60 of year 98. Each test moves the clock or adds a reason to keep the map,
// runs one day and then checks three traces that must agree: the file on disk, the list of saved
// indices and the region's own record. The registry and the save settings are shared singletons,
// so the loops call TearDown and SetUp before each case to begin again from the same world.
class RegionRemoval : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        // The folder has to exist before regionFile() is called below, because that path is built
        // from the optional's content.
        saved.emplace();
        std::vector<WorldRegion> regions(4);
        regions[2].lastVisitYear = 98;
        regions[2].lastVisitDay = 60;
        RegionMap::instance().installWorld(2, regions);
        RegionMap::instance().savedRegionIndices = {2};
        std::ofstream(regionFile()) << "region";
    }

    void TearDown() override
    {
        RegionMap::instance().installWorld(0, {});
        RegionMap::instance().savedRegionIndices.clear();
        saved.reset();
        HistoryWorld::TearDown();
    }

    std::filesystem::path regionFile() const { return saved->world / "regions" / "region_2.sav"; }

    // The change gets a reference into the registry while the write lock is held, so its edits
    // land in region 2 itself and not in a copy.
    template <class Change> void changeRegion(Change change)
    {
        WorldWriteLock guard(regionListLock());
        change(RegionMap::instance().worldRegions.regions[2]);
    }

    // Returns a copy, so the caller can compare fields after the read lock is gone.
    WorldRegion region()
    {
        WorldReadLock guard(regionListLock());
        return RegionMap::instance().worldRegions.regions[2];
    }

    std::vector<int> listed()
    {
        WorldReadLock guard(regionListLock());
        return RegionMap::instance().savedRegionIndices;
    }

    std::optional<historytest::SavedWorldFolder> saved;
};

TEST_F(RegionRemoval, ARegionLeftOnDayDIsForgottenFromDayDTwoYearsLater)
{
    struct Case
    {
        const char* what;
        int year;
        int day;
        bool forgotten;
    };
    const std::vector<Case> cases{
        {"a day before", 100, 59, false},
        {"on the day", 100, 60, true},
        {"a year after", 99, 80, false},
        {"years after", 104, 1, true},
    };
    // Left on day 60 of 98, the map stays on day 59 of 100 and goes on day 60. Day 1 of 104 must
    // count as later although 1 is below 60, so the day matters only together with the year.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        clock.year = c.year;
        clock.day = c.day;

        RegionRemovalSimulator().run(1);

        EXPECT_EQ(std::filesystem::exists(regionFile()), !c.forgotten);
        EXPECT_EQ(listed().empty(), c.forgotten);
        // A forgotten region has -1 as its last visit year, while a kept one still shows 98.
        EXPECT_EQ(region().lastVisitYear, c.forgotten ? -1 : 98);
    }
}

TEST_F(RegionRemoval, WhatIsNeededStaysAndACompletedLocationGoesWithItsMap)
{
    struct Case
    {
        const char* what;
        int settlement;
        int state;
        bool playerThere;
        bool forgotten;
    };
    const std::vector<Case> cases{
        {"a settlement", 4, 0, false, false},
        {"a location to complete", 0, 1, false, false},
        {"the player stands there", 0, 0, true, false},
        {"a completed location", 0, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Three calendar years after 98 the map is old enough whatever the day, so only the reason
        // under test can keep it.
        clock.year = 101;
        changeRegion([&](WorldRegion& region) {
            region.settlementId = c.settlement;
            if (c.state != 0) {
                region.specialLocation = "cave";
                region.specialLocationState = c.state;
                region.siteTile = 12;
            }
        });
        if (c.playerThere) {
            const int player = person(family(settlement()), 1, 30);
            WorldWriteLock guard(manager.mutex);
            // This region number and playerEntityId together put the player in region 2.
            manager.getOrAdd<Position2D>(player).region = 2;
            playerEntityId = player;
        }

        RegionRemovalSimulator().run(1);

        EXPECT_EQ(std::filesystem::exists(regionFile()), !c.forgotten);
        const WorldRegion after = region();
        // The location is empty either because it went with the map or because a case with state 0
        // never set one.
        EXPECT_EQ(after.specialLocation.empty(), c.forgotten || c.state == 0);
        if (c.forgotten) {
            EXPECT_EQ(after.siteTile, -1);
        }
    }
}

TEST_F(RegionRemoval, ADamagedOrUnsavedWorldForgetsNothing)
{
    // Each pass sets up one obstacle: 0 marks the world damaged, 1 suppresses writes, 2 removes
    // world.sav. The map is again old enough to go, so the obstacle alone keeps it.
    for (const int which : {0, 1, 2}) {
        SCOPED_TRACE(which);
        TearDown();
        SetUp();
        clock.year = 101;
        if (which == 0)
            SaveGameIO::instance().worldDamaged = true;
        else if (which == 1)
            SaveGameIO::instance().worldWritesSuppressed = true;
        else
            std::filesystem::remove(saved->world / "world.sav");

        RegionRemovalSimulator().run(1);

        EXPECT_TRUE(std::filesystem::exists(regionFile()));
        EXPECT_EQ(listed(), std::vector<int>{2});
        EXPECT_EQ(region().lastVisitYear, 98);
    }
}

} // namespace
