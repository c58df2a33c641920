// Construction work: minutes of work and the clock, laggards, finishing entities, terrain and stairs
// (with their far end only where a level can be), and digging through a floor.

#include <gtest/gtest.h>

#include "BuildingTestSupport.h"
#include "components/Achievements.h"
#include "components/ArtificialIntelligence.h"
#include "components/Builder.h"
#include "components/InProgress.h"
#include "components/MapConnector.h"
#include "components/Party.h"
#include "components/Player.h"
#include "core/WorldClock.h"
#include "systems/building/ConstructionWork.h"

namespace {

// Runs building work frame by frame on sites that site() sets up directly, without placing or
// payment. workBuilders handles the player's queued work and moves the world clock, workParty lets
// members catch up with that clock, and advanceConstruction adds work to one site and finishes it
// when enough is done. Tests either queue work and count frames, or call advanceConstruction
// straight away when only the finishing matters. The clock is shared by the whole process, so it
// is zeroed for each test and restored afterwards.
class ConstructionWork : public BuildingWorld
{
  protected:
    void SetUp() override
    {
        BuildingWorld::SetUp();
        // Copied before the minute is zeroed, so that TearDown can put back the clock as it was.
        savedClock = WorldClock::instance();
        WorldClock::instance().minute = 0.0f;
        // Finishing a site reports to these two: Player carries the flag that a construction is
        // finished, and Achievements counts the structures by definition.
        give<Player>(player);
        give<Achievements>(player);
    }

    void TearDown() override
    {
        WorldClock::instance() = savedClock;
        BuildingWorld::TearDown();
    }

    // A construction as placing makes it: the entity, its InProgress and its layer in progress.
    int site(const std::string& id, Kelvane::GridPosition tile, float required)
    {
        const int entity = EntityDatabase::instance().createEntity(id, tile, manager, 0, 0);
        EXPECT_NE(entity, 0) << id;
        // Not every definition brings a position along, so one is added only where it is missing.
        if (!manager.has<Position2D>(entity))
            give(entity, Position2D(tile, 0));
        InProgress work;
        work.required = required;
        work.orderedBy = static_cast<std::uint32_t>(player);
        manager.addComponent(entity, work);
        TileLayer layer = makeTileEntry(manager, entity);
        // The layer repeats what InProgress says about the entity. Both have to be set here, since
        // finishing is expected to clear both.
        layer.inProgress = true;
        layer.visible = true;
        RegionMap::instance().pushLayer(layer, tile);
        return entity;
    }

    void ground(Kelvane::GridPosition tile, const std::string& id = "b_floor")
    {
        TileLayer layer = EntityDatabase::instance().makeTileEntry(id);
        layer.visible = true;
        RegionMap::instance().pushLayer(layer, tile);
    }

    // The time that one minute of work takes. Passing exactly this much makes each call worth one
    // minute, so frames can be counted as minutes.
    float step() const { return WorldClock::instance().busyMinuteInterval; }

    int workUntilDone(int construction, float& timer, int frameLimit = 100)
    {
        int frames = 0;
        while (manager.has<InProgress>(construction) && frames < frameLimit) {
            workBuilders(manager, step(), timer, {});
            ++frames;
        }
        return frames;
    }

    WorldClock savedClock;
};

TEST_F(ConstructionWork, WorkIsQueuedOnlyNextToTheSite)
{
    const int near = site("b_hut", {4, 3, 0}, 12.0f);
    // A real site on the far tile, so that the refusal comes from the distance and not from an
    // empty tile.
    site("b_hut", {9, 9, 0}, 12.0f);
    // An action already waiting shows both outcomes: a refused order leaves it in the queue, and
    // an accepted one replaces it.
    manager.getComponent<Actor>(player).actionQueue.emplace_back(1, "Walk");

    EXPECT_FALSE(queueBuildingWork(manager, player, {9, 9, 0}));
    EXPECT_EQ(manager.getComponent<Actor>(player).actionQueue.size(), 1u) << "a far site changes nothing";

    ASSERT_TRUE(queueBuildingWork(manager, player, {4, 3, 0}));
    const auto& queue = manager.getComponent<Actor>(player).actionQueue;
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().type, kBuildingActionType);
    EXPECT_EQ(queue.front().name, "Building");
    EXPECT_EQ(queue.front().target, near);
    // Builder holds the id of the site being worked on, and 0 when there is none.
    EXPECT_EQ(manager.getComponent<Builder>(player).value, static_cast<std::uint32_t>(near));

    // Neighbours include diagonals on the same level and the tile straight above, but not a step
    // to the side combined with a change of level.
    for (const auto& [a, b, next] : std::vector<std::tuple<Kelvane::GridPosition, Kelvane::GridPosition, bool>>{
             {{3, 3, 0}, {4, 4, 0}, true},
             {{3, 3, 0}, {3, 3, 1}, true},
             {{3, 3, 0}, {4, 3, 1}, false},
             {{3, 3, 0}, {5, 3, 0}, false}})
        EXPECT_EQ(isNextTo(a, b), next) << b.x << "," << b.y << "," << b.z;
}

TEST_F(ConstructionWork, TwelveMinutesOfWorkFinishAHutAndMoveTheClockTwelveMinutes)
{
    const int hut = site("b_hut", {4, 3, 0}, 12.0f);
    ASSERT_TRUE(queueBuildingWork(manager, player, {4, 3, 0}));
    float timer = 0.0f;
    // Keep the player's own time with the clock, as the turn systems would.
    int frames = 0;
    // The cap ends the loop if the site never finishes, so the test fails on the frame count
    // instead of hanging.
    while (manager.has<InProgress>(hut) && frames < 100) {
        manager.getComponent<Actor>(player).time = WorldClock::instance().minute;
        const ConstructionFrame frame = workBuilders(manager, step(), timer, {});
        EXPECT_EQ(frame.working, std::vector<int>{player});
        ++frames;
        if (frames == 5) {
            EXPECT_FLOAT_EQ(manager.getComponent<InProgress>(hut).progress, 5.0f);
            // The component counts minutes while the layer shows a share, so after 5 of 12 minutes
            // the two read 5 and 5/12.
            EXPECT_FLOAT_EQ(RegionMap::instance().findLayer(hut, {4, 3, 0})->progress, 5.0f / 12.0f);
        }
    }
    EXPECT_EQ(frames, 12);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 12.0f);
    const TileLayer* layer = RegionMap::instance().findLayer(hut, {4, 3, 0});
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->inProgress);
    // The layer's progress is a share of the whole, so a finished building shows 1 and not 12.
    EXPECT_EQ(layer->progress, 1.0f);
    EXPECT_TRUE(manager.getComponent<Player>(player).constructionFinished);
    // Finishing clears the builder's target and the queued action, so the next frame has no work
    // left to do.
    EXPECT_EQ(manager.getComponent<Builder>(player).value, 0u);
    EXPECT_TRUE(manager.getComponent<Actor>(player).actionQueue.empty());
    EXPECT_EQ(manager.getComponent<Achievements>(player).structures.at("b_hut"), 1);
}

TEST_F(ConstructionWork, TheWorkSoundEndsWithTheFrameThatFinishesTheSite)
{
    const int hut = site("b_hut", {4, 3, 0}, 3.0f);
    ASSERT_TRUE(queueBuildingWork(manager, player, {4, 3, 0}));
    float timer = 0.0f;
    bool playing = false;
    // Three minutes of work end at frame index 2. The remaining three frames run with an idle
    // builder, to show that the sound does not come back.
    for (int frame = 0; frame < 6; ++frame) {
        manager.getComponent<Actor>(player).time = WorldClock::instance().minute;
        const WorkSoundChange change = workSoundChange(workBuilders(manager, step(), timer, {}), playing);
        // None means keep the present state, so `playing` is fed back from call to call as a
        // caller would do it.
        if (change != WorkSoundChange::None)
            playing = change == WorkSoundChange::Start;
        if (frame == 0)
            EXPECT_TRUE(playing) << "work starts the sound";
        if (frame == 2) {
            EXPECT_FALSE(manager.has<InProgress>(hut));
            EXPECT_FALSE(playing) << "the builder is idle from now on and never counts as stopping";
        }
    }
    EXPECT_FALSE(playing);

    // Walking away stops it; a frame that finishes one site while another builder works keeps it silent.
    ConstructionFrame walkedAway;
    walkedAway.stopped = {player};
    // Stop comes from a builder listed in `stopped` while the sound is playing.
    EXPECT_EQ(workSoundChange(walkedAway, true), WorkSoundChange::Stop);
    ConstructionFrame finishedBesideWork;
    finishedBesideWork.working = {player};
    finishedBesideWork.finished = true;
    // A builder at work would normally start the sound, but a finish in the same frame holds the
    // start back.
    EXPECT_EQ(workSoundChange(finishedBesideWork, false), WorkSoundChange::None);
}

TEST_F(ConstructionWork, LaggingActorsHoldAMinuteBackAtMostFiveSteps)
{
    const int hut = site("b_hut", {4, 3, 0}, 12.0f);
    const int laggard = spawnActor({10, 10, 0});
    give<ArtificialIntelligence>(laggard);
    // The clock stands at 0, so this actor is 50 minutes behind and has not caught up at any point
    // of the test.
    manager.getComponent<Actor>(laggard).time = -50.0f;
    ASSERT_TRUE(queueBuildingWork(manager, player, {4, 3, 0}));
    float timer = 0.0f;
    // Each call adds one step to `timer`. For four steps the minute waits for the laggard, and
    // with the fifth it passes anyway.
    for (int frame = 1; frame <= 4; ++frame) {
        workBuilders(manager, step(), timer, {});
        EXPECT_EQ(manager.getComponent<InProgress>(hut).progress, 0.0f) << frame;
    }
    workBuilders(manager, step(), timer, {});
    EXPECT_EQ(manager.getComponent<InProgress>(hut).progress, 1.0f);
    // The time saved up while waiting is dropped, so it does not turn into four extra minutes of
    // work.
    EXPECT_EQ(timer, 0.0f);
}

TEST_F(ConstructionWork, WalkingAwayStopsTheWorkAndAVanishedSiteDropsTheAction)
{
    const int hut = site("b_hut", {4, 3, 0}, 12.0f);
    ASSERT_TRUE(queueBuildingWork(manager, player, {4, 3, 0}));
    // Moves the player from x 3 to x 8, four tiles from the site.
    manager.getComponent<Position2D>(player).x = 8;
    float timer = 0.0f;
    // Ten steps at once would be more than enough for a minute to pass, so zero progress can only
    // come from the distance.
    const ConstructionFrame away = workBuilders(manager, 10.0f * step(), timer, {});
    EXPECT_EQ(away.stopped, std::vector<int>{player});
    EXPECT_EQ(manager.getComponent<InProgress>(hut).progress, 0.0f);
    EXPECT_EQ(manager.getComponent<Builder>(player).value, 0u);

    // Back beside the site, so that what follows is due to the missing InProgress and not to the
    // distance.
    manager.getComponent<Position2D>(player).x = 3;
    // The hut's entity stays. Only the component that makes it a site is removed, and that alone
    // has to end the work.
    manager.removeComponent(hut, Kelvane::componentTypeId<InProgress>);
    EXPECT_EQ(advanceConstruction(manager, player, hut, 1.0f, {}), ConstructionStep::NotUnderWay);
    EXPECT_TRUE(manager.getComponent<Actor>(player).actionQueue.empty());
}

TEST_F(ConstructionWork, AFinishedTerrainSiteBecomesTheGroundItself)
{
    const Kelvane::GridPosition tile{4, 3, 0};
    // Rock under the site: a single layer at the end shows that the finished floor replaced both
    // the rock and the site's own layer.
    ground(tile, "b_rock");
    const int floor = site("b_floor", tile, 1.0f);
    ASSERT_EQ(advanceConstruction(manager, player, floor, 1.0f, {}), ConstructionStep::Finished);
    const LayerStack& stack = RegionMap::instance().tileAt(tile);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().name, "b_floor");
    // Finished terrain belongs to no entity, so the layer's id is 0 and the site's entity is
    // destroyed.
    EXPECT_EQ(stack.front().entityId, 0);
    EXPECT_FALSE(stack.front().inProgress);
    EXPECT_FALSE(manager.entities.contains(floor));
}

TEST_F(ConstructionWork, StairsGetTheirFarEndOnlyWhereALevelIsOrCanBeMade)
{
    RegionMap& map = RegionMap::instance();
    // Down to -1: the level is made by the underground maker.
    int made = 0;
    // Stands in for the maker of underground levels. It counts its calls and lays rock only at (4,
    // 3), right below the stairs, where the far end has to appear.
    const UndergroundMaker maker = [&](int z) {
        ++made;
        map.setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, z});
        map.pushLayer(EntityDatabase::instance().makeTileEntry("b_rock"), {4, 3, z});
        return true;
    };
    const int down = site("b_stairs_down", {4, 3, 0}, 1.0f);
    ASSERT_EQ(advanceConstruction(manager, player, down, 1.0f, maker), ConstructionStep::Finished);
    EXPECT_EQ(made, 1);
    ASSERT_NE(map.levelAt(-1), nullptr);
    const TileLayer& farEnd = map.topLayerAt({4, 3, -1});
    EXPECT_EQ(farEnd.name, "b_stairs_up");
    EXPECT_NE(farEnd.entityId, 0);
    // The two ends point at each other, so the far end leads back to the tile where the stairs
    // were built.
    EXPECT_EQ(manager.getComponent<MapConnector>(farEnd.entityId).target, Kelvane::GridPosition(4, 3, 0));

    // Up two levels: an empty level of the current size.
    const int ladder = site("b_ladder_up", {2, 3, 0}, 1.0f);
    // Passes an empty maker, which is enough here because a level above ground is made without
    // one.
    ASSERT_EQ(advanceConstruction(manager, player, ladder, 1.0f, {}), ConstructionStep::Finished);
    ASSERT_NE(map.levelAt(2), nullptr);
    EXPECT_EQ(map.levelAt(2)->dimensions(), std::make_pair(kLevelSide, kLevelSide));
    EXPECT_EQ(map.topLayerAt({2, 3, 2}).name, "b_stairs_down");

    // No level can be made: logged, and no orphan entity.
    struct Case
    {
        const char* what;
        std::string id;
        UndergroundMaker maker;
    };
    // The first row passes a maker that works, so the failure must come from the level's range. In
    // the second the level would be allowed, but the maker reports false.
    const std::vector<Case> cases{
        {"a level no range allows", "b_deep_shaft", maker},
        {"an underground level the biome cannot make", "b_stairs_down", [](int) { return false; }},
    };
    for (const Case& c : cases) {
        // Removes the level -1 made above. Otherwise the stairs would find it ready and the
        // failing maker would not matter.
        map.clearLevelMaps();
        map.setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, 0});
        // Two tiles from the player, yet it finishes: a direct call to advanceConstruction goes
        // through without the builder standing beside the site.
        const int shaft = site(c.id, {5, 5, 0}, 1.0f);
        // Counted after the stair itself exists, so an equal count means that no entity was left
        // over for the failed far end.
        const std::size_t before = manager.entities.size();
        LogCapture errors;
        EXPECT_EQ(advanceConstruction(manager, player, shaft, 1.0f, c.maker), ConstructionStep::Finished) << c.what;
        EXPECT_EQ(manager.entities.size(), before) << c.what;
        EXPECT_NE(errors.text().find("Unable to make the far end"), std::string::npos) << c.what;
        EXPECT_FALSE(manager.has<InProgress>(shaft)) << "the stair itself is finished: " << c.what;
    }
}

TEST_F(ConstructionWork, PartyMembersKeepPaceWithTheClock)
{
    const int hut = site("b_hut", {4, 3, 0}, 12.0f);
    const int helper = spawnActor({5, 3, 0});
    give<Party>(helper);
    // The action is queued by hand with the site's id as its target, since queueBuildingWork is
    // not used for the helper here.
    manager.getComponent<Actor>(helper).actionQueue.emplace_back(kBuildingActionType, kBuildingActionName, hut);
    WorldClock::instance().minute = 3.0f;
    // Ten calls with the clock fixed at 3: the helper does three units of work and then waits,
    // however often it is called.
    for (int frame = 0; frame < 10; ++frame)
        workParty(manager, {});
    EXPECT_EQ(manager.getComponent<InProgress>(hut).progress, 3.0f) << "one unit per minute it is behind";
    EXPECT_EQ(WorldClock::instance().minute, 3.0f) << "members do not drive the clock";

    // The queued action still names the destroyed entity, and the next call has to drop it instead
    // of working on it.
    manager.destroyEntity(hut);
    workParty(manager, {});
    EXPECT_TRUE(manager.getComponent<Actor>(helper).actionQueue.empty());
}

TEST_F(ConstructionWork, DiggingReportsOnlyWhenAFloorWent)
{
    RegionMap& map = RegionMap::instance();
    // Level -1 has to exist, so that each refusal comes from the tile tested and not from a
    // missing level.
    map.setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, -1});
    // The player stands on level 0; digging looks at tiles of level 0 with level -1 below.
    ground({4, 3, 0});
    ground({2, 3, 0});
    // A second layer on (2, 3), since only a lone layer may be dug away.
    ground({2, 3, 0}, "b_rock");
    ground({3, 4, 0});
    map.pushLayer(EntityDatabase::instance().makeTileEntry("b_rock"), {3, 4, -1});
    ground({9, 9, 0});
    ground({4, 2, 0});
    // Gives both tiles a floor below. For (4, 4) this leaves the entity on its layer as the reason
    // to refuse.
    for (const Kelvane::GridPosition below : {Kelvane::GridPosition{4, 3, -1}, Kelvane::GridPosition{4, 4, -1}})
        ground(below);
    const int stairs = site("b_stairs_up", {4, 4, 0}, 0.0f);
    ASSERT_NE(stairs, 0);

    struct Case
    {
        const char* what;
        Kelvane::GridPosition tile;
        DigResult expected;
    };
    const std::vector<Case> cases{
        {"two layers", {2, 3, 0}, DigResult::Refused},
        {"blocked below", {3, 4, 0}, DigResult::Refused},
        {"nothing to stand on below", {4, 2, 0}, DigResult::Refused},
        {"a lone layer with an entity", {4, 4, 0}, DigResult::Refused},
        {"too far", {9, 9, 0}, DigResult::Refused},
        {"the invalid position", Kelvane::noPosition, DigResult::Refused},
        {"a plain floor", {4, 3, 0}, DigResult::Dug},
    };
    for (const Case& c : cases) {
        std::string name;
        // Taken before digging, so a refusal that still removed a layer would be caught.
        const std::size_t layers = map.layerCount(c.tile);
        EXPECT_EQ(digFloor(manager, player, c.tile, name), c.expected) << c.what;
        if (c.expected == DigResult::Dug) {
            EXPECT_EQ(name, "b_floor");
            EXPECT_EQ(map.layerCount(c.tile), 0);
        } else if (c.tile != Kelvane::noPosition) {
            EXPECT_EQ(static_cast<std::size_t>(map.layerCount(c.tile)), layers) << c.what;
        }
    }
}

} // namespace
