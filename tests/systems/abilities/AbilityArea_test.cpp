/*
 * Checks which tiles an area or cone ability covers, given its effects, a centre or target tile
 * and the tile it is used from. Abilities are put together from plain modifiers, passed with the
 * fixture's manager to computeAbilityArea or computeAbilityCone, and the returned tile list is
 * searched or compared. Walls go onto the shared RegionMap and affect later calls, so the cone
 * test takes its unobstructed result before it places them.
 */
#include <algorithm>

#include "Kelvane/map/TileDirections.h"
#include "data/abilities/AbilityTarget.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

using AbilityAreaTest = AbilityWorld;
using Tiles = std::vector<Kelvane::GridPosition>;

Ability areaOf(int shape, int reach, int breakFlags, int target = 0, bool damaging = false)
{
    std::vector<AbilityEffect> effects{modifier(EffectKind::AoeShape, shape), modifier(EffectKind::AoeRange, reach),
                                       modifier(EffectKind::AoeBreak, breakFlags)};
    if (damaging)
        effects.push_back(rangeModifier(EffectKind::Damage, 1, 1));
    return abilityWith(effects, target);
}

bool holds(const Tiles& tiles, const Kelvane::GridPosition& tile)
{
    return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}

TEST_F(AbilityAreaTest, TheFourShapes)
{
    const Kelvane::GridPosition centre{8, 8, 0};
    // The reach counts the centre as its first tile: with 3, the tile at distance 2 (x = 10) is in
    // and the one at distance 3 (x = 11) is out.
    const Tiles disc = computeAbilityArea(manager, areaOf(1, 3, 0), centre, {6, 8, 0});
    EXPECT_TRUE(holds(disc, centre));
    EXPECT_TRUE(holds(disc, {10, 8, 0}));
    EXPECT_FALSE(holds(disc, {11, 8, 0}));

    const Tiles ring = computeAbilityArea(manager, areaOf(4, 3, 0), centre, {6, 8, 0});
    EXPECT_FALSE(holds(ring, centre));
    EXPECT_TRUE(holds(ring, {10, 8, 0}));

    // Same shape and reach as the disc above, but damaging and cast around oneself, which drops
    // the centre.
    const Tiles blastAroundCaster =
        computeAbilityArea(manager, areaOf(1, 3, 0, static_cast<int>(AbilityTarget::AoeSelf), true), centre, centre);
    EXPECT_FALSE(holds(blastAroundCaster, centre));

    // Aimed east from the west neighbour: a wall running north and south.
    EXPECT_EQ(computeAbilityArea(manager, areaOf(2, 2, 0), centre, {7, 8, 0}),
              (Tiles{centre, {8, 7, 0}, {8, 6, 0}, {8, 9, 0}, {8, 10, 0}}));
    EXPECT_EQ(computeAbilityArea(manager, areaOf(2, 2, 0), centre, {5, 8, 0}), (Tiles{centre}))
        << "from a tile that is no neighbour only the centre";

    // Here a reach of 1 goes one tile each way, giving 3 x 3 = 9 tiles, listed from the lowest
    // corner.
    const Tiles square = computeAbilityArea(manager, areaOf(3, 1, 1), centre, centre);
    EXPECT_EQ(square.size(), 9u);
    EXPECT_EQ(square.front(), (Kelvane::GridPosition{7, 7, 0}));

    EXPECT_EQ(computeAbilityArea(manager, areaOf(7, 3, 0), centre, {6, 8, 0}), (Tiles{{6, 8, 0}}))
        << "no shape leaves the origin";
}

TEST_F(AbilityAreaTest, WallsStopTheRaysOfABreakingArea)
{
    const Kelvane::GridPosition centre{8, 8, 0};
    // The wall stands at distance 2, so with reach 4 the tile behind it, at distance 3, is missing
    // only if a ray was stopped.
    RegionMap::instance().pushLayer(wall(), {10, 8, 0});
    const Tiles open = computeAbilityArea(manager, areaOf(1, 4, 0), centre, centre);
    EXPECT_TRUE(holds(open, {11, 8, 0}));
    for (const int flags : {1, 2}) {
        SCOPED_TRACE(flags);
        const Tiles stopped = computeAbilityArea(manager, areaOf(1, 4, flags), centre, centre);
        EXPECT_TRUE(holds(stopped, {10, 8, 0})) << "the wall itself is hit";
        EXPECT_FALSE(holds(stopped, {11, 8, 0})) << "what lies behind it is not";
    }
    EXPECT_TRUE(holds(computeAbilityArea(manager, areaOf(3, 4, 1), centre, centre), {11, 8, 0}))
        << "a square ignores the break flags";
}

TEST_F(AbilityAreaTest, AConeStopsBeforeWhatBlocksIt)
{
    Ability cone = areaOf(0, 0, 1);
    cone.range = 4;
    const Tiles free = computeAbilityCone(manager, cone, {12, 8, 0}, {8, 8, 0}, 0);
    EXPECT_TRUE(holds(free, {10, 8, 0}));
    for (const auto& step : TileDirections::eight2D)
        RegionMap::instance().pushLayer(wall(), {8 + step.x, 8 + step.y, 0});
    // With all eight neighbours walled, an empty result shows that a cone leaves out the blocking
    // tile too, unlike the rays above.
    EXPECT_TRUE(computeAbilityCone(manager, cone, {12, 8, 0}, {8, 8, 0}, 0).empty());
}

} // namespace
