// The tile a play step or the wanderer places something on beside the player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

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

// A tree one_sitting.play laid beside a player standing in a barley field shared a tile with the
// field, and the click on it harvested the barley. A place step takes a bare tile in sight when one
// lies near, and shares a tile only when every one near holds something.
TEST_F(PlayFreeTile, APlacedThingLiesOnATileOfItsOwnWhileOneLiesNear)
{
    const Kelvane::GridPosition player{3, 3, 0};
    const Kelvane::GridPosition right{4, 3, 0};
    std::vector<std::pair<int, Kelvane::GridPosition>> piles{{spawnDefined("t_stone", right), right}};
    const std::optional<Kelvane::GridPosition> beside = playPlacingTile(manager, player, 1);
    ASSERT_TRUE(beside.has_value());
    EXPECT_NE(*beside, right);
    EXPECT_EQ(std::max(std::abs(beside->x - 3), std::abs(beside->y - 3)), 1);
    const LayerStack& taken = RegionMap::instance().tileAt(*beside);
    EXPECT_TRUE(std::none_of(taken.begin(), taken.end(), [](const TileLayer& layer) { return layer.entityId != 0; }))
        << "nothing lies on the tile taken";
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x)
            if (const Kelvane::GridPosition at{x, y, 0}; at != player && at != right)
                piles.emplace_back(spawnDefined("t_stone", at), at);
    const std::optional<Kelvane::GridPosition> shared = playPlacingTile(manager, player, 1);
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(*shared, right) << "every tile near holds a pile: the first one is shared";
    for (const auto& [pile, at] : piles)
        RegionMap::instance().removeEntityAt(pile, at);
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
