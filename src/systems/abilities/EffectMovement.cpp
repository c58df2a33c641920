// Effects that move creatures on the grid or carry a use further: knockback, pull, a step aside, trading
// places and chaining from one enemy to the next.

#include <algorithm>
#include <cmath>
#include <random>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Health.h"
#include "components/MoveAnimation.h"
#include "components/Moveable.h"
#include "components/Position2D.h"
#include "components/Seen.h"
#include "components/Sight.h"
#include "components/Weapon.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityRange.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/EffectHandlers.h"

namespace {

constexpr float kForcedMoveDuration = 200.0f;
constexpr int kKnockbackHurtMessage = 162;

// The engine has a fixed seed and lives as long as the program, so each run draws the same
// sequence for its side steps.
std::mt19937_64& moveToSideEngine()
{
    static std::mt19937_64 engine(1);
    return engine;
}

// Sets up the picture of the move only; the caller must still change the map and the position. Any
// animation the entity already had is replaced, and the reset keeps its old fields from leaking
// into the new one.
void animateForcedMove(Manager& manager, int entity, const Kelvane::GridPosition& from,
                       const Kelvane::GridPosition& to)
{
    MoveAnimation& animation = manager.getOrAdd<MoveAnimation>(entity);
    animation = MoveAnimation{};
    animation.kind = 1;
    animation.start = from;
    animation.end = to;
    animation.duration = kForcedMoveDuration;
}

// Knockback and pull share the way a creature is shoved off its tile.
void shove(Manager& manager, int entity, const Kelvane::GridPosition& destination)
{
    Position2D& position = manager.getComponent<Position2D>(entity);
    // Taken as a copy before anything moves, because the animation, the layer lookup and the map
    // move below all need the old tile.
    const Kelvane::GridPosition from = position.grid();
    animateForcedMove(manager, entity, from, destination);
    manager.planAgainFromHere(entity);
    RegionMap& map = RegionMap::instance();
    const int topEntity = map.topLayerAt(from).entityId;
    if (TileLayer* top = topEntity != 0 ? map.findLayer(topEntity, from) : nullptr)
        top->moving = true;
    // The creature loses Seen only if the tile's top entity has it as well. When the creature is
    // itself on top, both tests look at the same component.
    if (topEntity != 0 && manager.has<Seen>(topEntity) && manager.has<Seen>(entity))
        manager.removeComponent(entity, Kelvane::componentTypeId<Seen>);
    // The map and the Position2D each record where the creature stands, so both have to change
    // together.
    map.moveEntity(from, destination, entity);
    position.x = destination.x;
    position.y = destination.y;
    position.z = destination.z;
}

// Half the lead of the caster's strength over the target's endurance, at least 1, then scaled.
// Strength 12 against 5 at factor 1 gives 3.5; strength 4 against 8 gives 1. The factor comes
// after the minimum, so 0.5 can bring the harm down to 0.5.
void hurtAgainstObstacle(Manager& manager, int caster, int target, float factor)
{
    const float hurt =
        std::max(1.0f, static_cast<float>(getStrength(manager, caster) - getEndurance(manager, target)) * 0.5f) *
        factor;
    if (manager.has<Health>(target)) {
        Health& health = manager.getComponent<Health>(target);
        // This call stops at 0 and does not kill, so death has to be checked right after it.
        changeHealthWithin(health, -hurt);
        if (health.current <= 0.0f)
            AbilityProcessor::killEntity(manager, caster, target, 0);
    }
    Kelvane::TextLabel line = MessageDatabase::instance().getMessage(kKnockbackHurtMessage);
    line.text = Kelvane::safeFormat(line.text, coloredName(manager, target), hurt);
    MessageLog::instance().add(line);
}

// Without a weapon entity the type comes from the weapon templates, so the immunity test still has
// one to work with.
int knockbackWeaponType(Manager& manager, int weapon)
{
    if (weapon != 0 && manager.has<Weapon>(weapon))
        return manager.getComponent<Weapon>(weapon).weaponType;
    return EntityTemplates::instance().getWeapon("").weaponType;
}

// The candidate of the scan nearest to `from` (a later one wins a tie) and the path to it.
struct ChainStep
{
    // Stays 0 when the scan finds nobody, which ends the chain.
    int entity = 0;
    std::vector<Kelvane::GridPosition> path;
};

// Looks among living actors on the same level for one not yet visited, within range and with an
// open way to it. The original target is left out even if it was never put in the visited set.
ChainStep nearestChainCandidate(Manager& manager, int caster, int target, const std::set<int>& visited,
                                const Kelvane::GridPosition& from, int range)
{
    ChainStep best;
    int bestDistance = std::numeric_limits<int>::max();
    const RegionMap& map = RegionMap::instance();
    for (const int entity : manager.view<Actor, Health>()) {
        if (entity == caster || entity == target || visited.contains(entity) || !manager.has<Position2D>(entity))
            continue;
        const Kelvane::GridPosition tile = manager.getComponent<Position2D>(entity).grid();
        if (tile.z != from.z)
            continue;
        // Diagonal steps cost the same as straight ones: from (2, 2) to (5, 4) is max(3, 2) = 3.
        const int distance = std::max(std::abs(tile.x - from.x), std::abs(tile.y - from.y));
        if (distance > range)
            continue;
        std::vector<Kelvane::GridPosition> path;
        if (distance > 0) {
            path = Kelvane::linePositions(from, tile, range);
            // The last tile is exempt because the candidate itself stands there. The check for an
            // empty path is needed, since stepping back from its end would be undefined.
            const bool open = std::all_of(path.begin(), path.empty() ? path.end() : path.end() - 1,
                                          [&](const Kelvane::GridPosition& p) { return map.isPassable(manager, p, true, true); });
            if (!open)
                continue;
        }
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = {entity, std::move(path)};
            // The first candidate with an open way at distance 1 or less ends the scan, so the
            // rule that later ones win a tie matters from distance 2 on.
            if (distance <= 1)
                break;
        }
    }
    return best;
}

} // namespace

namespace AbilityProcessor {

// Pushes each target along the line from the caster through its tile until something blocks it.
// The answer is true once the push itself is valid, even if every target was immune.
bool applyKnockback(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(use.ability);
    const AbilityEffect* distance = lastModifierOf(modifiers, EffectKind::Knockback);
    const int k = distance ? distance->value.asInt() : 0;
    // Without a caster there is no side to be pushed away from; a negative push is no push.
    if (k <= 0 || use.caster == 0 || !manager.has<Position2D>(use.caster))
        return false;
    const AbilityEffect* percent = lastModifierOf(modifiers, EffectKind::KnockbackDamagePercent);
    const float factor = percent ? percent->value.asFloat() : 1.0f;
    const int weaponType = knockbackWeaponType(manager, use.weapon);
    const Kelvane::GridPosition casterTile = manager.getComponent<Position2D>(use.caster).grid();
    RegionMap& map = RegionMap::instance();
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        const bool immune = isImmuneToEffect(manager, entity, weaponType, static_cast<int>(EffectKind::Knockback));
        logEffectOutcome(EffectKind::Knockback, !immune, coloredName(manager, entity));
        if (immune || !manager.has<Position2D>(entity))
            continue;
        const Kelvane::GridPosition from = manager.getComponent<Position2D>(entity).grid();
        // The aim point lies beyond the target on the side away from the caster: caster (3, 3),
        // target (4, 3) and k = 2 give (6, 3).
        const Kelvane::GridPosition away{from.x + (from.x - casterTile.x) * k, from.y + (from.y - casterTile.y) * k,
                                         from.z + (from.z - casterTile.z) * k};
        Kelvane::GridPosition landing = from;
        for (const Kelvane::GridPosition& step : Kelvane::linePositions(from, away, k)) {
            // A tile with no layers does not count as an obstacle. The first blocked tile hurts
            // once and ends the push, leaving the target on the last landing tile.
            if (map.layerCount(step) > 0 && map.isBlocked(manager, step, true, true)) {
                hurtAgainstObstacle(manager, use.caster, entity, factor);
                break;
            }
            // Steps outside the map are passed over without becoming the landing, so a push at the
            // edge ends on the last tile inside.
            if (map.isInBounds(step))
                landing = step;
        }
        shove(manager, entity, landing);
    }
    return true;
}

bool applyPullTarget(EffectUse& use)
{
    Manager& manager = use.manager;
    if (use.caster == 0 || !manager.has<Position2D>(use.caster))
        return false;
    const int range = getAbilityRange(manager, use.ability, use.weapon);
    const Kelvane::GridPosition casterTile = manager.getComponent<Position2D>(use.caster).grid();
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (!manager.has<Moveable>(entity) || !manager.has<Position2D>(entity))
            continue;
        logEffectOutcome(EffectKind::PullTarget, true, coloredName(manager, use.caster), coloredName(manager, entity));
        const std::vector<Kelvane::GridPosition> line =
            Kelvane::linePositions(manager.getComponent<Position2D>(entity).grid(), casterTile, range);
        // The last position is the caster's own tile.
        if (line.size() > 1)
            shove(manager, entity, line[line.size() - 2]);
    }
    return true;
}

bool applyMoveToSide(Manager& manager, int caster)
{
    if (caster == 0 || !manager.has<Position2D>(caster))
        return false;
    const auto& ring = TileDirections::ring;
    // The ring's size stands for no known facing, and std::find yields the same value for a
    // direction not in the ring. The remainder by 8 below still turns it into valid indices.
    std::size_t facing = ring.size();
    if (manager.has<Sight>(caster)) {
        const glm::ivec2 direction = manager.getComponent<Sight>(caster).facing;
        facing = static_cast<std::size_t>(std::find(ring.begin(), ring.end(), direction) - ring.begin());
    }
    Position2D& position = manager.getComponent<Position2D>(caster);
    const Kelvane::GridPosition here = position.grid();
    RegionMap& map = RegionMap::instance();
    const LocalMap* level = map.levelAt(here.z);
    std::vector<Kelvane::GridPosition> candidates;
    // Two places either way in a ring of eight is a quarter turn: facing 1 gives sides 7 and 3.
    for (const std::size_t side : {(facing + 6) % 8, (facing + 2) % 8}) {
        const Kelvane::GridPosition tile{here.x + ring[side].x, here.y + ring[side].y, here.z};
        if (level != nullptr && map.isInBounds(tile) && level->canEnter(manager, tile, true, true))
            candidates.push_back(tile);
    }
    // Having no free side still counts as carried out; the caster simply stays.
    if (candidates.empty())
        return true;
    Kelvane::shuffleList(moveToSideEngine(), candidates);
    const Kelvane::GridPosition destination = candidates.back();
    // The layer is looked up by the old tile, so it must be marked before the map moves the
    // caster.
    if (TileLayer* layer = map.findLayer(caster, here))
        layer->moving = true;
    map.moveEntity(here, destination, caster);
    animateForcedMove(manager, caster, here, destination);
    position.x = destination.x;
    position.y = destination.y;
    return true;
}

// Carries the player's use from enemy to enemy, adding each stretch of path to
// use.targetPositions, which whoever holds the use sees afterwards. Uses by other casters do not
// chain.
bool applyChain(EffectUse& use)
{
    Manager& manager = use.manager;
    if (use.caster == 0 || use.caster != abilityPlayerEntity())
        return false;
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    const AbilityEffect* chain = lastModifierOf(collected, EffectKind::Chain);
    int jumps = chain ? chain->value.asInt() : 0;
    const bool lunging =
        hasAbilityModifier(use.ability, EffectKind::Charge) || hasAbilityModifier(use.ability, EffectKind::Lunge);
    const std::vector<int> allowed = chainTargetTypes();
    if (std::find(allowed.begin(), allowed.end(), use.ability.target) == allowed.end())
        return false;
    Kelvane::GridPosition current;
    // The chain starts where the use ended, or at the caster if it had no positions.
    if (!use.targetPositions.empty())
        current = use.targetPositions.back();
    else if (manager.has<Position2D>(use.caster))
        current = manager.getComponent<Position2D>(use.caster).grid();
    else
        return false;
    const int range = getAbilityRange(manager, use.ability, use.weapon);
    std::set<int> visited;
    if (use.target != 0)
        visited.insert(use.target);
    while (jumps > 0) {
        ChainStep best = nearestChainCandidate(manager, use.caster, use.target, visited, current, range);
        if (best.entity == 0)
            break;
        // Marked before the path is examined, so a candidate skipped below is not found again and
        // the loop is sure to end.
        visited.insert(best.entity);
        // A charge or lunge stops short of the enemy's own tile. If that leaves no path, the
        // candidate is passed over without spending a jump.
        if (lunging && !best.path.empty())
            best.path.pop_back();
        if (best.path.empty())
            continue;
        use.targetPositions.insert(use.targetPositions.end(), best.path.begin(), best.path.end());
        manager.animationQueue.push_back(makeAbilityAnimation(use.ability.animation, current, best.path, use.caster));
        // The next search starts from the end of this stretch, not from the caster, so a chain can
        // reach well beyond the ability's range.
        current = best.path.back();
        --jumps;
    }
    return true;
}

bool applyTradePlaces(Manager& manager, int caster, int target)
{
    if (target == 0 || !manager.has<Moveable>(target))
        return false;
    if (target == caster) {
        logEffectOutcome(EffectKind::TradePlaces, false);
        return false;
    }
    if (caster == 0 || !manager.has<Position2D>(caster) || !manager.has<Position2D>(target))
        return false;
    // Both tiles are copied before either creature moves, since the first move overwrites the
    // caster's position.
    const Kelvane::GridPosition c = manager.getComponent<Position2D>(caster).grid();
    const Kelvane::GridPosition t = manager.getComponent<Position2D>(target).grid();
    if (manager.has<Sight>(caster)) {
        Sight& sight = manager.getComponent<Sight>(caster);
        // The signs point from the target's old tile back to the caster's, so after the swap the
        // caster faces the target: c (5, 3) and t (2, 3) give (1, 0).
        const glm::ivec2 facing{(c.x > t.x) - (c.x < t.x), (c.y > t.y) - (c.y < t.y)};
        sight.facing = facing;
        sight.desiredFacing = facing;
        sight.fovDirty = true;
    }
    relocateEntity(manager, caster, manager.getComponent<Position2D>(caster), t);
    manager.getComponent<Moveable>(target).setGrid(c);
    RegionMap& map = RegionMap::instance();
    // Read after the caster has been relocated to this tile, so the top entity may differ from the
    // one before the swap.
    const int topEntity = map.topLayerAt(t).entityId;
    if (TileLayer* top = topEntity != 0 ? map.findLayer(topEntity, t) : nullptr)
        top->moving = false;
    // The target is moved from its old tile t; its Position2D is then written by hand, whereas
    // relocateEntity was handed the caster's.
    map.moveEntity(t, c, target);
    Position2D& position = manager.getComponent<Position2D>(target);
    position.x = c.x;
    position.y = c.y;
    position.z = c.z;
    return true;
}

} // namespace AbilityProcessor
