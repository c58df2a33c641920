// Turning towards what an actor is about, an eighth at a time.

#include <algorithm>

#include <gtest/gtest.h>

#include "Kelvane/map/TileDirections.h"
#include "MovementTestSupport.h"
#include "systems/movement/Rotation.h"

namespace {

class RotationTest : public MovementWorld
{
  protected:
    void SetUp() override
    {
        MovementWorld::SetUp();
        WorldClock::instance().minute = 10.0f;
    }

    // Hides the tile from the player: a creature turning there is out of sight.
    void hide(Kelvane::GridPosition tile)
    {
        for (TileLayer& layer : RegionMap::instance().levelAt(tile.z)->stackAt(tile))
            layer.visible = false;
    }

    int updatesUntilFacingChanges(int entity, float ms)
    {
        const glm::ivec2 before = sightOf(entity).facing;
        for (int update = 1; update <= 20; ++update) {
            rotation.update(ms);
            if (sightOf(entity).facing != before)
                return update;
        }
        return -1;
    }

    Rotation rotation{manager};
};

TEST_F(RotationTest, AnEighthWaitsForItsTimeOnlyWhereThePlayerSees)
{
    // The first update picks the side; from then on the timer runs.
    struct Case
    {
        const char* who;
        bool isPlayer;
        bool seen;
        int updates;
    };
    for (const Case& c : {Case{"seen creature: 150 ms", false, true, 4}, Case{"player: 50 ms", true, true, 2},
                          Case{"unseen creature: at once", false, false, 1}}) {
        SCOPED_TRACE(c.who);
        const int entity = c.isPlayer ? makePlayer({5, 5, 0}) : creature({5, 5, 0});
        const Kelvane::GridPosition target{5, 8, 0};
        if (!c.seen)
            hide(target);
        actorOf(entity).actionQueue.emplace_back(ActionType::Rotating, "Rotate", 0, target);
        EXPECT_EQ(updatesUntilFacingChanges(entity, 50.0f), c.updates);
        EXPECT_EQ(sightOf(entity).facing, glm::ivec2(1, 1));
        manager.destroyEntity(entity);
        RegionMap::instance().removeEntityEverywhere(entity);
        playerEntityId = 0;
    }
}

TEST_F(RotationTest, AHalfTurnTakesFourEighthsAndItsTime)
{
    const int entity = makePlayer({5, 5, 0});
    actorOf(entity).actionQueue.emplace_back(ActionType::Rotating, "Rotate", 0, Kelvane::GridPosition{2, 5, 0});
    for (int update = 0; update < 20 && !actorOf(entity).actionQueue.empty(); ++update)
        rotation.update(50.0f);
    EXPECT_EQ(sightOf(entity).facing, glm::ivec2(-1, 0));
    EXPECT_TRUE(actorOf(entity).actionQueue.empty()) << "the Rotate is retired once the facing is right";
    EXPECT_FLOAT_EQ(actorOf(entity).time, 0.8f);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 10.8f);
}

TEST_F(RotationTest, AMoveTurnsFirstOnlyWhenItsStepIsNotAhead)
{
    struct Case
    {
        Kelvane::GridPosition next;
        bool rotates;
    };
    for (const Case& c : {Case{{6, 5, 0}, false}, Case{{5, 6, 0}, true}, Case{{4, 4, 0}, true}}) {
        const int entity = creature({5, 5, 0});
        actorOf(entity).actionQueue.push_back(moveAlong({{9, 9, 0}, c.next}));
        rotation.queueTurnBeforeMove(entity);
        ASSERT_FALSE(actorOf(entity).actionQueue.empty());
        EXPECT_EQ(actorOf(entity).actionQueue.front().type == ActionType::Rotating, c.rotates)
            << c.next.x << "," << c.next.y;
        manager.destroyEntity(entity);
        RegionMap::instance().removeEntityEverywhere(entity);
    }
}

TEST_F(RotationTest, AnAttackOnAGoneTargetWithoutAPlaceDropsEveryAction)
{
    const int entity = creature({5, 5, 0});
    const int gone = spawn();
    actorOf(entity).actionQueue.emplace_back(ActionType::MeleeAttacking, "Melee", gone);
    actorOf(entity).actionQueue.emplace_back(ActionType::Resting, "Rest");
    rotation.update(16.0f);
    EXPECT_TRUE(actorOf(entity).actionQueue.empty());
}

// The player once aimed at someone since gone (killed, left behind in another region): the rest key, the
// rest before a step when stamina runs short, or a blow at someone else must not be dropped for it.
TEST_F(RotationTest, AnAimAtSomeoneGoneDropsNoneOfThePlayersActions)
{
    struct Case
    {
        const char* what;
        int type;
        bool atSomeone;
        glm::ivec2 facing;
    };
    for (const Case& c : {Case{"the rest key", ActionType::Resting, false, {1, 0}},
                          Case{"a blow at another", ActionType::MeleeAttacking, true, {0, 1}}}) {
        SCOPED_TRACE(c.what);
        restart();
        WorldClock::instance().minute = 10.0f;
        const int walker = makePlayer({5, 5, 0});
        const int gone = creature({2, 5, 0});
        const int target = c.atSomeone ? creature({5, 6, 0}) : 0;
        manager.getComponent<Player>(walker).aimEntity = gone;
        manager.destroyEntity(gone);
        RegionMap::instance().removeEntityEverywhere(gone);
        actorOf(walker).actionQueue.emplace_back(c.type, "Act", target);
        for (int update = 0; update < 10; ++update)
            rotation.update(50.0f);
        ASSERT_EQ(actorOf(walker).actionQueue.size(), 1u);
        EXPECT_EQ(actorOf(walker).actionQueue.front().type, c.type);
        EXPECT_EQ(sightOf(walker).facing, c.facing) << "faces what the action is at";
        EXPECT_EQ(manager.getComponent<Player>(walker).aimEntity, 0) << "the aim at nobody is let go";
    }
}

TEST_F(RotationTest, AStepByKeyKeepsTheFacingAndATargetOnTheOwnTileEndsTheTurn)
{
    // A step back by key, with the player's aim behind it: the facing stays while the step waits.
    const int walker = makePlayer({5, 5, 0});
    sightOf(walker).keepFacing = true;
    manager.getComponent<Moveable>(walker).setGrid({4, 5, 0});
    actorOf(walker).actionQueue.push_back(moveAlong({{4, 5, 0}}));
    manager.getComponent<Player>(walker).aimEntity = creature({2, 5, 0});
    for (int update = 0; update < 10; ++update)
        rotation.update(50.0f);
    EXPECT_EQ(sightOf(walker).facing, glm::ivec2(1, 0));
    EXPECT_TRUE(sightOf(walker).keepFacing);
    manager.getComponent<Player>(walker).aimEntity = 0;

    // A blow empties the queue before the step is made; a turn asked for next is carried out, and the
    // step given up is not made later.
    actorOf(walker).actionQueue.clear();
    actorOf(walker).actionQueue.emplace_back(ActionType::Rotating, "Rotate", 0, Kelvane::GridPosition{2, 5, 0});
    for (int update = 0; update < 20 && !actorOf(walker).actionQueue.empty(); ++update)
        rotation.update(50.0f);
    EXPECT_TRUE(actorOf(walker).actionQueue.empty()) << "the turn waits on a step no longer queued";
    EXPECT_EQ(sightOf(walker).facing, glm::ivec2(-1, 0));
    EXPECT_FALSE(sightOf(walker).keepFacing);
    EXPECT_EQ(manager.getComponent<Moveable>(walker).grid(), Kelvane::noPosition);

    const int other = creature({9, 9, 0});
    sightOf(other).turnDirection = 1;
    rotation.stepDesiredFacing(other, sightOf(other), actorOf(other), {9, 9, 0});
    EXPECT_EQ(sightOf(other).turnDirection, 0);
}

// A turn called off after it chose its next eighth and before it turned it: the eighth is let go. The
// keypad compares its way with the eighth turned to, so a stale one made a tap the way the player faced
// queue a turn that ended at once, tap after tap.
TEST_F(RotationTest, ATurnCalledOffBetweenItsEighthsLeavesTheFacingItHad)
{
    struct Case
    {
        const char* what;
        bool byClick;  // the queue emptied and the turn stopped between updates; else a target ahead
    };
    for (const Case& c : {Case{"a click walks elsewhere", true}, Case{"the target is the tile ahead", false}}) {
        SCOPED_TRACE(c.what);
        const int walker = makePlayer({5, 5, 0});
        actorOf(walker).actionQueue.emplace_back(ActionType::Rotating, "Rotate", 0, Kelvane::GridPosition{5, 8, 0});
        rotation.update(16.0f);
        ASSERT_EQ(sightOf(walker).facing, glm::ivec2(1, 0));
        ASSERT_EQ(sightOf(walker).desiredFacing, glm::ivec2(1, 1)) << "the next eighth is chosen, not turned";
        actorOf(walker).actionQueue.clear();
        if (c.byClick)
            sightOf(walker).turnDirection = 0;
        else
            actorOf(walker).actionQueue.emplace_back(ActionType::Rotating, "Rotate", 0, Kelvane::GridPosition{6, 5, 0});
        rotation.update(16.0f);
        EXPECT_EQ(sightOf(walker).facing, glm::ivec2(1, 0));
        EXPECT_EQ(sightOf(walker).desiredFacing, glm::ivec2(1, 0));
        EXPECT_EQ(sightOf(walker).turnDirection, 0);
        EXPECT_TRUE(actorOf(walker).actionQueue.empty());
        manager.destroyEntity(walker);
        RegionMap::instance().removeEntityEverywhere(walker);
        playerEntityId = 0;
    }
}

TEST_F(RotationTest, AKeyedTurnGoesWhereTheKeyPointsWhateverThePlayerAimsAt)
{
    // A talk or a click leaves someone picked out; a turn asked for by key still turns the asked way.
    struct Case
    {
        const char* what;
        Kelvane::GridPosition toward; // the invalid position: a turn by one side, as the facing keys ask
        int side;
        Kelvane::GridPosition aimAt;
        glm::ivec2 facing;
    };
    for (const Case& c : {Case{"south, the aim ahead", {5, 4, 0}, 0, {6, 5, 0}, {0, -1}},
                          Case{"north, the aim behind", {5, 6, 0}, 0, {2, 5, 0}, {0, 1}},
                          Case{"one eighth left, the aim ahead", Kelvane::noPosition, -1, {6, 5, 0}, {1, 1}}}) {
        SCOPED_TRACE(c.what);
        const int walker = makePlayer({5, 5, 0});
        const int aimed = creature(c.aimAt);
        manager.getComponent<Player>(walker).aimEntity = aimed;
        sightOf(walker).turnDirection = c.side;
        actorOf(walker).actionQueue.emplace_back(ActionType::Rotating, "Rotate", 0, c.toward);
        for (int update = 0; update < 20 && !actorOf(walker).actionQueue.empty(); ++update)
            rotation.update(50.0f);
        for (int update = 0; update < 10; ++update)
            rotation.update(50.0f);
        EXPECT_EQ(sightOf(walker).facing, c.facing);
        EXPECT_TRUE(actorOf(walker).actionQueue.empty());
        for (const int entity : {walker, aimed}) {
            manager.destroyEntity(entity);
            RegionMap::instance().removeEntityEverywhere(entity);
        }
        playerEntityId = 0;
    }
}

// A keyed turn from each facing to each other one goes the short way, an eighth at a time and never
// away from where it was asked to face, whatever eighth a turn called off before it had chosen: none,
// one the same way, or one the other way (a blow or a new key emptied the queue halfway through).
TEST_F(RotationTest, AKeyedTurnGoesTheShortWayFromEveryFacingWhateverEighthAnEarlierTurnLeft)
{
    const auto& ring = TileDirections::eight2D;
    const auto shortest = [](int from, int to) { return std::min((to - from + 8) % 8, (from - to + 8) % 8); };
    const Kelvane::GridPosition at{5, 5, 0};
    for (int from = 0; from < 8; ++from)
        for (int to = 0; to < 8; ++to)
            for (const int left : {0, 1, -1}) {
                SCOPED_TRACE(testing::Message() << "from ring " << from << " to " << to << ", eighth left " << left);
                const int walker = makePlayer(at);
                Sight& sight = sightOf(walker);
                sight.facing = ring[static_cast<std::size_t>(from)];
                sight.desiredFacing = ring[static_cast<std::size_t>((from + left + 8) % 8)];
                sight.turnDirection = left;
                const glm::ivec2 way = ring[static_cast<std::size_t>(to)];
                actorOf(walker).actionQueue.emplace_back(ActionType::Rotating, "Rotate", 0,
                                                         at + Kelvane::GridPosition{way.x, way.y, 0});
                int eighths = 0;
                bool away = false;
                for (int update = 0; update < 60 && !actorOf(walker).actionQueue.empty(); ++update) {
                    const glm::ivec2 before = sightOf(walker).facing;
                    rotation.update(50.0f);
                    const glm::ivec2 after = sightOf(walker).facing;
                    if (after == before)
                        continue;
                    ++eighths;
                    const auto index = [&](glm::ivec2 f) {
                        return static_cast<int>(std::find(ring.begin(), ring.end(), f) - ring.begin());
                    };
                    away = away || shortest(index(after), to) > shortest(index(before), to);
                }
                EXPECT_TRUE(actorOf(walker).actionQueue.empty());
                EXPECT_EQ(sightOf(walker).facing, way);
                EXPECT_EQ(eighths, shortest(from, to));
                EXPECT_FALSE(away) << "an eighth turned away from the way asked";
                manager.destroyEntity(walker);
                RegionMap::instance().removeEntityEverywhere(walker);
                playerEntityId = 0;
            }
}

// A turn left under way with nothing queued any more and a step no action asks for: the player does
// not go on turning towards that step, one eighth after another.
TEST_F(RotationTest, ATurnLeftWithNothingQueuedEndsWithinAnEighth)
{
    const int walker = makePlayer({5, 5, 0});
    Sight& sight = sightOf(walker);
    sight.facing = {1, 1};
    sight.desiredFacing = {1, 1};
    sight.turnDirection = 1;
    manager.getComponent<Moveable>(walker).setGrid({4, 6, 0});
    int eighths = 0;
    for (int update = 0; update < 40; ++update) {
        const glm::ivec2 before = sightOf(walker).facing;
        rotation.update(50.0f);
        eighths += sightOf(walker).facing != before ? 1 : 0;
    }
    EXPECT_LE(eighths, 1);
    EXPECT_EQ(sightOf(walker).turnDirection, 0);
}

} // namespace
