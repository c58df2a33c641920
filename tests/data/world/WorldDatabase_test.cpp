/*
 * Checks the lookups of biome names and of the world data keyed by biome: resources, tiles, region
 * names, culture pictures and map settings. Data is put in through setters or straight into the
 * public maps and then read back. Much of the attention goes to the fallback for a missing key,
 * which differs by lookup: a null table, -1, 0, an empty text, default settings or an exception.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/world/Biome.h"
#include "data/world/WorldDatabase.h"

using nlohmann::json;

namespace {

constexpr int forest = 9;
constexpr int desert = 4;

TEST(Biome, NamesAndTypes)
{
    EXPECT_EQ(biomeFromName("forest"), forest);
    EXPECT_EQ(biomeFromName("snow"), 18);
    // "jungle" and "hills" are display names, as the next test shows for biomes 7 and 12. Looking
    // them up as data names gives 0, the result for an unknown name.
    EXPECT_EQ(biomeFromName("jungle"), 0);
    EXPECT_EQ(biomeFromName("hills"), 0);
    EXPECT_EQ(biomeTypeName(7), "tropical_rainforest");
    EXPECT_EQ(biomeTypeName(5), "invalid");
}

TEST(Biome, DisplayNamesDifferFromDataNamesWhereThePlayerSeesThem)
{
    struct Case
    {
        int biome;
        const char* shown;
    };
    for (const Case& c :
         {Case{1, "Shallow Ocean"}, Case{7, "Jungle"}, Case{12, "Hills"}, Case{13, "Mountains"},
          Case{14, "High Mountains"}, Case{16, "Boreal Forest"}, Case{18, "Snow"}, Case{11, "None"},
          Case{5, "None"}, Case{0, "None"}, Case{19, "None"}})
        EXPECT_EQ(biomeDisplayName(c.biome), c.shown) << c.biome;
}

TEST(WorldDatabase, NaturalResourcesByBiomeName)
{
    WorldDatabase database;
    // Before any resources are set, a biome yields a null table, while the river lookup throws.
    // Callers cannot treat the two alike.
    EXPECT_TRUE(database.getBiomeResources(forest).is_null());
    EXPECT_THROW(database.getRiverResources(), std::out_of_range);

    database.setNaturalResources(
        {{"forest", json::array({1})}, {"river", json::array({2})}, {"invalid", json::array({3})}});
    EXPECT_EQ(database.getBiomeResources(forest), json::array({1}));
    EXPECT_EQ(database.getRiverResources(), json::array({2}));
    // Whatever a file says, "invalid" is the empty table.
    EXPECT_TRUE(database.getBiomeResources(desert).is_null());

    SpawnCounts counts;
    database.rollSpawnTable(counts, database.getBiomeResources(desert));
    EXPECT_TRUE(counts.empty());
}

TEST(WorldDatabase, WorldTileLookups)
{
    WorldDatabase database;
    WorldTile tile;
    tile.base = {5};
    tile.overlays = {8, 9};
    tile.hierarchy = 3;
    // "ew" is present with an empty list and "en" is absent altogether; both must give -1, as must
    // a biome without a tile.
    tile.rivers = {{"ns", {40}}, {"ew", {}}};
    database.worldTiles[forest] = tile;

    EXPECT_EQ(database.randomBaseTile(forest), 5);
    EXPECT_EQ(database.randomBaseTile(desert), -1);
    EXPECT_EQ(database.riverTileImage(forest, "ns"), 40);
    EXPECT_EQ(database.riverTileImage(forest, "en"), -1);
    EXPECT_EQ(database.riverTileImage(forest, "ew"), -1);
    EXPECT_EQ(database.riverTileImage(desert, "ns"), -1);
    EXPECT_EQ(database.tileHierarchy(forest), 3);
    EXPECT_EQ(database.tileHierarchy(desert), 0);

    std::set<int> overlays;
    // Forty draws make it very unlikely that one of two evenly drawn overlays is missed.
    for (int i = 0; i < 40; ++i)
        overlays.insert(database.randomOverlayTile(forest, true));
    EXPECT_EQ(overlays, (std::set<int>{8, 9}));
    // The second argument decides whether the flag counts: with true a flagged tile yields no
    // overlay, with false it still does.
    database.worldTiles[forest].flag = true;
    EXPECT_EQ(database.randomOverlayTile(forest, true), -1);
    EXPECT_NE(database.randomOverlayTile(forest, false), -1);
    database.worldTiles[forest].base.clear();
    EXPECT_EQ(database.randomBaseTile(forest), -1);
}

TEST(WorldDatabase, RegionNamesAndCulturePictures)
{
    WorldDatabase database;
    database.regionNames[forest] = {{"Dark"}, {"Wood"}};
    // A name takes one word from each of the two lists, so an empty second list gives no name at
    // all instead of "Red".
    database.regionNames[desert] = {{"Red"}, {}};
    EXPECT_EQ(database.randomRegionName(forest), "Dark Wood");
    EXPECT_EQ(database.randomRegionName(desert), "");
    EXPECT_EQ(database.randomRegionName(1), "");

    database.setCulturePictures({{"elves", {{1, 0}}}, {"dwarves", {{2, 0}}}});
    // The second call replaces the pictures of "elves" as a whole and leaves "dwarves", which it
    // does not mention, alone.
    database.setCulturePictures({{"elves", {{3, 1}, {4, 2}}}});
    EXPECT_EQ(database.culturePictures.at("elves"), (WorldDatabase::CulturePictures{{3, 1}, {4, 2}}));
    EXPECT_EQ(database.culturePictures.at("dwarves"), (WorldDatabase::CulturePictures{{2, 0}}));
}

TEST(WorldDatabase, MapSettingsByBiomeAndId)
{
    WorldDatabase database;
    ProceduralMapSettings first;
    first.id = 4;
    first.biome = forest;
    first.name = "first";
    ProceduralMapSettings other = first;
    other.biome = desert;
    other.name = "desert four";
    database.addMapSettings(first);
    database.addMapSettings(other);
    // Biome and id together identify an entry: the forest one is overwritten, while the desert one
    // with the same id 4 stays.
    first.name = "replaced";
    database.addMapSettings(first);

    ASSERT_EQ(database.getBiomeMapSettings(forest).size(), 1u);
    EXPECT_EQ(database.getBiomeMapSettings(forest)[0].name, "replaced");
    EXPECT_TRUE(database.getBiomeMapSettings(1).empty());
    // Biomes are searched in ascending order.
    EXPECT_EQ(database.findMapSettings(4).name, "desert four");
    // An unknown id gives settings with default values, recognisable by id 0, and no exception.
    const ProceduralMapSettings& missing = database.findMapSettings(99);
    EXPECT_EQ(missing.id, 0);
    EXPECT_EQ(missing.seaEntity, "core_2_Sea");
    EXPECT_EQ(missing.shoreEntity, "430");
}

} // namespace
