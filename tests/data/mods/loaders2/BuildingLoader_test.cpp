/*
 * Runs the mod loader over small test mods and checks what lands in the building registry, and for
 * region names in the world database. Each test calls one load function on a mod folder, then
 * reads the shared registries and the captured log. Product ids are resolved against staged
 * entities, so tests that depend on products or recipes stage them before loading. Bad input
 * follows one pattern: it stores nothing, leaves a log line and does not stop the sound entries
 * around it.
 */
#include "data/mods/loaders/BuildingReader.h"
#include "data/mods/loaders2/Loaders2TestSupport.h"
#include "data/world/Biome.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

namespace {

class BuildingLoader : public Loaders2Test
{
  protected:
    // Gives the "folk" buildings the entities they name: a food, one without components, and a mat
    // craftable from 2 of resource type 4 plus 3 reeds. Call it before loadBuildings, which
    // derives kinds and inputs from these components. loaders2_Ghost is left out on purpose, so
    // the missing-entity warning has a cause.
    void stageFolkEntities()
    {
        stage("loaders2_Bread", {{"food", {{"amount", 3}}}});
        stage("loaders2_Reed", {});
        stage("loaders2_Mat", {{"craftable",
                                {{"resource_types", {{{"id", 4}, {"amount", 2}}}},
                                 {"resources", {{{"id", "loaders2_Reed"}, {"amount", 3}}}}}}});
    }
    BuildingRegistry& registry = BuildingRegistry::instance();
};

TEST_F(BuildingLoader, ReadsDefinitionsWithTheirKindsProductsAndRequirements)
{
    stageFolkEntities();
    loader.loadBuildings("folk", loaders2Mod("folk"));
    ASSERT_EQ(registry.definitions.size(), 4u);

    // Military: "enables" is ignored; a numeric race -1 stays "-1".
    const BuildingDefinition& hut = registry.definitions.at("7");
    // Kinds are numbers: 1 is food, 2 wealth and 3 military, matching the three id lists checked
    // at the end of this test.
    EXPECT_THAT(hut.kinds, ElementsAre(3));
    EXPECT_TRUE(hut.enables.empty());
    EXPECT_EQ(hut.race, "-1");
    EXPECT_EQ(hut.workers[1], 2);
    ASSERT_EQ(hut.requirements.size(), 2u);
    // A requirement names either a component type or entities; the second one here lists entities,
    // so its component stays 0.
    EXPECT_EQ(hut.requirements[0].component, 45);
    EXPECT_EQ(hut.requirements[1].component, 0);
    EXPECT_THAT(hut.requirements[1].entities, ElementsAre("loaders2_Reed"));
    // A sheet is registered under the building's id only when the building has a picture; the farm
    // below has none.
    EXPECT_EQ(assets.buildingTileSheets.count("7"), 1u);

    // A food product and "enables": food and wealth; the text race "-1" names no race.
    const BuildingDefinition& farm = registry.definitions.at("loaders2_Farm");
    EXPECT_THAT(farm.kinds, ElementsAre(1, 2));
    EXPECT_EQ(farm.race, "");
    EXPECT_THAT(farm.enables, ElementsAre("loaders2_Mill"));
    EXPECT_TRUE(farm.allowPlayer);
    EXPECT_EQ(farm.tier, 2);
    EXPECT_EQ(farm.max, 3);
    ASSERT_EQ(farm.productions.size(), 1u);
    EXPECT_DOUBLE_EQ(farm.productions[0].products[0].daily, 1.5);
    ASSERT_EQ(farm.productions[0].inputs.size(), 2u);
    // An input is given either by entity id, with type -1, or by resource type, with an empty id.
    // Code that reads inputs has to check which of the two is set.
    EXPECT_EQ(farm.productions[0].inputs[0].id, "loaders2_Reed");
    EXPECT_EQ(farm.productions[0].inputs[0].type, -1);
    EXPECT_EQ(farm.productions[0].inputs[1].id, "");
    EXPECT_EQ(farm.productions[0].inputs[1].type, 4);
    EXPECT_EQ(assets.buildingTileSheets.count("loaders2_Farm"), 0u);

    // "craftable": the inputs of every craftable product; the others are warned about.
    const BuildingDefinition& workshop = registry.definitions.at("loaders2_Workshop");
    EXPECT_THAT(workshop.kinds, ElementsAre(2));
    EXPECT_EQ(workshop.race, "8");
    // The mat's recipe supplies both inputs: 2 of resource type 4, then 3 reeds. The reed and the
    // ghost are products too but add no inputs, so the size stays 2.
    const std::vector<ProductInput>& inputs = workshop.productions[0].inputs;
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].type, 4);
    EXPECT_EQ(inputs[0].amount, 2);
    EXPECT_EQ(inputs[1].id, "loaders2_Reed");
    EXPECT_EQ(inputs[1].amount, 3);
    EXPECT_THAT(log.text(),
                HasSubstr("product loaders2_Reed in building loaders2_Workshop - entity is not craftable"));
    EXPECT_THAT(log.text(),
                HasSubstr("product loaders2_Ghost in building loaders2_Workshop - missing entity"));
    // Looking up an unknown product must not create it: operator[] on the staged map would leave
    // an empty entity behind.
    EXPECT_EQ(loader.stagedEntities.count("loaders2_Ghost"), 0u);

    // Only a food product, no "type": food alone.
    EXPECT_THAT(registry.definitions.at("loaders2_Larder").kinds, ElementsAre(1));
    // The farm stands in two lists because it has two kinds, while the larder is food alone.
    EXPECT_THAT(registry.foodList, ElementsAre("loaders2_Farm", "loaders2_Larder"));
    EXPECT_THAT(registry.wealthList, ElementsAre("loaders2_Farm", "loaders2_Workshop"));
    EXPECT_THAT(registry.militaryList, ElementsAre("7"));
}

TEST_F(BuildingLoader, LoadingAgainKeepsEachIdOnceInTheKindLists)
{
    // The second load meets ids that are already listed. Appending without a check would give "7"
    // twice in the military list and four entries in the food list.
    stageFolkEntities();
    loader.loadBuildings("folk", loaders2Mod("folk"));
    loader.loadBuildings("folk", loaders2Mod("folk"));
    EXPECT_THAT(registry.militaryList, ElementsAre("7"));
    EXPECT_EQ(registry.foodList.size(), 2u);
}

TEST_F(BuildingLoader, ABrokenFileFailsAloneAndTheProgramGoesOn)
{
    // Failures are contained at two levels: a file that does not parse is logged by its file name,
    // and a bad building by its own name and the path of the bad key.
    loader.loadBuildings("broken", loaders2Mod("broken"));
    EXPECT_THAT(registry.definitions, ElementsAre(Pair("fine", testing::_)));
    EXPECT_THAT(log.text(), HasSubstr("a_torn.json"));
    EXPECT_EQ(linesWith("Unable to load json from file"), 3);
    EXPECT_THAT(log.text(), HasSubstr("Unable to load building No count from file"));
    EXPECT_THAT(log.text(), HasSubstr("required_entities[0].count: missing"));
    EXPECT_THAT(log.text(), HasSubstr("Unable to load building One worker from file"));
}

TEST_F(BuildingLoader, AMissingTileSheetFailsOnlyBuildingsWithAPicture)
{
    // Must come before the load: without sheets the Reed Hut cannot get its picture and is
    // dropped, while the farm needs none and still loads.
    assets.tileSheets.clear();
    stageFolkEntities();
    loader.loadBuildings("folk", loaders2Mod("folk"));
    EXPECT_EQ(registry.definitions.count("7"), 0u);
    EXPECT_EQ(registry.definitions.count("loaders2_Farm"), 1u);
    EXPECT_THAT(log.text(), HasSubstr("Unable to load building Reed Hut from file"));
}

TEST_F(BuildingLoader, ComponentNamesAreExact)
{
    // Matching is case sensitive, and an unknown or empty name gives 0, the same value as a
    // requirement without a component.
    EXPECT_EQ(componentTypeFromName("collidable"), 10);
    EXPECT_EQ(componentTypeFromName("water"), 72);
    EXPECT_EQ(componentTypeFromName("Water"), 0);
    EXPECT_EQ(componentTypeFromName(""), 0);
}

class BuildingMapLoader : public Loaders2Test
{
  protected:
    BuildingRegistry& registry = BuildingRegistry::instance();
};

TEST_F(BuildingMapLoader, ReadsFilesEndingInSmapUnderTheirOwnIdWithTheirCost)
{
    // The map's cost is worked out from recipes, so the mat has to be staged first: its 3 reeds
    // become the cost of 3 checked below.
    stage("loaders2_Mat", {{"craftable", {{"resources", {{{"id", "loaders2_Reed"}, {"amount", 3}}}}}}});
    loader.loadBuildingMaps("folk", loaders2Mod("folk"));
    ASSERT_EQ(registry.buildingMaps.size(), 2u);
    // The key is the id written in the map, not the file name: hut_v2 is stored as "hut".
    const BuildingMap& hut = registry.buildingMaps.at("hut");
    EXPECT_EQ(hut.fileName, "hut_v2");
    EXPECT_EQ(hut.levels.at(0)[1][0], (BuildingMap::Cell{"loaders2_Reed", "loaders2_Mat"}));
    EXPECT_THAT(hut.costByEntity, ElementsAre(Pair("loaders2_Reed", 3)));
    // "oldsmap" ends in the four letters and has no final line feed.
    EXPECT_EQ(registry.buildingMaps.at("pen").fileName, "oldsmap");
    EXPECT_THAT(log.text(), HasSubstr("notes.txt has wrong file extension, skipping."));
    // Three are found but two stored, as the count also takes in files skipped later.
    EXPECT_EQ(linesWith("Found 3 building maps to load."), 1);
}

TEST_F(BuildingMapLoader, AMapThatDoesNotReadIsSkippedAlone)
{
    loader.loadBuildingMaps("broken", loaders2Mod("broken"));
    EXPECT_THAT(registry.buildingMaps, ElementsAre(Pair("ok", testing::_)));
    EXPECT_EQ(linesWith("Unable to load building map from file"), 2);
    EXPECT_THAT(log.text(), HasSubstr("outside 0 to 4096"));
}

TEST_F(BuildingMapLoader, AnOverlongFirstLineIsNotReadWhole)
{
    // 9u << 20 is 9,437,184 characters with no line feed, so the whole file is one first line. The
    // reader has to give up at its limit instead of holding it all.
    const std::string mod = writeMod("building_maps/huge.smap", "huge|" + std::string(9u << 20, 'x'));
    loader.loadBuildingMaps("huge", mod);
    EXPECT_TRUE(registry.buildingMaps.empty());
    EXPECT_THAT(log.text(), HasSubstr("its first line is longer than"));
}

TEST_F(BuildingMapLoader, AMissingFolderFindsNothing)
{
    // The written mod has no building_maps folder, which counts as zero maps.
    loader.loadBuildingMaps("none", writeMod("other.json", "{}"));
    EXPECT_EQ(linesWith("Found 0 building maps to load."), 1);
}

class BuildingRulesLoader : public Loaders2Test
{
  protected:
    BuildingRegistry& registry = BuildingRegistry::instance();
};

TEST_F(BuildingRulesLoader, NamingRulesReplaceAllFourListsOfTheirId)
{
    // Seeds a suffix that the folk rules lack; it must be gone after the load, which shows that an
    // entry is replaced and not merged.
    registry.namingRules["loaders2_Hut"].suffixes = {"Old suffix"};
    loader.loadBuildingNames("folk", loaders2Mod("folk"));
    const BuildingNamingRules& hut = registry.namingRules.at("loaders2_Hut");
    EXPECT_THAT(hut.prefixes, ElementsAre("Old"));
    EXPECT_TRUE(hut.suffixes.empty());
    EXPECT_THAT(hut.formats, ElementsAre("::prefix ::core_name"));
    EXPECT_THAT(registry.namingRules.at("3").suffixes, ElementsAre("by the Water"));

    loader.loadBuildingNames("broken", loaders2Mod("broken"));
    EXPECT_EQ(registry.namingRules.count("ok"), 0u);
    EXPECT_EQ(registry.namingRules.count("fine"), 1u);
    EXPECT_EQ(linesWith("Unable to load building names from file"), 2);
}

TEST_F(BuildingRulesLoader, GroupsKeepTheLowByteOfEachChannelAndABrokenGroupFailsAlone)
{
    // The group at index 2 lacks its icon and is left out, while the other three are stored.
    // Keeping the low byte means a channel of 256 would become 0 instead of failing the group.
    loader.loadBuildingGroups("folk", loaders2Mod("folk"));
    EXPECT_EQ(registry.groups.size(), 3u);
    EXPECT_EQ(registry.groups.at("food").color, Kelvane::Color(10, 20, 30, 0));
    EXPECT_EQ(registry.groups.at("war").color, Kelvane::Color(255, 0, 0, 255));
    EXPECT_EQ(registry.groups.at("trade").priority, 2);
    EXPECT_THAT(log.text(), HasSubstr("[2].icon: missing"));

    loader.loadBuildingGroups("broken", loaders2Mod("broken"));
    // A colour needs four channels, so [1, 2, 3] adds no group. The log count below runs over all
    // three loads of this test.
    loader.loadBuildingGroups(
        "short", writeMod("building_groups.json",
                          R"([{"id": "s", "name": "S", "priority": 1, "icon": 1, "color": [1, 2, 3]}])"));
    EXPECT_EQ(registry.groups.size(), 3u);
    EXPECT_EQ(linesWith("Unable to load building groups from file"), 3);
}

TEST_F(BuildingRulesLoader, RegionNamesReplaceTheTableWholeOrNotAtAll)
{
    WorldDatabase& world = WorldDatabase::instance();
    loader.loadRegionNames("folk", loaders2Mod("folk"));
    EXPECT_THAT(world.regionNames.at(biomeFromName("desert")).prefixes, ElementsAre("Dry"));
    // Unknown names are biome 0; the first in key order stays.
    EXPECT_THAT(world.regionNames.at(0).suffixes, ElementsAre("Mire"));
    EXPECT_EQ(world.regionNames.size(), 2u);

    // The failed load must leave both earlier entries in place, so the new table may only be
    // swapped in once it has been read in full.
    loader.loadRegionNames("broken", loaders2Mod("broken"));
    EXPECT_EQ(world.regionNames.size(), 2u);
    EXPECT_THAT(log.text(), HasSubstr("Unable to load region names from file"));

    loader.loadRegionNames(
        "later", writeMod("region_names.json", R"({"forest": {"prefixes": [], "suffixes": ["Wood"]}})"));
    // Only forest is left: a good file drops the desert and biome 0 entries of the earlier mod.
    EXPECT_THAT(world.regionNames, ElementsAre(Pair(biomeFromName("forest"), testing::_)));
}

} // namespace
