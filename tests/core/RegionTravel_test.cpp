/*
 * Moves the player between a region, the world map and other levels, and plans the walk to the
 * map's edge. Leaving a region saves and drops it, advances the clock and puts the player on the
 * neighbouring world tile; a refused exit or level change has to leave the state as it was. The
 * fixtures build on TravelTest, which supplies the world, the player and the save folder. A level
 * must be laid before anyone is stood on it, since standing also pushes a tile layer.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "TravelTestSupport.h"
#include "components/Glyph.h"
#include "components/Moveable.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "core/RegionTravel.h"

namespace {

// Starts on day 40 of year 3 at minute 600, in region 57 with an open level, but with the player
// not yet placed: each test picks the edge.
class LeavingRegion : public TravelTest
{
  protected:
    void SetUp() override
    {
        map.setLevelMap(openLevel(), {0, 0, 0});
        map.regionIndex = kRegion;
        makePlayer();
        clock.year = 3;
        clock.day = 40;
        clock.minute = 600.0f;
    }

    int creatureAt(const Kelvane::GridPosition& at)
    {
        const int creature = manager.createEntity();
        manager.addComponent(creature, Name("wolf", "Wolf", "", "", ""));
        Health health;
        // Health 2 is below the 10 that a healed creature shows, so healing can be seen.
        health.current = 2.0f;
        manager.addComponent(creature, health);
        manager.addComponent(creature, Actor{});
        standAt(creature, at);
        return creature;
    }
};

TEST_F(LeavingRegion, EachEdgeLeadsToItsNeighbouringWorldTile)
{
    struct Case
    {
        Kelvane::GridPosition edge;
        int worldTile;
    };
    // Region 57 lies at (27, 1) of a world that wraps east-west only.
    const Case cases[] = {{{0, 100, 0}, 56}, {{191, 100, 0}, 58}, {{100, 0, 0}, 27},
                          {{100, 191, 0}, 87}, {{0, 191, 0}, 56}};
    for (const Case& c : cases) {
        // Leaving dropped the level and cleared the region index, so both are set again for the
        // next case.
        map.setLevelMap(openLevel(), {0, 0, 0});
        map.regionIndex = kRegion;
        standAt(player, c.edge);
        ASSERT_TRUE(manager.leaveRegionToWorldMap(c.edge.x, c.edge.y));
        EXPECT_EQ(manager.getComponent<Position2D>(player).lastValue, c.worldTile)
            << c.edge.x << "," << c.edge.y;
    }
}

TEST_F(LeavingRegion, TheRegionIsSavedAndDroppedAndTheClockMovesOn)
{
    standAt(player, {0, 100, 0});
    const int wolf = creatureAt({50, 50, 0});
    const int companion = creatureAt({1, 100, 0});
    manager.addComponent(companion, Party{});
    Player& state = manager.getComponent<Player>(player);
    state.state = 0;
    // These start at values other than those expected afterwards, so a reset that was skipped
    // would show.
    state.lastSaveMinute = 500.0f;
    state.worldMapMode = 2;
    state.interactionTarget = wolf;
    manager.addComponent(wolf, Glyph{});
    manager.getComponent<Glyph>(wolf).highlight = 1;

    ASSERT_TRUE(manager.leaveRegionToWorldMap(0, 100));

    EXPECT_EQ(map.regionIndex, -1);
    EXPECT_EQ(map.levelAt(0), nullptr);
    EXPECT_TRUE(std::filesystem::exists(worldFolder() / "regions" / "region_57.sav"));
    // The trip costs 50 minutes, 600 to 650, while the visit is dated by the day and year of
    // leaving.
    EXPECT_FLOAT_EQ(clock.minute, 650.0f);
    EXPECT_EQ(map.worldRegions.getRegion(kRegion).lastVisitYear, 3);
    EXPECT_EQ(map.worldRegions.getRegion(kRegion).lastVisitDay, 40);
    EXPECT_EQ(state.state, 31);
    EXPECT_EQ(state.worldMapMode, 0);
    EXPECT_FLOAT_EQ(state.lastSaveMinute, 0.0f);
    EXPECT_EQ(state.interactionTarget, 0);
    EXPECT_FALSE(manager.has<Actor>(player)) << "the player does not act on the world map";
    EXPECT_FALSE(manager.has<Actor>(companion));
}

TEST_F(LeavingRegion, PersonsLeftBehindAreHealedAndStopActing)
{
    standAt(player, {0, 100, 0});
    // A person stays in memory when the region is dropped.
    const int smith = creatureAt({50, 50, 0});
    // Persona is what keeps the smith in memory; that is why the entity can still be read after
    // the region is gone.
    manager.addComponent(smith, Persona{});
    ASSERT_TRUE(manager.leaveRegionToWorldMap(0, 100));
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(smith).current, 10.0f);
    EXPECT_FALSE(manager.has<Actor>(smith)) << "persons wait while the player is on the world map";
}

// North of region 27 would be 27 - 30 = -3, which is no tile. The refusal has to come before
// saving, healing, the clock or the player's state are touched, because nothing is rolled back.
TEST_F(LeavingRegion, WalkingOffAWorldThatEndsThereIsRefusedWithNothingChanged)
{
    // Region 27 lies on the top row of a world that does not wrap north-south.
    map.regionIndex = 27;
    manager.getComponent<Position2D>(player).region = 27;
    manager.getComponent<Position2D>(player).lastValue = 5;
    standAt(player, {100, 0, 0});
    // standAt writes region 57 into the position, so 27 has to be put back after it, for the
    // player here and the wolf below.
    manager.getComponent<Position2D>(player).region = 27;
    const int wolf = creatureAt({50, 50, 0});
    manager.getComponent<Position2D>(wolf).region = 27;

    EXPECT_FALSE(manager.leaveRegionToWorldMap(100, 0));

    EXPECT_EQ(map.regionIndex, 27);
    ASSERT_NE(map.levelAt(0), nullptr);
    EXPECT_EQ(map.topLayerAt({100, 0, 0}).entityId, player);
    EXPECT_EQ(manager.getComponent<Position2D>(player).lastValue, 5);
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(wolf).current, 2.0f);
    EXPECT_TRUE(manager.has<Actor>(player));
    EXPECT_FLOAT_EQ(clock.minute, 600.0f);
    EXPECT_EQ(manager.getComponent<Player>(player).state, 0);
    EXPECT_FALSE(std::filesystem::exists(worldFolder() / "regions" / "region_27.sav"));
}

// Each test lays its own level, because the walls decide which edge can be reached.
class EdgeWalk : public TravelTest
{
  protected:
    void SetUp() override
    {
        map.regionIndex = kRegion;
        makePlayer();
    }

    // Gives the front of the player's queue, or null when it is empty; the pointer is good just
    // until the queue changes.
    const Action* queuedMove() const
    {
        const std::deque<Action>& queue = manager.getComponent<Actor>(player).actionQueue;
        return queue.empty() ? nullptr : &queue.front();
    }
};

TEST_F(EdgeWalk, HeadsForTheNearestEdgeAndTiesGoNorthOrSouth)
{
    struct Case
    {
        Kelvane::GridPosition from;
        Kelvane::GridPosition target;
    };
    // From (100, 10) the north edge is 10 steps away and the east edge 91, so the target keeps x
    // 100 and takes y 0.
    const Case cases[] = {{{100, 10, 0}, {100, 0, 0}}, {{10, 100, 0}, {0, 100, 0}}, {{95, 95, 0}, {95, 191, 0}}};
    for (const Case& c : cases) {
        map.setLevelMap(openLevel(), {0, 0, 0});
        standAt(player, c.from);
        moveToNearestMapEdge(manager);
        const Action* move = queuedMove();
        ASSERT_NE(move, nullptr) << c.from.x << "," << c.from.y;
        EXPECT_EQ(move->type, 7);
        EXPECT_EQ(move->name, "Move");
        EXPECT_EQ(move->position, c.target) << c.from.x << "," << c.from.y;
        ASSERT_FALSE(move->path.empty());
        // The path is stored with its destination first.
        EXPECT_EQ(move->path.front(), c.target);
        EXPECT_FALSE(logHas(309));
    }
}

TEST_F(EdgeWalk, ASearchThatReachesACornerGoesOnAlongTheOtherEdge)
{
    // The north edge is walled: the offsets from x 100 reach the corner at +91, and from there the
    // search runs down the east edge with the offsets that follow (-91 off the map, then +92).
    map.setLevelMap(floorLevel([](int, int y) { return y == 0; }), {0, 0, 0});
    standAt(player, {100, 10, 0});
    moveToNearestMapEdge(manager);
    ASSERT_NE(queuedMove(), nullptr);
    // The offset counts along the east edge from the corner at y 0, giving y 92.
    EXPECT_EQ(queuedMove()->position, (Kelvane::GridPosition{191, 92, 0}));
}

TEST_F(EdgeWalk, APlayerWalledInIsToldThereIsNoWayOut)
{
    // Tiles whose larger distance from (96, 96) is exactly 5 form a closed square ring. The floor
    // inside and outside it is free, so edge tiles exist but no path leads to them.
    map.setLevelMap(floorLevel([](int x, int y) { return std::max(std::abs(x - 96), std::abs(y - 96)) == 5; }),
                    {0, 0, 0});
    standAt(player, {96, 96, 0});
    // An old action and state 31 are planted to show that a failed search clears both.
    manager.getComponent<Actor>(player).actionQueue.emplace_back(3, "Wait");
    manager.getComponent<Player>(player).state = 31;

    moveToNearestMapEdge(manager);

    EXPECT_EQ(queuedMove(), nullptr) << "the old plan is dropped too";
    EXPECT_TRUE(logHas(309));
    EXPECT_EQ(manager.getComponent<Player>(player).state, 0);
}

// Two levels lie one above the other, with the player on the upper one. The save minute and the
// clean view flag are set so that a change of level visibly resets them.
class LevelChange : public TravelTest
{
  protected:
    void SetUp() override
    {
        map.setLevelMap(openLevel(), {0, 0, 0});
        map.setLevelMap(openLevel(), {0, 0, -1});
        map.regionIndex = kRegion;
        makePlayer();
        standAt(player, {20, 30, 0});
        manager.getComponent<Player>(player).lastSaveMinute = 400.0f;
        manager.getComponent<Sight>(player).fovDirty = false;
    }
};

TEST_F(LevelChange, ThePlayerMovesWithItsLayerToTheOtherLevel)
{
    ASSERT_TRUE(ChangeMap(manager, {21, 31, -1}));
    EXPECT_EQ(positionOf(player), (Kelvane::GridPosition{21, 31, -1}));
    EXPECT_EQ(map.currentLevel, (Kelvane::GridPosition{0, 0, -1}));
    EXPECT_EQ(map.topLayerAt({21, 31, -1}).entityId, player);
    // The layer has to leave the old tile, or the player would stand on both levels.
    EXPECT_NE(map.topLayerAt({20, 30, 0}).entityId, player);
    EXPECT_FLOAT_EQ(manager.getComponent<Player>(player).lastSaveMinute, 0.0f);
    EXPECT_TRUE(manager.getComponent<Sight>(player).fovDirty);
    EXPECT_TRUE(logHas(297));
}

TEST_F(LevelChange, APlaceOnNoLoadedLevelIsRefusedAndThePlayerStays)
{
    // Depth -2 is not loaded, x 192 is one past the last column 191, and noPosition is no place at
    // all. The target must be checked before the player's layer is lifted, or a refusal would
    // leave the tile empty.
    for (const Kelvane::GridPosition to : {Kelvane::GridPosition{21, 31, -2}, Kelvane::GridPosition{192, 31, -1},
                                           Kelvane::noPosition}) {
        EXPECT_FALSE(ChangeMap(manager, to)) << to.x << "," << to.y << "," << to.z;
        EXPECT_EQ(positionOf(player), (Kelvane::GridPosition{20, 30, 0}));
        EXPECT_EQ(map.topLayerAt({20, 30, 0}).entityId, player);
        EXPECT_EQ(map.currentLevel, (Kelvane::GridPosition{0, 0, 0}));
    }
    EXPECT_FALSE(logHas(297));
    EXPECT_FLOAT_EQ(manager.getComponent<Player>(player).lastSaveMinute, 400.0f);
}

} // namespace
