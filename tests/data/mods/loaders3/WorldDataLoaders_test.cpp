/*
 * Checks the loaders that fill WorldDatabase: procedural maps, world tiles, natural resources and
 * world generation settings. Each kind has its own rule for several mods and for failure. Maps are
 * replaced one by one by biome and id, and a bad file loses just itself. Tiles are replaced as
 * whole tables, and a bad file changes nothing. Settings are merged key by key, and a bad value
 * costs the top-level key it is in. Most tests therefore load a good state first, load a second
 * file over it, and compare the shared database and the log.
 */
#include "data/mods/loaders3/Loaders3TestSupport.h"

#include <string>

namespace {

std::string mapSettings(int id, int biome, const std::string& name,
                        const std::string& background = "\"core_2_Grass\"")
{
    // The background is pasted in as raw JSON, so a caller passes either a quoted text or a bare
    // number. The remaining values are fixed, and other tests find and replace pieces of this
    // exact text, so a change in spacing here breaks them.
    return R"({"id": )" + std::to_string(id) + R"(, "biome": )" + std::to_string(biome) + R"(, "name": ")" +
           name + R"(", "background": )" + background + R"(, "underground_background": "dirt",
        "underground_wall": "rock", "river": "water", "road": "road", "bridge": "bridge", "hill_wall": "cliff",
        "hill_slope_up": "up", "hill_slope_down": "down", "hill_size": [2, 5], "hill_amount": [1, 3],
        "slope_amount": [0, 2], "entities": [{"index": "core_2_Oak", "density": 40}, {"index": 12, "density": 3}]})";
}

// Directions are out of order on purpose, images come both as a number and as a list, and
// "not_a_biome" has a base of the wrong type that would fail if it were read.
const char* tileFile = R"({
    "roads": [{"directions": "wn", "image": [70, 71]}],
    "grasslands": {"base": [1, 2], "color": [300, 20, 30, 99], "hierarchy": 4, "overlays": [9],
                   "rivers": [{"directions": "sn", "image": 7}, {"directions": "ew", "image": [8]}]},
    "not_a_biome": {"base": "ignored"},
    "forest": {"base": [3], "color": [1, 2, 3], "hierarchy": 5, "overlays": [], "rivers": []}
})";

} // namespace

class WorldDataLoaders : public Loaders3Test
{
};

// The key is the pair of biome and id: id 1 exists in biome 8 and in biome 9 without a clash, and
// the second mod replaces only the one in biome 8.
TEST_F(WorldDataLoaders, ProceduralMapsAreReplacedPerBiomeAndIndex)
{
    writeModFile("first", "procedural_maps/a.json", mapSettings(1, 8, "Meadow", "430"));
    writeModFile("first", "procedural_maps/b.json", mapSettings(1, 9, "Woods"));
    writeModFile("second", "procedural_maps/a.json", mapSettings(1, 8, "Meadow again"));
    loader.loadProceduralMaps("first", modFolder("first"));

    WorldDatabase& world = WorldDatabase::instance();
    ASSERT_EQ(world.getBiomeMapSettings(8).size(), 1u);
    const ProceduralMapSettings& meadow = world.getBiomeMapSettings(8).front();
    // The file has the bare number 430; it is stored as text, like the entity index 12 below.
    EXPECT_EQ(meadow.background, "430");
    EXPECT_EQ(meadow.hill_size, std::make_pair(2, 5));
    EXPECT_EQ(meadow.slope_amount, std::make_pair(0, 2));
    ASSERT_EQ(meadow.entities.size(), 2u);
    EXPECT_EQ(meadow.entities[1].index, "12");
    EXPECT_EQ(meadow.entities[1].density, 3);
    // The settings text has no key for this, so it is the default value.
    EXPECT_EQ(meadow.seaEntity, "core_2_Sea");
    EXPECT_EQ(world.getBiomeMapSettings(9).size(), 1u);

    loader.loadProceduralMaps("second", modFolder("second"));
    // The size is still 1, so the later map took the place of the earlier one and was not added
    // beside it. The settings are fetched anew, since the reference taken above may not outlive
    // the load.
    ASSERT_EQ(world.getBiomeMapSettings(8).size(), 1u);
    EXPECT_EQ(world.getBiomeMapSettings(8).front().name, "Meadow again");
    EXPECT_EQ(world.getBiomeMapSettings(9).front().name, "Woods");
    EXPECT_FALSE(loggedErrors()) << logText();
}

TEST_F(WorldDataLoaders, ABadProceduralMapFailsOnlyItsFile)
{
    struct Case
    {
        const char* file;
        std::string text;
        const char* cause;
    };
    std::string noRoad = mapSettings(2, 8, "No road");
    // The piece cut out is 15 characters long including its comma, so the rest is still valid JSON
    // and the missing key is the only fault. If the text were not found, replace would throw.
    noRoad.replace(noRoad.find("\"road\": \"road\","), 15, "");
    std::string shortHills = mapSettings(3, 8, "Short hills");
    shortHills.replace(shortHills.find("[2, 5]"), 6, "[2]");
    // Ranges that would make the generator loop for nothing or draw from an empty range.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // Changes the first match only: of the two densities in the base text, just the 40 is
        // replaced. The text is taken by value, so the base can be used again.
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string base = mapSettings(6, 8, "Bad range");
    // Each text has one fault: a missing key, a pair with one number, a cut-off file, a minimum
    // above its maximum, a negative minimum, and two values of 36865, one above the limit of
    // 36864.
    const std::vector<Case> cases{
        {"a_no_road.json", noRoad, "road"},
        {"b_short_hills.json", shortHills, "hill_size"},
        {"c_cut_off.json", "{\"id\": 4,", "Unable to load file"},
        {"e_hills_reversed.json", replaced(base, "[2, 5]", "[5, 2]"), "hill_size: expected 0 <= minimum"},
        {"f_negative_amount.json", replaced(base, "[1, 3]", "[-1, 3]"), "hill_amount: expected"},
        {"g_slopes_past_a_level.json", replaced(base, "[0, 2]", "[0, 36865]"), "slope_amount: expected"},
        {"h_dense.json", replaced(base, "\"density\": 40", "\"density\": 36865"), "density: expected 0 to 36864"},
    };
    for (const Case& c : cases)
        writeModFile("mod", std::string("procedural_maps/") + c.file, c.text);
    // By name the good file lies between the bad ones, so it has faulty neighbours on both sides.
    writeModFile("mod", "procedural_maps/d_good.json", mapSettings(5, 8, "Good"));
    loader.loadProceduralMaps("mod", modFolder("mod"));

    const auto& meadows = WorldDatabase::instance().getBiomeMapSettings(8);
    // All files here are for biome 8, so one entry means that none of the bad ones was stored, not
    // even in part.
    ASSERT_EQ(meadows.size(), 1u);
    EXPECT_EQ(meadows.front().name, "Good");
    // The log must name each bad file, so that a mod's author can find it, and must also contain
    // the cause.
    for (const Case& c : cases) {
        EXPECT_TRUE(logged(c.file)) << c.file;
        EXPECT_TRUE(logged(c.cause)) << c.cause;
    }
    EXPECT_TRUE(logged(
        "Unable to load procedural region map from file data/mods/mod/procedural_maps/a_no_road.json"));
}

TEST_F(WorldDataLoaders, WorldTilesSortDirectionsAndSkipUnknownBiomes)
{
    writeModFile("mod", "world_tiles.json", tileFile);
    loader.loadWorldTiles("mod", modFolder("mod"));

    WorldDatabase& world = WorldDatabase::instance();
    // Only "grasslands" and "forest" count; the unknown biome is passed over without an error.
    ASSERT_EQ(world.worldTiles.size(), 2u);
    const WorldTile& grass = world.worldTiles.at(8);
    EXPECT_EQ(grass.base, (std::vector<int>{1, 2}));
    // Red wraps at 256, 300 - 256 = 44, and the fourth number 99 is ignored in favour of full
    // alpha.
    EXPECT_EQ(grass.color, Kelvane::Color(44, 20, 30, 255));
    EXPECT_EQ(grass.hierarchy, 4);
    ASSERT_EQ(grass.rivers.size(), 2u);
    // The letters are sorted, "sn" to "ns", so that one set of directions has one spelling.
    EXPECT_EQ(grass.rivers[0].directions, "ns");
    // A single number becomes a list of one.
    EXPECT_EQ(grass.rivers[0].images, (std::vector<int>{7}));
    EXPECT_EQ(grass.rivers[1].directions, "ew");
    ASSERT_EQ(world.roadTiles.size(), 1u);
    EXPECT_EQ(world.roadTiles[0].directions, "nw");
    // The lookup works with the sorted spelling, although the file has "sn".
    EXPECT_EQ(world.riverTileImage(8, "ns"), 7);
    EXPECT_FALSE(loggedErrors()) << logText();

    // A later mod with roads only replaces the tables whole.
    writeModFile("roads", "world_tiles.json", R"({"roads": [{"directions": "se", "image": 5}]})");
    loader.loadWorldTiles("roads", modFolder("roads"));
    // There is no merge between mods: a file without biomes empties the biome table. References
    // taken into the old table, such as the one to the grass tile, must not be used from here on.
    EXPECT_TRUE(world.worldTiles.empty());
    ASSERT_EQ(world.roadTiles.size(), 1u);
    EXPECT_EQ(world.roadTiles[0].directions, "es");
}

// Nothing is stored until the whole file has been read, so a fault in either part leaves both
// tables alone.
TEST_F(WorldDataLoaders, ABadWorldTileFileLeavesTheTablesAsTheyWere)
{
    writeModFile("good", "world_tiles.json", tileFile);
    loader.loadWorldTiles("good", modFolder("good"));
    // The faults are a colour of two channels, a missing overlay list, a road without an image,
    // directions given as a number, and roads given as an object instead of a list.
    const std::vector<std::pair<const char*, const char*>> cases{
        {R"({"desert": {"base": [1], "color": [1, 2], "hierarchy": 1, "overlays": [], "rivers": []}})",
         "color"},
        {R"({"desert": {"base": [1], "color": [1, 2, 3], "hierarchy": 1, "rivers": []}})", "overlays"},
        {R"({"roads": [{"directions": "n"}]})", "image"},
        {R"({"roads": [{"directions": 5, "image": 1}]})", "directions"},
        {R"({"roads": {"directions": "n", "image": 1}})", "roads"},
    };
    for (const auto& [text, key] : cases) {
        writeModFile("bad", "world_tiles.json", text);
        loader.loadWorldTiles("bad", modFolder("bad"));
        // The good file has two known biomes and one road. Each bad text would give at most one
        // biome, or none, so a replaced table would show in these counts.
        EXPECT_EQ(WorldDatabase::instance().worldTiles.size(), 2u) << text;
        EXPECT_EQ(WorldDatabase::instance().roadTiles.size(), 1u) << text;
        EXPECT_TRUE(logged(std::string("Unable to load world tiles from data/mods/bad/world_tiles.json")))
            << text;
        EXPECT_TRUE(logged(key)) << key;
    }
}

// Ids may be numbers in the file but are texts in the table, both for the main id and within
// extra_ids, where the two kinds can be mixed. Null is accepted for entities.
TEST_F(WorldDataLoaders, NaturalResourceIdsBecomeTextsAndInvalidIsAlwaysEmpty)
{
    writeModFile("mod", "natural_resources.json", R"({
        "grasslands": {"trees": {"chance": 0.5, "entities": [{"id": 12, "extra_ids": [3, "core_2_Twig"], "chance": 1}]},
                       "nothing": {"chance": 1, "entities": null}},
        "river": {"fish": {"chance": 1, "entities": [{"id": "core_2_Trout", "chance": 1}]}},
        "invalid": {"rocks": {"chance": 1, "entities": []}}
    })");
    loader.loadNaturalResources("mod", modFolder("mod"));

    WorldDatabase& world = WorldDatabase::instance();
    const nlohmann::json& grass = world.getBiomeResources(8);
    EXPECT_EQ(grass["trees"]["entities"][0]["id"], "12");
    EXPECT_EQ(grass["trees"]["entities"][0]["extra_ids"], nlohmann::json({"3", "core_2_Twig"}));
    EXPECT_EQ(world.getRiverResources()["fish"]["entities"][0]["id"], "core_2_Trout");
    // The file gives this entry a "rocks" group, yet it ends up as null: whatever a mod puts there
    // is discarded.
    EXPECT_TRUE(world.naturalResources.at("invalid").is_null());
    EXPECT_FALSE(loggedErrors()) << logText();
}

TEST_F(WorldDataLoaders, ABadNaturalResourceFileLeavesTheTableAsItWas)
{
    writeModFile("good", "natural_resources.json", R"({"river": {"fish": {"chance": 1, "entities": []}}})");
    loader.loadNaturalResources("good", modFolder("good"));
    // The faults, in order: a list at the top, a biome that is a number, no entities key, entities
    // as an object, and an entity without an id. A missing entities key fails although a null one
    // is allowed.
    for (const char* text : {R"([1, 2])", R"({"forest": 3})", R"({"forest": {"trees": {"chance": 1}}})",
                             R"({"forest": {"trees": {"chance": 1, "entities": {"id": 1}}}})",
                             R"({"forest": {"trees": {"chance": 1, "entities": [{"chance": 1}]}}})"}) {
        writeModFile("bad", "natural_resources.json", text);
        loader.loadNaturalResources("bad", modFolder("bad"));
        // The bad texts do not name "river", so its presence shows that the old table was kept,
        // and the absence of "forest" shows that nothing was stored halfway.
        EXPECT_TRUE(WorldDatabase::instance().naturalResources.contains("river")) << text;
        EXPECT_FALSE(WorldDatabase::instance().naturalResources.contains("forest")) << text;
    }
    EXPECT_TRUE(logged("Unable to load natural resources from file data/mods/bad/natural_resources.json"));
}

// Settings are merged: a later mod overrides the keys it gives, and other values stay as the
// earlier mod or the defaults left them. Unknown names such as "moon" and "volcano" are ignored
// without an error.
TEST_F(WorldDataLoaders, WorldGenerationChangesOnlyTheKeysItNames)
{
    writeModFile("first", "worldgen.json",
                 R"({"seaports": {"desert": "Sandport", "snow": "Icehaven", "moon": "x"}})");
    writeModFile("second", "worldgen.json", R"({"landmass": 0.6,
        "biomes": {"land": {"peak": 0.05, "volcano": 0.9}, "temperature": {"jungle": 0.75}},
        "seaports": {"desert": "Dunehold"}})");
    loader.loadWorldGeneration("first", modFolder("first"));
    loader.loadWorldGeneration("second", modFolder("second"));

    const WorldSettings& settings = WorldDatabase::instance().settings;
    EXPECT_DOUBLE_EQ(settings.landShare, 0.6);
    // Neither mod names this key, so 0.1 is the default, and so is the 0.08 below.
    EXPECT_DOUBLE_EQ(settings.waterOnEdgesChance, 0.1);
    EXPECT_DOUBLE_EQ(settings.peakShare, 0.05);
    EXPECT_DOUBLE_EQ(settings.highMountainShare, 0.08);
    EXPECT_DOUBLE_EQ(settings.jungleHeatShare, 0.75);
    // Seaports merge one by one: the second mod changes the desert, biome 4, while snow, biome 18,
    // keeps the name from the first.
    EXPECT_EQ(settings.seaports, (std::map<int, std::string>{{4, "Dunehold"}, {18, "Icehaven"}}));
    EXPECT_FALSE(loggedErrors()) << logText();
}

// Each top-level key stands by itself: "landmass" applies although "water_on_edges" fails, and
// that failure does not stop "biomes" from being tried, as both causes are logged.
TEST_F(WorldDataLoaders, ABadWorldGenerationKeyIsSkippedAndTheOthersApply)
{
    writeModFile("mod", "worldgen.json", R"({"landmass": 0.7, "water_on_edges": "lots",
        "biomes": {"land": {"peak": "high", "hills": 0.3}, "precipitation": {"forest": 2.5}}})");
    loader.loadWorldGeneration("mod", modFolder("mod"));

    const WorldSettings& settings = WorldDatabase::instance().settings;
    EXPECT_DOUBLE_EQ(settings.landShare, 0.7);
    EXPECT_DOUBLE_EQ(settings.waterOnEdgesChance, 0.1);
    // "land" is read whole before anything of it is stored, and the rest of "biomes" is skipped.
    EXPECT_DOUBLE_EQ(settings.hillsShare, 0.16);
    // The file asks for 2.5, but "precipitation" comes under the failed "biomes" key and is not
    // reached, so 1.5 remains.
    EXPECT_DOUBLE_EQ(settings.forestMoistureFactor, 1.5);
    EXPECT_TRUE(logged("Unable to load world settings from file data/mods/mod/worldgen.json"));
    EXPECT_TRUE(logged("water_on_edges"));
    EXPECT_TRUE(logged("biomes.land.peak"));
}

TEST_F(WorldDataLoaders, AWorldGenerationNumberOutsideItsRangeKeepsTheEarlierValue)
{
    struct Case
    {
        const char* file;
        const char* key;
        // Points to the setting that the key ends up in, so one loop can check different fields.
        double WorldSettings::*field;
        double earlier;
    };
    // The first mod sets every value; the second holds one the generator could not work with.
    const char* firstMod = R"({"landmass": 0.5, "water_on_edges": 0.2,
        "biomes": {"land": {"desert": 0.25}, "temperature": {"tundra": 0.15}, "precipitation": {"forest": 1.2}}})";
    // Shares and chances must lie from 0 to 1. The forest factor must be above 0, so 0 itself is
    // refused, but it may exceed 1, as the 1.2 of the first mod does.
    const Case cases[] = {
        {R"({"landmass": 1.2})", "landmass", &WorldSettings::landShare, 0.5},
        {R"({"landmass": -0.1})", "landmass", &WorldSettings::landShare, 0.5},
        {R"({"water_on_edges": 1.5})", "water_on_edges", &WorldSettings::waterOnEdgesChance, 0.2},
        {R"({"biomes": {"land": {"desert": 1.01}}})", "biomes.land.desert", &WorldSettings::dryShare, 0.25},
        {R"({"biomes": {"temperature": {"tundra": -0.2}}})", "biomes.temperature.tundra",
         &WorldSettings::tundraHeatShare, 0.15},
        {R"({"biomes": {"precipitation": {"forest": 0}}})", "biomes.precipitation.forest",
         &WorldSettings::forestMoistureFactor, 1.2},
        {R"({"biomes": {"precipitation": {"forest": -1.5}}})", "biomes.precipitation.forest",
         &WorldSettings::forestMoistureFactor, 1.2},
    };
    for (const Case& c : cases) {
        // The settings are shared between rounds, so each round starts from a clean state and not
        // from what the previous one loaded.
        resetLoaders3Registries();
        writeModFile("first", "worldgen.json", firstMod);
        writeModFile("second", "worldgen.json", c.file);
        loader.loadWorldGeneration("first", modFolder("first"));
        // Makes sure the first mod took effect; otherwise the check after the second load would
        // compare against a value that was not set by it.
        ASSERT_DOUBLE_EQ(WorldDatabase::instance().settings.*c.field, c.earlier) << c.file;
        // Created after the first load, so that the text checked below belongs to the second load
        // of this round and not to earlier ones.
        LogCapture caseLog;
        loader.loadWorldGeneration("second", modFolder("second"));
        EXPECT_DOUBLE_EQ(WorldDatabase::instance().settings.*c.field, c.earlier) << c.file;
        const std::string text = caseLog.text();
        EXPECT_NE(text.find("Unable to load world settings from file data/mods/second/worldgen.json"),
                  std::string::npos)
            << text;
        // The colon after the key ties the match to the full path that starts a cause, not to a
        // chance mention of the word.
        EXPECT_NE(text.find(std::string(c.key) + ": "), std::string::npos) << text;
    }
}

// The limits 0 and 1 are themselves allowed for shares and chances. For the forest factor 0 is
// excluded, so a small positive number, 0.01, is used instead.
TEST_F(WorldDataLoaders, WorldGenerationTakesTheEndsOfEachRange)
{
    writeModFile("mod", "worldgen.json", R"({"landmass": 1, "water_on_edges": 0,
        "biomes": {"land": {"peak": 0, "swamp": 1}, "precipitation": {"forest": 0.01}}})");
    loader.loadWorldGeneration("mod", modFolder("mod"));
    const WorldSettings& settings = WorldDatabase::instance().settings;
    EXPECT_DOUBLE_EQ(settings.landShare, 1.0);
    EXPECT_DOUBLE_EQ(settings.waterOnEdgesChance, 0.0);
    EXPECT_DOUBLE_EQ(settings.peakShare, 0.0);
    EXPECT_DOUBLE_EQ(settings.wetShare, 1.0);
    EXPECT_DOUBLE_EQ(settings.forestMoistureFactor, 0.01);
    EXPECT_FALSE(loggedErrors()) << logText();
}

TEST_F(WorldDataLoaders, AWorldGenerationFileThatDoesNotParseChangesNothing)
{
    writeModFile("mod", "worldgen.json", R"({"landmass": 0.7, )");
    loader.loadWorldGeneration("mod", modFolder("mod"));
    // The value 0.7 stands before the point where the text breaks off, yet the default 0.45
    // remains: the file must parse as a whole before any key is applied.
    EXPECT_DOUBLE_EQ(WorldDatabase::instance().settings.landShare, 0.45);
    EXPECT_TRUE(logged("Unable to load file data/mods/mod/worldgen.json"));
}
