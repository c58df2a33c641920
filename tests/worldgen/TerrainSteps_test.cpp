/*
 * Checks the steps that lay rivers, roads, scattered entities and coasts onto a local map. The
 * fixture starts each test with a surface of plain grass and names the layers for river, road and
 * bridge; a test then calls one step and reads the tiles back, mostly by the name of the topmost
 * layer. Steps change the shared map in place, so tests that run several cases must clear away
 * what the case before left.
 */
#include <gtest/gtest.h>

#include "worldgen/CoastGrid.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/LocalMapTestSupport.h"
#include "worldgen/TerrainSteps.h"

namespace {

class TerrainSteps : public LocalMapTest
{
  protected:
    TerrainSteps()
    {
        resetLocalMap();
        const TileLayer grass = EntityDatabase::instance().makeTileEntry("grass");
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                surface().pushLayer(grass, {x, y, 0});
        settings.river = "water";
        settings.road = "road";
        settings.bridge = "bridge";
    }

    LocalMap& surface() { return *map.levelAt(0); }
    const std::string& topName(int x, int y) { return map.topLayerAt({x, y, 0}).name; }

    // Whether any tile of the row or column, picked by `at`, is water.
    bool edgeHas(const std::string& name, const std::function<Kelvane::GridPosition(int)>& at)
    {
        for (int i = 0; i < kSide; ++i)
            if (map.topLayerAt(at(i)).name == name)
                return true;
        return false;
    }

    // Tells a wide river from a line one tile wide, which can step sideways but never fills a
    // block of two by two. The loops stop one short of the side so that x + 1 and y + 1 stay on
    // the map.
    bool hasSquareOf(const std::string& name)
    {
        for (int x = 0; x + 1 < kSide; ++x)
            for (int y = 0; y + 1 < kSide; ++y)
                if (topName(x, y) == name && topName(x + 1, y) == name && topName(x, y + 1) == name &&
                    topName(x + 1, y + 1) == name)
                    return true;
        return false;
    }

    // Puts a real entity on top of the tile, not a plain layer. The returned id lets a test check
    // later whether that very entity survived.
    int put(const std::string& name, const Kelvane::GridPosition& at)
    {
        const int entity = EntityDatabase::instance().createEntity(name, at, manager, 0, kRegion);
        surface().pushLayer(makeTileEntry(manager, entity), at);
        return entity;
    }

    std::mt19937_64 engine{11};
};

const auto westEdge = [](int i) { return Kelvane::GridPosition{0, i, 0}; };
const auto eastEdge = [](int i) { return Kelvane::GridPosition{LocalMap::kLevelSide - 1, i, 0}; };
// Row 0 is the south edge and the last row the north edge, so y grows northwards.
const auto southEdge = [](int i) { return Kelvane::GridPosition{i, 0, 0}; };
const auto northEdge = [](int i) { return Kelvane::GridPosition{i, LocalMap::kLevelSide - 1, 0}; };

TEST_F(TerrainSteps, ARiverFromOneEdgeEndsInsideAndOneFromTwoEdgesRunsThreeWide)
{
    struct Case
    {
        const char* edges;
        bool reachesEast;
        bool wide;
    };
    for (const Case& c : {Case{"w", false, false}, Case{"we", true, true}}) {
        SCOPED_TRACE(c.edges);
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y) {
                // Both cases use the same map, so water left by the first would be counted in the
                // second.
                surface().clearTile({x, y, 0});
                surface().pushLayer(EntityDatabase::instance().makeTileEntry("grass"), {x, y, 0});
            }
        placeRivers(engine, manager, settings, c.edges, kRegion);
        EXPECT_TRUE(edgeHas("water", westEdge));
        // Water at the east edge is expected only when "e" is named; a river from "w" alone has to
        // stop before it.
        EXPECT_EQ(edgeHas("water", eastEdge), c.reachesEast);
        EXPECT_FALSE(edgeHas("water", southEdge));
        EXPECT_FALSE(edgeHas("water", northEdge));
        EXPECT_EQ(hasSquareOf("water"), c.wide);
    }
}

TEST_F(TerrainSteps, RoadsJoinTwoEndsOrRunToTheHub)
{
    placeRoads(engine, manager, settings, "we", {96, 96, 0}, Kelvane::noPosition, kRegion);
    EXPECT_TRUE(edgeHas("road", westEdge));
    EXPECT_TRUE(edgeHas("road", eastEdge));

    // The first road is still on the map, so this call is judged by the hub at its new place and
    // by the north edge, which the first call was not asked to reach.
    placeRoads(engine, manager, settings, "wen", {100, 90, 0}, Kelvane::noPosition, kRegion);
    EXPECT_EQ(topName(100, 90), "road");
    EXPECT_TRUE(edgeHas("road", northEdge));
}

TEST_F(TerrainSteps, AnEdgeWithNoFreeTileEndsNothing)
{
    // A rock on every tile of the west edge leaves nowhere to begin there. The river then has no
    // end at all and lays nothing, while the road still has its east end.
    for (int y = 0; y < kSide; ++y)
        put("rock", {0, y, 0});
    placeRivers(engine, manager, settings, "w", kRegion);
    EXPECT_EQ(surfaceTilesTopped("water"), 0);

    placeRoads(engine, manager, settings, "we", {96, 96, 0}, Kelvane::noPosition, kRegion);
    EXPECT_TRUE(edgeHas("road", eastEdge));
    EXPECT_EQ(topName(96, 96), "road") << "one end left: it runs to the hub";
    EXPECT_FALSE(edgeHas("road", westEdge));
}

TEST_F(TerrainSteps, ARoadTileBridgesRiversSparesHillsSeaAndDoorsAndDestroysWhatItCovers)
{
    // The grass goes first so that water is the bottom layer. The bridge must then lie on top with
    // the water still under it, where on other ground the road takes the place of the bottom
    // layer.
    surface().clearTile({10, 10, 0});
    surface().pushLayer(EntityDatabase::instance().makeTileEntry("water"), {10, 10, 0});
    const int hill = put("hillside", {11, 10, 0});
    surface().pushLayer(EntityDatabase::instance().makeTileEntry("sea"), {12, 10, 0});
    const int door = put("door", {13, 10, 0});
    const int stairs = put("stairs", {13, 10, 0});
    const int pebble = put("pebble", {14, 10, 0});

    EXPECT_TRUE(placeRoadTile(manager, settings, kSide, {10, 10, 0}, kRegion));
    EXPECT_EQ(topName(10, 10), "bridge");
    EXPECT_EQ(map.bottomLayerAt({10, 10, 0}).name, "water");
    EXPECT_FALSE(placeRoadTile(manager, settings, kSide, {11, 10, 0}, kRegion));
    EXPECT_EQ(map.topLayerAt({11, 10, 0}).entityId, hill);
    EXPECT_FALSE(placeRoadTile(manager, settings, kSide, {12, 10, 0}, kRegion));
    // The column kSide is one past the last, so the call must refuse a position off the map.
    EXPECT_FALSE(placeRoadTile(manager, settings, kSide, {kSide, 10, 0}, kRegion));

    EXPECT_TRUE(placeRoadTile(manager, settings, kSide, {13, 10, 0}, kRegion));
    const LayerStack& doorway = map.tileAt({13, 10, 0});
    // The tile held grass, door and stairs. The road replaces only the grass, so there are still
    // three layers, with the same two entities above it in the same order.
    ASSERT_EQ(doorway.size(), 3u);
    EXPECT_EQ(doorway[0].name, "road");
    EXPECT_EQ(doorway[1].entityId, door);
    EXPECT_EQ(doorway[2].entityId, stairs);

    EXPECT_TRUE(placeRoadTile(manager, settings, kSide, {14, 10, 0}, kRegion));
    // Grass and pebble were two layers and only the road is left. The pebble must also be gone
    // from the manager, or an entity would remain that no tile shows.
    EXPECT_EQ(map.tileAt({14, 10, 0}).size(), 1u);
    EXPECT_FALSE(manager.entities.contains(pebble));
    expectNoOrphans(kRegion);
}

TEST_F(TerrainSteps, ScatteringTakesOnlyBareGround)
{
    put("tree", {5, 5, 0});
    settings.entities = {{"flowers", 20000}, {"pebble", 20000}, {"tree", 0}};
    scatterEntities(engine, manager, settings, kSide, kRegion);
    EXPECT_EQ(map.tileAt({5, 5, 0}).size(), 2u) << "a tile with a tree on it is not bare";
    EXPECT_GT(surfaceTilesTopped("flowers"), 1000);
    EXPECT_GT(surfaceTilesTopped("pebble"), 1000);
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
            // A tile can be taken once only: flowers leave a stack of one with nothing above them,
            // and a pebble must have grass at the bottom.
            const LayerStack& stack = map.tileAt({x, y, 0});
            if (stack.front().name == "flowers") {
                EXPECT_EQ(stack.size(), 1u) << "flowers are ground: they replace the grass";
            }
            if (stack.back().name == "pebble") {
                EXPECT_EQ(stack.front().name, "grass") << "nothing lands on flowers";
            }
        }
    expectNoOrphans(kRegion);
}

TEST(CoastGrid, AnEastSeaEdgeMakesTheLastColumnSea)
{
    std::mt19937_64 engine{3};
    CoastGrid grid(40, 30);
    grid.seedEdges(engine, "e");
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(grid.at(39, y), CoastGrid::kSea) << y;
    // Only row 15 is read and column 38 is left out, so the test does not settle what seeding does
    // right beside the sea.
    for (int x = 0; x < 38; ++x)
        EXPECT_EQ(grid.at(x, 15), CoastGrid::kLand) << x;
}

TEST_F(TerrainSteps, FrozenCoastsHaveNoShore)
{
    struct Case
    {
        int biome;
        bool shore;
    };
    for (const Case& c : {Case{kMapBiome, true}, Case{17, false}, Case{18, false}}) {
        SCOPED_TRACE(c.biome);
        settings.biome = c.biome;
        // A new engine with the same seed for each case leaves the biome as the only difference
        // between the coasts.
        std::mt19937_64 coastEngine{5};
        placeCoast(coastEngine, manager, settings, "sn", kRegion);
        EXPECT_EQ(topName(50, 0), "sea");
        EXPECT_EQ(topName(50, kSide - 1), "sea");
        EXPECT_EQ(surfaceTilesTopped("shore") > 0, c.shore);
        // Shore left from the first case would make the count positive for the frozen biomes too,
        // so it is taken off; the sea tiles stay.
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                if (topName(x, y) == "shore")
                    surface().clearTile({x, y, 0});
    }
}

} // namespace
