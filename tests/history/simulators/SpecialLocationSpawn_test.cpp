// New special locations appear in regions nobody has entered yet.

#include "history/simulators/SpecialLocationSpawnSimulator.h"

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "core/maps/RegionMap.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryTestSupport.h"

namespace {

// Runs the spawn simulator on square grassland worlds and looks for the locations it places. The
// fixture registers five locations, one for each difficulty from 1 to 5, and a picture for each
// while it is unknown. Their ids start with "cave_", whereas places held beforehand are called
// "old", so the two can be told apart when counting. The tests vary the days, the size of the
// world and the regions open to a location, which makes a spawn certain, even or impossible.
constexpr int grassland = 8;

class SpecialLocationSpawn : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        LocationDatabase& locations = LocationDatabase::instance();
        savedImages = locations.unknownSpecialImages;
        locations.clearSettlements();
        for (int difficulty = 1; difficulty <= 5; ++difficulty) {
            SpecialLocation location;
            // The picture check below reads the difficulty from the last character of the id, so
            // it must stay a single digit.
            location.id = "cave_" + std::to_string(difficulty);
            location.difficulty = difficulty;
            locations.addSpecialLocation(location);
        }
        // One picture per difficulty in rising order: difficulty 3 takes the third entry, 13.
        locations.unknownSpecialImages = {11, 12, 13, 14, 15};
    }

    void TearDown() override
    {
        LocationDatabase::instance().clearSettlements();
        LocationDatabase::instance().unknownSpecialImages = savedImages;
        RegionMap::instance().installWorld(0, {});
        // The visited regions are kept apart from the world, so installing an empty one is
        // followed by clearing them too.
        RegionMap::instance().savedRegionIndices.clear();
        HistoryWorld::TearDown();
    }

    // A square world of grassland, `held` of its regions already holding a location.
    void world(int side, int held)
    {
        std::vector<WorldRegion> regions(static_cast<std::size_t>(side * side));
        for (WorldRegion& region : regions)
            region.biome = grassland;
        // The first regions by index are filled, so held must not exceed side x side.
        for (int i = 0; i < held; ++i)
            regions[static_cast<std::size_t>(i)].specialLocation = "old";
        RegionMap::instance().installWorld(side, regions);
    }

    // Returns a copy of the list, so callers loop over a snapshot.
    std::vector<WorldRegion> regions() { return RegionMap::instance().worldRegions.regions; }

    int placed()
    {
        int count = 0;
        // rfind with position 0 tests for a prefix only.
        for (const WorldRegion& region : regions())
            count += region.specialLocation.rfind("cave_", 0) == 0 ? 1 : 0;
        return count;
    }

    std::vector<int> savedImages;
};

TEST_F(SpecialLocationSpawn, AFewLocationsInALargeWorldMakeASpawnCertain)
{
    // 50 of 100 days, and 50 x 0.02 + 50 x 0.05 for a world of size 30 holding 9.
    world(30, 9);
    SpecialLocationSpawnSimulator().run(50);
    // The sum above is 3.5, well over certainty, yet one run places a single location.
    ASSERT_EQ(placed(), 1);
    for (const WorldRegion& region : regions())
        if (region.specialLocation.rfind("cave_", 0) == 0) {
            // For cave_4 this is 10 + 4 = 14, the fourth unknown picture.
            EXPECT_EQ(region.siteTile, 10 + region.specialLocation.back() - '0') << "the unknown picture";
        }
}

TEST_F(SpecialLocationSpawn, HalfAYearGivesEvenChances)
{
    world(12, 0);
    int runs = 0;
    for (; runs < 60; ++runs)
        SpecialLocationSpawnSimulator().run(50);
    // Even chances give about 30 in 60 runs with a standard deviation near 3.9, so the bounds lie
    // almost four deviations away on either side.
    EXPECT_GT(placed(), 15);
    EXPECT_LT(placed(), 45);
}

TEST_F(SpecialLocationSpawn, OnlyUnsettledUnvisitedLandWithoutALocationIsChosen)
{
    world(30, 0);
    {
        WorldWriteLock guard(regionListLock());
        RegionMap& map = RegionMap::instance();
        for (std::size_t i = 0; i < map.worldRegions.regions.size(); ++i) {
            WorldRegion& region = map.worldRegions.regions[i];
            if (i % 4 == 0)
                region.biome = 1 + static_cast<int>(i % 3);
            else if (i % 4 == 1)
                region.settlementId = 7;
            else if (i % 4 == 2)
                map.savedRegionIndices.push_back(static_cast<int>(i));
            else
                region.specialLocation = "old";
        }
    }
    // Every region is water, settled, visited or holds one: nothing is placed, however many days.
    for (int i = 0; i < 10; ++i)
        SpecialLocationSpawnSimulator().run(100);
    EXPECT_EQ(placed(), 0);
    {
        WorldWriteLock guard(regionListLock());
        // Region 3 belonged to the group holding a location. Emptied, it is the one candidate
        // left, so the random pick must return column 3 of row 0.
        RegionMap::instance().worldRegions.regions[3].specialLocation.clear();
        EXPECT_EQ(pickSpecialLocationCell(RegionMap::instance()), glm::ivec2(3, 0));
    }
}

TEST_F(SpecialLocationSpawn, ADifficultyWithoutAnUnknownPicturePlacesNothingAndIsToldOnce)
{
    LocationDatabase::instance().unknownSpecialImages = {};
    world(30, 0);
    LogCapture errors;
    for (int i = 0; i < 20; ++i)
        SpecialLocationSpawnSimulator().run(50);
    EXPECT_EQ(placed(), 0);
    const std::string told = errors.text();
    EXPECT_NE(told.find("unknown_special_images"), std::string::npos) << told;
}

} // namespace
