// Climbing up, jumping down and falling between the levels of a region.

#include <gtest/gtest.h>

#include "MovementTestSupport.h"
#include "components/Durability.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "systems/movement/Climbing.h"
#include "systems/movement/DropToMapBelow.h"
#include "systems/movement/JumpDown.h"

namespace {

// Each test puts an action in an actor's queue or leaves an entity without ground, runs one of the
// three systems, and reads back tile, queue, health and clock. The player's level is 0. The three
// levels below start without floors, so a test lays a floor wherever something is meant to land.
class LevelChangesTest : public MovementWorld
{
  protected:
    void SetUp() override
    {
        MovementWorld::SetUp();
        // The expected times are counted from here: 102 after a climb, 100.5 after a jump.
        WorldClock::instance().minute = 100.0f;
        for (int z : {-1, -2, -3})
            RegionMap::instance().setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, z});
    }

    // Puts a layer on top of what the tile already holds and does not replace it. That makes it
    // usable for holding up a creature that stood alone.
    void floorAt(Kelvane::GridPosition tile) { RegionMap::instance().pushLayer(floorLayer(), tile); }

    Health& healthOf(int entity) { return manager.getComponent<Health>(entity); }

    void fullHealth(int entity, float value)
    {
        // Sets both values, so the losses expected in the tests can be read as points or as
        // percent when the value is 100.
        healthOf(entity).current = healthOf(entity).maximum = value;
    }

    // A creature standing alone on its tile: nothing under it.
    int floating(Kelvane::GridPosition tile)
    {
        // Cleared before the creature is made. The other way round, the creature's own layer would
        // be wiped along with the ground.
        RegionMap::instance().clearTile(tile);
        const int entity = creature(tile);
        fullHealth(entity, 100.0f);
        return entity;
    }

    Climbing climbing{manager};
    JumpDown jumping{manager};
    DropToMapBelow falling{manager};
};

TEST_F(LevelChangesTest, AClimbCostsThirtyOverEnduranceAtLeastOne)
{
    struct Case
    {
        int endurance;
        float cost;
    };
    // The division drops its fraction, so 30 / 7 gives 4. An endurance of 0 costs the same 30 as
    // 1, which avoids dividing by zero, and 30 / 45 would give 0 but is raised to 1.
    for (const Case& c : {Case{0, 30.0f}, Case{1, 30.0f}, Case{7, 4.0f}, Case{30, 1.0f}, Case{45, 1.0f}})
        EXPECT_FLOAT_EQ(Climbing::climbCost(c.endurance), c.cost) << c.endurance;
}

TEST_F(LevelChangesTest, AClimbBecomesAMoveOnlyWhereTheTileAboveCanBeEntered)
{
    struct Case
    {
        const char* name;
        Kelvane::GridPosition climbed;
        bool floorAbove;
        bool wallAbove;
        bool succeeds;
    };
    // One case passes, and each of the others breaks a single condition: no floor to stand on, a
    // wall on that floor, or a climbed tile two steps from the climber at {5, 5}.
    for (const Case& c : {Case{"open tile above", {6, 5, 0}, true, false, true},
                          Case{"nothing above", {6, 5, 0}, false, false, false},
                          Case{"wall above", {6, 5, 0}, true, true, false},
                          Case{"too far", {7, 5, 0}, true, false, false}}) {
        SCOPED_TRACE(c.name);
        // Gives every case a fresh world, or the floor laid above for the first one would still be
        // there for the second.
        restart();
        const int climber = makePlayer({5, 5, 0});
        Stamina& stamina = give<Stamina>(climber);
        stamina.maxStamina = 100.0f;
        const Kelvane::GridPosition above{c.climbed.x, c.climbed.y, 1};
        if (c.floorAbove)
            floorAt(above);
        if (c.wallAbove)
            wall(above);
        actorOf(climber).actionQueue.emplace_back(ActionType::Climbing, "Climb", 0, c.climbed);
        climbing.update(16.0f);
        // Stamina counts what has been used up, so paying raises it. The cost is due in the
        // failing cases too.
        EXPECT_GT(stamina.stamina, 0.0f) << "paid whatever comes of it";
        // An assertion that stops the test, because front() below may not be called on an empty
        // queue.
        ASSERT_EQ(actorOf(climber).actionQueue.empty(), !c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(actorOf(climber).actionQueue.front().type, ActionType::Moving);
            // The climb does not move the climber itself. It leaves a Moving action and the tile
            // above as the next step, and it costs two minutes.
            EXPECT_EQ(manager.getComponent<Moveable>(climber).grid(), above);
            EXPECT_FLOAT_EQ(WorldClock::instance().minute, 102.0f);
        } else {
            EXPECT_EQ(lastMessage(), messageText(353));
        }
    }
}

TEST_F(LevelChangesTest, AClimberWithoutStaminaRestsFirstUnlessWornOut)
{
    for (float fatigue : {50.0f, 90.0f}) {
        restart();
        const int climber = creature({5, 5, 0});
        Stamina& stamina = give<Stamina>(climber);
        // Used stamina equals the maximum, so nothing is left to pay for the climb.
        stamina.stamina = stamina.maxStamina = 100.0f;
        stamina.fatigue = fatigue;
        actorOf(climber).actionQueue.emplace_back(ActionType::Climbing, "Climb", 0, Kelvane::GridPosition{6, 5, 0});
        climbing.update(16.0f);
        // With fatigue at 50, a rest is put in front and the climb stays behind it, to be tried
        // again afterwards. At 90 resting is no way out, so the climb is dropped and the queue
        // ends up empty.
        if (fatigue < 80.0f) {
            ASSERT_EQ(actorOf(climber).actionQueue.size(), 2u);
            EXPECT_EQ(actorOf(climber).actionQueue.front().type, ActionType::Resting);
        } else {
            EXPECT_TRUE(actorOf(climber).actionQueue.empty());
        }
    }
}

TEST_F(LevelChangesTest, AJumpLandsOnlyNextToTheJumperOnALoadedLevel)
{
    floorAt({6, 5, -1});
    const int jumper = makePlayer({5, 5, 0});
    // In turn: no target at all, a tile four steps away, and a level that is not loaded. Each must
    // leave the jumper where it was and take the action off the queue, or the same bad jump would
    // come up again.
    for (const Kelvane::GridPosition& bad :
         {Kelvane::noPosition, Kelvane::GridPosition{9, 5, -1}, Kelvane::GridPosition{6, 5, -5}}) {
        actorOf(jumper).actionQueue.emplace_back(ActionType::JumpingDown, "JumpDown", 0, bad);
        jumping.update(16.0f);
        EXPECT_EQ(tileOf(jumper), (Kelvane::GridPosition{5, 5, 0}));
        EXPECT_TRUE(actorOf(jumper).actionQueue.empty());
    }
    // A step left from up there (a turn the jump cut short) is no step from the landing.
    manager.getComponent<Moveable>(jumper).setGrid({4, 5, 0});
    actorOf(jumper).actionQueue.emplace_back(ActionType::JumpingDown, "JumpDown", 0,
                                             Kelvane::GridPosition{6, 5, -1});
    jumping.update(16.0f);
    EXPECT_EQ(tileOf(jumper), (Kelvane::GridPosition{6, 5, -1}));
    // The step was set for the upper level. Left in place, it would send the jumper from its
    // landing tile back towards {4, 5, 0}.
    EXPECT_EQ(manager.getComponent<Moveable>(jumper).grid(), Kelvane::noPosition);
    EXPECT_NE(RegionMap::instance().findLayer(jumper, {6, 5, -1}), nullptr);
    // Four jumps were tried and half a minute has passed, so the three refused ones cost no time.
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 100.5f);
}

TEST_F(LevelChangesTest, AFallHurtsByTheLevelsFallenAndWhatItLandsOn)
{
    // Three levels down onto bare ground, then onto a creature.
    floorAt({5, 5, -3});
    // The levels at -1 and -2 have no floor here, so the fall goes on to -3 in one update.
    const int faller = floating({5, 5, 0});
    const int player = makePlayer({12, 12, 0});
    (void)player;
    falling.update(16.0f);
    EXPECT_EQ(tileOf(faller), (Kelvane::GridPosition{5, 5, -3}));
    // Three levels cost 75 health on bare ground, which is 25 a level.
    EXPECT_FLOAT_EQ(healthOf(faller).current, 25.0f);

    floorAt({8, 8, -3});
    // Of the tiles around the creature at {8, 8}, only this one and {8, 9} have a floor, so the
    // faller has two places to end up.
    floorAt({7, 8, -3});
    floorAt({8, 9, -3});
    const int below = creature({8, 8, -3});
    fullHealth(below, 100.0f);
    const int second = floating({8, 8, 0});
    // Falling is checked once for each advance of the clock. Without this minute the second faller
    // would stay in the air.
    WorldClock::instance().minute += 1.0f;
    falling.update(16.0f);
    // Landing on a creature halves the harm, from 75 to 37.5. The creature underneath loses 12.
    EXPECT_FLOAT_EQ(healthOf(second).current, 100.0f - 37.5f);
    EXPECT_FLOAT_EQ(healthOf(below).current, 88.0f);
    EXPECT_EQ(tileOf(second), (Kelvane::GridPosition{8, 9, -3})) << "beside the creature it hit, first in the ring";
}

TEST_F(LevelChangesTest, OnlyWhatStandsAloneOnATileFallsAndItemsLoseDurability)
{
    makePlayer({12, 12, 0});
    floorAt({3, 3, -1});
    floorAt({4, 4, -1});
    const int held = floating({3, 3, 0});
    // A second layer on the tile is enough to hold the creature, although there is a floor below
    // for it to land on.
    floorAt({3, 3, 0});
    RegionMap::instance().clearTile({4, 4, 0});
    const int item = makeItem(1);
    give(item, Position2D({4, 4, 0}, 0));
    give<Durability>(item).current = 5;
    place(item, {4, 4, 0}, false);
    falling.update(16.0f);
    EXPECT_EQ(tileOf(held), (Kelvane::GridPosition{3, 3, 0}));
    EXPECT_EQ(tileOf(item), (Kelvane::GridPosition{4, 4, -1}));
    // An item has no health to lose, so one level costs it a point of durability: 5 becomes 4.
    EXPECT_EQ(manager.getComponent<Durability>(item).current, 4);
    // Once per advance of the clock.
    const int later = floating({3, 7, 0});
    floorAt({3, 7, -1});
    // The clock has not moved since the last update, so nothing is looked at, even though this
    // creature has nothing under it.
    falling.update(16.0f);
    EXPECT_EQ(tileOf(later), (Kelvane::GridPosition{3, 7, 0}));
}

TEST_F(LevelChangesTest, NothingFallsWhileTheWorldIsHeld)
{
    makePlayer({12, 12, 0});
    floorAt({3, 3, -1});
    const int faller = floating({3, 3, 0});
    manager.holdFlag = true;
    // An update during the hold must not record the minute as checked. If it did, the second
    // update at the same minute would skip the faller.
    falling.update(16.0f);
    EXPECT_EQ(tileOf(faller), (Kelvane::GridPosition{3, 3, 0}));
    manager.holdFlag = false;
    falling.update(16.0f);
    EXPECT_EQ(tileOf(faller), (Kelvane::GridPosition{3, 3, -1})) << "the check waits for the hold, not for the clock";
}

} // namespace
