// Whom and what the wanderer and the talk step may walk up to: those near the player in the region the
// map holds, and the stairs to another level.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

#include "components/ArtificialIntelligence.h"
#include "components/Dialogue.h"
#include "components/Health.h"
#include "components/MapConnector.h"
#include "systems/building/BuildingTestSupport.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

class PlayNearby : public BuildingWorld
{
  protected:
    void SetUp() override
    {
        BuildingWorld::SetUp();
        laySeenGround("b_floor");
        savedRegion = std::exchange(RegionMap::instance().regionIndex, 0);
    }

    void TearDown() override
    {
        RegionMap::instance().regionIndex = savedRegion;
        BuildingWorld::TearDown();
    }

    int creature(const Kelvane::GridPosition& at, int region, float health)
    {
        const int e = spawnActor(at);
        manager.getComponent<Position2D>(e).region = region;
        give<Dialogue>(e);
        give<ArtificialIntelligence>(e);
        Health h;
        h.current = health;
        h.maximum = 10.0f;
        give(e, h);
        return e;
    }

    // Stairs of the region on the tile, leading to `to`.
    int stairs(const Kelvane::GridPosition& at, int region, int to)
    {
        const int e = spawn();
        give(e, Position2D(at, region));
        give<MapConnector>(e).target = {at.x, at.y, to};
        return e;
    }

    void walkable()
    {
        LocalMap& level = *RegionMap::instance().levelAt(0);
        level.changed = true;
        level.computeAreas(manager);
    }

    int savedRegion = -1;
};

// People of another region stay in the world where they stand there; the tile numbers of one of them may
// be the player's own here, yet nobody stands there to be talked to or fought.
TEST_F(PlayNearby, AreTheLivingOnThePlayersLevelOfTheRegionHereWithinReach)
{
    struct Case
    {
        const char* who;
        Kelvane::GridPosition at;
        int region;
        float health;
        bool found;
    };
    const Case cases[] = {
        {"beside the player", {4, 3, 0}, 0, 10.0f, true},
        {"on the player's own tile", {3, 3, 0}, 0, 10.0f, true},
        {"on the player's tile numbers in another region", {3, 3, 0}, 1, 10.0f, false},
        {"near, in another region", {5, 4, 0}, 1, 10.0f, false},
        {"dead beside the player", {4, 4, 0}, 0, 0.0f, false},
        {"beyond the reach", {9, 3, 0}, 0, 10.0f, false},
    };
    std::vector<std::pair<const Case*, int>> placed;
    for (const Case& c : cases)
        placed.emplace_back(&c, creature(c.at, c.region, c.health));
    manager.getComponent<Position2D>(player).region = 0;
    walkable();
    for (const bool talkers : {true, false}) {
        const std::vector<int> found = playCreaturesNear(manager, player, 4, talkers);
        for (const auto& [c, e] : placed)
            EXPECT_EQ(std::find(found.begin(), found.end(), e) != found.end(), c->found) << c->who;
    }
}

// The nearest that leads there of those a walk reaches in the region here; stairs shut in by rock, or of
// another region, are passed over however near.
TEST_F(PlayNearby, TheStairsToALevelAreTheNearestReachableOnesLeadingThere)
{
    manager.getComponent<Position2D>(player).region = 0;
    const int down = stairs({8, 3, 0}, 0, -1);
    stairs({12, 3, 0}, 0, -1);
    stairs({4, 4, 0}, 1, -1);
    const int up = stairs({3, 9, 0}, 0, 1);
    stairs({3, 14, 0}, 0, 1);
    const Kelvane::GridPosition shut{2, 20, 0};
    stairs(shut, 0, -2);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                RegionMap::instance().pushLayer(EntityDatabase::instance().makeTileEntry("b_rock"),
                                                {shut.x + dx, shut.y + dy, 0});
    walkable();
    EXPECT_EQ(playStairsTo(manager, player, -1), down);
    EXPECT_EQ(playStairsTo(manager, player, 1), up);
    EXPECT_EQ(playStairsTo(manager, player, -2), 0);
    EXPECT_EQ(playStairsTo(manager, player, 2), 0);
}

// Nobody to talk to on the player's level: a player goes by the stairs to a level where someone of the
// region here would talk, never to one where only the dead, people of another region or those no stairs
// lead to stand.
TEST_F(PlayNearby, ThePartnersLevelIsOneOfTheRegionHereThatStairsLeadTo)
{
    manager.getComponent<Position2D>(player).region = 0;
    stairs({8, 3, 0}, 0, -1);
    stairs({3, 9, 0}, 0, 1);
    std::set<int> willing = {
        creature({5, 5, 1}, 1, 10.0f),
        creature({5, 5, -1}, 0, 0.0f),
        creature({6, 6, -2}, 0, 10.0f),
    };
    const int unwilling = creature({6, 6, -1}, 0, 10.0f);
    const int beside = creature({4, 3, 0}, 0, 10.0f);
    walkable();
    const auto partner = [&willing](int e) { return willing.contains(e); };
    EXPECT_EQ(playLevelWithPartner(manager, player, partner), std::nullopt);
    willing.insert(beside);
    EXPECT_EQ(playLevelWithPartner(manager, player, partner), std::nullopt) << "one on the player's own level";
    willing.insert(unwilling);
    EXPECT_EQ(playLevelWithPartner(manager, player, partner), -1);
    willing.insert(creature({4, 4, 1}, 0, 10.0f));
    EXPECT_EQ(playLevelWithPartner(manager, player, partner), -1) << "the first by id";
}

} // namespace
