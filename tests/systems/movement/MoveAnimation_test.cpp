// The glide of a step, and doors swapping their two states.

#include <gtest/gtest.h>

#include "MovementTestSupport.h"
#include "components/Glyph.h"
#include "components/Height.h"
#include "components/MoveAnimation.h"
#include "components/Seen.h"
#include "systems/movement/OpenEntity.h"
#include "systems/movement/ProcessMoveAnimation.h"
#include "systems/movement/TileMovement.h"

namespace {

// Steps are started through TileMovement and run forward by ProcessMoveAnimation. The two meet in
// the MoveAnimation component and in the animated and visible flags of the entity's map layer.
class MoveAnimationTest : public MovementWorld
{
  protected:
    // Looks the layer up anew at each call, through the entity's present tile. Adding or removing
    // layers can leave an older pointer dangling. The result is null if the entity has no layer
    // there, and most callers here use it unchecked.
    TileLayer* layerOf(int entity) { return RegionMap::instance().findLayer(entity, tileOf(entity)); }

    TileMovement steps{manager};
    ProcessMoveAnimation glide{manager};
};

TEST_F(MoveAnimationTest, ABumpGoesHalfWayAndIsBackInItsTime)
{
    const int entity = creature({5, 5, 0});
    ASSERT_TRUE(steps.startMoveAnimation(entity, {6, 5, 0}, layerOf(entity), BaseMovement::kBump, 1.0f));
    EXPECT_TRUE(layerOf(entity)->animated);
    glide.update(100.0f);
    ASSERT_TRUE(manager.has<MoveAnimation>(entity));
    // At a factor of 1 the bump lasts 200 milliseconds, so 100 make a progress of 0.5. The second
    // 100 finish it, and both the component and the layer's flag are cleared.
    EXPECT_FLOAT_EQ(manager.getComponent<MoveAnimation>(entity).progress, 0.5f);
    glide.update(100.0f);
    EXPECT_FALSE(manager.has<MoveAnimation>(entity));
    EXPECT_FALSE(layerOf(entity)->animated);
}

TEST_F(MoveAnimationTest, OnlyWhatThePlayerSeesGlidesAndASecondStepKeepsItsPace)
{
    const int unseen = creature({3, 3, 0});
    // The flag on the entity's own layer decides. With it off, the start is refused and no
    // component is added.
    layerOf(unseen)->visible = false;
    EXPECT_FALSE(steps.startMoveAnimation(unseen, {4, 3, 0}, layerOf(unseen), BaseMovement::kStep, 1.0f));
    EXPECT_FALSE(manager.has<MoveAnimation>(unseen));

    const int walker = creature({5, 5, 0});
    steps.startMoveAnimation(walker, {6, 5, 0}, layerOf(walker), BaseMovement::kStep, 1.0f);
    glide.update(50.0f);
    // Comes in while the first step is a quarter done, 50 of 200 milliseconds. The running
    // animation is carried on: kind and progress stay, while the end tile and the duration are
    // taken from the new call. A factor of 2 turns 200 milliseconds into 400.
    steps.startMoveAnimation(walker, {7, 5, 0}, layerOf(walker), BaseMovement::kBump, 2.0f);
    const MoveAnimation& animation = manager.getComponent<MoveAnimation>(walker);
    EXPECT_EQ(animation.kind, BaseMovement::kStep);
    EXPECT_FLOAT_EQ(animation.progress, 0.25f);
    EXPECT_EQ(animation.end, (Kelvane::GridPosition{7, 5, 0}));
    EXPECT_FLOAT_EQ(animation.duration, 400.0f);
}

TEST_F(MoveAnimationTest, ACreatureEndingAStepOutOfSightVanishesButThePlayerNever)
{
    const int player = makePlayer({5, 5, 0});
    const int other = creature({8, 8, 0});
    for (int entity : {player, other}) {
        // The step ends on the tile the entity already stands on, so the floor hidden just below
        // is the one that counts when the glide is over.
        steps.startMoveAnimation(entity, tileOf(entity), layerOf(entity), BaseMovement::kStep, 1.0f);
        // The floor under it is out of sight now.
        RegionMap::instance().levelAt(0)->stackAt(tileOf(entity)).front().visible = false;
    }
    // Seen again while it glides.
    give<Seen>(other);
    // Longer than the 200 milliseconds of the step, so both glides end in this one update. The
    // creature is hidden along with its floor and loses Seen, but the player's layer stays
    // visible.
    glide.update(250.0f);
    EXPECT_TRUE(layerOf(player)->visible);
    EXPECT_FALSE(layerOf(other)->visible);
    EXPECT_FALSE(manager.has<Seen>(other));
}

TEST_F(MoveAnimationTest, ADoorToggledTwiceIsAsItWas)
{
    OpenEntity opening{manager};
    const int gate = door({4, 4, 0});
    // Height and Openable hold one state each, 3 for the closed door and 0 for the open one. Glyph
    // cells 7 and 8 are split in the same way. A toggle exchanges the two sides, so the state put
    // away has to survive until the next toggle.
    give<Height>(gate).value = 3;
    manager.getComponent<Openable>(gate).height = 0;
    Glyph closed;
    closed.frames = {GlyphFrame{7, {1, 2, 3, 255}, 0}};
    give(gate, closed);
    manager.getComponent<Openable>(gate).glyph.frames = {GlyphFrame{8, {4, 5, 6, 255}, 0}};
    manager.getComponent<Name>(gate).customName = "Gate";

    manager.getComponent<Openable>(gate).toggleRequested = true;
    opening.update(16.0f);
    EXPECT_TRUE(manager.getComponent<Openable>(gate).open);
    // Opening takes away the components that block movement and light. The map layer keeps flags
    // of its own, which have to follow, as does its elevation.
    EXPECT_FALSE(manager.has<Collidable>(gate));
    EXPECT_FALSE(manager.has<BlockLight>(gate));
    EXPECT_EQ(manager.getComponent<Name>(gate).customName, "Open door");
    EXPECT_EQ(manager.getComponent<Glyph>(gate).frames.front().cell, 8);
    const TileLayer& open = *layerOf(gate);
    EXPECT_FALSE(open.blocksMovement);
    EXPECT_FALSE(open.blocksLight);
    EXPECT_EQ(open.elevation, 0);

    manager.getComponent<Openable>(gate).toggleRequested = true;
    opening.update(16.0f);
    EXPECT_FALSE(manager.getComponent<Openable>(gate).open);
    EXPECT_TRUE(manager.has<Collidable>(gate));
    EXPECT_TRUE(manager.has<BlockLight>(gate));
    // The name was exchanged as well: "Gate" was kept while the door was called "Open door", and
    // it comes back here.
    EXPECT_EQ(manager.getComponent<Name>(gate).customName, "Gate");
    EXPECT_TRUE(manager.getComponent<Name>(gate).hasCustomName);
    EXPECT_EQ(manager.getComponent<Glyph>(gate).frames.front().cell, 7);
    EXPECT_EQ(manager.getComponent<Height>(gate).value, 3);
    EXPECT_TRUE(layerOf(gate)->blocksMovement);
    // The layer's elevation follows the restored Height of 3. Had the first toggle overwritten the
    // closed value, it would stay at 0.
    EXPECT_EQ(layerOf(gate)->elevation, 3);

    // A door in a backpack changes all the same, with no tile to follow.
    const int carried = door({4, 6, 0});
    // Taken off the map and stripped of its position, the door has no layer to look up. The toggle
    // must manage without one and still change the component.
    RegionMap::instance().removeEntityEverywhere(carried);
    manager.removeComponent(carried, Kelvane::componentTypeId<Position2D>);
    manager.getComponent<Openable>(carried).toggleRequested = true;
    opening.update(16.0f);
    EXPECT_TRUE(manager.getComponent<Openable>(carried).open);
}

} // namespace
