// Chasing, walking, tracking and wandering: the paths they ask for, what stands in the way, their costs.

#include <gtest/gtest.h>

#include "ai/AITestSupport.h"
#include "ai/PursuitPlans.h"
#include "components/ActionNames.h"
#include "components/InProgress.h"
#include "components/Openable.h"
#include "components/Party.h"
#include "components/Stamina.h"
#include "core/maps/PassWalkTiles.h"

namespace {

// Checks the plans that move a creature: chasing a target, walking to a place, tracking an enemy
// and wandering. Each test places creatures and obstacles on a small level, calls evaluate or
// blockerPreconditions directly, and reads the returned path, cost and preconditions. Paths are
// stored backwards, with the destination first and the next step last. A door or an object on the
// path does not cancel the plan but becomes a goal to meet first. The same blockers must be found
// with and without the tile cache of a planning pass.
class PursuitTest : public AIWorld
{
  protected:
    // The last argument is the plan's own cost. Chasing and walking add the path to it, so one
    // tile costs 0.2 + 1 = 1.2 in a chase and 0 + 1 = 1 on a walk; tracking stays at 1 for any
    // distance.
    AChase chase{manager, "Chasing", 7, {AIGoal::PathAvailable}, 0.2f};
    AWalk walk{manager, "Walking", 7, {AIGoal::PathAvailable}, 0.0f};
    ATracking tracking{manager, "Tracking", 7, {AIGoal::EnemyInSight}, 1.0f};
    AWander wander{manager, "Wander", 28, {AIGoal::WanderAround}, 1.0f};

    // Target 0 means no target. A chase is given a target and no position and finds the tile
    // itself; a walk is given the position alone.
    static PlanGoal goalAt(const Kelvane::GridPosition& at, int target = 0)
    {
        PlanGoal goal(AIGoal::PathAvailable);
        goal.position = at;
        goal.target = target;
        return goal;
    }
};

TEST_F(PursuitTest, ChaseEndsOnTheTargetOrBesideAConstruction)
{
    const int wolf = creature({5, 5, 0}, {"wolf"}, {});
    const int deer = creature({6, 5, 0}, {"deer"}, {});
    const Action next = chase.evaluate(wolf, goalAt(Kelvane::noPosition, deer));
    EXPECT_EQ(next.type, ActionType::Moving);
    EXPECT_EQ(next.name, "Chasing");
    EXPECT_EQ(next.target, deer);
    EXPECT_EQ(next.path, (std::vector<Kelvane::GridPosition>{{6, 5, 0}}));
    EXPECT_FLOAT_EQ(next.cost, 1.2f);

    // A construction is not stepped onto. The wolf already stands beside it, so the path is empty
    // and only the plan's own 0.2 remains.
    manager.addComponent(deer, InProgress{});
    const Action site = chase.evaluate(wolf, goalAt(Kelvane::noPosition, deer));
    EXPECT_TRUE(site.path.empty());
    EXPECT_EQ(site.position, (Kelvane::GridPosition{6, 5, 0}));
    EXPECT_FLOAT_EQ(site.cost, 0.2f);

    // From x = 5 to x = 9 the path holds four tiles: the start is left out and the target's own
    // tile is included.
    const Action far = chase.evaluate(wolf, goalAt(Kelvane::noPosition, creature({9, 5, 0}, {"deer"}, {})));
    EXPECT_EQ(far.path.size(), 4u);
    EXPECT_EQ(far.path.front(), (Kelvane::GridPosition{9, 5, 0})) << "destination first";
    EXPECT_EQ(far.path.back().x, 6) << "next step last";

    // No target and an id that belongs to no entity are both declined.
    EXPECT_EQ(chase.evaluate(wolf, goalAt(Kelvane::noPosition, 0)).type, 0);
    EXPECT_EQ(chase.evaluate(wolf, goalAt(Kelvane::noPosition, 424242)).type, 0);
}

TEST_F(PursuitTest, WalkRefusalsAndTheOneTilePath)
{
    const int walker = creature({5, 5, 0}, {"human"}, {});
    EXPECT_EQ(walk.evaluate(walker, goalAt({8, 8, 0}, player)).type, 0) << "a target is the chase's";
    EXPECT_EQ(walk.evaluate(walker, goalAt(Kelvane::noPosition)).type, 0);

    Stamina stamina;
    // The field holds stamina used out of 100, so 90.1 leaves 9.9 and the walk is refused, while
    // exactly 10 left is enough.
    stamina.stamina = 90.1f;
    manager.addComponent(walker, stamina);
    EXPECT_EQ(walk.evaluate(walker, goalAt({8, 8, 0})).type, 0) << "9.9 left";
    manager.getComponent<Stamina>(walker).stamina = 90.0f;
    EXPECT_EQ(walk.evaluate(walker, goalAt({8, 8, 0})).type, ActionType::Moving) << "10 left";

    // Walking to the tile it stands on gives a path of that one tile, not an empty one, so it
    // still costs 1.
    const Action stay = walk.evaluate(walker, goalAt({5, 5, 0}));
    EXPECT_EQ(stay.path, (std::vector<Kelvane::GridPosition>{{5, 5, 0}}));
    EXPECT_FLOAT_EQ(stay.cost, 1.0f);
    EXPECT_EQ(stay.target, 0);
}

TEST_F(PursuitTest, ClosedDoorOnThePathIsAGoalOnlyForThoseThatCannotOpenIt)
{
    // The wall spans the whole level except x = 7, so every route from y = 5 to y = 11 must go
    // through the door.
    std::vector<Kelvane::GridPosition> walls;
    for (int x = 0; x < 16; ++x)
        if (x != 7)
            walls.push_back({x, 8, 0});
    makeLevel(16, walls);
    const int door = manager.createEntity();
    manager.addComponent(door, Openable{});
    placeLayer(door, {7, 8, 0}, true);

    const int villager = creature({7, 5, 0}, {"human"}, {});
    const Action through = walk.evaluate(villager, goalAt({7, 11, 0}));
    EXPECT_EQ(through.type, ActionType::Moving);
    EXPECT_TRUE(through.preconditions.empty());

    // This creature cannot open doors, yet it gets the same walk; the door is handed on as a goal
    // with its id and tile.
    const int beast = creature({6, 5, 0}, {"2"}, {});
    const Action blocked = walk.evaluate(beast, goalAt({7, 11, 0}));
    ASSERT_EQ(blocked.preconditions.size(), 1u);
    EXPECT_EQ(blocked.preconditions[0].goal, AIGoal::OpeningDoor);
    EXPECT_EQ(blocked.preconditions[0].target, door);
    EXPECT_EQ(blocked.preconditions[0].position, (Kelvane::GridPosition{7, 8, 0}));
}

TEST_F(PursuitTest, WhatStandsOnAPathIsTheSameInsideAPlanningPass)
{
    // A wall row with a closed door at (7, 8), a crate at (4, 9) and a creature at (5, 9), which a walk
    // passes; the path also runs off the level and onto a level that is not there. The pass keeps its
    // bytes only for a level as large as the region.
    std::vector<Kelvane::GridPosition> walls;
    for (int x = 0; x < LocalMap::kLevelSide; ++x)
        if (x != 7)
            walls.push_back({x, 8, 0});
    makeLevel(LocalMap::kLevelSide, walls);
    const int door = manager.createEntity();
    manager.addComponent(door, Openable{});
    placeLayer(door, {7, 8, 0}, true);
    const int crate = manager.createEntity();
    manager.addComponent(crate, Item(1, 0));
    placeLayer(crate, {4, 9, 0}, true);
    creature({5, 9, 0}, {"deer"}, {});
    // The tiles need not join up, because each is judged by itself. Blockers are expected in path
    // order, the door third and the crate sixth, while the deer and the two places that do not
    // exist add nothing.
    const std::vector<Kelvane::GridPosition> path{{7, 9, 0}, {8, 7, 0}, {7, 8, 0},  {6, 9, 0}, {5, 9, 0},
                                                  {4, 9, 0}, {9, 4, 0}, {-1, 9, 0}, {4, 9, 3}, {3, 9, 0}};
    const int villager = creature({7, 5, 0}, {"human"}, {});
    const int beast = creature({6, 5, 0}, {"2"}, {});
    struct Case
    {
        const char* what;
        int walker;
        std::vector<std::pair<int, Kelvane::GridPosition>> blockers;
    };
    const std::vector<Case> cases{
        {"a door opener", villager, {{AIGoal::RemovingObstacle, {4, 9, 0}}}},
        {"a beast", beast, {{AIGoal::OpeningDoor, {7, 8, 0}}, {AIGoal::RemovingObstacle, {4, 9, 0}}}},
    };
    // Keeps just the kind and place of each goal, so that whole lists can be compared with the
    // expected ones.
    const auto blockersOf = [&](int walker) {
        std::vector<std::pair<int, Kelvane::GridPosition>> found;
        for (const PlanGoal& goal : blockerPreconditions(manager, walker, path, "test:"))
            found.emplace_back(goal.goal, goal.position);
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(blockersOf(c.walker), c.blockers) << "no pass";
        // One search reads tile by tile, many read the whole level at the first question.
        for (const int searches : {1, 1000}) {
            // A new pass for each count, so the first call starts with nothing stored and the
            // second is answered from what the first one read. The pass is declared before the
            // object that opens it and therefore outlives it.
            PassWalkTiles pass;
            const PassWalkTiles::Open open(pass, manager, searches);
            EXPECT_EQ(blockersOf(c.walker), c.blockers) << searches << " searches, fresh";
            EXPECT_EQ(blockersOf(c.walker), c.blockers) << searches << " searches, answered";
        }
    }
}

TEST_F(PursuitTest, TrackingCostsTheSameHoweverFar)
{
    const int wolf = creature({2, 2, 0}, {"wolf"}, {"human"});
    moveTo(player, {12, 12, 0});
    // An awareness entry is enough to follow the player, even with the value 0.
    aiOf(wolf).awareness[static_cast<std::uint32_t>(player)] = 0.0f;
    const Action trail = tracking.evaluate(wolf, PlanGoal(AIGoal::EnemyInSight));
    EXPECT_EQ(trail.target, player);
    EXPECT_EQ(trail.position, (Kelvane::GridPosition{12, 12, 0}));
    EXPECT_GT(trail.path.size(), 5u);
    EXPECT_FLOAT_EQ(trail.cost, 1.0f);
    EXPECT_TRUE(trail.preconditions.empty());

    // The enemy is still known and reachable, so the added behaviour 0 alone makes the plan
    // decline.
    aiOf(wolf).behaviors.insert(0);
    EXPECT_EQ(tracking.evaluate(wolf, PlanGoal(AIGoal::EnemyInSight)).type, 0) << "a coward";
}

TEST_F(PursuitTest, WanderPicksANearReachablePlaceAndLeavesTheWalkToAGoal)
{
    // With the deer at 16, a range of 10 covers 6 to 26, so the edges of the level never cut it
    // short.
    makeLevel(32, {});
    const int deer = creature({16, 16, 0}, {"deer"}, {});
    AWander::random().seed(1);
    for (int round = 0; round < 20; ++round) {
        const Action roam = wander.evaluate(deer, PlanGoal(AIGoal::WanderAround));
        // The action itself is to stand at the chosen place; getting there is left to the
        // PathAvailable goal, which must name the same tile.
        ASSERT_EQ(roam.type, ActionType::Standing);
        EXPECT_LE(std::abs(roam.position.x - 16), 10);
        EXPECT_LE(std::abs(roam.position.y - 16), 10);
        EXPECT_TRUE(roam.path.empty());
        ASSERT_EQ(roam.preconditions.size(), 1u);
        EXPECT_EQ(roam.preconditions[0].goal, AIGoal::PathAvailable);
        EXPECT_EQ(roam.preconditions[0].position, roam.position);
    }
    manager.addComponent(deer, Party{});
    EXPECT_EQ(wander.evaluate(deer, PlanGoal(AIGoal::WanderAround)).type, 0);
}

} // namespace
