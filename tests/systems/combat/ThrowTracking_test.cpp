/*
 * Checks throwing and tracking on the fight battlefield, from the plain formulas to whole actions
 * played through the queue. A throw takes two steps: aim with a click starts the stone's flight as
 * a MoveAnimation, and once that component is gone, update settles where the stone lands, whom it
 * hurts and what it costs. Tracking takes one update, which writes the nearest creature's
 * direction into a label that later updates run down.
 */
#include "components/Humanoid.h"
#include "components/MoveAnimation.h"
#include "components/Party.h"
#include "components/Stamina.h"
#include "systems/combat/FightTestSupport.h"
#include "systems/combat/Throw.h"
#include "systems/combat/Tracking.h"

namespace {

using ThrowTest = FightWorld;
using TrackingTest = FightWorld;

// Pins the limits of the throw formulas with cases at the edge and in between.
TEST_F(ThrowTest, RangeCostAndFlightStayWithinTheirBounds)
{
    struct RangeCase
    {
        int strength;
        float weight;
        int range;
    };
    for (const RangeCase& c : std::vector<RangeCase>{{30, 5.0f, 5}, {3, 5.0f, 1}, {90, 0.0f, 10}, {60, 25.0f, 8}}) {
        SCOPED_TRACE(testing::Message() << c.strength << " strength, weight " << c.weight);
        EXPECT_EQ(Throw::throwRange(c.strength, c.weight), c.range);
    }
    struct CostCase
    {
        int endurance;
        float weight;
        float cost;
    };
    // The expected costs equal weight minus endurance, held between 1 and 20: 5 - 12 is raised to
    // 1, 40 - 10 is cut to 20, and 9.5 - 2 stays 7.5.
    for (const CostCase& c : std::vector<CostCase>{{12, 5.0f, 1.0f}, {10, 40.0f, 20.0f}, {2, 9.5f, 7.5f}}) {
        SCOPED_TRACE(testing::Message() << c.endurance << " endurance, weight " << c.weight);
        EXPECT_EQ(Throw::throwCost(c.endurance, c.weight), c.cost);
    }
    EXPECT_FLOAT_EQ(Throw::flightTime(20, 2), 400.0f);
    EXPECT_FLOAT_EQ(Throw::flightTime(100, 10), 16.0f);
    EXPECT_EQ(Throw::flightTime(120, 10), 10.0f);
}

// A player of strength 60 and endurance 10 with a stone of weight 10 and the throw already queued.
class ThrowScene : public FightWorld
{
  protected:
    void SetUp() override
    {
        FightWorld::SetUp();
        player = spawnFighter({2, 5, 0});
        playerEntityId = player;
        manager.getComponent<Statistics>(player) = attributes(60, 10, 0, 0, 0);
        stone = spawn();
        give(stone, Name("t_stone", "Stone", "", "", ""));
        give(stone, Position2D({2, 5, 0}, 0));
        give<Weight>(stone).weight = 10.0f;
        // The stone's Position2D and its layer on the map must name the same tile, here the
        // player's own.
        RegionMap::instance().pushLayer(makeTileEntry(manager, stone), {2, 5, 0});
        manager.getComponent<Actor>(player).actionQueue = {Action(40, "Throw", stone)};
    }

    // Aims at the tile, clicks, and lets the flight end.
    void throwAt(Kelvane::GridPosition tile)
    {
        // A failed ASSERT leaves only this helper, so the calling test goes on with its own
        // checks.
        ASSERT_TRUE(throwing.aim(tile, true));
        ASSERT_TRUE(manager.has<MoveAnimation>(stone));
        // Removing the animation stands for the end of the flight; the next update then finishes
        // the throw.
        manager.removeComponentIfPresent(stone, Kelvane::componentTypeId<MoveAnimation>);
        EXPECT_EQ(throwing.update(16.0f), 1);
    }

    int stone = 0;
    Throw throwing{manager};
};

TEST_F(ThrowScene, ANearCreatureIsHitAndAFarOneOnlyApproached)
{
    const int near = spawnFighter({4, 5, 0});
    const float clock = WorldClock::instance().minute;
    throwAt({4, 5, 0});
    EXPECT_EQ(manager.getComponent<Position2D>(stone).grid(), Kelvane::GridPosition(4, 5, 0));
    // (60 - 10) / 50 x weight 10.
    EXPECT_EQ(manager.getComponent<Health>(near).current, 90.0f);
    // 10 - 10 is 0, raised to the least cost of 1.
    EXPECT_EQ(manager.getComponent<Stamina>(player).stamina, 1.0f);
    EXPECT_EQ(WorldClock::instance().minute, clock + 1.0f);
    EXPECT_TRUE(manager.getComponent<Actor>(player).actionQueue.empty());

    const int far = spawnFighter({7, 5, 0});
    // The first throw used up its action, so the second needs a new one.
    manager.getComponent<Actor>(player).actionQueue = {Action(40, "Throw", stone)};
    throwAt({7, 5, 0});
    // The creature stands five tiles from the player, and the stone comes down one tile short of
    // it, at x 6.
    EXPECT_EQ(manager.getComponent<Position2D>(stone).grid(), Kelvane::GridPosition(6, 5, 0));
    EXPECT_EQ(manager.getComponent<Health>(far).current, 100.0f);
}

// With strength 10 the damage is (10 - 10) / 50 x 10 = 0, yet the minute is still spent.
TEST_F(ThrowScene, AnEvenMatchTakesNoDamageButTheThrowStillCounts)
{
    manager.getComponent<Statistics>(player) = attributes(10, 10, 0, 0, 0);
    const int target = spawnFighter({3, 5, 0});
    const float clock = WorldClock::instance().minute;
    throwAt({3, 5, 0});
    EXPECT_EQ(manager.getComponent<Health>(target).current, 100.0f);
    EXPECT_EQ(WorldClock::instance().minute, clock + 1.0f);
}

// 99.5 spent + 1 is more than 100, so aim returns false, drops the action and starts no flight.
TEST_F(ThrowScene, WithoutTheStaminaTheThrowIsCalledOff)
{
    manager.getComponent<Stamina>(player).stamina = 99.5f;
    EXPECT_FALSE(throwing.aim({4, 5, 0}, true));
    EXPECT_TRUE(manager.getComponent<Actor>(player).actionQueue.empty());
    EXPECT_FALSE(manager.has<MoveAnimation>(stone));
    EXPECT_EQ(lastMessage(), messageText(58));
}

TEST_F(TrackingTest, TheNearestCreatureOfTheLevelIsReportedWithItsDirection)
{
    player = spawnFighter({5, 5, 0});
    playerEntityId = player;
    Tracking tracking(manager);
    // Queues a new action for each call and returns the label text that the update leaves behind.
    const auto track = [&] {
        manager.getComponent<Actor>(player).actionQueue = {Action(47, "Tracking")};
        EXPECT_EQ(tracking.update(16.0f), 1);
        return tracking.label.text;
    };
    const std::string north_east = MessageDatabase::instance().directions.at("ne");
    const std::string east = MessageDatabase::instance().directions.at("e");

    EXPECT_EQ(track(), messageText(670));
    // A creature on another level and a party member are both closer than the wolf and must be
    // passed over.
    spawnFighter({5, 5, 1});
    give<Party>(spawnFighter({6, 5, 0}));
    const int wolf = spawnFighter({9, 9, 0});
    spawnFighter({11, 11, 0});
    EXPECT_EQ(track(), Kelvane::safeFormat(messageText(630), "Being", north_east));
    EXPECT_EQ(tracking.timer, Tracking::kShowMs);
    EXPECT_EQ(MessageLog::secondaryInstance().lines.back().text, tracking.label.text);

    Position2D& at = manager.getComponent<Position2D>(wolf);
    // The map must be told before the position changes, because at.grid() still has to give the
    // old tile. Both wolf and farther creature lay to the north-east; only after this move does
    // the direction prove that the nearer one is reported.
    RegionMap::instance().moveEntity(at.grid(), {8, 5, 0}, wolf);
    at.x = 8;
    at.y = 5;
    EXPECT_EQ(track(), Kelvane::safeFormat(messageText(630), "Being", east));

    // 2999 ms leave the label showing and one more brings the timer to exactly 0.
    tracking.update(2999.0f);
    EXPECT_GT(tracking.timer, 0.0f);
    tracking.update(1.0f);
    EXPECT_EQ(tracking.timer, 0.0f);
}

} // namespace
