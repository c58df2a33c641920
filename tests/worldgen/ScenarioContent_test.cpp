/*
 * Tests how a special location is filled with spawns, rewards, clearings and buildings inside a
 * fixed rectangle on level 0. The fixture loads the definitions and lays grass, a test calls one
 * placement function with the shared engine, location and scenario, and the result is read back
 * from the tile stacks. Cases that count things lay new grass first, since placed entities would
 * otherwise add up. The building registry outlives a test, so what is put there has to be removed
 * again.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Kelvane/map/GridShapes.h"
#include "components/LocationObjective.h"
#include "components/Value.h"
#include "data/history/BuildingRegistry.h"
#include "data/locations/SpecialLocation.h"
#include "worldgen/LocationLevels.h"
#include "worldgen/LocalMapTestSupport.h"
#include "worldgen/ScenarioBuildings.h"
#include "worldgen/ScenarioContent.h"

namespace {

class ScenarioContent : public LocalMapTest
{
  protected:
    ScenarioContent()
    {
        // The wolf is the only actor among these definitions; the test of location goals depends
        // on that.
        definitions["wolf"] = thingDefinition("wolf", {"actor"});
        definitions["chest"] = thingDefinition("chest", {});
        definitions["planks"] = thingDefinition("planks", {});
        loadDefinitions();
        startOnGrass();
        location.id = "den";
        location.name = "den";
        location.algorithm.algorithm = static_cast<int>(LocationKind::SimpleSpawn);
    }

    // Erasing a key that was never added does nothing, so tests without a hut can share this
    // destructor.
    ~ScenarioContent() override { BuildingRegistry::instance().buildingMaps.erase("hut"); }

    // Equal minimum and maximum with a chance of 1.0 leave only the positions to the engine, so
    // tests can expect an exact number.
    LocationSpawn spawnOf(const std::string& entity, int placement, int amount, int radius)
    {
        LocationSpawn spawn;
        spawn.entities = {entity};
        spawn.amountMin = amount;
        spawn.amountMax = amount;
        spawn.chance = 1.0;
        spawn.placement = placement;
        spawn.placementRadius = radius;
        return spawn;
    }

    // Entities of the name standing on level 0.
    std::vector<int> standing(const std::string& name)
    {
        // Ground layers have entity id 0 and are passed over, so only real entities of the name
        // are returned.
        std::vector<int> found;
        const LocalMap* level = map.levelAt(0);
        for (int x = 0; x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y)
                for (const TileLayer& layer : level->stackAt({x, y, 0}))
                    if (layer.name == name && layer.entityId != 0)
                        found.push_back(layer.entityId);
        return found;
    }

    void put(const std::string& name, const Kelvane::GridPosition& at)
    {
        const int entity = EntityDatabase::instance().createEntity(name, at, manager, 0, kRegion);
        map.levelAt(0)->pushLayer(makeTileEntry(manager, entity), at);
    }

    std::mt19937_64 engine{5};
    SpecialLocation location;
    LocationScenario scenario;
    // Corners come first, then width and height; both corners belong to tests' expected range and
    // the middle is (70, 70).
    const LocationRect area{60, 60, 80, 80, 20, 20};
};

TEST_F(ScenarioContent, EachPlacementPutsItsOwnNumber)
{
    // Expected counts come from the shape functions, centred on the middle of the area, so they
    // hold for whatever number of tiles a radius covers.
    const auto circle = [](int radius) {
        return static_cast<int>(Kelvane::circlePositions({70, 70, 0}, radius).size());
    };
    const auto disc = [](int radius) {
        return static_cast<int>(Kelvane::discPositions({70, 70, 0}, radius).size());
    };
    struct Case
    {
        const char* what;
        int placement;
        int amount;
        int radius;
        int expected;
    };
    // A ring of radius 3 has fewer than 500 tiles, so its own size is the result. Placement 4
    // fills the whole disc although the amount is 1, and 9, which matches no placement, puts down
    // nothing.
    for (const Case& c : {Case{"default", 0, 4, 5, 4}, Case{"ring below amount", 3, 3, 4, 3},
                          Case{"ring capped by its circle", 3, 500, 3, circle(3)},
                          Case{"full circle ignores amount", 4, 1, 2, disc(2)},
                          Case{"spread", 1, 6, 5, 6}, Case{"spread kept close", 2, 6, 5, 6},
                          Case{"unknown", 9, 4, 5, 0}}) {
        startOnGrass();
        placeSpawn(engine, spawnOf("chest", c.placement, c.amount, c.radius), manager, area, 0, settings, kRegion,
                   location, scenario);
        EXPECT_EQ(static_cast<int>(standing("chest").size()), c.expected) << c.what;
        expectNoOrphans(kRegion);
    }
}

TEST_F(ScenarioContent, NearWallTilesTouchExactlyOneWall)
{
    // The wall fills column 65 over the full height of the area. Only columns 64 and 66 then touch
    // a single wall tile; the tiles past its two ends would too, but y = 59 and y = 81 lie outside
    // the area. That leaves 42 places for 10 chests.
    for (int y = 60; y <= 80; ++y)
        put("hillside", {65, y, 0});
    placeSpawn(engine, spawnOf("chest", 5, 10, 5), manager, area, 0, settings, kRegion, location, scenario);
    const std::vector<int> chests = standing("chest");
    EXPECT_EQ(chests.size(), 10u);
    for (int chest : chests) {
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(chest).grid();
        EXPECT_TRUE(at.x == 64 || at.x == 66) << at.x << "," << at.y;
    }
    expectNoOrphans(kRegion);
}

TEST_F(ScenarioContent, SpreadActorsAreTheGoalOnlyWhereNoRewardIs)
{
    for (const bool rewarded : {false, true}) {
        startOnGrass();
        // The scenario is kept between the two rounds, so it is emptied before a reward may be
        // added. Its mere presence matters, not what it holds.
        scenario.rewards.clear();
        if (rewarded)
            scenario.rewards.push_back(LocationReward{});
        placeSpawn(engine, spawnOf("wolf", 1, 3, 5), manager, area, 0, settings, kRegion, location, scenario);
        const std::vector<int> wolves = standing("wolf");
        ASSERT_EQ(wolves.size(), 3u);
        for (int wolf : wolves)
            EXPECT_EQ(manager.has<LocationObjective>(wolf), !rewarded);
    }
}

TEST_F(ScenarioContent, RewardsCarryTheirValueAndMayBeTheGoal)
{
    LocationReward reward;
    reward.chance = 1.0;
    reward.value = 250;
    reward.entity = "chest";
    reward.objective = true;
    placeReward(engine, reward, manager, settings, area, 0, kRegion);
    std::vector<int> chests = standing("chest");
    ASSERT_EQ(chests.size(), 1u);
    // The reward's value ends up as the price on the entity that was placed.
    EXPECT_EQ(manager.getComponent<Value>(chests[0]).price, 250);
    EXPECT_TRUE(manager.has<LocationObjective>(chests[0]));

    // A terrain reward only changes the ground.
    reward.entity = "flowers";
    // The reward still has its value and goal flag, but with terrain there is no entity to carry
    // them.
    placeReward(engine, reward, manager, settings, area, 0, kRegion);
    EXPECT_EQ(surfaceTilesTopped("flowers"), 1);
    expectNoOrphans(kRegion);
}

TEST_F(ScenarioContent, AScenarioIsUsedOnlyOnItsLevel)
{
    scenario.spawns.push_back(spawnOf("chest", 0, 2, 5));
    scenario.zLevel = 0;
    // The list holds a copy, so later changes have to go to location.scenarios[0] and not to the
    // fixture's scenario.
    location.scenarios = {scenario};
    LocationRect grown = area;
    placeLocationContent(engine, grown, location, manager, settings, 1, kRegion, "");
    EXPECT_TRUE(standing("chest").empty());
    placeLocationContent(engine, grown, location, manager, settings, 0, kRegion, "");
    EXPECT_EQ(standing("chest").size(), 2u);
    // INT_MAX is not level 0, yet the scenario must still be used there: this value does not tie
    // it to one level.
    location.scenarios[0].zLevel = INT_MAX;
    // Removes the two chests of the previous call, so that the count of 2 below can only come from
    // the next one.
    startOnGrass();
    placeLocationContent(engine, grown, location, manager, settings, 0, kRegion, "");
    EXPECT_EQ(standing("chest").size(), 2u);
}

TEST_F(ScenarioContent, AClearingTakesOnlyTheScatteredPlants)
{
    // Only names in this list count as scattered plants. The pebble is not in it and stays, and
    // the tree at (90, 90) survives because it is outside the area.
    settings.entities = {{"tree", 10}};
    location.algorithm.algorithm = static_cast<int>(LocationKind::Clearing);
    put("tree", {70, 70, 0});
    put("pebble", {71, 70, 0});
    put("tree", {90, 90, 0});
    placeSimpleLocation(engine, manager, area, location, settings, kRegion, "", 0);
    EXPECT_EQ(standing("tree").size(), 1u);
    EXPECT_EQ(standing("pebble").size(), 1u);
    expectNoOrphans(kRegion);
}

TEST_F(ScenarioContent, BuildingsTryTheCentreThenWalkTheDiagonals)
{
    // Each cell holds a list of names; filling all nine with planks makes the stamped hut easy to
    // find.
    BuildingMap hut(3, 3);
    for (auto& column : hut.levels[0])
        for (auto& cell : column)
            cell = {"planks"};
    BuildingRegistry::instance().buildingMaps["hut"] = hut;
    const int onBackground = static_cast<int>(ScenarioPlacement::OnBackground);
    // The engine is copied before the first placement so that the second can repeat the same
    // draws. Any difference in position is then due to the rock alone.
    const std::mt19937_64 start = engine;
    const BuildingInstance first = placeBuildingMap(engine, "hut", manager, area, 0, settings, kRegion, "", onBackground);
    ASSERT_NE(first.position, Kelvane::noPosition);
    const int w = first.footprint.width;

    // A rock on the first try's far ring sends the map one step along the first diagonal; the pebble it
    // is stamped over goes with its layer.
    startOnGrass();
    // The ring around the first position reaches column x + w + 1, where the rock stands. One step
    // of (-1, 1) moves that far column to x + w, and the rock is clear of it.
    put("rock", {first.position.x + w + 1, first.position.y - 1, 0});
    // This tile is inside the hut after the step as well: a map starting at (-1, 1) from the first
    // position covers offsets -1 to 1 and 1 to 3.
    put("pebble", first.position + Kelvane::GridPosition{0, 1, 0});
    engine = start;
    const BuildingInstance second = placeBuildingMap(engine, "hut", manager, area, 0, settings, kRegion, "", onBackground);
    EXPECT_EQ(second.position, (first.position + Kelvane::GridPosition{-1, 1, 0}));
    EXPECT_TRUE(standing("pebble").empty());
    EXPECT_FALSE(standing("planks").empty());
    expectNoOrphans(kRegion);

    LocationRect grown = area;
    // The hut lies wholly inside the area, so including it must not enlarge the rectangle.
    grown.include(second);
    EXPECT_EQ(grown, area);
}

TEST_F(ScenarioContent, LocationRectanglesKeepFiveTilesFromTheEdges)
{
    location.algorithm.size = 2;
    // The first two centres are at the corner and one past the last tile, so the rectangle has to
    // be moved or cut to keep its margin; the third has room on all sides.
    for (const Kelvane::GridPosition& centre : {Kelvane::GridPosition{0, 0, 0}, Kelvane::GridPosition{kSide, kSide, 0},
                                                Kelvane::GridPosition{96, 96, 0}}) {
        const LocationRect rect = locationRectAround(engine, location, centre);
        EXPECT_GE(rect.x0, 5);
        EXPECT_GE(rect.y0, 5);
        EXPECT_LE(rect.x1, kSide - 5);
        EXPECT_LE(rect.y1, kSide - 5);
        // The stored width must still agree with the corners after any such adjustment.
        EXPECT_EQ(rect.x1 - rect.x0, rect.width);
    }
}

} // namespace
