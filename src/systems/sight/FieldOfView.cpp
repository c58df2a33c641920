/*
 * Rebuilds the region's light and visibility around one entity when its Sight is marked dirty. The
 * order in computeFor matters: the reset comes first, then the lit sources write the light, and
 * the forward view and the look behind read it. Both kinds of pass go through castLight, which
 * either adds to the level's light array or consults it to decide what to reveal. The results live
 * in the shared RegionMap, so computing for another entity replaces them.
 */
#include "systems/sight/FieldOfView.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/map/TileDirections.h"
#include "components/Actor.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/LightSource.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/DayNight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/movement/MovementRules.h"
#include "systems/sight/SightLevel.h"

namespace {

bool fullVisionEffect(const Effects& effects)
{
    for (const ActiveEffect& effect : effects.activeEffects)
        for (const AbilityEffect& modifier : effect.ability.effects)
            if (modifier.kind == EffectKind::FullVision &&
                (modifier.value.asInt() == 1 || modifier.value.asFloat() == 1.0f))
                return true;
    return false;
}

// Either the entity's own Sight or that of a worn item lifts the penalty; slots from
// kWornSlotCount on are not looked at.
bool ignoresInfravisionPenalty(Manager& manager, int entity, const Sight& sight)
{
    if (sight.ignoreInfraPenalty)
        return true;
    if (!manager.has<Equipment>(entity))
        return false;
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        const int item = static_cast<int>(equipment.slots[slot]);
        if (item != 0 && manager.has<Sight>(item) && manager.getComponent<Sight>(item).ignoreInfraPenalty)
            return true;
    }
    return false;
}

} // namespace

int FieldOfView::update(float)
{
    // While paused the dirty flag stays set, so the recompute waits for the first update after the
    // pause.
    if (MovementRules::inputPaused(*manager))
        return 0;
    computeFor(playerEntityId);
    return 1;
}

int FieldOfView::sightRange(int entity, const Sight& sight, const Kelvane::GridPosition& origin, bool roundUp) const
{
    const WorldClock& clock = WorldClock::instance();
    int range = getSightRange(*manager, entity, sight, clock.minute);
    // A range of 7 becomes 4 rounded up and 3 rounded down. A floor mark on the origin tile keeps
    // the full range even by day.
    if (sight.infravision && isDay(clock) && !RegionMap::instance().hasFloorMark(origin) &&
        !ignoresInfravisionPenalty(*manager, entity, sight))
        range = roundUp ? (range + 1) / 2 : range / 2;
    return range;
}

void FieldOfView::computeFor(int entity)
{
    if (!manager->has<Sight>(entity) || !manager->has<Position2D>(entity))
        return;
    Sight& sight = manager->getComponent<Sight>(entity);
    if (!sight.fovDirty)
        return;
    RegionMap& region = RegionMap::instance();
    const Kelvane::GridPosition origin = manager->getComponent<Position2D>(entity).grid();
    // Lights add to what a tile already holds, so without this reset each recompute would brighten
    // the map further.
    region.resetLightAndVisibility();
    std::vector<glm::ivec3> blind;
    blindSpots(entity, sight, blind);
    // The casts start at row 1 and never meet the origin, so the viewer's own tile is revealed
    // here.
    region.revealTile(*manager, origin);
    const Kelvane::GridPosition previousLevel = region.currentLevel;
    // Holds the viewer's level during the casts; the old value is put back at the end, so no
    // return may come in between.
    region.currentLevel = {0, 0, origin.z};
    const int range = sightRange(entity, sight, origin, true);

    for (int light : manager->view<LightSource, Position2D>()) {
        const LightSource& source = manager->getComponent<LightSource>(light);
        if (!source.lit)
            continue;
        const Kelvane::GridPosition at = lightPosition(light);
        if (at == Kelvane::noPosition)
            continue;
        for (const Octant& octant : kOctants) {
            // The cast skips the source's own tile too, so it is lit here; the cap at 1 makes the
            // repeats over the octants harmless.
            if (LocalMap* level = region.levelAt(at.z); level && region.isInBounds(at)) {
                float& light = level->light[static_cast<std::size_t>(at.x + at.y * level->width())];
                light = std::min(1.0f, light + 1.0f);
            }
            castLight(at, source.range, 1, 1.0f, 0.0f, octant, {}, true, false);
        }
    }
    for (const Octant& octant : kOctants)
        castLight(origin, range, 1, 1.0f, 0.0f, octant, blind, false, sight.infravision);
    lookBehind(entity, sight, origin, blind, range);
    // The tiles at the viewer's back are blind to its eyes, not to its elbows: whatever stands close
    // enough to strike it is shown.
    for (const glm::ivec3& step : blind)
        region.revealTile(*manager, {origin.x + step.x, origin.y + step.y, origin.z});
    region.currentLevel = previousLevel;
    sight.fovDirty = false;
}

void FieldOfView::blindSpots(int entity, const Sight& sight, std::vector<glm::ivec3>& blind) const
{
    blind.clear();
    if (sight.threesixty)
        return;
    // Race passives are among the passives in force, so one lookup answers for both.
    if (SkillDatabase::instance().findPassiveWithEffect(*manager, entity, PassivePropertyKind::FullSight, 9)
            .hasProperty(PassivePropertyKind::FullSight))
        return;
    if (manager->has<Effects>(entity) && fullVisionEffect(manager->getComponent<Effects>(entity)))
        return;
    const auto& ring = TileDirections::ring3;
    const glm::ivec3 facing{sight.desiredFacing.x, sight.desiredFacing.y, 0};
    const auto found = std::find(ring.begin(), ring.end(), facing);
    // A facing that is not in the ring leaves the list empty, which counts as seeing all around.
    if (found == ring.end())
        return;
    // Steps 3 to 5 further round the ring of eight are the opposite direction and its two
    // neighbours: for index 6 they are 1, 2 and 3.
    const int i = static_cast<int>(found - ring.begin());
    for (int behind = 3; behind <= 5; ++behind)
        blind.push_back(ring[static_cast<std::size_t>((i + behind) % 8)]);
}

void FieldOfView::castLight(const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                            const Octant& octant, const std::vector<glm::ivec3>& blind, bool lightMode,
                            bool seeAll)
{
    RegionMap& region = RegionMap::instance();
    const SightLevel sightLevel(region, origin.z);
    LocalMap* level = region.levelAt(origin.z);
    const float radiusSquared = static_cast<float>(radius * radius);
    auto look = [&](const Kelvane::GridPosition& tile, int x, int y) {
        if (lightMode) {
            if (!level || !sightLevel.holds(tile))
                return;
            // The octant's turn keeps the distance: x² + y² is the row's dx² + j².
            const float distance = static_cast<float>(x * x + y * y);
            // Light falls off with the squared distance: with radius 5, a tile 3 away gains 1 -
            // 9/25 = 0.64 on top of what other sources gave.
            float& light = level->light[static_cast<std::size_t>(tile.x + tile.y * level->width())];
            light = std::clamp(light + 1.0f - distance / radiusSquared, 0.0f, 1.0f);
        } else if (seeAll || sightLevel.lightAt(tile) > kSeeingLight || std::max(std::abs(x), std::abs(y)) == 1) {
            // Infravision needs no light, and the tiles next to the viewer, diagonals included,
            // are revealed even in the dark.
            region.revealTile(*manager, tile);
        }
    };
    auto cell = [&](const Kelvane::GridPosition& tile, int x, int y, bool withinRadius) {
        if (withinRadius)
            look(tile, x, y);
        return sightLevel.blocksLine(tile);
    };
    shadowCast(origin, radius, row, start, end, octant, blind, cell);
}

Kelvane::GridPosition FieldOfView::lightPosition(int light) const
{
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(light).grid();
    if (own != Kelvane::noPosition)
        return own;
    // A light without a place of its own is searched for in the carriers' worn slots; in any other
    // slot it yields no position and computeFor skips it.
    for (int carrier : manager->view<Equipment, Actor>()) {
        const Equipment& equipment = manager->getComponent<Equipment>(carrier);
        const auto end = equipment.slots.begin() + static_cast<std::ptrdiff_t>(kWornSlotCount);
        if (std::find(equipment.slots.begin(), end, static_cast<std::uint32_t>(light)) != end &&
            manager->has<Position2D>(carrier))
            return manager->getComponent<Position2D>(carrier).grid();
    }
    return Kelvane::noPosition;
}

void FieldOfView::lookBehind(int entity, const Sight& sight, const Kelvane::GridPosition& origin,
                             const std::vector<glm::ivec3>& blind, int range)
{
    if (blind.empty())
        return;
    const Passive& passive = SkillDatabase::instance().findPassiveWithEffect(
        *manager, entity, PassivePropertyKind::SightBehind, 9);
    int factor = 0;
    bool found = false;
    for (const PassiveProperty& property : passive.properties)
        if (property.kind == PassivePropertyKind::SightBehind) {
            factor = property.value.asInt();
            found = true;
        }
    if (!found)
        return;
    // The directions in front serve as the blind list here, so an octant stops once its first row
    // meets one, and only tiles behind are scanned, out to range times factor. A factor of 0 scans
    // nothing.
    std::vector<glm::ivec3> front;
    for (const glm::ivec3& step : TileDirections::ring3)
        if (std::find(blind.begin(), blind.end(), step) == blind.end())
            front.push_back(step);
    for (const Octant& octant : kOctants)
        castLight(origin, range * factor, 1, 1.0f, 0.0f, octant, front, false, sight.infravision);
}
