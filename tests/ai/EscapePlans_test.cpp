// Running from enemies, stepping aside, keeping near an owner and patrolling a building's border: the
// tiles they choose and when they refuse.

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ai/AITestSupport.h"
#include "ai/EscapePlans.h"
#include "components/ActionNames.h"
#include "components/Controlled.h"
#include "components/Member.h"
#include "components/Party.h"
#include "data/history/BuildingRegistry.h"

namespace {

// The tile one step from (8, 8) in each of the eight directions, in their circular order.
const Kelvane::GridPosition kAround[8] = {{8, 9, 0}, {9, 9, 0}, {9, 8, 0}, {9, 7, 0},
                                          {8, 7, 0}, {7, 7, 0}, {7, 8, 0}, {7, 9, 0}};
// The steps in kAround are taken from this tile. Even indices are straight and odd ones diagonal,
// and adding four modulo eight gives the opposite direction: 2 is (9, 8) and 6 is (7, 8).
const Kelvane::GridPosition kCentre{8, 8, 0};

class EscapeTest : public AIWorld
{
  protected:
    // The registry is a singleton, so buildings left in it would be patrolled by the next test.
    // The inner block gives the lock back before the base class cleans up.
    void TearDown() override
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        {
            WorldWriteLock guard(registry.lock);
            registry.instances.clear();
        }
        AIWorld::TearDown();
    }

    // The last argument is the plan's base cost, which the tests meet again: 2 for fleeing, 1 for
    // retreating and 0 for a follower that stands still.
    AFleeing fleeing{manager, "Fleeing", 8, {AIGoal::Attack}, 2.0f};
    ARetreat retreat{manager, "Retreating", 7, {AIGoal::KeepDistance}, 1.0f};
    AFollow follow{manager, "Follow", 7, {AIGoal::WanderAround}, 0.0f};
    APatrol patrol{manager, "Patrol", 7, {AIGoal::WorkAtBuilding}, 0.0f};

    int coward(const Kelvane::GridPosition& at)
    {
        const int hare = creature(at, {"hare"}, {"wolf"});
        // With behaviour 0 the hare runs whenever it has an enemy and a way out. A test below
        // switches to 1, which refuses while a friend is in sight.
        aiOf(hare).behaviors = {0};
        return hare;
    }

    // An entity that only has a place: no layer, so it may stand off the map.
    int standing(const Kelvane::GridPosition& at)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Position2D(at, 0));
        return entity;
    }

    // Blocks a tile with an entity after the level is made, where makeLevel's walls are part of
    // the level from the beginning.
    void rock(const Kelvane::GridPosition& at) { placeLayer(manager.createEntity(), at, true); }

    // Has both things a patrol asks for, behaviour 5 and a company other than 0. PatrolRefusals
    // takes them away one at a time.
    int militia(const Kelvane::GridPosition& at, std::uint32_t company)
    {
        const int guard = creature(at, {"human"}, {});
        aiOf(guard).behaviors = {5};
        Member member;
        member.company = company;
        manager.addComponent(guard, member);
        return guard;
    }

    // An id already in the registry is overwritten, which is how a building moves in the tests.
    // The function takes the write lock itself, so the caller must not hold it.
    static void placeBuilding(unsigned id, int region, int x, int y, int width, int height)
    {
        BuildingInstance placed;
        placed.id = id;
        placed.region = region;
        placed.position = {x, y, 0};
        placed.footprint = BuildingMapRect(x, y, width, height);
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        registry.instances[id] = placed;
    }

    static bool onBorder(const Kelvane::GridPosition& tile, int x0, int y0, int x1, int y1)
    {
        // Both ends belong to the building: one placed at 6 with a width of 4 has its border on 6
        // and 10. So (8, 6) is on the border and (8, 8) is not.
        const bool inside = tile.x >= x0 && tile.x <= x1 && tile.y >= y0 && tile.y <= y1 && tile.z == 0;
        return inside && (tile.x == x0 || tile.x == x1 || tile.y == y0 || tile.y == y1);
    }
};

TEST_F(EscapeTest, FleeingRunsFromTheNearestEnemyAndFromTheLowerIdOnATie)
{
    struct Case
    {
        const char* what;
        Kelvane::GridPosition first; // the enemy with the lower id
        Kelvane::GridPosition second;
        bool firstChosen;
        Kelvane::GridPosition tile;
    };
    // In the ties both enemies are two tiles off, and the hare runs from the one with the lower
    // id. In the third case they are three and two tiles off, so it runs east from the nearer,
    // even though that is towards the other.
    const Case cases[] = {
        {"tie, lower id east", {10, 8, 0}, {6, 8, 0}, true, {7, 8, 0}},
        {"tie, lower id west", {6, 8, 0}, {10, 8, 0}, true, {9, 8, 0}},
        {"the nearer one wins", {11, 8, 0}, {6, 8, 0}, false, {9, 8, 0}},
        {"diagonal away", {9, 9, 0}, {14, 14, 0}, true, {7, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLevel(16, {});
        const int hare = coward(kCentre);
        // Ids are handed out in order, so making this enemy first gives it the lower id.
        const int first = standing(c.first);
        const int second = standing(c.second);
        aiOf(hare).visibleEnemies = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second)};
        const Action run = fleeing.evaluate(hare, PlanGoal(AIGoal::Attack));
        EXPECT_EQ(run.type, ActionType::Fleeing);
        EXPECT_EQ(run.target, c.firstChosen ? first : second);
        EXPECT_EQ(run.position, c.tile);
        // Fleeing names just the neighbouring tile as its position and leaves the path empty.
        EXPECT_TRUE(run.path.empty());
        EXPECT_TRUE(run.preconditions.empty());
        EXPECT_FLOAT_EQ(run.cost, 2.0f);
    }
}

TEST_F(EscapeTest, FleeingRefusesWithoutCauseOrEscapeAndAsksForTransportWithoutLegs)
{
    const int hare = coward(kCentre);
    const int wolf = standing({10, 8, 0});
    // Type 0 is how a plan refuses. The wolf is two tiles away, but only the list of visible
    // enemies counts, and that is still empty.
    EXPECT_EQ(fleeing.evaluate(hare, PlanGoal(AIGoal::Attack)).type, 0) << "no enemy in sight";

    // 1192 tiles from the hare. The place is far off the level, which works because standing()
    // puts nothing on the map.
    aiOf(hare).visibleEnemies = {static_cast<std::uint32_t>(standing({1200, 8, 0}))};
    EXPECT_EQ(fleeing.evaluate(hare, PlanGoal(AIGoal::Attack)).type, 0)
        << "1000 or more away is never chosen";

    aiOf(hare).visibleEnemies = {static_cast<std::uint32_t>(wolf)};
    aiOf(hare).behaviors = {1};
    aiOf(hare).visibleFriends = {static_cast<std::uint32_t>(player)};
    EXPECT_EQ(fleeing.evaluate(hare, PlanGoal(AIGoal::Attack)).type, 0) << "brave among friends";

    aiOf(hare).visibleFriends.clear();
    // The friends are cleared first, or the hare would refuse before its legs mattered. Without
    // Moveable it still flees, but asks for a path to (7, 8), the tile opposite the wolf.
    manager.removeComponent(hare, Kelvane::componentTypeId<Moveable>);
    const Action carried = fleeing.evaluate(hare, PlanGoal(AIGoal::Attack));
    EXPECT_EQ(carried.type, ActionType::Fleeing);
    ASSERT_EQ(carried.preconditions.size(), 1u);
    EXPECT_EQ(carried.preconditions[0].goal, AIGoal::PathAvailable);
    EXPECT_EQ(carried.preconditions[0].position, (Kelvane::GridPosition{7, 8, 0}));
}

TEST_F(EscapeTest, FleeTileTriesTheNeighboursNearestTheWayAwayInTurn)
{
    // Blocking the tries one by one shows their order.
    struct Case
    {
        const char* what;
        Kelvane::GridPosition enemy;
        std::vector<int> order;
        int alreadyBlocked;
    };
    // The tries go out in pairs from a middle direction. With the enemy on the same tile the
    // middle is 4, giving 5 and 3, 6 and 2, 7 and 1. With the enemy east it is 6, giving 7 and 5,
    // 0 and 4, 1 and 3, where 0 and 1 come from wrapping past 7.
    const Case cases[] = {
        {"enemy on the same tile", kCentre, {5, 3, 6, 2, 7, 1}, -1},
        {"enemy to the east, west walled", {9, 8, 0}, {7, 5, 0, 4, 1, 3}, 6},
    };
    for (const Case& c : cases) {
        // Runs one round past the end of the list. With all six tries walled the answer is
        // noPosition, even if the direction towards the enemy is free.
        for (std::size_t blocked = 0; blocked <= c.order.size(); ++blocked) {
            SCOPED_TRACE(std::string(c.what) + ", tries blocked: " + std::to_string(blocked));
            std::vector<Kelvane::GridPosition> walls;
            if (c.alreadyBlocked >= 0)
                walls.push_back(kAround[c.alreadyBlocked]);
            for (std::size_t i = 0; i < blocked; ++i)
                walls.push_back(kAround[c.order[i]]);
            makeLevel(16, walls);
            const int hare = coward(kCentre);
            const Kelvane::GridPosition expected =
                blocked < c.order.size() ? kAround[c.order[blocked]] : Kelvane::noPosition;
            EXPECT_EQ(fleeing.fleeTile(hare, kCentre, c.enemy), expected);
        }
    }
}

TEST_F(EscapeTest, RetreatTakesTheFirstFreeDirectionWithAFreeNeighbour)
{
    struct Case
    {
        const char* what;
        std::vector<int> taken;
        Kelvane::GridPosition tile;
    };
    // A direction counts only if a tile next to it in the circle is free as well. With 7 and 1
    // taken, 0 is free but shut in, and 2 is chosen because 3 is open. With the four straight
    // tiles taken, each diagonal lies between two blocked ones and none is left.
    const Case cases[] = {
        {"all free", {}, kAround[0]},
        {"north taken", {0}, kAround[1]},
        {"north hemmed in", {7, 1}, kAround[2]},
        {"only isolated free directions", {0, 2, 4, 6}, Kelvane::noPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLevel(16, {});
        const int archer = creature(kCentre, {"human"}, {});
        for (int direction : c.taken)
            rock(kAround[direction]);
        EXPECT_EQ(retreat.retreatTile(archer), c.tile);
        PlanGoal away(AIGoal::KeepDistance);
        // The goal has to name an enemy. The same goal without a target is refused below, although
        // the tile would be free.
        away.target = player;
        const Action step = retreat.evaluate(archer, away);
        if (c.tile == Kelvane::noPosition) {
            EXPECT_EQ(step.type, 0);
            continue;
        }
        EXPECT_EQ(step.type, ActionType::Moving);
        EXPECT_EQ(step.name, "Retreating");
        EXPECT_EQ(step.position, c.tile);
        // The step is a plain move, so the enemy named in the goal is not carried over as its
        // target.
        EXPECT_EQ(step.target, 0);
        EXPECT_FLOAT_EQ(step.cost, 1.0f);
        EXPECT_EQ(retreat.evaluate(archer, PlanGoal(AIGoal::KeepDistance)).type, 0) << "no enemy in the goal";
    }
}

TEST_F(EscapeTest, FollowKeepsNearTheControllerBeforeThePlayer)
{
    struct Case
    {
        const char* what;
        bool controlled;
        bool party;
        int stepX;
    };
    // The controller stands east, the player west.
    const Case cases[] = {
        {"controlled", true, false, 9},
        {"in the party", false, true, 7},
        {"both", true, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLevel(16, {});
        moveTo(player, {3, 8, 0});
        const int master = creature({13, 8, 0}, {"human"}, {});
        const int dog = creature(kCentre, {"dog"}, {});
        if (c.controlled) {
            Controlled control;
            control.controller = master;
            manager.addComponent(dog, control);
        }
        if (c.party)
            manager.addComponent(dog, Party{});
        const Action step = follow.evaluate(dog, PlanGoal(AIGoal::WanderAround));
        EXPECT_EQ(step.type, ActionType::Moving);
        EXPECT_EQ(step.name, "Follow");
        ASSERT_EQ(step.path.size(), 1u) << "one step per plan";
        EXPECT_EQ(step.path.front(), step.position);
        // Only x is checked, because a way that starts with a diagonal step can be just as short.
        EXPECT_EQ(step.position.x, c.stepX);
        EXPECT_GE(step.cost, 3.0f) << "priced by the whole way";
    }
}

TEST_F(EscapeTest, FollowRefusesWithoutAnOwnerAndStandsWhenTheOwnerBlocksTheWay)
{
    const int dog = creature(kCentre, {"dog"}, {});
    EXPECT_EQ(follow.evaluate(dog, PlanGoal(AIGoal::WanderAround)).type, 0) << "nobody to follow";
    manager.addComponent(dog, Party{});
    Controlled control;
    // The controller has a position and nothing else. The dog is in the party too, yet it refuses
    // rather than turning to the player, so the controller is settled on first.
    control.controller = standing({12, 8, 0});
    manager.addComponent(dog, control);
    EXPECT_EQ(follow.evaluate(dog, PlanGoal(AIGoal::WanderAround)).type, 0) << "a controller without a name";

    // A corridor where the owner stands between the follower and every free place.
    std::vector<Kelvane::GridPosition> walls;
    // Leaves only x 8 to 11 of row 8 open. The pup is on 8 and the player on 9, so 10 and 11 are
    // free but can't be reached.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            if (y != 8 || x < 8 || x > 11)
                walls.push_back({x, y, 0});
    makeLevel(16, walls);
    const int pup = creature(kCentre, {"dog"}, {});
    moveTo(player, {9, 8, 0});
    manager.addComponent(pup, Party{});
    const Action wait = follow.evaluate(pup, PlanGoal(AIGoal::WanderAround));
    EXPECT_EQ(wait.type, ActionType::Standing);
    EXPECT_EQ(wait.name, "Follow");
    EXPECT_FLOAT_EQ(wait.cost, 0.0f);
}

TEST_F(EscapeTest, PatrolWalksToABorderTileOfABuildingInItsRegion)
{
    placeBuilding(1, 0, 6, 6, 4, 4);
    // Its border lies between 1 and 3, well apart from the first building, so a walk to the wrong
    // region would fail the check.
    placeBuilding(2, 3, 1, 1, 2, 2);
    const int guard = militia({2, 12, 0}, 4);
    // The border tile may differ from plan to plan, so several plans are checked, not one.
    for (int round = 0; round < 8; ++round) {
        const Action walk = patrol.evaluate(guard, PlanGoal(AIGoal::WorkAtBuilding));
        ASSERT_EQ(walk.type, ActionType::Moving);
        EXPECT_EQ(walk.name, "Patrol");
        ASSERT_FALSE(walk.path.empty());
        // The front of the path is its destination, equal to the action's position.
        EXPECT_TRUE(onBorder(walk.path.front(), 6, 6, 10, 10)) << "only the building of its own region";
        EXPECT_EQ(walk.position, walk.path.front());
        EXPECT_FLOAT_EQ(walk.cost, static_cast<float>(walk.path.size()));
    }
}

TEST_F(EscapeTest, PatrolFollowsTheBuildingsAsTheyStandAtEachPlan)
{
    // Between plans the building moves, another takes its place, one of another region comes in and
    // the last is taken away: each walk ends on the border of what stands in the guard's region then.
    struct Case
    {
        const char* what;
        std::vector<std::array<int, 6>> placed;
        std::vector<unsigned> removed;
        std::array<int, 4> border;
    };
    // The cases build on one another, as the registry is not cleared between them, so their order
    // matters. The last one removes building 2 and leaves only building 3, which is in region 5,
    // so the guard has nothing to patrol.
    const std::vector<Case> cases{
        {"first placing", {{1, 0, 6, 6, 4, 4}}, {}, {6, 6, 10, 10}},
        {"moved and grown", {{1, 0, 3, 3, 2, 6}}, {}, {3, 3, 5, 9}},
        {"replaced by another", {{2, 0, 9, 9, 3, 3}}, {1}, {9, 9, 12, 12}},
        {"one more elsewhere", {{3, 5, 1, 1, 2, 2}}, {}, {9, 9, 12, 12}},
        {"none left here", {}, {2}, {}},
    };
    // One guard plans through all the cases, so a building remembered from an earlier plan would
    // send it to the wrong border.
    const int guard = militia({2, 12, 0}, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [id, region, x, y, width, height] : c.placed)
            placeBuilding(static_cast<unsigned>(id), region, x, y, width, height);
        for (const unsigned id : c.removed) {
            // Held for one erase only. Planning a patrol waits for writers, so the lock must be
            // free again before evaluate.
            WorldWriteLock guardLock(BuildingRegistry::instance().lock);
            BuildingRegistry::instance().instances.erase(id);
        }
        const Action walk = patrol.evaluate(guard, PlanGoal(AIGoal::WorkAtBuilding));
        // A border of four zeros marks the case where a refusal is expected.
        if (c.border == std::array<int, 4>{}) {
            EXPECT_EQ(walk.type, 0);
            continue;
        }
        ASSERT_EQ(walk.type, ActionType::Moving);
        ASSERT_FALSE(walk.path.empty());
        EXPECT_TRUE(onBorder(walk.path.front(), c.border[0], c.border[1], c.border[2], c.border[3]));
    }
}

TEST_F(EscapeTest, PatrolRefusals)
{
    struct Case
    {
        const char* what;
        std::set<int> behaviors;
        bool member;
        std::uint32_t company;
        int width;
    };
    // Each case spoils one condition and keeps the others good, so a refusal can come only from
    // that one.
    const Case cases[] = {
        {"does not patrol", {1}, true, 4, 4},
        {"no member", {5}, false, 4, 4},
        {"no company", {5}, true, 0, 4},
        {"no building of positive size", {5}, true, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeBuilding(1, 0, 6, 6, c.width, 4);
        const int guard = creature({2, 12, 0}, {"human"}, {});
        aiOf(guard).behaviors = c.behaviors;
        if (c.member) {
            Member member;
            member.company = c.company;
            manager.addComponent(guard, member);
        }
        EXPECT_EQ(patrol.evaluate(guard, PlanGoal(AIGoal::WorkAtBuilding)).type, 0);
        // Frees the tile (2, 12) for the next case's guard.
        manager.destroyEntity(guard);
    }
}

TEST_F(EscapeTest, PatrolWaitsForAWriterOfTheBuildingsToFinish)
{
    const int guard = militia({2, 12, 0}, 4);
    std::atomic<bool> holding{false};
    std::thread writer([&] {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guardLock(registry.lock);
        // Set only once the lock is held, so the test can't begin to plan before the writer owns
        // the registry.
        holding = true;
        // Long enough for a reader that ignored the lock to have read the empty registry.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        BuildingInstance placed;
        placed.id = 1;
        placed.region = 0;
        placed.position = {6, 6, 0};
        placed.footprint = BuildingMapRect(6, 6, 4, 4);
        // Stored after the pause and still under the lock, which is released when the lambda
        // returns. A plan that finds the building must have waited until then.
        registry.instances[1] = placed;
    });
    while (!holding.load())
        std::this_thread::yield();
    const Action walk = patrol.evaluate(guard, PlanGoal(AIGoal::WorkAtBuilding));
    // Joined before the checks, because a failing ASSERT leaves the test at once, and destroying a
    // thread that is still joinable ends the whole program.
    writer.join();
    ASSERT_EQ(walk.type, ActionType::Moving) << "the building the writer was placing is seen";
    EXPECT_TRUE(onBorder(walk.path.front(), 6, 6, 10, 10));
}

} // namespace
