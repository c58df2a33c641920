// The player's field of view and the creatures' sight: what a view reveals behind walls and behind the
// viewer's back, the light carried into the dark, and the infravision penalty each rounds its own way.

#include <gtest/gtest.h>

#include "ai/AIFieldOfView.h"
#include "ai/AITestSupport.h"
#include "components/Equipment.h"
#include "components/LightSource.h"
#include "components/MoveAnimation.h"
#include "systems/movement/BaseMovement.h"
#include "systems/movement/ProcessMoveAnimation.h"
#include "systems/movement/TileMovement.h"

namespace {

class SightTest : public AIWorld
{
  protected:
    // The level row by row from the top: '@' the viewer, '#' a wall, '.' seen, 'x' not seen.
    std::string seenMap(int side, const Kelvane::GridPosition& viewer)
    {
        const RegionMap& region = RegionMap::instance();
        std::string text;
        for (int y = side - 1; y >= 0; --y) {
            for (int x = 0; x < side; ++x) {
                const Kelvane::GridPosition tile{x, y, 0};
                if (tile == viewer)
                    text += '@';
                else if (region.blocksLine(tile))
                    text += '#';
                else
                    text += region.bottomLayerAt(tile).visible ? '.' : 'x';
            }
            text += '\n';
        }
        return text;
    }

    void placePlayer(const Kelvane::GridPosition& at, int range, bool infravision)
    {
        moveTo(player, at);
        Sight& sight = manager.getComponent<Sight>(player);
        sight.range = range;
        sight.infravision = infravision;
        sight.fovDirty = true;
    }
};

TEST_F(SightTest, PlayerSeesAheadButNotBehindWallsOrItsBack)
{
    makeLevel(11, {{7, 4, 0}, {7, 5, 0}, {7, 6, 0}});
    WorldClock::instance().phase = 5;
    placePlayer({5, 5, 0}, 5, false);
    FieldOfView view(manager);
    view.update(16.0f);
    // Facing +x: the three tiles at its back are shown, nothing further behind.
    EXPECT_EQ(seenMap(11, {5, 5, 0}), "xxxxxxxxxxx\n"
                                      "xxxxx...xxx\n"
                                      "xxxxx....xx\n"
                                      "xxxxx....xx\n"
                                      "xxxx...#xxx\n"
                                      "xxxx.@.#xxx\n"
                                      "xxxx...#xxx\n"
                                      "xxxxx....xx\n"
                                      "xxxxx....xx\n"
                                      "xxxxx...xxx\n"
                                      "xxxxxxxxxxx\n");
    EXPECT_FALSE(manager.getComponent<Sight>(player).fovDirty);
}

// A boar that gores the player from behind is drawn where it stands, whether it stood there when the
// player last looked or stepped there since; one a tile further back stays unseen.
TEST_F(SightTest, AnAttackerAtThePlayersBackIsShownWhereItStands)
{
    makeLevel(11, {});
    WorldClock::instance().phase = 5;
    placePlayer({5, 5, 0}, 5, false);
    const int behind = creature({4, 6, 0}, {"boar"}, {"human"});
    const int further = creature({3, 5, 0}, {"boar"}, {"human"});
    const int stepping = creature({3, 4, 0}, {"boar"}, {"human"});
    FieldOfView view(manager);
    view.update(16.0f);
    RegionMap& region = RegionMap::instance();
    const auto shown = [&region, this](int entity) {
        const TileLayer* layer = region.findLayer(entity, manager.getComponent<Position2D>(entity).grid());
        return layer != nullptr && layer->visible && !layer->hidden;
    };
    EXPECT_TRUE(shown(behind));
    EXPECT_FALSE(shown(further));
    EXPECT_FALSE(shown(stepping));

    // The third steps to the player's back while the player stands still.
    moveTo(stepping, {4, 4, 0});
    MoveAnimation step;
    step.kind = BaseMovement::kStep;
    step.start = {3, 4, 0};
    step.end = {4, 4, 0};
    step.duration = 100.0f;
    manager.addComponent(stepping, step);
    ProcessMoveAnimation glide(manager);
    glide.update(200.0f);
    EXPECT_FALSE(manager.has<MoveAnimation>(stepping));
    EXPECT_TRUE(shown(stepping));
}

// By night only the tiles beside the player are seen, so whatever comes at it steps out of the dark,
// where no glide is shown: it is drawn where it lands when the player sees that tile, before the
// player looks again.
TEST_F(SightTest, ACreatureSteppingOutOfTheDarkIsShownWhereItLands)
{
    struct Case
    {
        const char* what;
        Kelvane::GridPosition from;
        Kelvane::GridPosition to;
        bool shown;
    };
    const Case cases[] = {
        {"to the tile in front", {7, 5, 0}, {6, 5, 0}, true},
        {"to the tile at the back", {3, 5, 0}, {4, 5, 0}, true},
        {"from the dark into the dark", {8, 5, 0}, {7, 5, 0}, false},
        {"from beside the player into the dark", {6, 6, 0}, {7, 7, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLevel(11, {});
        WorldClock::instance().phase = 0;
        placePlayer({5, 5, 0}, 5, false);
        const int boar = creature(c.from, {"boar"}, {"human"});
        FieldOfView view(manager);
        view.update(16.0f);
        RegionMap& region = RegionMap::instance();
        // A step as the walking rules take it: a glide when the player sees the start, then the layer moves.
        TileMovement steps(manager);
        const bool glides =
            steps.startMoveAnimation(boar, c.to, region.findLayer(boar, c.from), BaseMovement::kStep, 1.0f);
        moveTo(boar, c.to);
        ProcessMoveAnimation glide(manager);
        glide.update(1000.0f);
        EXPECT_FALSE(manager.has<MoveAnimation>(boar)) << "glides " << glides;
        const TileLayer* layer = region.findLayer(boar, c.to);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->visible, c.shown);
        EXPECT_FALSE(manager.getComponent<Sight>(player).fovDirty) << "the player did not look again";
        manager.destroyEntity(boar);
    }
}

TEST_F(SightTest, CarriedTorchLightsTheNight)
{
    makeLevel(11, {});
    WorldClock::instance().phase = 0;
    WorldClock::instance().minute = 800.0f;
    placePlayer({5, 5, 0}, 8, false);
    manager.getComponent<Sight>(player).threesixty = true;
    const int torch = manager.createEntity();
    manager.addComponent(torch, Position2D(Kelvane::noPosition, 0));
    manager.addComponent(torch, LightSource(3, -1.0f, {}, -1));
    Equipment equipment;
    equipment.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(torch);
    manager.addComponent(player, equipment);
    FieldOfView view(manager);
    view.update(16.0f);
    EXPECT_EQ(seenMap(11, {5, 5, 0}), "xxxxxxxxxxx\n"
                                      "xxxxxxxxxxx\n"
                                      "xxxxxxxxxxx\n"
                                      "xxx.....xxx\n"
                                      "xxx.....xxx\n"
                                      "xxx..@..xxx\n"
                                      "xxx.....xxx\n"
                                      "xxx.....xxx\n"
                                      "xxxxxxxxxxx\n"
                                      "xxxxxxxxxxx\n"
                                      "xxxxxxxxxxx\n");
    // The diagonal tiles two away lie on two octants' edges and take the torch's light from both.
    EXPECT_FLOAT_EQ(RegionMap::instance().lightAt({5, 5, 0}), 1.0f) << "the carrier's tile is lit once";
    EXPECT_EQ(RegionMap::instance().lightAt({5, 9, 0}), 0.0f);
}

TEST_F(SightTest, PausedStatesLeaveTheViewAlone)
{
    FieldOfView view(manager);
    for (int state : {7, 10, 31}) {
        manager.getComponent<Player>(player).state = state;
        EXPECT_EQ(view.update(16.0f), 0);
        EXPECT_TRUE(manager.getComponent<Sight>(player).fovDirty);
    }
}

TEST_F(SightTest, InfravisionByDayHalvesTheRangeRoundingEachItsWay)
{
    WorldClock::instance().phase = 5;
    makeLevel(16, {});
    placePlayer({2, 8, 0}, 7, true);
    FieldOfView view(manager);
    view.update(16.0f);
    const RegionMap& region = RegionMap::instance();
    // Range 4 (seven halved, rounded up): three tiles ahead are inside the circle, four are not.
    EXPECT_TRUE(region.bottomLayerAt({5, 8, 0}).visible);
    EXPECT_FALSE(region.bottomLayerAt({6, 8, 0}).visible);

    const int owl = creature({2, 2, 0}, {"owl"}, {});
    Sight& sight = manager.getComponent<Sight>(owl);
    sight.range = 7;
    sight.infravision = true;
    const int near = item({4, 2, 0});
    const int far = item({5, 2, 0});
    AIFieldOfView aiView(manager);
    aiView.update(16.0f);
    // Range 3 (rounded down): two tiles ahead are seen, three are not.
    EXPECT_EQ(aiOf(owl).visible.count(static_cast<std::uint32_t>(near)), 1u);
    EXPECT_EQ(aiOf(owl).visible.count(static_cast<std::uint32_t>(far)), 0u);

    // At night the penalty does not apply.
    WorldClock::instance().minute = 800.0f;
    sight.fovDirty = true;
    aiView.update(16.0f);
    EXPECT_EQ(aiOf(owl).visible.count(static_cast<std::uint32_t>(far)), 1u);
}

} // namespace
