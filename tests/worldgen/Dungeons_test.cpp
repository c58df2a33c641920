/*
 * Digs dungeons with buildDungeon from a small made-up location and inspects the tiles it leaves.
 * The fixture prepares the definitions, a grass map and the location; a test changes the location
 * first, calls build for a level, then looks things up by their top layer with topped. An empty
 * LocationRect stands for nothing built. Each test ends with expectNoOrphans for the region.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "data/locations/SpecialLocation.h"
#include "worldgen/Dungeons.h"
#include "worldgen/LocalMapTestSupport.h"

namespace {

class Dungeons : public LocalMapTest
{
  protected:
    Dungeons()
    {
        // The extra definitions have to be in place before loadDefinitions takes them over, and
        // the map is started only after that.
        definitions["planks"] = thingDefinition("planks", {});
        definitions["hatch"] = thingDefinition("hatch", {"map_connector"});
        definitions["hatch"]["map_connector"] = 1;
        loadDefinitions();
        startOnGrass();
        location.id = "crypt";
        location.name = "The Crypt";
        location.algorithm.algorithm = static_cast<int>(LocationKind::Dungeon);
        location.algorithm.size = 4;
        location.algorithm.rooms = 6;
        location.algorithm.stairsUp = "stairs";
        location.algorithm.stairsDown = "stairs";
        location.algorithm.entryLevelEntrance = "hatch";
        LocationScenario scenario;
        scenario.environment.background = "planks";
        scenario.environment.wall = "rock";
        scenario.environment.door = "door";
        location.scenarios.push_back(scenario);
    }

    // Each call draws from the fixture's one engine, so a second build in the same test goes on
    // from where the first left it.
    LocationRect build(int z) { return buildDungeon(engine, manager, settings, location, kRegion, "", z); }

    // Positions on level z whose top layer has the name.
    std::vector<Kelvane::GridPosition> topped(const std::string& name, int z)
    {
        std::vector<Kelvane::GridPosition> found;
        // The level must exist, as it is read without a null check; tests for a missing level ask
        // levelAt themselves.
        const LocalMap* level = map.levelAt(z);
        for (int x = 0; x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y) {
                const LayerStack& stack = level->stackAt({x, y, z});
                if (!stack.empty() && stack.back().name == name)
                    found.push_back({x, y, z});
            }
        return found;
    }

    // The fixed seed gives each test the same sequence of random numbers on every run.
    std::mt19937_64 engine{11};
    SpecialLocation location;
};

TEST_F(Dungeons, ADungeonBelowGroundHasStairsUpToTheEntryOnTheSurface)
{
    // A floor that is a live entity would bar the stairs from every tile.
    location.scenarios[0].environment.background = "cave_floor";
    LogCapture errors("errors.log");
    const LocationRect rect = build(-1);
    EXPECT_EQ(errors.text(), "");
    ASSERT_TRUE(isGenerated(rect));
    const auto stairs = topped("stairs", -1);
    const auto hatches = topped("hatch", 0);
    ASSERT_EQ(stairs.size(), 1u);
    ASSERT_EQ(hatches.size(), 1u);
    // The stairs below and the hatch above must share x and y, so that going up leads out directly
    // above.
    EXPECT_EQ(stairs[0].x, hatches[0].x);
    EXPECT_EQ(stairs[0].y, hatches[0].y);
    // The rectangle holds the floor and nothing of it lies outside.
    const LocalMap* level = map.levelAt(-1);
    int floors = 0;
    for (int x = 0; x < level->width(); ++x)
        for (int y = 0; y < level->height(); ++y) {
            const LayerStack& stack = level->stackAt({x, y, -1});
            // Bare rock and empty stacks are outside the dungeon; anything else on top, doors and
            // stairs included, must lie within the rectangle, whose edges are inclusive.
            if (stack.empty() || stack.back().name == "rock")
                continue;
            ++floors;
            EXPECT_TRUE(x >= rect.x0 && x <= rect.x1 && y >= rect.y0 && y <= rect.y1) << x << "," << y;
        }
    EXPECT_GT(floors, 0);
    for (const auto& door : topped("door", -1))
        EXPECT_EQ(level->stackAt(door).front().name, "cave_floor");
    EXPECT_FALSE(topped("door", -1).empty());
    expectNoOrphans(kRegion);
}

TEST_F(Dungeons, OnTheSurfaceNoStairsAreMade)
{
    EXPECT_TRUE(isGenerated(build(0)));
    EXPECT_TRUE(topped("stairs", 0).empty());
    EXPECT_TRUE(topped("hatch", 0).empty());
    EXPECT_EQ(map.levelAt(1), nullptr);
    expectNoOrphans(kRegion);
}

TEST_F(Dungeons, AGridWiderThanTheMapStaysTenTilesFromTheWestAndSouthEdges)
{
    // Size class 10 is at least 100 cells: past the margins of an 80-tile level.
    startOnGrass(80);
    location.algorithm.size = 10;
    location.algorithm.rooms = 15;
    const LocationRect rect = build(-1);
    ASSERT_TRUE(isGenerated(rect));
    // Only the low edges are checked, because a grid of 100 cells can't fit into 80 tiles and runs
    // past the far side.
    EXPECT_GE(rect.x0, 10);
    EXPECT_GE(rect.y0, 10);
    for (const char* name : {"planks", "door"})
        for (const auto& at : topped(name, -1)) {
            EXPECT_GE(at.x, 10) << name;
            EXPECT_GE(at.y, 10) << name;
        }
    // Doors past the level's far side were never made, so none is left without a tile.
    expectNoOrphans(kRegion);
}

TEST_F(Dungeons, NothingToDigGivesNoRectangle)
{
    location.algorithm.rooms = 0;
    EXPECT_EQ(build(-1), LocationRect{});
    // Without rooms the level is still made but holds no planks; without a scenario, below, not
    // even the level is created.
    EXPECT_TRUE(topped("planks", -1).empty());

    location.scenarios.clear();
    // A copy of the engine's state: if it compares equal afterwards, the refused builds drew no
    // random numbers.
    const std::mt19937_64 before = engine;
    LogCapture errors("errors.log");
    EXPECT_EQ(build(-2), LocationRect{});
    EXPECT_EQ(build(-2), LocationRect{});
    EXPECT_EQ(map.levelAt(-2), nullptr);
    EXPECT_EQ(engine, before);
    EXPECT_THAT(errors.text(), testing::HasSubstr("The Crypt"));
    // The first and last mention are the same one, so two refused builds log the location once.
    // The check before it rules out that both searches found nothing.
    EXPECT_EQ(errors.text().find("The Crypt"), errors.text().rfind("The Crypt"));
    expectNoOrphans(kRegion);
}

} // namespace
