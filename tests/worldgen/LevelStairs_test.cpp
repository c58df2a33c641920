#include <gtest/gtest.h>

#include <climits>

#include "Kelvane/log/LogCapture.h"
#include "data/character/RaceSettlement.h"
#include "data/locations/SpecialLocation.h"
#include "worldgen/LevelMaps.h"
#include "worldgen/LevelStairs.h"
#include "worldgen/LocalMapTestSupport.h"
#include "worldgen/LocationLevels.h"

namespace {

constexpr int kStairsSide = 40;

class LevelStairs : public LocalMapTest
{
  protected:
    LevelStairs()
    {
        definitions["ladder_up"] = thingDefinition("ladder_up", {"map_connector"});
        definitions["ladder_up"]["map_connector"] = 1;
        definitions["ladder_down"] = thingDefinition("ladder_down", {"map_connector"});
        definitions["ladder_down"]["map_connector"] = -1;
        loadDefinitions();
        race.stairsUp = "ladder_up";
        race.stairsDown = "ladder_down";
        startOnGrass(kStairsSide);
    }

    // Open cave floor, no rock: every cell of it could take stairs.
    void openLevels(int lowest)
    {
        settings.underground_wall.clear();
        for (int z = -1; z >= lowest; --z)
            createLevelMap(manager, settings, z, kRegion);
    }

    int named(const std::string& name, int z) const
    {
        const LocalMap* level = map.levelAt(z);
        int found = 0;
        for (int x = 0; level != nullptr && x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y)
                for (const TileLayer& layer : level->stackAt({x, y, z}))
                    found += layer.name == name ? 1 : 0;
        return found;
    }

    static std::map<unsigned, BuildingInstance> buildingsOn(const std::vector<int>& levels)
    {
        std::map<unsigned, BuildingInstance> instances;
        unsigned id = 1;
        for (int z : levels)
            instances[id++].position = {20, 20, z};
        return instances;
    }

    RaceSettlement race;
};

TEST_F(LevelStairs, ASettlementJoinsEveryPairOfLevelsItsBuildingsSpan)
{
    struct Case
    {
        std::vector<int> levels;
        int lowest;
        bool withArea;
        std::vector<int> joinedFrom; // the lower level of each pair that gets stairs
        bool logged;
    };
    const std::vector<Case> cases{
        {{0, 0}, 0, true, {}, false},
        {{0, -2}, -2, true, {-2, -1}, false},
        {{-1, 0}, -1, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lowest " + std::to_string(c.lowest) + (c.withArea ? " with area" : " without area"));
        startOnGrass(kStairsSide);
        openLevels(c.lowest);
        LogCapture errors("errors.log");
        std::mt19937_64 engine(2);
        const BuildingMapRect area = c.withArea ? BuildingMapRect(10, 10, 12, 12) : BuildingMapRect();
        linkSettlementLevels(engine, manager, settings, race, kRegion, buildingsOn(c.levels), area,
                             BuildingMapRect(18, 18, 4, 4));
        for (int z = c.lowest; z < 0; ++z) {
            const bool joined = std::find(c.joinedFrom.begin(), c.joinedFrom.end(), z) != c.joinedFrom.end();
            EXPECT_EQ(named("ladder_up", z), joined ? 1 : 0) << "level " << z;
            EXPECT_EQ(named("ladder_down", z + 1), joined ? 1 : 0) << "level " << z + 1;
        }
        EXPECT_EQ(errors.text().find("Unable to connect z-level") != std::string::npos, c.logged) << errors.text();
        expectNoOrphans(kRegion);
    }
}

TEST_F(LevelStairs, StairsNeverGoOnTheFarColumnOfTheAreaNorBesideADoor)
{
    openLevels(-1);
    LocationRect area;
    area.x0 = 10;
    area.y0 = 10;
    area.x1 = 13;
    area.y1 = 11;
    area.width = 3;
    area.height = 1;
    const int door = EntityDatabase::instance().createEntity("door", {9, 10, -1}, manager, 0, kRegion);
    map.levelAt(-1)->pushLayer(makeTileEntry(manager, door), {9, 10, -1});
    const std::vector<Kelvane::GridPosition> found = linkCandidates(manager, area, -1, {});
    EXPECT_EQ(found, (std::vector<Kelvane::GridPosition>{{11, 10, -1}, {12, 10, -1}}));
}

TEST_F(LevelStairs, ALocationWhoseLevelsHaveNoFreeCellSaysWhichPairItCouldNotJoin)
{
    createLevelMap(manager, settings, -1, kRegion); // rock all over, and rock is not carvable here
    SpecialLocation location;
    location.algorithm.stairsUp = "ladder_up";
    location.algorithm.stairsDown = "ladder_down";
    LocationRect rect;
    rect.x0 = 10;
    rect.y0 = 10;
    rect.x1 = 15;
    rect.y1 = 15;
    rect.width = 5;
    rect.height = 5;
    LogCapture errors("errors.log");
    std::mt19937_64 engine(4);
    linkLocationLevels(engine, manager, settings, location, kRegion, buildingsOn({-1, 0}), rect);
    EXPECT_NE(errors.text().find("Unable to connect z-level -1 with z-level 0"), std::string::npos) << errors.text();
    EXPECT_EQ(named("ladder_up", -1), 0);
}

TEST_F(LevelStairs, LevelSettingsThatDisagreeAreReported)
{
    struct Case
    {
        int zLevels;
        std::vector<int> scenarioLevels; // INT_MAX: a scenario without a level of its own
        const char* warning;            // nullptr: nothing to say
    };
    const std::vector<Case> cases{
        {-2, {INT_MAX}, "has z-levels defined in algorithm, but scenario doesn't define"},
        {0, {-1, INT_MAX}, "has z-levels on scenarios, but not in algorithm"},
        {0, {INT_MAX, -1}, nullptr},
        {-2, {0, -1}, nullptr},
        {0, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zLevels);
        SpecialLocation location;
        location.name = "Sunken Hall";
        location.algorithm.zLevels = c.zLevels;
        for (int level : c.scenarioLevels) {
            location.scenarios.emplace_back();
            location.scenarios.back().zLevel = level;
        }
        LogCapture errors("errors.log");
        checkLocationLevels(location);
        if (c.warning == nullptr) {
            EXPECT_EQ(errors.text(), "");
        } else {
            EXPECT_NE(errors.text().find(c.warning), std::string::npos) << errors.text();
            EXPECT_NE(errors.text().find("Sunken Hall"), std::string::npos);
        }
    }
}

TEST_F(LevelStairs, ALocationTakesAScenarioForEveryLevelFromItsStartToItsLast)
{
    struct Case
    {
        int start;
        int last;
        std::vector<int> levels;
    };
    for (const Case& c : {Case{0, -2, {-2, -1, 0}}, Case{0, 0, {0}}, Case{-1, 1, {-1, 0, 1}}}) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.last));
        SpecialLocation location;
        location.algorithm.startingZLevel = c.start;
        location.algorithm.zLevels = c.last;
        for (int level = -3; level <= 3; ++level) {
            LocationScenario scenario;
            scenario.zLevel = level;
            scenario.spawns.emplace_back();
            location.scenarios.push_back(scenario);
        }
        std::mt19937_64 engine(8);
        std::vector<int> levels;
        for (const auto& [level, scenario] : buildScenarioLevels(engine, location)) {
            levels.push_back(level);
            EXPECT_EQ(scenario.zLevel, level);
        }
        EXPECT_EQ(levels, c.levels);
    }
}

TEST_F(LevelStairs, AScenarioWithoutALevelServesOnlyTheStartingLevel)
{
    SpecialLocation location;
    location.algorithm.startingZLevel = -1;
    location.algorithm.zLevels = -3;
    location.scenarios.emplace_back();
    location.scenarios.back().spawns.emplace_back();
    std::mt19937_64 engine(8);
    const LevelScenarios table = buildScenarioLevels(engine, location);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.begin()->first, -1);
}

TEST_F(LevelStairs, ALocationRectangleIsKeptFiveTilesOffTheEdges)
{
    SpecialLocation location;
    location.algorithm.size = 2;
    for (const int x : {3, kStairsSide - 3}) {
        std::mt19937_64 engine(6);
        const LocationRect rect = locationRectAround(engine, location, {x, 20, 0});
        if (x < kStairsSide / 2)
            EXPECT_EQ(rect.x0, 5);
        else
            EXPECT_EQ(rect.x1, kStairsSide - 5);
        EXPECT_EQ(rect.x1 - rect.x0, rect.width);
    }
}

} // namespace
