#include <algorithm>

#include <gtest/gtest.h>

#include "components/Actor.h"
#include "components/Health.h"
#include "components/MapConnector.h"
#include "components/Position2D.h"
#include "core/maps/RegionMapTestSupport.h"

namespace {

using Kelvane::GridPosition;

// Counts the steps a search asks about, to show that no search ran.
class CountingRegionMap : public RegionMap
{
  public:
    bool isPassable(Kelvane::Manager* context, const GridPosition& position, bool creaturesBlock,
                    bool doorsOpen) const override
    {
        ++asked;
        return RegionMap::isPassable(context, position, creaturesBlock, doorsOpen);
    }

    mutable int asked = 0;
};

class RegionMapPaths : public RegionMapTest
{
  protected:
    RegionMapPaths() : RegionMapTest(std::make_unique<CountingRegionMap>())
    {
        counting = static_cast<CountingRegionMap*>(owned.get());
    }

    void addConnector(const GridPosition& at, const GridPosition& target)
    {
        const int entity = manager.createEntity();
        MapConnector connector;
        connector.target = target;
        manager.addComponent(entity, connector);
        manager.addComponent(entity, Position2D(at, 0));
    }

    std::vector<GridPosition> pathOf(const GridPosition& from, const GridPosition& to)
    {
        counting->asked = 0;
        return counting->findPath(manager, from, to, 10000, false, true, octileDistance, false);
    }

    // The walk is read from the end: a level change is the connector followed by its target.
    static bool changesLevelAt(const std::vector<GridPosition>& path, const GridPosition& connector,
                               const GridPosition& target)
    {
        const auto at = std::find(path.begin(), path.end(), connector);
        return at != path.begin() && at != path.end() && *(at - 1) == target;
    }

    CountingRegionMap* counting = nullptr;
};

TEST_F(RegionMapPaths, AConnectorLeadsToTheGoalOnTheLevelAbove)
{
    counting->setLevelMap(openLevel(), {0, 0, 0});
    counting->setLevelMap(openLevel(), {0, 0, 1});
    addConnector({5, 5, 0}, {10, 10, 1});
    const std::vector<GridPosition> path = pathOf({2, 2, 0}, {12, 12, 1});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), GridPosition(12, 12, 1));
    EXPECT_TRUE(changesLevelAt(path, {5, 5, 0}, {10, 10, 1}));
    EXPECT_EQ(path.back(), GridPosition(3, 3, 0)) << "the first step, not the start";
    EXPECT_EQ(std::count(path.begin(), path.end(), GridPosition(2, 2, 0)), 0);
}

TEST_F(RegionMapPaths, ThreeLevelsDownTakeTwoConnectorsInTurn)
{
    for (int z : {0, -1, -2})
        counting->setLevelMap(openLevel(), {0, 0, z});
    // The first pass takes only a connector straight to the goal's level; the deeper one is on -1.
    addConnector({5, 5, 0}, {20, 20, -1});
    addConnector({30, 30, -1}, {40, 40, -2});
    const std::vector<GridPosition> path = pathOf({2, 2, 0}, {45, 45, -2});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), GridPosition(45, 45, -2));
    EXPECT_TRUE(changesLevelAt(path, {5, 5, 0}, {20, 20, -1}));
    EXPECT_TRUE(changesLevelAt(path, {30, 30, -1}, {40, 40, -2}));
}

TEST_F(RegionMapPaths, UnreachableGoalsAreAnsweredWithoutASearch)
{
    // A wall splits every level in two.
    auto split = [](int x, int) { return x == 100; };
    counting->setLevelMap(floorLevel(manager, split), {0, 0, 0});
    counting->setLevelMap(floorLevel(manager, split), {0, 0, -1});
    EXPECT_TRUE(pathOf({50, 50, 0}, {150, 50, 0}).empty());
    EXPECT_EQ(counting->asked, 0);

    // The only connector lands on the wrong side of the wall below.
    addConnector({60, 60, 0}, {20, 20, -1});
    EXPECT_TRUE(pathOf({50, 50, 0}, {150, 50, -1}).empty());
    EXPECT_EQ(counting->asked, 0);
    EXPECT_TRUE(pathOf({50, 50, 0}, {150, 50, 7}).empty()) << "no level there";

    // Asked to skip the check, the search runs and fails at the wall.
    counting->asked = 0;
    EXPECT_TRUE(
        counting->findPath(manager, {50, 50, 0}, {150, 50, 0}, 2000, false, true, octileDistance, true)
            .empty());
    EXPECT_GT(counting->asked, 0);
}

TEST_F(RegionMapPaths, AConnectorLeadingTheWrongWayIsNotTaken)
{
    for (int z : {1, 0, -1})
        counting->setLevelMap(openLevel(), {0, 0, z});
    addConnector({5, 5, 0}, {5, 5, 1});
    EXPECT_TRUE(pathOf({2, 2, 0}, {9, 9, -1}).empty());
    // One the right way is taken, the other still ignored.
    addConnector({8, 8, 0}, {3, 3, -1});
    const std::vector<GridPosition> path = pathOf({2, 2, 0}, {9, 9, -1});
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(changesLevelAt(path, {8, 8, 0}, {3, 3, -1}));
    EXPECT_EQ(std::count(path.begin(), path.end(), GridPosition(5, 5, 1)), 0);
}

TEST_F(RegionMapPaths, OnOneLevelThePathRunsFromTheGoalToTheFirstStep)
{
    counting->setLevelMap(openLevel(), {0, 0, 0});
    const std::vector<GridPosition> path = pathOf({0, 0, 0}, {3, 3, 0});
    EXPECT_EQ(path, (std::vector<GridPosition>{{3, 3, 0}, {2, 2, 0}, {1, 1, 0}}));
    EXPECT_TRUE(pathOf({0, 0, 0}, {300, 3, 0}).empty()) << "a goal off the map";
}

// Creatures ringing the goal bar only the searches they block, and those without a search: the areas
// walk through creatures and cannot tell.
TEST_F(RegionMapPaths, AGoalRingedByCreaturesIsRefusedWithoutASearch)
{
    counting->setLevelMap(openLevel(), {0, 0, 0});
    const GridPosition goal{40, 40, 0};
    for (const glm::ivec3& step : TileDirections::ring3) {
        TileLayer creature = entityLayer(true);
        manager.addComponent(creature.entityId, Health{});
        manager.addComponent(creature.entityId, Actor{});
        counting->pushLayer(creature, goal + step);
    }
    auto pathAround = [&](const GridPosition& from, bool creaturesBlock) {
        counting->asked = 0;
        return counting->findPath(manager, from, goal, 10000, creaturesBlock, true, octileDistance, false);
    };
    EXPECT_TRUE(pathAround({5, 5, 0}, true).empty());
    EXPECT_LE(counting->asked, 8) << "only the ring is asked";
    EXPECT_EQ(pathAround({5, 5, 0}, false).front(), goal) << "creatures that do not block";
    EXPECT_EQ(pathAround(goal + glm::ivec3(1, 1, 0), true), (std::vector<GridPosition>{goal}))
        << "a start inside the ring";
}

} // namespace
