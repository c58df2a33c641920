/*
 * Checks when a resource may respawn and where its offspring may go. The due date is a plain
 * calculation over minute, day and year. Placement works in two stages: tryPlaceResource checks a
 * tile and queues the placement in pending, and flushPlacements then carries out the queue and
 * frees the taken tiles for another pass. A full update also depends on the player's state.
 */
#include "systems/living/ResourceRespawner.h"

#include "components/Glyph.h"
#include "components/Player.h"
#include "components/RandomResource.h"
#include "systems/combat/CombatTestSupport.h"

namespace {

TEST(RespawnDueDate, CountsAcrossDaysAndYears)
{
    struct Case
    {
        double rate;
        float lastMinute;
        int lastDay;
        int lastYear;
        float minute;
        int day;
        int year;
        bool due;
    };
    // A day has 1440 minutes and a year 100 days. From minute 1400 of day 5, a rate of 100 gives
    // 1500, which is minute 60 of day 6: not due at 20, due at 60 exactly. From day 100 the same
    // sum lands on day 1 of year 2. The 5000 minute rows start at minute 10 of day 99 and reach
    // minute 690 of day 2 in year 2, so day 3 is due even at minute 0. A rate of 0 never comes
    // due.
    const std::vector<Case> cases{
        {600.0, 200.0f, 5, 1, 700.0f, 5, 1, false},
        {600.0, 200.0f, 5, 1, 800.0f, 5, 1, true},
        {100.0, 1400.0f, 5, 1, 20.0f, 6, 1, false},
        {100.0, 1400.0f, 5, 1, 60.0f, 6, 1, true},
        {100.0, 1400.0f, 100, 1, 0.0f, 1, 2, false},
        {100.0, 1400.0f, 100, 1, 60.0f, 1, 2, true},
        // A target passed in the year before is always due.
        {100.0, 1400.0f, 50, 1, 0.0f, 1, 2, true},
        {5000.0, 10.0f, 99, 1, 0.0f, 3, 2, true},
        {5000.0, 10.0f, 99, 1, 0.0f, 1, 2, false},
        {0.0, 0.0f, 1, 1, 1000.0f, 50, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRespawnDue(c.rate, c.lastMinute, c.lastDay, c.lastYear, c.minute, c.day, c.year, 1440, 100), c.due)
            << c.rate << " " << c.lastMinute << "/" << c.lastDay << "/" << c.lastYear << " at " << c.minute << "/"
            << c.day << "/" << c.year;
}

class ResourceRespawnerTest : public CombatWorld
{
  protected:
    // Chance and rolls are set so that no roll can fail by chance. An empty spawnAt puts no limit
    // on the kind of tile, while a filled one names the tiles allowed.
    RandomResource warren(std::vector<std::string> spawnAt = {}) const
    {
        RandomResource resource;
        resource.entities = {"t_rabbit"};
        resource.minDistance = 1;
        resource.maxDistance = 2;
        resource.respawnRate = 60.0;
        resource.spawnChance = 100.0;
        resource.spawnRolls = 3;
        resource.spawnAt = std::move(spawnAt);
        return resource;
    }

    ResourceRespawner system{manager};
};

TEST_F(ResourceRespawnerTest, PlacementsSitOnAllowedTilesOnceEach)
{
    const int source = spawn();
    RandomResource resource = warren({"grass"});
    RegionMap::instance().pushLayer(wall(), {5, 5, 0});
    // The wall blocks its tile, and x = -1 lies off the map. Both are refused before anything is
    // queued.
    EXPECT_FALSE(system.tryPlaceResource(source, resource, {5, 5, 0}, "t_rabbit"));
    EXPECT_FALSE(system.tryPlaceResource(source, resource, {-1, 5, 0}, "t_rabbit"));
    EXPECT_TRUE(system.tryPlaceResource(source, resource, {6, 5, 0}, "t_rabbit"));
    // Nothing has been placed on the map yet. The tile is refused because the first call marked it
    // as taken.
    EXPECT_FALSE(system.tryPlaceResource(source, resource, {6, 5, 0}, "t_rabbit"));
    // A sure spread fills the neighbours that take it and stops at the taken tiles.
    resource.spawnMultiply = 100.0;
    resource.multiplySame = true;
    EXPECT_TRUE(system.tryPlaceResource(source, resource, {0, 0, 0}, "t_rabbit"));
    // The spread reaches the whole level except the wall's tile. The placement queued earlier at
    // {6, 5} is part of the count.
    EXPECT_EQ(system.pending.size(), static_cast<std::size_t>(kLevelSide * kLevelSide - 1));
}

// A tile is taken on its own level only, and a flushed pass frees the tiles for the next.
TEST_F(ResourceRespawnerTest, TakenTilesBelongToTheirLevelAndPass)
{
    RegionMap& map = RegionMap::instance();
    LocalMap below = *map.levelAt(0);
    // The lower level is smaller than the one above, so its rows have another length. Taken tiles
    // must be told apart by level and by that level's own size. Both tiles used here, {6, 5} and
    // {5, 6}, lie within 8 by 8.
    below.resize({8, 8});
    map.setLevelMap(std::move(below), {0, 0, -1});
    const int source = spawn();
    const RandomResource resource = warren();
    struct Step
    {
        Kelvane::GridPosition at;
        bool placed;
    };
    // Four of the six steps are accepted: two tiles, once on each level. The two refused ones
    // repeat a tile on its own level.
    const std::vector<Step> pass{{{6, 5, 0}, true}, {{6, 5, -1}, true}, {{6, 5, -1}, false},
                                 {{5, 6, -1}, true}, {{5, 6, 0}, true},  {{6, 5, 0}, false}};
    // The second round expects the same answers as the first, so a mark that outlived the flush
    // would make it fail.
    for (int round = 0; round < 2; ++round) {
        for (const Step& step : pass)
            EXPECT_EQ(system.tryPlaceResource(source, resource, step.at, "t_rabbit"), step.placed)
                << "round " << round << " at " << step.at.x << "," << step.at.y << "," << step.at.z;
        EXPECT_EQ(system.pending.size(), 4u);
        system.flushPlacements();
        EXPECT_TRUE(system.pending.empty());
    }
}

TEST_F(ResourceRespawnerTest, NothingRespawnsWhileThePlayerIsAway)
{
    for (int state : {PlayerState::Settings, PlayerState::DeathMessage, PlayerState::WorldMapView, PlayerState::Normal}) {
        const int hero = makePlayer({1, 1, 0});
        Player player;
        player.state = state;
        give(hero, player);
        const int source = spawn();
        give(source, warren());
        give(source, Position2D({8, 8, 0}, 0));
        system.update(16.0f);
        const RandomResource& after = manager.getComponent<RandomResource>(source);
        // The clock stands at 100, so a stamp of 100 shows that the resource was handled in this
        // update. In the other three states the stamp must keep its old value.
        EXPECT_EQ(after.lastSpawnMinute == 100.0f, state == PlayerState::Normal) << state;
        // Each round makes a new player and a new source, so the old ones go first. A leftover
        // player would still carry the state of the round before.
        RegionMap::instance().removeEntityAt(hero, {1, 1, 0});
        manager.destroyEntity(source);
        manager.destroyEntity(hero);
    }
}

TEST_F(ResourceRespawnerTest, BareGroundNeverGivesWayToABlockingPlacement)
{
    RegionMap& map = RegionMap::instance();
    TileLayer rock;
    rock.name = "grass";
    rock.blocksMovement = true;
    map.clearTile({4, 4, 0});
    // The tile is cleared first, so this blocking ground is its one layer and stands at the front.
    map.pushLayer(rock, {4, 4, 0});
    const int stone = spawnBeing({9, 9, 0});
    manager.getComponent<Name>(stone).definitionId = "t_boulder";
    // Queued by hand, past the checks of tryPlaceResource, which would refuse a blocked tile. This
    // way the flush itself has to deal with it.
    system.pending.push_back({"t_boulder", {4, 4, 0}, 1, ""});
    const std::size_t before = map.tileAt({4, 4, 0}).size();
    system.flushPlacements();
    // Whether the boulder is set down is left open. The ground may not be removed to make room for
    // it.
    EXPECT_GE(map.tileAt({4, 4, 0}).size(), before);
    EXPECT_EQ(map.tileAt({4, 4, 0}).front().name, "grass");
}

} // namespace
