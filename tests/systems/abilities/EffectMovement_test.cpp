/*
 * Runs the effects that shift a creature on the map (knockback, pull, side step, chain and trade
 * of places) against a small world and checks where everyone ends up. Most cases spawn a caster
 * and a target on one row, carry out an ability through the shared helper or call its handler
 * directly, and then read the position component. Cases share one map and one message log, so
 * looped cases move to a fresh row, and the log is emptied where lines of an earlier use would
 * spoil a count.
 */
#include "components/MoveAnimation.h"
#include "components/Moveable.h"
#include "components/Sight.h"
#include "systems/abilities/AbilityTestSupport.h"
#include "systems/abilities/EffectHandlers.h"

namespace {

class EffectMovementTest : public AbilityWorld
{
  protected:
    // Gives the creature the Moveable component, which the post in the stand-firm test goes
    // without. The fixed 50 health is the mark against which the knockback test tells hurt from
    // unhurt.
    int spawnMover(Kelvane::GridPosition tile)
    {
        const int being = spawnBeing(tile, attributes(10, 10, 10, 10, 10));
        give<Moveable>(being);
        setHealth(being, 50.0f);
        return being;
    }

    Kelvane::GridPosition tileOf(int entity) { return manager.getComponent<Position2D>(entity).grid(); }

    // Searches the layers of the map tile, while tileOf reads the component. A position is kept in
    // both places, so a move has to update both or the creature is drawn and found on different
    // tiles.
    bool standsOn(int entity, Kelvane::GridPosition tile)
    {
        for (const TileLayer& layer : RegionMap::instance().tileAt(tile)) {
            if (layer.entityId == entity)
                return true;
        }
        return false;
    }
};

TEST_F(EffectMovementTest, KnockbackPushesAwayUntilSomethingStopsIt)
{
    struct Case
    {
        const char* name;
        // A negative value means that no wall is placed.
        int wallX;
        int landingX;
        bool hurt;
    };
    int row = 1;
    // The target starts at x 2 and is pushed by 3. With a free row it lands on 2 + 3 = 5. With a
    // wall at x 4 it gets one tile far, stops at 3 and loses health.
    for (const Case& c : {Case{"free run", -1, 5, false}, Case{"wall on the second tile", 4, 3, true}}) {
        SCOPED_TRACE(c.name);
        MessageLog::instance().lines.clear();
        // A row for each case keeps the bodies and the wall of the case before out of the way.
        ++row;
        const int caster = spawnMover({1, row, 0});
        const int target = spawnMover({2, row, 0});
        // The queued move and the step set below are plans made from the old tile. Both have to be
        // in place before the push, so that the checks after it show they were dropped.
        manager.getComponent<Actor>(target).actionQueue.push_back(Action(7, "Move"));
        manager.getComponent<Moveable>(target).setGrid({2, row + 1, 0});
        if (c.wallX >= 0)
            RegionMap::instance().pushLayer(wall(), {c.wallX, row, 0});
        ASSERT_TRUE(use(caster, abilityWith({modifier(EffectKind::Knockback, 3)}), target));
        EXPECT_EQ(tileOf(target), (Kelvane::GridPosition{c.landingX, row, 0}));
        EXPECT_TRUE(standsOn(target, {c.landingX, row, 0}));
        EXPECT_FALSE(standsOn(target, {2, row, 0}));
        EXPECT_TRUE(manager.getComponent<Actor>(target).actionQueue.empty());
        // No step is left set from the old tile: it would send the walker across the gap at once.
        EXPECT_EQ(manager.getComponent<Moveable>(target).grid(), Kelvane::noPosition);
        const MoveAnimation& slide = manager.getComponent<MoveAnimation>(target);
        EXPECT_EQ(slide.kind, 1);
        EXPECT_EQ(slide.end, (Kelvane::GridPosition{c.landingX, row, 0}));
        // Compares two truth values, so the case fixes whether the impact hurts but not how much.
        EXPECT_EQ(healthOf(target) < 50.0f, c.hurt);
    }
}

TEST_F(EffectMovementTest, KnockbackLeavesWhatCannotMoveAndNeedsACaster)
{
    const int caster = spawnMover({1, 2, 0});
    const int post = spawnBeing({2, 2, 0});
    // The use counts as done although the post stays on its tile. Standing firm is an outcome with
    // its own line, unlike the refusals below.
    EXPECT_TRUE(use(caster, abilityWith({modifier(EffectKind::Knockback, 2)}), post));
    EXPECT_EQ(tileOf(post), (Kelvane::GridPosition{2, 2, 0}));
    EXPECT_EQ(MessageLog::instance().lines.size(), 1u) << "the stand-firm line";

    const int target = spawnMover({2, 4, 0});
    // Entity 0 stands for no caster, and without one there is no direction to push in.
    EXPECT_FALSE(use(0, abilityWith({modifier(EffectKind::Knockback, 2)}), target));
    EXPECT_EQ(tileOf(target), (Kelvane::GridPosition{2, 4, 0}));
    // A negative strength is refused outright and does not turn the push into a pull.
    EXPECT_FALSE(use(caster, abilityWith({modifier(EffectKind::Knockback, -2)}), target));
    EXPECT_EQ(tileOf(target), (Kelvane::GridPosition{2, 4, 0}));
}

TEST_F(EffectMovementTest, PullDragsToTheTileBeforeTheCasterOnlyWhenItReaches)
{
    struct Case
    {
        int range;
        int expectedX;
    };
    int row = 1;
    // Caster and target stand at x 1 and x 6, five tiles apart. Range 1 falls short and leaves the
    // target at 6, yet the use still reports success. Range 5 just reaches and brings it to 2,
    // next to the caster.
    for (const Case& c : {Case{1, 6}, Case{5, 2}}) {
        SCOPED_TRACE(c.range);
        ++row;
        const int caster = spawnMover({1, row, 0});
        const int target = spawnMover({6, row, 0});
        Ability pull = abilityWith({modifier(EffectKind::PullTarget, 1)});
        pull.range = c.range;
        EXPECT_TRUE(use(caster, pull, target));
        EXPECT_EQ(tileOf(target).x, c.expectedX);
    }
}

TEST_F(EffectMovementTest, MoveToSideStepsToAFreeSideOfTheFacing)
{
    struct Case
    {
        const char* name;
        std::vector<int> blockedX;
        int expectedX;
    };
    int row = 2;
    // The creature stands at x 5 and faces along y, so its sides are x 4 and x 6. With both walled
    // up it stays at 5, and the call still returns true.
    for (const Case& c : {Case{"left open", {6}, 4}, Case{"right open", {4}, 6}, Case{"both blocked", {4, 6}, 5}}) {
        SCOPED_TRACE(c.name);
        row += 3;
        const int caster = spawnMover({5, row, 0});
        give<Sight>(caster).facing = {0, 1};
        for (const int x : c.blockedX)
            RegionMap::instance().pushLayer(wall(), {x, row, 0});
        EXPECT_TRUE(AbilityProcessor::applyMoveToSide(manager, caster));
        EXPECT_EQ(tileOf(caster), (Kelvane::GridPosition{c.expectedX, row, 0}));
    }
}

TEST_F(EffectMovementTest, ChainJumpsOnlyForThePlayerAndAddsAPathPerJump)
{
    const int creature = spawnMover({1, 14, 0});
    const int first = spawnMover({4, 4, 0});
    // Neighbours stand three tiles apart, within the range of 4, while the first and the last are
    // six apart. The last is therefore reached by way of the middle one.
    spawnMover({7, 4, 0});
    spawnMover({10, 4, 0});
    Ability chain = abilityWith({modifier(EffectKind::Chain, 2)}, static_cast<int>(AbilityTarget::Actor));
    chain.range = 4;
    // The effect appends its path to this list, so the refused use by the creature has to leave it
    // at one entry. The player's use then gives 1 + 2 * 3 = 7.
    std::vector<Kelvane::GridPosition> tiles{{4, 4, 0}};
    std::deque<int> revenge;
    EXPECT_FALSE(AbilityProcessor::applyEffects(manager, creature, chain, first, tiles, revenge, {}));
    EXPECT_EQ(tiles.size(), 1u);

    const int player = makePlayer({1, 4, 0});
    EXPECT_TRUE(AbilityProcessor::applyEffects(manager, player, chain, first, tiles, revenge, {}));
    EXPECT_EQ(tiles.back(), (Kelvane::GridPosition{10, 4, 0}));
    EXPECT_EQ(tiles.size(), 7u) << "two jumps of three tiles each";
    EXPECT_EQ(manager.animationQueue.size(), 2u);
}

TEST_F(EffectMovementTest, TradePlacesSwapsTilesButNotWithOneself)
{
    const int caster = spawnMover({2, 2, 0});
    // The target stands one level higher, so the swap has to carry the level along with x and y.
    const int target = spawnMover({5, 2, 1});
    give<Sight>(caster);
    EXPECT_TRUE(AbilityProcessor::applyTradePlaces(manager, caster, target));
    EXPECT_EQ(tileOf(caster), (Kelvane::GridPosition{5, 2, 1}));
    EXPECT_EQ(tileOf(target), (Kelvane::GridPosition{2, 2, 0}));
    // After the swap the caster is at x 5 and the target at x 2, so looking at the target means
    // facing towards lower x.
    EXPECT_EQ(manager.getComponent<Sight>(caster).facing, (glm::ivec2{-1, 0}));
    EXPECT_TRUE(MessageLog::instance().lines.empty());

    EXPECT_FALSE(AbilityProcessor::applyTradePlaces(manager, caster, caster));
    EXPECT_EQ(MessageLog::instance().lines.size(), 1u);
}

} // namespace
