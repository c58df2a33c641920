/*
 * Tests what happens to the tiles and entities of a local map when a building plan is stamped on
 * it and a road is led away from its door. The fixture lays a grass map, put places what stands in
 * the way, and after the stamp namesAt reads a tile's stack back. An entity lives both in the
 * entity manager and as a layer on a tile, so several tests end with a check for orphans. The road
 * is laid after the building, from the same plan and the same top left corner.
 */
#include <gtest/gtest.h>

#include "components/Actor.h"
#include "components/Ownership.h"
#include "Kelvane/log/LogCapture.h"
#include "data/character/RaceSettlement.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/BuildingMap.h"
#include "worldgen/BuildingStamping.h"
#include "worldgen/ScenarioBuildings.h"
#include "worldgen/LocalMapTestSupport.h"

namespace {

constexpr int kStampSide = 40;

class BuildingStamping : public LocalMapTest
{
  protected:
    // The definitions are filled in before loadDefinitions is called, and the grass map comes
    // last, when its names can be looked up. A test that adds a definition later has to load them
    // again.
    BuildingStamping()
    {
        definitions["chest"] = thingDefinition("chest", {"container"});
        definitions["chest"]["container"] = {{"type", 1}, {"capacity", 10}};
        definitions["loaf"] = thingDefinition("loaf", {"item"});
        definitions["loaf"]["item"] = {{"type", 1}};
        definitions["villager"] = thingDefinition("villager", {"actor"});
        definitions["pond"] = thingDefinition("pond", {"water"});
        definitions["pond"]["water"] = {{"swimming", false}};
        loadDefinitions();
        settings.road = "road";
        settings.river = "water";
        startOnGrass(kStampSide);
    }

    // Creates the entity and then pushes its layer on the same tile; with only one of the two
    // steps the manager and the map would disagree. EXPECT_NE is used because a googletest ASSERT
    // cannot stand in a function that returns a value.
    int put(const std::string& name, const Kelvane::GridPosition& at)
    {
        const int entity = EntityDatabase::instance().createEntity(name, at, manager, 0, kRegion);
        EXPECT_NE(entity, 0) << name;
        map.levelAt(at.z)->pushLayer(makeTileEntry(manager, entity), at);
        return entity;
    }

    // The names run from the bottom of the stack to the top, so front() is the ground and back()
    // is what lies uppermost.
    std::vector<std::string> namesAt(const Kelvane::GridPosition& at) const
    {
        std::vector<std::string> names;
        for (const TileLayer& layer : map.levelAt(at.z)->stackAt(at))
            names.push_back(layer.name);
        return names;
    }

    // Building 9 of a settled region, held by family 4.
    void settleWithFamily()
    {
        map.worldRegions.regions[kRegion].settlementId = 3;
        FactionRegistry& factions = FactionRegistry::instance();
        // The guard holds the registry's lock until the function returns, so the family is changed
        // under it.
        WorldWriteLock guard(factions.lock);
        factions.families[4].buildings.insert(9);
    }
};

TEST_F(BuildingStamping, AMapFitsOnlyWhereItEndsBeforeTheLastColumnAndRow)
{
    BuildingMap post(1, 1);
    post.levels[0][0][0] = {"flowers"};
    // A plan one tile wide at column 38 ends at 38 + 1 = 39, which is below the side of 40. At
    // column 39 it would end at 40 and is refused, although that column exists.
    EXPECT_TRUE(stampBuildingMap(manager, settings, kStampSide, {kStampSide - 2, 5, 0}, post, kRegion, {}, 0));
    EXPECT_EQ(namesAt({kStampSide - 2, 5, 0}), std::vector<std::string>{"flowers"});
    EXPECT_FALSE(stampBuildingMap(manager, settings, kStampSide, {kStampSide - 1, 5, 0}, post, kRegion, {}, 0));
    // A refused stamp leaves the tile as it was.
    EXPECT_EQ(namesAt({kStampSide - 1, 5, 0}), std::vector<std::string>{"grass"});
    EXPECT_FALSE(stampBuildingMap(manager, settings, kStampSide, {5, -1, 0}, post, kRegion, {}, 0));
}

TEST_F(BuildingStamping, AFloorAndAChestReplaceTheTileAndTheFamilyOwnsTheChest)
{
    // The case without a family runs first, before this test has given building 9 to anyone.
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "family building" : "no family");
        startOnGrass(kStampSide);
        if (owned)
            settleWithFamily();
        const int tree = put("tree", {10, 10, 0});
        BuildingMap room(1, 1);
        room.levels[0][0][0] = {"cave_floor", "chest"};
        ASSERT_TRUE(stampBuildingMap(manager, settings, kStampSide, {10, 10, 0}, room, kRegion, {}, 9));
        EXPECT_EQ(namesAt({10, 10, 0}), (std::vector<std::string>{"cave_floor", "chest"}));
        // The tree has to be gone from the manager as well; taking away only its layer would leave
        // an entity that stands nowhere.
        EXPECT_FALSE(manager.entities.contains(tree));
        const int chest = map.levelAt(0)->stackAt({10, 10, 0}).back().entityId;
        // An id of 0 would mean a layer with no entity behind it, which could carry no Ownership.
        ASSERT_NE(chest, 0);
        EXPECT_EQ(manager.has<Ownership>(chest), owned);
        if (owned) {
            EXPECT_EQ(manager.getComponent<Ownership>(chest).family, 4);
        }
        expectNoOrphans(kRegion);
    }
}

// A wall laid as bare terrain over a floor must stay over it: drawn beneath, it would show as floor.
TEST_F(BuildingStamping, ACellsTileNamesStandInTheCellsOrderUnderItsEntitiesInEveryStamp)
{
    definitions["stone_wall"] = terrainDefinition("stone_wall", true);
    loadDefinitions();
    const std::vector<std::vector<std::string>> cells{
        {"cave_floor", "stone_wall"},
        {"cave_floor", "flowers", "stone_wall"},
        {"cave_floor", "chest", "stone_wall"},
    };
    // Both stamps get the same cells, since a plan has to give the same stack whichever of them
    // lays it.
    for (const bool scenario : {false, true})
        for (const std::vector<std::string>& cell : cells) {
            SCOPED_TRACE(std::string(scenario ? "a scenario's map, " : "a settlement's map, ") +
                         std::to_string(cell.size()));
            startOnGrass(kStampSide);
            BuildingMap room(1, 1);
            room.levels[0][0][0] = cell;
            if (scenario)
                stampScenarioBuildingMap(manager, settings, {10, 10, 0}, room, kRegion);
            else
                ASSERT_TRUE(
                    stampBuildingMap(manager, settings, kStampSide, {10, 10, 0}, room, kRegion, {}, 0));
            // Tile names keep the order of the cell and the chest, being an entity, goes on top:
            // cave_floor, chest, stone_wall is expected as cave_floor, stone_wall, chest.
            std::vector<std::string> expected;
            for (const std::string& name : cell)
                if (name != "chest")
                    expected.push_back(name);
            if (std::find(cell.begin(), cell.end(), "chest") != cell.end())
                expected.push_back("chest");
            EXPECT_EQ(namesAt({10, 10, 0}), expected);
            // The wall has to block the way even where the chest lies above it.
            EXPECT_FALSE(map.levelAt(0)->canEnter(manager, {10, 10, 0}, false, false));
        }
}

TEST_F(BuildingStamping, AnEmptyCellOfACarvingRaceTakesTreesButLeavesWater)
{
    struct Case
    {
        const char* standing;
        bool carve;
        bool kept;
    };
    // A cell without names clears its tile only for a race that carves: the tree goes when carve
    // is set and stays when it is not. The pond stays even then, because it is water.
    for (const Case& c : {Case{"tree", true, false}, Case{"tree", false, true}, Case{"pond", true, true},
                          Case{"pebble", true, false}}) {
        SCOPED_TRACE(std::string(c.standing) + (c.carve ? " carving" : ""));
        startOnGrass(kStampSide);
        const int entity = put(c.standing, {12, 7, 0});
        RaceSettlement race;
        race.carve = c.carve;
        const BuildingMap yard(1, 1);
        ASSERT_TRUE(stampBuildingMap(manager, settings, kStampSide, {12, 7, 0}, yard, kRegion, race, 0));
        EXPECT_EQ(manager.entities.contains(entity), c.kept);
        EXPECT_EQ(namesAt({12, 7, 0}).back(), c.kept ? c.standing : "grass");
        expectNoOrphans(kRegion);
    }
}

TEST_F(BuildingStamping, TheRoadLeavesByTheFirstDoorColumnByColumn)
{
    // Doors in column 3 row 0 and in column 1 row 4: the column comes first, so the road starts at the latter.
    BuildingMap house(5, 5);
    house.levels[0][3][0] = {"door"};
    house.levels[0][1][4] = {"door"};
    // With this corner the two doors stand at (21, 24) and (23, 20) on the map.
    const Kelvane::GridPosition topLeft{20, 20, 0};
    ASSERT_TRUE(stampBuildingMap(manager, settings, kStampSide, topLeft, house, kRegion, {}, 0));
    layBuildingRoad(manager, settings, {5, 24, 0}, topLeft, house, kRegion, "road", {}, 0);

    // The anchor and the chosen door share row 24, so the road runs straight along it. The road
    // becomes the lowest layer of a tile, which is why front() is compared.
    EXPECT_EQ(namesAt({20, 24, 0}).front(), "road") << "the cell beside the door in column 1";
    EXPECT_EQ(namesAt({5, 24, 0}).front(), "road") << "the anchor";
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            EXPECT_NE(namesAt({23 + dx, 20 + dy, 0}).front(), "road") << "beside the door in column 3";
    EXPECT_NE(namesAt({21, 24, 0}).front(), "road") << "the door cell itself stays";
}

TEST_F(BuildingStamping, ARoadOverADroppedLoafAndAStandingVillagerKeepsBoth)
{
    // All three entities stand on row 15 between the anchor at column 8 and the door at column 20,
    // so the road has to pass through their tiles.
    const int loaf = put("loaf", {12, 15, 0});
    const int villager = put("villager", {15, 15, 0});
    // Makes sure the villager carries an Actor component, whatever its definition gave it, so that
    // the road meets a creature here.
    manager.getOrAdd<Actor>(villager);
    const int pebble = put("pebble", {17, 15, 0});
    BuildingMap house(1, 1);
    house.levels[0][0][0] = {"door"};
    ASSERT_TRUE(stampBuildingMap(manager, settings, kStampSide, {20, 15, 0}, house, kRegion, {}, 0));
    layBuildingRoad(manager, settings, {8, 15, 0}, {20, 15, 0}, house, kRegion, "road", {}, 0);

    EXPECT_EQ(namesAt({12, 15, 0}).front(), "road");
    EXPECT_EQ(namesAt({15, 15, 0}).front(), "road");
    for (const int entity : {loaf, villager})
        EXPECT_TRUE(manager.entities.contains(entity)) << entity;
    EXPECT_FALSE(manager.entities.contains(pebble)) << "what is neither creature nor item is cleared away";
    expectNoOrphans(kRegion);
}

TEST_F(BuildingStamping, AMapWithoutAGroundLevelGetsNoRoadAndOneLine)
{
    BuildingMap loft(2, 2);
    loft.key = "loft";
    // The ground level is copied up before it is erased, which leaves a plan whose only storey is
    // level 1 and so has no door to start a road from at level 0.
    loft.levels[1] = loft.levels[0];
    loft.levels.erase(0);
    // The capture has to exist before the call whose message it is to catch.
    LogCapture errors("errors.log");
    layBuildingRoad(manager, settings, {5, 5, 0}, {20, 20, 0}, loft, kRegion, "road", {}, 0);
    EXPECT_EQ(surfaceTilesTopped("road"), 0);
    EXPECT_NE(errors.text().find("loft"), std::string::npos) << errors.text();
}

} // namespace
