// The tile a play step or the wanderer places something on beside the player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "systems/building/BuildingTestSupport.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

class PlayFreeTile : public BuildingWorld
{
  protected:
    void SetUp() override
    {
        BuildingWorld::SetUp();
        laySeenGround("b_floor");
    }
};

// Passable is not free: a creature gives way to the player but keeps its tile. Nor is it bare: a pile
// or a bedroll lets the player by, but a building placed on it shares its tile, and one under way
// refuses the placement. A thing laid beside another may share its tile.
TEST_F(PlayFreeTile, IsTheTileToTheRightOnlyWhenNothingStandsOrLiesThereForABuilding)
{
    struct Case
    {
        const char* what;
        // A definition laid there, or a creature standing there.
        const char* lying;
        bool creature;
        bool bare;
        bool taken;
    };
    const Case cases[] = {
        {"bare ground, to build on", nullptr, false, true, true},
        {"a pile of stones, to build on", "t_stone", false, true, false},
        {"a pile of stones, to lay a thing beside it", "t_stone", false, false, true},
        {"a hut", "b_hut", false, false, false},
        {"a creature standing there", nullptr, true, false, false},
    };
    const Kelvane::GridPosition right{4, 3, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int lying = c.lying != nullptr ? spawnDefined(c.lying, right) : 0;
        if (c.creature) {
            lying = spawnActor(right);
            RegionMap::instance().pushLayer(makeTileEntry(manager, lying), right);
        }
        const std::optional<Kelvane::GridPosition> free = playFreeTile(manager, {3, 3, 0}, 1, c.bare);
        ASSERT_TRUE(free.has_value());
        EXPECT_EQ(*free == right, c.taken) << free->x << ", " << free->y;
        EXPECT_LE(std::max(std::abs(free->x - 3), std::abs(free->y - 3)), 1);
        if (lying != 0)
            RegionMap::instance().removeEntityAt(lying, right);
    }
}

} // namespace

namespace {

// The spawn step stood its Wild Boar two tiles from the player unseen: not drawn until the player
// moved, and a Firebolt at it found no living target. What a step makes takes the seen marks of its tile.
TEST_F(PlayFreeTile, AThingMadeOnTheMapIsSeenAsItsTileIs)
{
    const Kelvane::GridPosition unseen{6, 6, 0};
    TileLayer& ground = RegionMap::instance().levelAt(0)->stackAt(unseen).front();
    ground.visible = false;
    ground.remembered = false;
    for (const auto& [at, seen] : {std::pair{Kelvane::GridPosition{5, 3, 0}, true}, std::pair{unseen, false}}) {
        const int made = playMakeOnMap(manager, "t_stone", at);
        const TileLayer* layer = RegionMap::instance().findLayer(made, at);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->visible, seen) << at.x;
        EXPECT_EQ(layer->remembered, seen) << at.x;
        RegionMap::instance().removeEntityAt(made, at);
    }
}

} // namespace
