// Special sites sown around a settlement, within a tenth of the world of it, and the colours of their
// difficulties.

#include "history/SpecialLocationsNear.h"

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/map/GridShapes.h"
#include "core/maps/RegionMap.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryTestSupport.h"

namespace {

// SetUp lists sites of difficulty 1 and 2 for this biome, but only difficulty 1 for bareBiome.
constexpr int sownBiome = 8;
constexpr int bareBiome = 9;

// Puts two known sites, den_1 and den_2, into the shared database for each test. Tests make a
// world with world(), which gives every region one biome, then call sow() to found a settlement
// and see which regions got a site. The picture list belongs to the shared instance, so TearDown
// puts it back for later tests.
class SpecialLocationsNear : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        LocationDatabase& locations = LocationDatabase::instance();
        savedImages = locations.unknownSpecialImages;
        locations.clearSettlements();
        // The bare land has sites of difficulty 1 only.
        for (int difficulty = 1; difficulty <= 2; ++difficulty) {
            SpecialLocation location;
            location.id = "den_" + std::to_string(difficulty);
            location.difficulty = difficulty;
            // A region of bareBiome has nothing to offer when difficulty 2 is drawn; a region of
            // sownBiome can take either site.
            location.biomes =
                difficulty == 1 ? std::set<int>{sownBiome, bareBiome} : std::set<int>{sownBiome};
            locations.addSpecialLocation(location);
        }
        locations.unknownSpecialImages = {11, 12};
    }

    void TearDown() override
    {
        LocationDatabase::instance().clearSettlements();
        LocationDatabase::instance().unknownSpecialImages = savedImages;
        HistoryWorld::TearDown();
    }

    void world(int side, bool wraps = false, int biome = sownBiome)
    {
        landWorld(side, wraps);
        WorldWriteLock guard(regionListLock());
        for (WorldRegion& region : RegionMap::instance().worldRegions.regions)
            region.biome = biome;
    }

    // Sows around a settlement at `region`; the regions that got a site.
    std::vector<int> sow(int region)
    {
        const int id = town(region, 0, 10);
        // Seeding writes into the regions, so their list is held exclusively, while shared access
        // is enough for the factions.
        WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Shared},
                           {regionListLock(), LockMode::Exclusive}};
        WorldRegions& regions = RegionMap::instance().worldRegions;
        seedSpecialLocationsNear(id, regions);
        std::vector<int> sown;
        // rfind with position 0 is a prefix test, so empty regions and names such as "old" are not
        // counted. The scan covers the whole world, so sites from earlier calls in the same world
        // are in the result too.
        for (int i = 0; i < regions.regionCount(); ++i)
            if (regions.getRegion(i).specialLocation.rfind("den_", 0) == 0)
                sown.push_back(i);
        return sown;
    }

    std::vector<int> savedImages;
};

TEST(SpecialLocationsNearRules, TheRadiusIsATenthOfTheWorldFromOneToTen)
{
    // A tenth is rounded down and then held within 1 to 10: 9 gives 0 and is raised to 1, 57 gives
    // 5, and 250 gives 25 and is cut to 10.
    for (const auto& [size, radius] : std::vector<std::pair<int, int>>{{9, 1}, {15, 1}, {57, 5}, {250, 10}})
        EXPECT_EQ(specialLocationRadius(size), radius) << size;
}

TEST(SpecialLocationsNearRules, EachDifficultyHasItsColourAndAnyOtherIsBlack)
{
    // 0 and 6 lie just outside the five difficulties and must give opaque black.
    const std::vector<std::pair<int, Kelvane::Color>> colours{
        {1, {45, 121, 37, 255}}, {2, {77, 120, 37, 255}}, {3, {115, 120, 37, 255}}, {4, {120, 93, 37, 255}},
        {5, {120, 73, 37, 255}}, {0, {0, 0, 0, 255}},     {6, {0, 0, 0, 255}}};
    for (const auto& [difficulty, colour] : colours)
        EXPECT_EQ(specialLocationDifficultyColour(difficulty), colour) << difficulty;
}

TEST_F(SpecialLocationsNear, AtMostTwoSitesLieWithinTheRadius)
{
    world(15);
    // Regions are numbered x + width * y, so this is cell (7, 7), region 112, well away from the
    // edges.
    const std::vector<int> sown = sow(7 + 15 * 7);
    ASSERT_EQ(sown.size(), 2u);
    const std::vector<glm::ivec2> disc = Kelvane::discPositionsFlat({7, 7}, 1);
    // The number is turned back into a cell: 113 is (113 % 15, 113 / 15) = (8, 7).
    for (const int region : sown)
        EXPECT_NE(std::find(disc.begin(), disc.end(), glm::ivec2(region % 15, region / 15)), disc.end())
            << region;
}

TEST_F(SpecialLocationsNear, ATakenNeighbourhoodGetsNone)
{
    world(15);
    for (const glm::ivec2& cell : Kelvane::discPositionsFlat({7, 7}, 1)) {
        // The guard ends with each turn, so the region list is free again when sow() takes it
        // exclusively.
        WorldWriteLock guard(regionListLock());
        RegionMap::instance().worldRegions.getRegion(cell.x + 15 * cell.y).specialLocation = "old";
    }
    EXPECT_TRUE(sow(7 + 15 * 7).empty());
}

TEST_F(SpecialLocationsNear, ABiomeWithoutTheDrawnDifficultyIsPassedOver)
{
    // Over many settlements some draws are of difficulty 2, which the bare land lacks: those regions
    // stay empty and the next candidate is tried, so only difficulty 1 is ever placed.
    world(40, false, bareBiome);
    std::size_t sown = 0;
    // x and y each take 5, 15, 25 and 35, which makes 16 settlements. A world of 40 has radius 4,
    // so neighbourhoods ten apart do not meet and each settlement finds its land free.
    for (int x = 5; x < 40; x += 10)
        for (int y = 5; y < 40; y += 10)
            sown += sow(x + 40 * y).size();
    EXPECT_GT(sown, 0u);
    WorldReadLock guard(regionListLock());
    for (const WorldRegion& region : RegionMap::instance().worldRegions.regions)
        if (!region.specialLocation.empty()) {
            EXPECT_EQ(region.specialLocation, "den_1");
        }
}

TEST_F(SpecialLocationsNear, AnEdgeTheWorldDoesNotWrapAtEndsTheSearch)
{
    for (const bool wraps : {false, true}) {
        world(5, wraps);
        // Held only to the end of the turn, because the next call of world() needs the write lock
        // on the same list.
        WorldReadLock guard(regionListLock());
        std::vector<int> found = specialLocationCandidates(0, 1, RegionMap::instance().worldRegions);
        std::sort(found.begin(), found.end());
        // Region 0 is the corner (0, 0) of a world five wide. Wrapping adds 4 and 9, the cells (4,
        // 0) and (4, 1) across the side edge; nothing comes from the bottom row, so only x wraps.
        const std::vector<int> expected =
            wraps ? std::vector<int>{0, 1, 4, 5, 6, 9} : std::vector<int>{0, 1, 5, 6};
        EXPECT_EQ(found, expected) << wraps;
    }
}

TEST_F(SpecialLocationsNear, ADifficultyWithoutAPictureIsSkippedAndToldOnce)
{
    // Emptied after SetUp filled it, so no difficulty that is drawn has a picture; TearDown
    // restores the saved list.
    LocationDatabase::instance().unknownSpecialImages = {};
    world(15);
    LogCapture errors;
    EXPECT_TRUE(sow(7 + 15 * 7).empty());
    EXPECT_NE(errors.text().find("unknown_special_images"), std::string::npos) << errors.text();
}

} // namespace
