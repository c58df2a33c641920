// What a finished step does beyond the step: a dragged load follows and spills, special places are
// found, an errand ends at its building, and effects leave summons behind.

#include <gtest/gtest.h>

#include "MovementTestSupport.h"
#include "components/Achievements.h"
#include "components/Effects.h"
#include "components/Humanoid.h"
#include "components/LiquidSource.h"
#include "components/Summon.h"
#include "data/history/BuildingRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "systems/movement/ProcessMoveAnimation.h"
#include "systems/movement/TileMovement.h"

namespace {

// Checks what TileMovement sets off when the player steps onto a new tile: dragged loads, spills,
// errands, hidden places and summons. Most tests prepare components on the walker or entries in a
// registry, call stepEast() and read the result from tiles, components and the message log;
// stepEast() queues a one-tile Move, then runs glide and movement in that order. The place test
// calls discoverSpecialLocation directly. The registries are singletons, so TearDown empties what
// the cases put there.
class StepConsequencesTest : public MovementWorld
{
  protected:
    // Every test starts with the player on {5, 5, 0} at minute 100; the trail effect's end at 150
    // is measured against that clock.
    void SetUp() override
    {
        MovementWorld::SetUp();
        WorldClock::instance().minute = 100.0f;
        walker = makePlayer({5, 5, 0});
    }

    void TearDown() override
    {
        // The registries outlive the fixture, so a mill or cave left in them would still be there
        // for the next test.
        BuildingRegistry::instance().instances.clear();
        BuildingRegistry::instance().buildings.clear();
        RegionMap::instance().worldRegions.regions.clear();
        RegionMap::instance().regionIndex = -1;
        LocationDatabase::instance().specialLocations.clear();
        LocationDatabase::instance().setLastDiscoveredLocation("");
        MovementWorld::TearDown();
    }

    // The walker takes one step east.
    void stepEast()
    {
        // The target is counted from the walker's present tile, so calls chain: two of them lead
        // from x 5 to x 7.
        const Kelvane::GridPosition to = tileOf(walker) + glm::ivec3(1, 0, 0);
        actorOf(walker).actionQueue.clear();
        actorOf(walker).actionQueue.push_back(moveAlong({to}));
        // Glide gets a full second before movement runs, so that an animation from an earlier step
        // has time to finish.
        glide.update(1000.0f);
        movement.update(16.0f);
        // A failed ASSERT leaves only this helper, so the calling test goes on to its next line.
        ASSERT_EQ(tileOf(walker), to);
    }

    // The 3 is the liquid type, which the spill test finds again on the ground. An amount of -1
    // makes a source that never empties.
    int vessel(Kelvane::GridPosition tile, int amount)
    {
        const int entity = spawn();
        give(entity, Name("t_barrel", "Barrel", "", "", ""));
        give(entity, Position2D(tile, 0));
        give(entity, LiquidSource(3, amount));
        place(entity, tile, false);
        return entity;
    }

    // Something named lying on the tile, which soaks up what is spilled on it.
    int rug(Kelvane::GridPosition tile)
    {
        // The rug gets no Position2D; the layer pushed on the tile is what ties it to the place.
        const int entity = spawn();
        give(entity, Name("t_rug", "Rug", "", "", ""));
        place(entity, tile, false);
        return entity;
    }

    int walker = 0;
    TileMovement movement{manager};
    ProcessMoveAnimation glide{manager};
};

// The walker goes from x 5 to 6 and the barrel from 4 to 5, the tile just left. On the second step
// the walker reaches 7 and the barrel 6.
TEST_F(StepConsequencesTest, ADraggedVesselFollowsAndSpillsWhatItHolds)
{
    const int ground = rug({4, 5, 0});
    const int barrel = vessel({4, 5, 0}, 100);
    give<Humanoid>(walker).dragged = barrel;
    stepEast();
    EXPECT_EQ(tileOf(barrel), (Kelvane::GridPosition{5, 5, 0}));
    ASSERT_TRUE(manager.has<LiquidSource>(ground)) << "the spill lands on the tile the barrel left";
    const int spilled = manager.getComponent<LiquidSource>(ground).amount;
    EXPECT_GT(spilled, 0);
    // Nothing is lost in a spill: what the ground gained is exactly what the barrel lacks.
    EXPECT_EQ(manager.getComponent<LiquidSource>(barrel).amount, 100 - spilled);
    EXPECT_EQ(manager.getComponent<LiquidSource>(ground).liquidType, 3);

    // Every spill is at least five measures: a barrel of three runs dry.
    rug({5, 5, 0});
    manager.getComponent<LiquidSource>(barrel).amount = 3;
    stepEast();
    EXPECT_EQ(tileOf(barrel), (Kelvane::GridPosition{6, 5, 0}));
    // Running dry removes the component instead of leaving it with an amount of 0.
    EXPECT_FALSE(manager.has<LiquidSource>(barrel));
}

// The spring is dragged along like any vessel, but its -1 must neither be counted down nor wet the
// rug on the tile it left.
TEST_F(StepConsequencesTest, ASpringThatNeverEmptiesSpillsNothing)
{
    const int ground = rug({4, 5, 0});
    const int spring = vessel({4, 5, 0}, -1);
    give<Humanoid>(walker).dragged = spring;
    stepEast();
    EXPECT_EQ(tileOf(spring), (Kelvane::GridPosition{5, 5, 0}));
    EXPECT_EQ(manager.getComponent<LiquidSource>(spring).amount, -1);
    EXPECT_FALSE(manager.has<LiquidSource>(ground));
}

// The barrel lies three tiles behind at the start and four after the step, so it cannot follow. It
// stays where it is, the hold is reset to 0 and the player is told.
TEST_F(StepConsequencesTest, ALoadLeftTwoTilesBehindIsLetGo)
{
    const int barrel = vessel({2, 5, 0}, 10);
    give<Humanoid>(walker).dragged = barrel;
    stepEast();
    EXPECT_EQ(tileOf(barrel), (Kelvane::GridPosition{2, 5, 0}));
    EXPECT_EQ(manager.getComponent<Humanoid>(walker).dragged, 0);
    EXPECT_EQ(lastMessage(), "You lose your hold on Barrel.");
}

TEST_F(StepConsequencesTest, AnErrandEndsInsideItsBuildingOrWhenTheBuildingIsGone)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    BuildingInstance mill;
    // The footprint starts at x 7 and y 4 and is two tiles each way, so it covers x 7 to 8 and y 4
    // to 5. The first step ends at x 6, outside; the second at x 7, inside.
    mill.footprint = BuildingMapRect(7, 4, 2, 2);
    registry.instances[7] = mill;
    registry.buildings[7].name = "Old Mill";
    int& destination = manager.getComponent<Player>(walker).destinationBuilding;
    destination = 7;
    stepEast();
    EXPECT_EQ(manager.getComponent<Player>(walker).destinationBuilding, 7) << "still a tile short";
    EXPECT_TRUE(MessageLog::instance().lines.empty());
    stepEast();
    EXPECT_EQ(manager.getComponent<Player>(walker).destinationBuilding, -1);
    EXPECT_EQ(lastMessage(), "You have reached Old Mill.");

    // The log is emptied so that the last check speaks only of the third step. Building 99 is in
    // neither table: the errand still ends at -1, but the id goes to the error log and the player
    // reads nothing.
    MessageLog::instance().lines.clear();
    manager.getComponent<Player>(walker).destinationBuilding = 99;
    LogCapture errors;
    stepEast();
    EXPECT_EQ(manager.getComponent<Player>(walker).destinationBuilding, -1);
    EXPECT_NE(errors.text().find("99"), std::string::npos);
    EXPECT_TRUE(MessageLog::instance().lines.empty());
}

// A place is found only when the tile lies in its rectangle, the region has no settlement and the
// state is still 0. Finding it sets the state to 2, copies the place's image 42 to siteTile, adds
// one to the achievement and remembers the id.
TEST_F(StepConsequencesTest, AHiddenPlaceIsFoundOnceBySteppingIntoIt)
{
    SpecialLocation cave;
    cave.id = "t_cave";
    cave.name = "Whispering Cave";
    cave.image = 42;
    LocationDatabase::instance().addSpecialLocation(cave);
    give<Achievements>(walker);

    struct Case
    {
        const char* what;
        int settlement;
        int state;
        int x0;
        bool found;
    };
    // The tile tested is x 6. A rectangle from 7 to 9 is still ahead, while one from 6 to 9
    // already counts, so the edge belongs to the place.
    for (const Case& c : {Case{"ahead", 0, 0, 7, false}, Case{"entered", 0, 0, 6, true},
                          Case{"in a settlement", 4, 0, 6, false}, Case{"already found", 0, 2, 6, false},
                          Case{"done with", 0, 3, 6, false}}) {
        WorldRegion region;
        region.specialLocation = "t_cave";
        region.settlementId = c.settlement;
        region.specialLocationState = c.state;
        region.specialLocationRect.x0 = c.x0, region.specialLocationRect.x1 = 9;
        region.specialLocationRect.y0 = 5, region.specialLocationRect.y1 = 5;
        RegionMap::instance().worldRegions.regions = {region};
        // The counter and the last place found are reset for each case, or the find in the second
        // case would show up in those after it.
        manager.getComponent<Achievements>(walker).discoveredSpecial = 0;
        LocationDatabase::instance().setLastDiscoveredLocation("");
        movement.discoverSpecialLocation(walker, {6, 5, 0});
        const WorldRegion& after = RegionMap::instance().worldRegions.getRegion(0);
        EXPECT_EQ(after.specialLocationState, c.found ? 2 : c.state) << c.what;
        EXPECT_EQ(after.siteTile, c.found ? 42 : -1) << c.what;
        EXPECT_EQ(manager.getComponent<Achievements>(walker).discoveredSpecial, c.found ? 1 : 0) << c.what;
        EXPECT_EQ(LocationDatabase::instance().lastDiscoveredLocation(), c.found ? "t_cave" : "") << c.what;
    }
    movement.discoverSpecialLocation(walker, {6, 5, 0});
    EXPECT_EQ(manager.getComponent<Achievements>(walker).discoveredSpecial, 0) << "found only once";
}

TEST_F(StepConsequencesTest, AnEffectLeavesASummonOnEachFreeTileItsBearerLeaves)
{
    ActiveEffect trail;
    trail.ability.id = "t_trail";
    trail.ability.namedEffects.push_back({EffectKind::SummonOnMove, "t_stone"});
    trail.endTime = 150.0f;
    give<Effects>(walker).activeEffects.push_back(trail);
    const auto summonsOn = [this](Kelvane::GridPosition tile) {
        int count = 0;
        // An entityId of 0 means a layer without an entity, so it is ruled out before the manager
        // is asked.
        for (const TileLayer& layer : RegionMap::instance().tileAt(tile))
            count += layer.entityId != 0 && manager.has<Summon>(layer.entityId) ? 1 : 0;
        return count;
    };
    RegionMap::instance().regionIndex = 7;
    stepEast();
    EXPECT_EQ(summonsOn({5, 5, 0}), 1);
    // Saved with the region and taken off with it when the player leaves, like its other creatures.
    for (const TileLayer& layer : RegionMap::instance().tileAt({5, 5, 0}))
        if (layer.entityId != 0 && manager.has<Summon>(layer.entityId))
            EXPECT_EQ(manager.getComponent<Position2D>(layer.entityId).region, 7);

    // Walking back and forth over a tile that holds one already adds none.
    actorOf(walker).actionQueue.clear();
    // stepEast() only goes one way, so the step back is queued by hand. Leaving x 6 puts a summon
    // there; the step east after it leaves x 5, which already holds one and must stay at one.
    actorOf(walker).actionQueue.push_back(moveAlong({{5, 5, 0}}));
    glide.update(1000.0f);
    movement.update(16.0f);
    stepEast();
    EXPECT_EQ(summonsOn({5, 5, 0}), 1);
    EXPECT_EQ(summonsOn({6, 5, 0}), 1);

    // One minute past the end at 150. Two steps are needed because a summon appears on the tile
    // left behind: the first leaves x 6, and only the second leaves x 7.
    WorldClock::instance().minute = 151.0f;
    stepEast();
    stepEast();
    EXPECT_EQ(summonsOn({7, 5, 0}), 0) << "the effect is over";
}

// The hold delays the step without dropping it: the Move queued before the first update is carried
// out by the second, once the flag is cleared.
TEST_F(StepConsequencesTest, AHeldWorldTakesNoSteps)
{
    manager.holdFlag = true;
    actorOf(walker).actionQueue.push_back(moveAlong({{6, 5, 0}}));
    movement.update(16.0f);
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{5, 5, 0}));
    manager.holdFlag = false;
    movement.update(16.0f);
    EXPECT_EQ(tileOf(walker), (Kelvane::GridPosition{6, 5, 0}));
}

} // namespace
