// The tiles an ability reaches: its area shapes and its cone.

#include <algorithm>
#include <array>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/map/TileDirections.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/Manager.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/AbilityRange.h"

namespace {

// Turns an ability's area settings into lists of map tiles. computeAbilityArea lays a wall,
// square, disc or ring around a centre and falls back to the origin tile, while computeAbilityCone
// fans lines out from the origin and may return nothing. Both read their settings from the
// ability's own effects through ownLastValue. Disc, ring and cone walk lines that stopsAreaRay can
// cut short; the wall and the square skip that test.
constexpr int kDiscShape = 1;
constexpr int kWallShape = 2;
constexpr int kSquareShape = 3;
constexpr int kRingShape = 4;
constexpr int kBreakAtSightBlock = 1;
constexpr int kBreakAtBlocked = 2;
constexpr int kBlockedCreaturesFlag = 4;

// The last entry of the type among the ability's own modifiers; 0 when it has none.
int ownLastValue(const Ability& ability, EffectKind type)
{
    int value = 0;
    for (const AbilityEffect& effect : ability.effects) {
        if (effect.kind == type)
            value = effect.value.asInt();
    }
    return value;
}

// The flags are bits: 1 stops at tiles that block the line, 2 at blocked tiles, and 4 only refines
// 2 by switching on the creature argument of isBlocked. A value of 6 tests blocking with that
// argument set, while 4 alone, like 0, stops nothing.
bool stopsAreaRay(Manager& manager, const Kelvane::GridPosition& tile, int breakFlags)
{
    const RegionMap& map = RegionMap::instance();
    return ((breakFlags & kBreakAtSightBlock) != 0 && map.blocksLine(tile)) ||
           ((breakFlags & kBreakAtBlocked) != 0 &&
            map.isBlocked(manager, tile, (breakFlags & kBlockedCreaturesFlag) != 0, true));
}

// Lines from one start share tiles, so duplicates are dropped here and the order of first arrival
// is kept.
void appendOnce(std::vector<Kelvane::GridPosition>& tiles, const Kelvane::GridPosition& tile)
{
    if (std::find(tiles.begin(), tiles.end(), tile) == tiles.end())
        tiles.push_back(tile);
}

std::vector<Kelvane::GridPosition> wallTiles(const Kelvane::GridPosition& centre, const Kelvane::GridPosition& origin,
                                             int reach)
{
    std::vector<Kelvane::GridPosition> tiles{centre};
    const glm::ivec2 offset{centre.x - origin.x, centre.y - origin.y};
    const auto& directions = TileDirections::eight2D;
    const auto facing = std::find(directions.begin(), directions.end(), offset);
    // The offset must equal a table entry exactly. A centre on the origin, or one that matches no
    // entry, gives a wall of the centre tile alone.
    if (facing == directions.end())
        return tiles;
    const auto index = static_cast<std::size_t>(facing - directions.begin());
    // The two arms use the entries two and six places further round the table, which lie opposite
    // each other when it runs in a circle. Index 7 gives 1 and 5.
    for (const std::size_t side : std::array<std::size_t, 2>{(index + 2) % 8, (index + 6) % 8}) {
        for (int j = 1; j <= reach; ++j)
            tiles.push_back(centre + Kelvane::GridPosition(directions[side] * j, 0));
    }
    return tiles;
}

} // namespace

std::vector<Kelvane::GridPosition> computeAbilityArea(Manager& manager, const Ability& ability,
                                                      const Kelvane::GridPosition& centre,
                                                      const Kelvane::GridPosition& origin)
{
    const int shape = ownLastValue(ability, EffectKind::AoeShape);
    const int breakFlags = ownLastValue(ability, EffectKind::AoeBreak);
    const int reach = ownLastValue(ability, EffectKind::AoeRange);
    std::vector<Kelvane::GridPosition> tiles;
    if (shape == kWallShape) {
        tiles = wallTiles(centre, origin, reach);
    } else if (shape == kSquareShape) {
        // Both ends are included, so a reach of 2 gives 5 by 5 tiles and a reach of 0 the centre
        // alone.
        for (int x = centre.x - reach; x <= centre.x + reach; ++x) {
            for (int y = centre.y - reach; y <= centre.y + reach; ++y)
                tiles.emplace_back(x, y, centre.z);
        }
    } else if (shape == kDiscShape || shape == kRingShape) {
        const Kelvane::PositionList candidates = shape == kDiscShape
                                                     ? Kelvane::discPositions(centre, reach - 1)
                                                     : Kelvane::circlePositions(centre, reach - 1);
        // A blast around its caster spares the caster's own tile.
        const bool centreExcluded = shape == kRingShape ||
                                    (ability.hasEffect(EffectKind::Damage) &&
                                     ability.target == static_cast<int>(AbilityTarget::AoeSelf));
        for (const Kelvane::GridPosition& candidate : candidates) {
            if (candidate == centre)
                continue;
            for (const Kelvane::GridPosition& tile : Kelvane::linePositions(centre, candidate, reach)) {
                // The tile is added before the test, so the one that stops the ray still belongs
                // to the area. The cone tests first and leaves it out.
                appendOnce(tiles, tile);
                if (stopsAreaRay(manager, tile, breakFlags))
                    break;
            }
        }
        if (!centreExcluded)
            tiles.push_back(centre);
    }
    // Covers an unknown or absent shape as well as a shape without tiles, so the result holds at
    // least one tile.
    if (tiles.empty())
        tiles.push_back(origin);
    return tiles;
}

std::vector<Kelvane::GridPosition> computeAbilityCone(Manager& manager, const Ability& ability,
                                                      const Kelvane::GridPosition& target,
                                                      const Kelvane::GridPosition& origin, int weapon)
{
    const int breakFlags = ownLastValue(ability, EffectKind::AoeBreak);
    const int range = getAbilityRange(manager, ability, weapon);
    std::vector<Kelvane::GridPosition> tiles;
    for (const Kelvane::GridPosition& end : Kelvane::conePositions(origin, target, range, 45.0f)) {
        // Each line is walked outward from the origin, so a stop hides only what lies behind it on
        // that line; another line may still reach those tiles.
        for (const Kelvane::GridPosition& tile : Kelvane::linePositions(origin, end, range)) {
            if (stopsAreaRay(manager, tile, breakFlags))
                break;
            appendOnce(tiles, tile);
        }
    }
    return tiles;
}

std::vector<int> chainTargetTypes()
{
    return {4, 6, 2, 14, 18, 1};
}
