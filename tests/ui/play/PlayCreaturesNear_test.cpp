// Whom the wanderer may walk up to: those near the player, in the region the map holds.

#include <gtest/gtest.h>

#include <utility>

#include "components/ArtificialIntelligence.h"
#include "components/Dialogue.h"
#include "components/Health.h"
#include "systems/building/BuildingTestSupport.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

class PlayCreaturesNear : public BuildingWorld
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

    int savedRegion = -1;
};

// People of another region stay in the world where they stand there; the tile numbers of one of them may
// be the player's own here, yet nobody stands there to be talked to or fought.
TEST_F(PlayCreaturesNear, AreTheLivingOnThePlayersLevelOfTheRegionHereWithinReach)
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
    LocalMap& level = *RegionMap::instance().levelAt(0);
    level.changed = true;
    level.computeAreas(manager);
    for (const bool talkers : {true, false}) {
        const std::vector<int> found = playCreaturesNear(manager, player, 4, talkers);
        for (const auto& [c, e] : placed)
            EXPECT_EQ(std::find(found.begin(), found.end(), e) != found.end(), c->found) << c->who;
    }
}

} // namespace
