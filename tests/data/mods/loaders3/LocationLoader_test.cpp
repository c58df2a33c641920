/*
 * Passes small locations.json texts through loadLocations and checks what reaches the location,
 * world and message databases and the location tile sheets. The helpers settlement and special
 * build valid entries as text, which tests extend with further keys or break by cutting one out.
 * The top-level keys are read in sorted order, "cultures", "settlements", "special",
 * "unknown_special_images", whatever their order in the text. The first failure ends the file but
 * keeps what was stored before it, so that order decides what survives.
 */
#include "data/mods/loaders3/Loaders3TestSupport.h"

#include "data/history/BuildingRegistry.h"

#include <climits>
#include <string>

namespace {

// The extra text goes in right before the closing brace, so it has to start with a comma.
// settlement("fen", 1, 4) gives culture "fen", level 1, image 4 and the full name "fen hamlet 1".
std::string settlement(const std::string& culture, int level, int image, const std::string& extra = "")
{
    return R"({"culture": ")" + culture + R"(", "level": )" + std::to_string(level) + R"(, "cost": 100,
        "name": "Hamlet", "full_name": ")" +
           culture + " hamlet " + std::to_string(level) + R"(",
        "buildings": ["core_2_Hut"], "min_population": 5, "image": )" +
           std::to_string(image) + extra + "}";
}

// As in settlement, the extra text has to start with a comma.
std::string special(const std::string& id, const std::string& extra = "")
{
    return R"({"id": ")" + id + R"(", "name": "The Hollow", "difficulty": 2, "image": 3)" + extra + "}";
}

} // namespace

class LocationLoader : public Loaders3Test
{
  protected:
    // The base class does not reset the building maps, so this fixture empties them on both sides
    // of a test.
    LocationLoader() { BuildingRegistry::instance().buildingMaps.clear(); }
    ~LocationLoader() override { BuildingRegistry::instance().buildingMaps.clear(); }

    void writeLocations(const std::string& mod, const std::string& text)
    {
        writeModFile(mod, "locations.json", text);
    }

    // Loads a file with this one location and returns the stored entry. The first definition of an
    // id stays, so a test that calls this twice has to reset the registries in between. The
    // reference points into the database and is no longer valid after such a reset.
    const SpecialLocation& loadSpecial(const std::string& extra)
    {
        writeLocations("mod", R"({"special": [)" + special("core_2_Hollow", extra) + "]}");
        loader.loadLocations("mod", modFolder("mod"), false);
        return LocationDatabase::instance().getSpecialLocation("core_2_Hollow");
    }
};

TEST_F(LocationLoader, SettlementsCulturesAndPicturesAreStored)
{
    writeLocations(
        "mod",
        R"({"unknown_special_images": [5, 6], "cultures": [{"id": "fen", "name": "Fenfolk"}],
        "settlements": [)" +
            settlement("fen", 1, 4, R"(, "starting_weight": 2.5, "biomes": ["desert", "desert", "moon"],
        "natural_resources": [{"entity": 12, "chance": 0.5}, {"entity": "core_2_Reed", "chance": 0.1},
                              {"entity": "12", "chance": 0.25}])") +
            ", " + settlement("fen", 2, -1) + "]}");
    loader.loadLocations("mod", modFolder("mod"), false);

    LocationDatabase& locations = LocationDatabase::instance();
    EXPECT_EQ(locations.getCultureName("fen"), "Fenfolk");
    ASSERT_EQ(locations.settlements.size(), 2u);
    const SettlementDefinition& first = locations.settlements[0];
    EXPECT_EQ(first.fullName, "fen hamlet 1");
    EXPECT_DOUBLE_EQ(first.startingWeight, 2.5);
    // "desert" is 4 and appears twice because a settlement keeps repeated biomes; the unknown
    // "moon" becomes 0.
    EXPECT_EQ(first.biomes, (std::vector<int>{4, 4, 0}));
    // The number 12 and the text "12" are one key, so the later chance 0.25 replaces 0.5.
    EXPECT_EQ(first.naturalResources, (std::map<std::string, double>{{"12", 0.25}, {"core_2_Reed", 0.1}}));
    EXPECT_EQ(locations.unknownSpecialImages, (std::vector<int>{5, 6}));
    // Each pair is the image followed by the level: image 4 for level 1, and -1 for level 2.
    EXPECT_EQ(WorldDatabase::instance().culturePictures.at("fen"),
              (WorldDatabase::CulturePictures{{4, 1}, {-1, 2}}));
    // Sheets are stored under "settl_", the culture and the level. Image -1 means no picture, so
    // level 2 gets no sheet but still counts among the culture's pictures above.
    EXPECT_TRUE(assets.locationTileSheets.contains("settl_fen_1"));
    EXPECT_FALSE(assets.locationTileSheets.contains("settl_fen_2"));
    // The full name also serves as the text for this culture and level.
    EXPECT_EQ(MessageDatabase::instance().getCategoryText("fen", 2), "fen hamlet 2");
    EXPECT_FALSE(loggedErrors()) << logText();
}

TEST_F(LocationLoader, AFailureStopsTheRestOfTheFileAndKeepsWhatCameBefore)
{
    std::string noPopulation = settlement("fen", 2, 1);
    // Exactly 20 characters are cut, the key with its value and comma, so that the rest stays
    // valid JSON and the load fails on the missing key, not in the parser.
    noPopulation.replace(noPopulation.find("\"min_population\": 5,"), 20, "");
    writeLocations("mod", R"({"settlements": [)" + settlement("fen", 1, 1) + ", " + noPopulation + ", " +
                              settlement("fen", 3, 1) + R"(], "special": [)" + special("core_2_Hollow") +
                              R"(], "unknown_special_images": [9]})");
    loader.loadLocations("mod", modFolder("mod"), false);

    LocationDatabase& locations = LocationDatabase::instance();
    // Only level 1 came before the failure. The faulty level 2 is not stored, and level 3 and the
    // two later sections are not read.
    ASSERT_EQ(locations.settlements.size(), 1u);
    EXPECT_EQ(locations.settlements[0].level, 1);
    EXPECT_TRUE(locations.specialLocations.empty());
    EXPECT_TRUE(locations.unknownSpecialImages.empty());
    // Pictures of an interrupted list are not handed on.
    EXPECT_FALSE(WorldDatabase::instance().culturePictures.contains("fen"));
    EXPECT_TRUE(logged("Unable to load locations from data/mods/mod/locations.json"));
    // The index in the message counts from 0, so the second settlement is settlements[1].
    EXPECT_TRUE(logged("settlements[1].min_population"));
}

TEST_F(LocationLoader, ASettlementWithoutPictureIsKeptAndStopsTheFile)
{
    std::string noImage = settlement("fen", 2, 1);
    // The 12 characters match only because the image is the single digit 1; the leading comma is
    // cut with them so that the JSON stays valid.
    noImage.replace(noImage.find(", \"image\": 1"), 12, "");
    // The culture has no "name", and that is what fails the file.
    writeLocations("mod",
                   R"({"cultures": [{"id": "fen"}], "settlements": [)" + settlement("fen", 1, 1) + "]}");
    loader.loadLocations("mod", modFolder("mod"), false);
    // "cultures" sorts first, so nothing after it is read.
    EXPECT_TRUE(LocationDatabase::instance().settlements.empty());

    writeLocations("mod", R"({"settlements": [)" + noImage + "]}");
    loader.loadLocations("mod", modFolder("mod"), false);
    // The image is read after the settlement is stored, so the entry stays although the file
    // fails. A missing "min_population" is noticed earlier and stores nothing.
    EXPECT_EQ(LocationDatabase::instance().settlements.size(), 1u);
    EXPECT_TRUE(logged("settlements[0].image"));
}

TEST_F(LocationLoader, OverwriteClearsEarlierModsOnlyWhenTheFileParses)
{
    writeLocations("base", R"({"cultures": [{"id": "fen", "name": "Fenfolk"}], "settlements": [)" +
                               settlement("fen", 1, 1) + R"(], "special": [)" + special("core_2_Hollow") +
                               "]}");
    loader.loadLocations("base", modFolder("base"), false);

    writeLocations("broken", R"({"cultures": [)");
    // The overwrite flag is set, but clearing waits until the file has parsed, so the base mod's
    // entries survive.
    loader.loadLocations("broken", modFolder("broken"), true);
    LocationDatabase& locations = LocationDatabase::instance();
    EXPECT_EQ(locations.settlements.size(), 1u);
    EXPECT_EQ(locations.specialLocations.size(), 1u);
    EXPECT_FALSE(logged("clearing all locations"));

    writeLocations("cultures", R"({"cultures": [{"id": "hill", "name": "Hillfolk"}]})");
    loader.loadLocations("cultures", modFolder("cultures"), true);
    // The file lists only cultures, yet settlements and special locations are cleared as well.
    EXPECT_TRUE(locations.settlements.empty());
    EXPECT_TRUE(locations.specialLocations.empty());
    // The earlier "fen" is gone too: names are not merged when a mod overwrites.
    EXPECT_EQ(locations.cultureNames, (std::map<std::string, std::string>{{"hill", "Hillfolk"}}));
    EXPECT_TRUE(logged("Mod set to overwrite, clearing all locations"));
}

TEST_F(LocationLoader, TheFirstDefinitionOfASpecialLocationStays)
{
    writeLocations("first", R"({"special": [)" + special("core_2_Hollow") + "]}");
    writeLocations(
        "second", R"({"special": [{"id": "core_2_Hollow", "name": "Other", "difficulty": 1, "image": -1}]})");
    loader.loadLocations("first", modFolder("first"), false);
    loader.loadLocations("second", modFolder("second"), false);
    const SpecialLocation& hollow = LocationDatabase::instance().getSpecialLocation("core_2_Hollow");
    EXPECT_EQ(hollow.name, "The Hollow");
    // The second definition has image -1 and would bring no picture, so this sheet comes from the
    // first.
    EXPECT_TRUE(assets.locationTileSheets.contains("core_2_Hollow"));
}

TEST_F(LocationLoader, SpecialLocationDefaultsAndAlgorithm)
{
    const SpecialLocation& hollow = loadSpecial(R"(, "biomes": ["swamp", "moon"], "matches_resource": 40,
        "algorithm": {"id": "labyrinth"}, "scenarios": [{}])");
    // "swamp" is 10 and the unknown "moon" 0. Unlike a settlement, a special location keeps its
    // biomes as a set, sorted and without repeats.
    EXPECT_EQ(hollow.biomes, (std::set<int>{0, 10}));
    EXPECT_EQ(hollow.matchesResource, "40");
    // "labyrinth" is not a known algorithm and becomes 0 without an error, and the room limits
    // fall back to 5 and 10.
    EXPECT_EQ(hollow.algorithm.algorithm, 0);
    EXPECT_EQ(hollow.algorithm.roomDimensionMin, 5);
    EXPECT_EQ(hollow.algorithm.roomDimensionMax, 10);
    ASSERT_EQ(hollow.scenarios.size(), 1u);
    // The scenario is an empty object, so this and the next two values are what absent keys leave
    // behind.
    EXPECT_EQ(hollow.scenarios[0].zLevel, INT_MAX);
    EXPECT_TRUE(hollow.scenarios[0].environment.carve);
    EXPECT_EQ(hollow.scenarios[0].areaBackground.placement, 1);
    EXPECT_FALSE(loggedErrors()) << logText();
}

TEST_F(LocationLoader, SpecialLocationParameters)
{
    // The algorithm parameters as JSON, with the room limits expected from them.
    struct Case
    {
        const char* parameters;
        int smallest;
        int largest;
    };
    const std::vector<Case> cases{
        {R"({"room_dimensions": [2, 8]})", 3, 8},
        {R"({"room_dimensions": 6})", 5, 10},
        {R"({})", 5, 10},
    };
    for (const Case& c : cases) {
        // Each round uses the same id, and the first definition of an id stays. Without the reset,
        // the later rounds would read the result of the first.
        resetLoaders3Registries();
        const SpecialLocation& hollow = loadSpecial(
            std::string(R"(, "algorithm": {"id": "cavern", "parameters": )") + c.parameters + "}");
        EXPECT_EQ(hollow.algorithm.algorithm, 1) << c.parameters;
        EXPECT_EQ(hollow.algorithm.roomDimensionMin, c.smallest) << c.parameters;
        EXPECT_EQ(hollow.algorithm.roomDimensionMax, c.largest) << c.parameters;
    }
    resetLoaders3Registries();
    const SpecialLocation& dungeon = loadSpecial(R"(, "algorithm": {"id": "dungeon", "parameters": {"size": 3,
        "pre_fill_percent": 0.4, "stairs_down": 17, "carvables": [4, 5], "building_on_entrance": "core_2_Gate"}})");
    EXPECT_EQ(dungeon.algorithm.algorithm, 5);
    EXPECT_EQ(dungeon.algorithm.size, 3);
    EXPECT_DOUBLE_EQ(dungeon.algorithm.preFillPercent, 0.4);
    // Entity ids are kept as text, so the number 17 is stored as "17", as are the carvables 4 and
    // 5.
    EXPECT_EQ(dungeon.algorithm.stairsDown, "17");
    EXPECT_EQ(dungeon.algorithm.carvables, (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(dungeon.algorithm.buildingOnEntrance, "core_2_Gate");
}

TEST_F(LocationLoader, ScenarioSpawnsPlacementsAndRewards)
{
    // Makes "7" a known map, so that the scenario below names one map that exists and one that
    // does not.
    BuildingRegistry::instance().buildingMaps.emplace("7", BuildingMap());
    const SpecialLocation& hollow = loadSpecial(R"(, "scenarios": [{
        "spawns": [{"entities": [101, 102], "chance": 0.5, "amount": [1, 3]},
                   {"entities": ["core_2_Bat"], "spawn_on": ["core_2_Floor"], "placement": "ring",
                    "placement_radius": 4, "chance": 1, "amount": [2, 2]}],
        "building_maps": [{"ids": [7, "Lost_Map"], "count": [2], "mode": "all", "placement": "carve"}],
        "area_background": {"ids": ["core_2_Moss"], "chance": 0.3, "count": [1, 4], "placement": "sideways"},
        "center_map": [5, "core_2_Well"],
        "rewards": [{"entity": 88, "value": 10, "chance": 0.2, "objective": true, "spawn_on": [3]}],
        "z_level": -1, "type": "hunting_spot",
        "environment": {"background": 430, "wall": "core_2_Rock", "inside_hill": true, "carve": false}}])");
    ASSERT_EQ(hollow.scenarios.size(), 1u);
    const LocationScenario& scenario = hollow.scenarios[0];
    ASSERT_EQ(scenario.spawns.size(), 2u);
    EXPECT_EQ(scenario.spawns[0].entities, (std::vector<std::string>{"101", "102"}));
    // The first spawn names no placement and no radius, which gives 0 and -1; the "ring" of the
    // second becomes 3.
    EXPECT_EQ(scenario.spawns[0].placement, 0);
    EXPECT_EQ(scenario.spawns[0].placementRadius, -1);
    EXPECT_EQ(scenario.spawns[0].amountMax, 3);
    EXPECT_EQ(scenario.spawns[1].placement, 3);
    EXPECT_EQ(scenario.spawns[1].placementRadius, 4);
    ASSERT_EQ(scenario.buildingMaps.size(), 1u);
    const MapPlacement& maps = scenario.buildingMaps[0];
    EXPECT_EQ(maps.ids, (std::vector<std::string>{"7", "Lost_Map"}));
    // A count list with one number sets both ends, so [2] means exactly 2.
    EXPECT_EQ(maps.countMin, 2);
    EXPECT_EQ(maps.countMax, 2);
    EXPECT_EQ(maps.mode, 2);
    EXPECT_EQ(maps.placement, 2);
    // The entry has no "chance", and the loader leaves 0.0, not 1.
    EXPECT_DOUBLE_EQ(maps.chance, 0.0);
    // "sideways" is not a known placement and becomes 0, while a background without the key gets
    // 1, as the defaults test shows.
    EXPECT_EQ(scenario.areaBackground.placement, 0);
    EXPECT_EQ(scenario.areaBackground.countMax, 4);
    EXPECT_EQ(scenario.centerMaps, (std::vector<std::string>{"5", "core_2_Well"}));
    ASSERT_EQ(scenario.rewards.size(), 1u);
    EXPECT_EQ(scenario.rewards[0].entity, "88");
    EXPECT_TRUE(scenario.rewards[0].objective);
    EXPECT_EQ(scenario.rewards[0].spawnOn, (std::vector<std::string>{"3"}));
    EXPECT_EQ(scenario.zLevel, -1);
    // The "type" text is not stored as such: "hunting_spot" turns on this flag.
    EXPECT_TRUE(scenario.huntingSpot);
    EXPECT_EQ(scenario.environment.background, "430");
    EXPECT_TRUE(scenario.environment.insideHill);
    EXPECT_FALSE(scenario.environment.carve);
    // An unknown map is reported and still placed; the known one is not reported.
    EXPECT_TRUE(logged("Unable to find map Lost_Map"));
    EXPECT_FALSE(logged("Unable to find map 7"));
}

TEST_F(LocationLoader, MalformedSpecialLocationsFailTheFile)
{
    // Each case pairs one faulty scenario part with a text the log has to hold. A spawn's entities
    // have to be all numbers or all texts, though map ids may mix them. An amount needs two
    // numbers, a count needs a list with at least one, and the flags need true or false, not 1 or
    // "yes".
    const std::vector<std::pair<const char*, const char*>> cases{
        {R"("spawns": [{"entities": [101, "core_2_Bat"], "chance": 1, "amount": [1, 1]}])", "entities[1]"},
        {R"("spawns": [{"entities": ["core_2_Bat", 101], "chance": 1, "amount": [1, 1]}])", "entities"},
        {R"("spawns": [{"chance": 1, "amount": [1]}])", "amount"},
        {R"("building_maps": [{"ids": [], "count": []}])", "count"},
        {R"("building_maps": [{"count": 2}])", "count"},
        {R"("rewards": [{"entity": "x", "value": 1, "chance": 1, "objective": 1}])", "objective"},
        {R"("environment": {"carve": "yes"})", "carve"},
    };
    for (const auto& [scenario, key] : cases) {
        // Without this, "core_2_First" from the round before would satisfy the check below.
        resetLoaders3Registries();
        writeLocations("mod",
                       R"({"special": [)" + special("core_2_First") + ", " +
                           special("core_2_Hollow", std::string(R"(, "scenarios": [{)") + scenario + "}]") +
                           "]}");
        loader.loadLocations("mod", modFolder("mod"), false);
        // The first location was stored before the second one failed and stays; the faulty one
        // leaves no partly read entry behind.
        EXPECT_TRUE(LocationDatabase::instance().specialLocations.contains("core_2_First")) << scenario;
        EXPECT_FALSE(LocationDatabase::instance().specialLocations.contains("core_2_Hollow")) << scenario;
        EXPECT_TRUE(logged(std::string("special[1].scenarios[0]"))) << scenario;
        EXPECT_TRUE(logged(key)) << key;
    }
}
