/*
 * Tests how regions get area names and how higher biomes bleed over their neighbours' edges, on
 * tiny square worlds spelled out as rows of letters. The code under test draws from the global
 * random generator, so the tests seed it, run the call, seed it again with the same number and
 * replay the draws to work out the expected result. That makes the order and number of draws part
 * of what is checked, not just the names and tiles.
 */
#include "worldgen/RegionAreas.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/util/Random.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

// These must match the numbers regionsOf gives to the letters g, f, m and p, since the transition
// tests use both.
constexpr int regionGrassland = 8;
constexpr int regionForest = 9;
constexpr int regionMountain = 13;
constexpr int regionPeak = 15;

// Rows from y = 0 up; a letter per region: w shallow ocean, g grasslands, f forest, m mountain,
// h high mountain, p peak.
WorldRegions regionsOf(const std::vector<std::string>& rows, bool wrapX = true)
{
    // The world is square, so each row needs as many letters as there are rows; a region's index
    // is x + size * y. A letter missing from this table makes at() throw.
    static const std::map<char, int> biomes{{'w', 1}, {'g', 8}, {'f', 9}, {'m', 13}, {'h', 14}, {'p', 15}};
    WorldRegions world;
    world.size = static_cast<int>(rows.size());
    world.settings = wrapSettings(wrapX, false);
    for (const std::string& row : rows)
        for (char c : row) {
            WorldRegion region;
            region.biome = biomes.at(c);
            world.regions.push_back(region);
        }
    return world;
}

// Five prefixes and five suffixes for every biome, so that names tell draws apart.
WorldDatabase& namingDatabase()
{
    static WorldDatabase database;
    for (int biome : {1, 8, 9, 13, 14, 15})
        database.regionNames[biome] = {{"Ash", "Elm", "Fen", "Oak", "Yew"},
                                       {"Vale", "Moor", "Reach", "Hold", "Mere"}};
    return database;
}

// Regions join an area through their sides, not their corners. Mountain and high mountain count as
// one kind of land here, while peak stays apart. With wrapX the two lakes of "wgw" touch over the
// edge and share area a; without it the second becomes c.
TEST(NameBiomeAreas, EachConnectedAreaDrawsOneNameInRegionOrder)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        bool wrapX;
        // The area of each region, lettered in the order areas are found.
        std::vector<std::string> areas;
    };
    const std::vector<Case> cases{
        {"one biome", {"ggg", "ggg", "ggg"}, true, {"aaa", "aaa", "aaa"}},
        {"mountain beside high mountain", {"mhg", "ggg", "ggg"}, false, {"aab", "bbb", "bbb"}},
        {"mountain beside peak", {"mpg", "ggg", "ggg"}, false, {"abc", "ccc", "ccc"}},
        {"two lakes", {"wgw", "ggg", "ggg"}, false, {"abc", "bbb", "bbb"}},
        {"two lakes joined over the wrapped edge", {"wgw", "ggg", "ggg"}, true, {"aba", "bbb", "bbb"}},
        {"a diagonal does not join", {"fgg", "gfg", "ggg"}, false, {"abb", "bcb", "bbb"}},
    };
    const WorldDatabase& database = namingDatabase();
    for (const Case& c : cases) {
        WorldRegions world = regionsOf(c.rows, c.wrapX);
        Kelvane::seedRandom(77);
        nameBiomeAreas(world, database);
        // The next number shows where the generator stands after naming. A surplus or missing draw
        // would shift it even if all the names happened to match.
        const double nextDraw = Kelvane::randomDouble();

        // The same names again, one per area, from the same seed.
        Kelvane::seedRandom(77);
        std::map<char, std::string> areaNames;
        for (int i = 0; i < world.size * world.size; ++i) {
            const char area =
                c.areas[static_cast<std::size_t>(i / world.size)][static_cast<std::size_t>(i % world.size)];
            // The name is drawn at the area's first region in index order and from that region's
            // biome, so a mixed mountain area takes the biome of its lowest index.
            if (!areaNames.count(area))
                areaNames[area] = database.randomRegionName(world.getRegion(i).biome);
            EXPECT_EQ(world.getRegion(i).name, areaNames[area]) << c.what << ", region " << i;
        }
        EXPECT_EQ(Kelvane::randomDouble(), nextDraw) << c.what << ": one name drawn per area";
    }
}

TEST(NameBiomeAreas, ABiomeWithoutNamesGivesTheEmptyName)
{
    WorldRegions world = regionsOf({"gg", "gg"});
    // The old name must be overwritten with the empty one, not left standing, when the database
    // has no names for the biome.
    world.getRegion(0).name = "Old";
    nameBiomeAreas(world, WorldDatabase());
    for (const WorldRegion& region : world.regions)
        EXPECT_EQ(region.name, "");
}

TEST(RegionTransitions, TheSidesABiomeBordersChooseTheTile)
{
    struct Case
    {
        bool west, north, east, south;
        int tile;
    };
    // All sixteen combinations of sides are listed; with no side bordered the result is -1,
    // meaning no tile.
    const std::vector<Case> cases{
        {true, true, true, true, 6},      {true, true, true, false, 2},   {true, true, false, true, 13},
        {true, true, false, false, 3},    {true, false, true, true, 12},  {true, false, true, false, 0},
        {true, false, false, true, 4},    {true, false, false, false, 7}, {false, true, true, true, 8},
        {false, true, true, false, 14},   {false, true, false, true, 10}, {false, true, false, false, 1},
        {false, false, true, true, 9},    {false, false, true, false, 5}, {false, false, false, true, 11},
        {false, false, false, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transitionBaseTile(c.west, c.north, c.east, c.south), c.tile)
            << c.west << c.north << c.east << c.south;
}

// Grassland lowest, forest above it, mountain and peak highest; each with a colour of its own.
void addRankedTiles(WorldDatabase& database)
{
    const auto tile = [](int hierarchy, int red) {
        WorldTile made;
        made.hierarchy = hierarchy;
        made.color = Kelvane::Color(red, 10, 20, 255);
        return made;
    };
    // Mountain and peak share rank 3 so that a tie can be tested: neither bleeds over the other.
    database.worldTiles[regionGrassland] = tile(1, 80);
    database.worldTiles[regionForest] = tile(2, 90);
    database.worldTiles[regionMountain] = tile(3, 130);
    database.worldTiles[regionPeak] = tile(3, 150);
}

TEST(RegionTransitions, HigherNeighbourBiomesBleedOverInAscendingBiomeOrder)
{
    struct Expected
    {
        int biome;
        int baseTile;
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        bool wrapX;
        int region;
        std::vector<Expected> transitions;
    };
    // Rows start at y = 0 and north is the higher y, so the row written below a region lies north
    // of it. Transitions do not cross the wrapped edge: in "gfm" region 3 has mountain over its
    // west edge, yet only the forest to the east is expected.
    const std::vector<Case> cases{
        {"surrounded by forest", {"fff", "fgf", "fff"}, false, 4, {{regionForest, 6}}},
        {"forest west, mountain north",
         {"ggg", "fgg", "gmg"},
         false,
         4,
         {{regionForest, 7}, {regionMountain, 1}}},
        {"mountain east and south", {"gmg", "gfm", "ggg"}, false, 4, {{regionMountain, 9}}},
        {"lower neighbours", {"ggg", "gfg", "ggg"}, false, 4, {}},
        {"an equal neighbour", {"ppp", "pmp", "ppp"}, false, 4, {}},
        {"the wrapped edge", {"gfm", "gfm", "gfm"}, true, 3, {{regionForest, 5}}},
        {"the grid's corner", {"gf", "ff"}, true, 0, {{regionForest, 14}}},
    };
    WorldDatabase database;
    addRankedTiles(database);
    for (const Case& c : cases) {
        WorldRegions world = regionsOf(c.rows, c.wrapX);
        Kelvane::seedRandom(5);
        computeRegionTransitions(world, database);

        // The variants were drawn column by column, one per pair; replay them for this region.
        Kelvane::seedRandom(5);
        std::vector<int> variants;
        // The draws of all regions before the wanted one must be used up too. In the case with
        // forest west and mountain north, region 0 takes one draw and region 6 two before region 4
        // gets its own.
        for (int x = 0; x < world.size; ++x)
            for (int y = 0; y < world.size; ++y) {
                const std::size_t pairs = world.getRegion(x + world.size * y).transitions.size();
                for (std::size_t p = 0; p < pairs; ++p) {
                    const int variant = Kelvane::randomInt(0, 2);
                    if (x + world.size * y == c.region)
                        variants.push_back(variant);
                }
            }

        const std::vector<RegionTransition>& made = world.getRegion(c.region).transitions;
        // Stops the test on a wrong count, because the loop below indexes the expected list by the
        // made one.
        ASSERT_EQ(made.size(), c.transitions.size()) << c.what;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const int base = c.transitions[i].baseTile;
            // Draw 0 keeps the base tile, 1 adds 30 and 2 adds 15, so base 6 becomes 6, 36 or 21.
            const int expected = variants[i] == 0 ? base : variants[i] == 1 ? base + 30 : base + 15;
            EXPECT_EQ(made[i].tile, expected) << c.what;
            // The colour is that of the higher neighbour, not of the region it bleeds into.
            EXPECT_TRUE(made[i].color == database.tileColor(c.transitions[i].biome)) << c.what;
        }
    }
}

TEST(RegionTransitions, FourSidesOfOneBiomeGiveTile6In21Or36)
{
    WorldDatabase database;
    addRankedTiles(database);
    std::map<int, int> seen;
    // One seed shows only one variant, so thirty are run to meet all three; exactly three
    // different tiles also rules out any other.
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        WorldRegions world = regionsOf({"fff", "fgf", "fff"}, false);
        Kelvane::seedRandom(seed);
        computeRegionTransitions(world, database);
        ASSERT_EQ(world.getRegion(4).transitions.size(), 1u);
        ++seen[world.getRegion(4).transitions[0].tile];
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen.count(6) && seen.count(21) && seen.count(36));
}

TEST(RegionTransitions, ARegionWithoutHigherNeighboursLosesItsOldTransitions)
{
    WorldRegions world = regionsOf({"gg", "gg"});
    // A leftover transition must vanish even though four equal grasslands produce none, so the
    // list is replaced and not added to.
    world.getRegion(3).transitions = {{7, Kelvane::Color(1, 2, 3, 255)}};
    WorldDatabase database;
    addRankedTiles(database);
    computeRegionTransitions(world, database);
    EXPECT_TRUE(world.getRegion(3).transitions.empty());
}

} // namespace
