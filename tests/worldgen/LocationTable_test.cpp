/*
 * Tests how a region's special locations are chosen and measured: by features, biome and river, by
 * random addition, by water along the region's sides, by size class and by the buildings they must
 * enclose. The LocationTables fixture writes locations and resource tables into process-wide
 * databases that the first two tests read, while the others build their own world, engine or
 * rectangle. Random draws come from engines with fixed seeds, so a failure repeats on the same
 * build.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/maps/WorldRegions.h"
#include "data/history/BuildingInstance.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/LocationTable.h"
#include "worldgen/PlacementRecords.h"

namespace {

constexpr int kGrasslands = 8;

// Both chances are 1.0, so the drawn cases can expect exact names whatever state the engine is in.
// The extra braces around id and chance make entities an array with one object.
nlohmann::json certainTable(const std::string& id)
{
    return {{"found", {{"chance", 1.0}, {"entities", {{{"id", id}, {"chance", 1.0}}}}}}};
}

class LocationTables : public ::testing::Test
{
  protected:
    LocationTables()
    {
        addLocation("berry_cave", kGrasslands, "berries");
        addLocation("berry_ring", kGrasslands, "berries");
        // Shares the berries but not the biome, so it turns up in a result only if the biome is
        // not checked.
        addLocation("berry_pit", 9, "berries");
        // Reeds occur only in the river table, so this one appears in a drawn result just when the
        // region has a river.
        addLocation("reed_nest", kGrasslands, "reeds");
        worlds.setNaturalResources({{"grasslands", certainTable("berries")}, {"river", certainTable("reeds")}});
    }

    ~LocationTables() override
    {
        locations.clearSettlements();
        worlds.setNaturalResources({});
    }

    // An id used twice replaces the earlier location. The default difficulty of 1 keeps a location
    // out of the random draw, which the test below feeds with -1.
    void addLocation(const std::string& id, int biome, const std::string& resource, int difficulty = 1)
    {
        SpecialLocation location;
        location.id = id;
        location.biomes = {biome};
        location.matchesResource = resource;
        location.difficulty = difficulty;
        locations.specialLocations[id] = location;
    }

    // The result follows the table's own order and is compared element by element, so expected
    // lists must be written in that order.
    static std::vector<std::string> names(const ScenarioTable& table)
    {
        std::vector<std::string> out;
        for (const auto& [name, rect] : table) {
            EXPECT_FALSE(isGenerated(rect));
            out.push_back(name);
        }
        return out;
    }

    LocationDatabase& locations = LocationDatabase::instance();
    WorldDatabase& worlds = WorldDatabase::instance();
    // GoogleTest builds a new fixture for each test, so every test starts from this seed.
    std::mt19937_64 engine{41};
};

TEST_F(LocationTables, FeaturesPickTheBiomesLocationsAndARiverAddsItsOwn)
{
    struct Case
    {
        const char* what;
        bool river;
        std::vector<std::string> features;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"features given", false, {"berries"}, {"berry_cave", "berry_ring"}},
        {"features given, river ignored", true, {"berries"}, {"berry_cave", "berry_ring"}},
        {"drawn, no river", false, {}, {"berry_cave", "berry_ring"}},
        {"drawn with the river's", true, {}, {"berry_cave", "berry_ring", "reed_nest"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(locationTable(engine, kGrasslands, c.river, c.features)), c.expected);
    }
}

TEST_F(LocationTables, RandomLocationsComeOnlyFromTheBiomesUnrankedOnes)
{
    // At this point only the constructor's locations exist, all of difficulty 1, so nothing may be
    // added.
    ScenarioTable table;
    addRandomLocations(engine, kGrasslands, table);
    EXPECT_TRUE(table.empty());

    for (int i = 0; i < 60; ++i)
        addLocation("ruin_" + std::to_string(100 + i), kGrasslands, "", -1);
    // Indexing creates the entry before the draw, and the width of 7 shows later whether it was
    // overwritten.
    table["ruin_100"].width = 7;
    addRandomLocations(engine, kGrasslands, table);
    // The bounds allow 5 to 24 entries including the one set above, so 4 to 23 of the 60
    // candidates were added.
    EXPECT_GT(table.size(), 4u);
    EXPECT_LT(table.size(), 25u);
    EXPECT_EQ(table["ruin_100"].width, 7) << "an entry already there stays as it is";
}

TEST(WaterEdgeLetters, NameTheSidesThatBorderWaterInTheirOrder)
{
    WorldRegions world;
    world.size = 4;
    world.regions.assign(16, WorldRegion{});
    for (WorldRegion& region : world.regions)
        region.biome = kGrasslands;
    struct Case
    {
        const char* what;
        std::vector<int> water;
        int region;
        std::string letters;
    };
    // With a side of 4, region 5 is column 1 of row 1: 4 lies west, 6 east, 1 south and 9 north,
    // so rows count northwards. Region 4 is in column 0 and its western neighbour wraps to 7,
    // while region 1 in row 0 does not reach round to 13.
    const std::vector<Case> cases{
        {"all land", {}, 5, ""},
        {"ocean west and north", {4, 9}, 5, "wn"},
        {"every side", {1, 4, 6, 9}, 5, "wsne"},
        {"wraps west to the last column", {7}, 4, "w"},
        {"no wrap past the south edge", {13}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one world, so water from the case before must be turned back into land.
        for (WorldRegion& region : world.regions)
            region.biome = kGrasslands;
        for (int index : c.water)
            world.getRegion(index).biome = 2;
        EXPECT_EQ(waterEdgeLetters(world, c.region), c.letters);
    }
}

TEST(LocationSize, EachClassDrawsWithinItsRange)
{
    struct Case
    {
        int sizeClass;
        int low;
        int high;
    };
    std::mt19937_64 engine{5};
    // Classes 0 and 11 lie on either side of the other values tested and expect the same range as
    // class 1.
    for (const Case& c : {Case{1, 10, 20}, Case{0, 10, 20}, Case{11, 10, 20}, Case{2, 15, 25}, Case{8, 70, 85},
                          Case{10, 100, 120}}) {
        SCOPED_TRACE(c.sizeClass);
        for (int i = 0; i < 40; ++i) {
            const auto [width, height] = locationSizeForClass(engine, c.sizeClass);
            EXPECT_TRUE(width >= c.low && width <= c.high) << width;
            EXPECT_TRUE(height >= c.low && height <= c.high) << height;
        }
    }
}

TEST(LocationRectInclude, GrowsOverABuildingAndIgnoresAnEmptyOne)
{
    LocationRect rect{10, 10, 20, 20, 10, 10};
    BuildingInstance building;
    // Zero width alone makes the footprint empty, even with a height of 4; if it counted, the left
    // edge would move to 5.
    building.footprint = BuildingMapRect(5, 12, 0, 4);
    rect.include(building);
    EXPECT_EQ(rect, (LocationRect{10, 10, 20, 20, 10, 10}));

    building.footprint = BuildingMapRect(5, 12, 30, 20);
    rect.include(building);
    // The footprint spans 5 to 35 and 12 to 32. Joined with 10 to 20 both ways, this gives 5 to 35
    // and 10 to 32, hence width 30 and height 22.
    EXPECT_EQ(rect, (LocationRect{5, 10, 35, 32, 30, 22}));
}

} // namespace
