/*
 * Checks how RoadRegistry finds, remembers, saves and paints the roads between settlements.
 * RoadTestWorld supplies a small square world whose search function counts its calls, so a test
 * can tell a remembered answer from a new search. findRoute is tried for roads that exist and
 * pairs that have none, while storeRoute is handed ready-made paths to reach the length limit and
 * the painting. Each test holds the registry's lock from before its first use to the end.
 */
#include <algorithm>
#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "Kelvane/map/PathFinding.h"
#include "components/SaveText.h"
#include "data/history/RoadRegistry.h"

namespace {

// A land world of the given side with settlements of level 1 at the listed regions; it counts the
// plain searches asked of it by pair.
struct RoadTestWorld
{
    // Region (x, y) stands at y * width + x, so (7, 1) of a 9-wide world is 16.
    std::vector<WorldRegion> regions;
    // The pair is ordered, so a search from 10 to 16 and one from 16 to 10 are counted apart.
    std::map<std::pair<int, int>, int> searches;
    std::vector<DirectionalTile> tiles{{"en", {42}}, {"ew", {7}}, {"e", {8}}, {"w", {9}}};
    // Holds pointers to the members above and a function that captures this object, so a
    // RoadTestWorld must stay where it was made and not be copied.
    RoadWorld world;

    RoadTestWorld(int side, const std::vector<int>& settlements, bool wrap = false)
        : regions(static_cast<std::size_t>(side * side))
    {
        for (WorldRegion& region : regions)
            region.biome = 5;
        // Adding 100 gives a settlement in region 0 an id above zero too, which the level function
        // below needs to answer 1.
        for (int region : settlements)
            regions[static_cast<std::size_t>(region)].settlementId = region + 100;
        world.regions = &regions;
        world.width = side;
        world.wrapHorizontally = wrap;
        world.settlementLevel = [](int id) { return id > 0 ? 1 : 0; };
        world.roadTiles = &tiles;
        world.search = [this](int from, int to) {
            ++searches[{from, to}];
            std::vector<int> path;
            // Reads the biome at the moment of the search, so a test may turn regions into water
            // after the world is built.
            const Kelvane::CellBiome biome = [this](int cell) { return regions[static_cast<std::size_t>(cell)].biome; };
            return Kelvane::findGridPath(Kelvane::GridPathGraph{}, path, world.width, biome, from, to,
                                         world.wrapHorizontally, world.wrapVertically, 10000, 0);
        };
    }
};

// The text gives the number of roads, then each road as key, length and regions, then the number
// of noRoute entries and the entries themselves.
TEST(RoadSaveText, WritesEachRoadUnderBothKeysAndRefusesMalformedKeys)
{
    RoadRegistry registry;
    WorldWriteLock guard(registry.lock);
    EXPECT_EQ(registry.serialize(), "0|0");
    registry.roads["3_7"] = {7, 5, 3};
    registry.roads["7_3"] = {7, 5, 3};
    const std::string text = registry.serialize();
    EXPECT_EQ(text, "2|3_7*3*7*5*3|7_3*3*7*5*3|0");
    registry.unreachable.insert("1_2");
    registry.deserialize("2|3_7*3*7*5*3|7_3*3*7*5*3|2|4|-1");
    EXPECT_EQ(registry.noRoute, (std::vector<int>{4, -1}));
    EXPECT_EQ(registry.unreachable.size(), 1u) << "loading leaves the unreachable pairs alone";

    const std::string before = registry.serialize();
    // The first seven texts have a bad key: no underscore, a missing number on either side,
    // letters, a third number, a minus sign, a number too large for an int. The others announce
    // more regions, roads or entries than follow, or hold a letter for a region.
    for (const char* malformed : {"1|37*1*3|0", "1|3_*1*3|0", "1|_7*1*3|0", "1|a_b*1*3|0", "1|3_7_9*1*3|0",
                                  "1|-3_7*1*3|0", "1|3_99999999999*1*3|0", "1|3_7*2*3|0", "2|3_7*1*3|0", "1|3_7*1*x|0",
                                  "0|2|4"}) {
        EXPECT_THROW(registry.deserialize(malformed), SaveTextError) << malformed;
        EXPECT_EQ(registry.serialize(), before) << malformed;
    }
}

// The road runs from the target back to the start, and asking the other way round returns the same
// list, not a reversed one.
TEST(RoadRegistry, ARouteFoundOnceComesBackTheSameWayWithoutSearchingAgain)
{
    // Settlements at (1, 1), (4, 2) and (7, 1) of a 9-wide world.
    RoadTestWorld test(9, {10, 22, 16});
    RoadRegistry registry;
    WorldWriteLock guard(registry.lock);
    const std::vector<int> route = registry.findRoute(test.world, 10, 16);
    ASSERT_FALSE(route.empty());
    EXPECT_EQ(route.front(), 16);
    EXPECT_EQ(route.back(), 10);
    // No pair may be searched twice even within the first request. That also makes the number of
    // pairs equal to the number of searches, which the next check relies on.
    for (const auto& [pair, count] : test.searches)
        EXPECT_EQ(count, 1) << pair.first << " to " << pair.second << " searched again";
    EXPECT_EQ(registry.lastSearchCount, static_cast<int>(test.searches.size()));

    test.searches.clear();
    EXPECT_EQ(registry.findRoute(test.world, 16, 10), route);
    EXPECT_TRUE(test.searches.empty());
    EXPECT_EQ(registry.lastSearchCount, 0);
    // Every settlement on the way has its road to the others it passed.
    if (std::find(route.begin(), route.end(), 22) != route.end()) {
        // Checked only if the road does pass region 22, since the path search is free to go around
        // it.
        EXPECT_TRUE(registry.hasRoute(22, 16) && registry.hasRoute(22, 10));
    }
}

TEST(RoadRegistry, PairsWithoutARoadAreRememberedButNeverSavedAsAnEmptyRoad)
{
    struct NoRoadCase
    {
        const char* why;
        int from;
        int to;
        std::vector<int> water;
    };
    for (const NoRoadCase& noRoad : std::vector<NoRoadCase>{
             {"the start holds no settlement", 12, 16, {}},
             {"the sea cuts the world in two", 10, 16, {4, 13, 22, 31, 40, 49, 58, 67, 76}},
         }) {
        RoadTestWorld test(9, {10, 16});
        for (int cell : noRoad.water)
            test.regions[static_cast<std::size_t>(cell)].biome = 2;
        RoadRegistry registry;
        WorldWriteLock guard(registry.lock);
        EXPECT_TRUE(registry.findRoute(test.world, noRoad.from, noRoad.to).empty()) << noRoad.why;
        // True here means that the pair has been answered, not that a road exists; this is what
        // spares the second request its searches.
        EXPECT_TRUE(registry.hasRoute(noRoad.from, noRoad.to)) << noRoad.why;
        for (const auto& [key, road] : registry.roads)
            EXPECT_FALSE(road.empty()) << noRoad.why << ": " << key;
        test.searches.clear();
        EXPECT_TRUE(registry.findRoute(test.world, noRoad.from, noRoad.to).empty());
        EXPECT_TRUE(test.searches.empty()) << noRoad.why;
    }
}

TEST(RoadRegistry, ARoadLongerThanAHundredRegionsMarksItsPairUnreachable)
{
    RoadTestWorld test(120, {});
    RoadRegistry registry;
    WorldWriteLock guard(registry.lock);
    // One region more than the hundred allowed. The regions 0 to 100 all lie in the first row of
    // the 120-wide world.
    std::vector<int> longRoad(101);
    for (int i = 0; i < 101; ++i)
        longRoad[static_cast<std::size_t>(i)] = i;
    registry.storeRoute(test.world, 0, 100, longRoad);
    EXPECT_TRUE(registry.roads.empty());
    EXPECT_EQ(registry.unreachable, (std::set<std::string>{"0_100", "100_0"}));
    // Asked in the other direction, which is why both keys have to be marked.
    EXPECT_TRUE(registry.findRoute(test.world, 100, 0).empty());
    EXPECT_TRUE(test.searches.empty());
}

// Each region collects the letters of the sides by which the road enters and leaves it, in
// alphabetical order, and the picture is looked up by that text. A region at the end of the road
// has a single letter.
TEST(RoadRegistry, RoadsArePaintedByTheEdgesTheyLeaveARegionBy)
{
    // Row 1 of a wrapping 4-wide world: (3, 1) -> (0, 1) crosses the right edge; (0, 1) -> (0, 2) goes north.
    RoadTestWorld test(4, {}, true);
    RoadRegistry registry;
    WorldWriteLock guard(registry.lock);
    // In coordinates the road is (2, 1), (3, 1), (0, 1), (0, 2). Region 4 gets its "w" from the
    // wrap, as its neighbour 7 lies across the edge.
    registry.storeRoute(test.world, 7, 8, {6, 7, 4, 8});
    auto edgesOf = [&test](int region) { return test.regions[static_cast<std::size_t>(region)].roadEdges; };
    auto imageOf = [&test](int region) { return test.regions[static_cast<std::size_t>(region)].roadImage; };
    EXPECT_EQ(edgesOf(7), "ew");
    EXPECT_EQ(imageOf(7), 7);
    EXPECT_EQ(edgesOf(4), "nw");
    EXPECT_EQ(imageOf(4), -1) << "no picture for nw";
    EXPECT_EQ(edgesOf(6), "e");
    EXPECT_EQ(edgesOf(8), "s");
    EXPECT_EQ(edgesOf(5), "");

    // A second road adds to what is painted: region 8 keeps its "s" and gains "e" from its
    // neighbour 9.
    registry.storeRoute(test.world, 9, 8, {8, 9});
    EXPECT_EQ(edgesOf(8), "es");
}

} // namespace
