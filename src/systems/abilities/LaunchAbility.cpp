// Turning an allowed use into something on the map: the tiles it reaches by its target type, a lunge
// or charge that needs room, its animation handed to the queue, and a use turned back by deflection.

#include <algorithm>

#include "Kelvane/map/GridShapes.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Effects.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Weapon.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/AbilityRange.h"
#include "systems/abilities/UseAbility.h"
#include "systems/abilities/UseAbilityLog.h"

namespace {

using LaunchTarget = AbilityTarget;

// Compares as plain numbers because Ability::target is stored as an int; a value that is no
// AbilityTarget matches nothing.
bool launchTypeIn(int type, std::initializer_list<LaunchTarget> types)
{
    return std::any_of(types.begin(), types.end(), [type](LaunchTarget t) { return static_cast<int>(t) == type; });
}

// An entity of 0 marks a particle that draws no entity. launchAbility uses this to decide whether
// a creature's animation has to be shown.
bool carriesEntity(const AbilityAnimation& animation)
{
    return std::any_of(animation.steps.begin(), animation.steps.end(),
                       [](const AnimationParticle& particle) { return particle.entity != 0; });
}

// The reach of lines: the ability in use, else the one selected; 1 when neither is set.
int lineRange(Manager& manager, const AbilityUser& user)
{
    // With usedSlot at -1 and selectedSlot at 2, slot 2 is measured. Slots below 0 mean unset and
    // must not reach abilityInSlot.
    const int slot = user.usedSlot >= 0 ? user.usedSlot : user.selectedSlot;
    if (slot < 0)
        return 1;
    return getAbilityRange(manager, user.abilityInSlot(slot), user.weapon);
}

// Never returns an empty list, so the line types in loadAbility always have a last tile to build
// an area around or to append to the targets.
Kelvane::PositionList lineOrStart(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to, int range)
{
    Kelvane::PositionList line = Kelvane::linePositions(from, to, range);
    if (line.empty())
        line.push_back(from);
    return line;
}

} // namespace

// Works out two things from one aim: the tiles that are hit, kept in user.targetPositions, and the
// path the animation takes, kept in user.castAnimation. A shortened or widened copy of one must
// not leak into the other, so the order of the steps below matters.
bool UseAbility::loadAbility(int entity, AbilityUser& user)
{
    // A creature's use comes through here again on each update while its animation plays. Loading
    // it twice would append or recompute its tiles, and for a deflected use it would overwrite the
    // way back set by deflectAbility.
    if (user.animationQueued || user.deflected)
        return true;
    const Ability ability = user.currentAbility();
    const Kelvane::GridPosition caster = manager->getComponent<Position2D>(entity).grid();
    // The last tile in targetPositions is the one aimed at. A target entity that has a position
    // overrides it, so a target that moved since the action was queued is aimed at where it stands
    // now.
    Kelvane::GridPosition target = user.targetPositions.empty() ? caster : user.targetPositions.back();
    const int targetEntity = user.targetEntity;
    if (targetEntity != 0 && manager->has<Name>(targetEntity) && manager->has<Position2D>(targetEntity))
        target = manager->getComponent<Position2D>(targetEntity).grid();

    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    bool rollback = false;
    bool charge = false;
    // Returns false so that callers can pass it straight on. The whole action queue goes, not only
    // the use, so actions planned to follow it are dropped too.
    const auto failLoad = [&] {
        user.usedSlot = -1;
        manager->getComponent<Actor>(entity).actionQueue.clear();
        return false;
    };
    // Rollback only sets a flag and lets the search go on, while the first Lunge or Charge settles
    // the matter and ends the loop.
    for (const AbilityEffect& modifier : modifiers) {
        if (modifier.kind == EffectKind::Rollback) {
            rollback = true;
            continue;
        }
        if (modifier.kind != EffectKind::Lunge && modifier.kind != EffectKind::Charge)
            continue;
        // The line is measured with a fixed limit of 100 and not with the ability's range, as only
        // the room between caster and target matters here. At least three tiles are required: with
        // exactly three, a lunge lands on index 1, the tile before the last.
        const Kelvane::PositionList line = Kelvane::linePositions(caster, target, 100);
        if (line.size() < 3) {
            useLog(UseLogLevel::Warn, "UseAbility: Can't lunge or charge, distance too short {}", line.size());
            return failLoad();
        }
        if (modifier.kind == EffectKind::Charge) {
            charge = true;
            break;
        }
        // A lunge lands in front of its target.
        target = line[line.size() - 2];
        const RegionMap& region = RegionMap::instance();
        const LocalMap* level = region.levelAt(target.z);
        // The order counts: the level may be null, so it is tested before canEnter is called on
        // it.
        if (!level || !region.isInBounds(target) || !level->canEnter(*manager, target, true, true)) {
            useLog(UseLogLevel::Warn, "UseAbility: Can't lunge on collidable at {},{}", target.x, target.y);
            return failLoad();
        }
        break;
    }

    using T = LaunchTarget;
    const int type = ability.target;
    const int range = lineRange(*manager, user);
    Kelvane::GridPosition origin = caster;
    Kelvane::PositionList list;
    // From here the target type alone decides the tiles. The origin stays at the caster except for
    // AoeTile, whose animation starts at the target.
    if (launchTypeIn(type, {T::Any, T::Tile, T::Health, T::Corpse, T::NonActor, T::Actor})) {
        list = {target};
    } else if (type == static_cast<int>(T::Self)) {
        // A rollback on oneself keeps the tiles already stored in the use; without it the caster's
        // own tile is the only one.
        list = rollback ? user.targetPositions : Kelvane::PositionList{caster};
    } else if (launchTypeIn(type, {T::Line, T::AoeTarget, T::LineCone, T::LineHealth})) {
        list = lineOrStart(caster, target, range);
    } else if (type == static_cast<int>(T::AoeSelf)) {
        list = computeAbilityArea(*manager, ability, caster, caster);
    } else if (type == static_cast<int>(T::AoeTile)) {
        list = computeAbilityArea(*manager, ability, target, caster);
        origin = target;
    } else if (type == static_cast<int>(T::Cone)) {
        list = computeAbilityCone(*manager, ability, target, caster, user.weapon);
        if (list.empty())
            list = {target};
    } else if (type == static_cast<int>(T::BackAndForth)) {
        list = Kelvane::linePositions(caster, target, range);
        // Mirrors the target through the caster for the second half of the line. A caster at 5,5
        // aiming at 7,6 gets 10-7 and 10-6, so the way back runs towards 3,4.
        const Kelvane::GridPosition mirrored{2 * caster.x - target.x, 2 * caster.y - target.y, caster.z};
        const Kelvane::PositionList back = Kelvane::linePositions(caster, mirrored, range);
        list.insert(list.end(), back.begin(), back.end());
    }
    // These types replace the aimed tile with everything they reach. LineHealth only adds the end
    // of its line, so that the last entry is the tile where the line stopped. The single-tile
    // types leave the stored targets as they were.
    if (launchTypeIn(type, {T::Line, T::AoeTarget, T::AoeSelf, T::Cone, T::LineCone, T::BackAndForth}))
        user.targetPositions = list;
    else if (type == static_cast<int>(T::LineHealth) && !list.empty())
        user.targetPositions.push_back(list.back());

    // A copy, since a charge shortens the path while the list must keep the target's tile for the
    // hit and for any area below.
    Kelvane::PositionList path = list;
    if (charge) {
        // The charger stops in front of its target.
        if (!path.empty())
            path.pop_back();
        // A single-tile type such as Actor has only the target in its list, so dropping it leaves
        // nothing to run along. The line from the caster is then built anew and its last tile
        // dropped instead.
        if (path.empty()) {
            path = Kelvane::linePositions(caster, target, range);
            if (!path.empty())
                path.pop_back();
        }
    }
    // Built before the list may be turned into an area: the animation follows the flight to the
    // target and not the tiles of the blast.
    user.castAnimation = makeAbilityAnimation(ability.animation, origin, path, entity);

    const bool hasArea = hasAbilityModifier(ability, EffectKind::AoeRange);
    // An AoeRange modifier turns types that otherwise reach a tile or a line into areas. For an
    // AoeTarget line the area is centred on the line's last tile, where it stopped, and then
    // replaces the line as the tiles hit.
    const bool areaType = launchTypeIn(type, {T::AoeTarget, T::AoeTile}) ||
                          (hasArea && launchTypeIn(type, {T::Any, T::Tile, T::Health, T::Corpse, T::NonActor,
                                                          T::Actor, T::LineHealth, T::BackAndForth}));
    if (areaType && !list.empty()) {
        useLog(UseLogLevel::Info, "UseAbility: Loading aoe for damage");
        list = computeAbilityArea(*manager, ability, list.back(), caster);
        user.targetPositions = list;
    }
    useLog(UseLogLevel::Trace, "UseAbility: Ability loaded {}, target {}, path size {}", ability.name,
           user.targetEntity, user.targetPositions.size());
    return true;
}

// Called on each update until it answers true. The first call queues the animation and later ones
// only look whether it is still waiting in the manager's queue. The player's tiles and animation
// must already be in place, as nothing is loaded for the player here.
bool UseAbility::launchAbility(int entity, AbilityUser& user)
{
    const bool isPlayer = entity == playerEntityId;
    if (!isPlayer && !loadAbility(entity, user))
        return false;
    // An empty animation id means there is nothing to show; the use then passes at once through
    // the early return below.
    if (!user.animationQueued && !user.castAnimation.id.empty()) {
        queueWeaponAttack(entity, user);
        if (isPlayer) {
            manager->animationQueue.push_back(user.castAnimation);
            if (manager->has<Player>(entity))
                manager->getComponent<Player>(entity).state = PlayerState::Normal;
            // Animations collected on the user follow the cast animation in their own order, and
            // the user's queue is left empty so that they are not queued again.
            while (!user.animationQueue.empty()) {
                manager->animationQueue.push_back(std::move(user.animationQueue.front()));
                user.animationQueue.pop_front();
            }
        } else {
            const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
            // A creature's use is shown only where the player looks, unless it carries the creature.
            if (carriesEntity(user.castAnimation) || RegionMap::instance().isOpenToBelow(own))
                manager->animationQueue.push_back(user.castAnimation);
        }
        // Set even when a creature's animation was not shown. In that case nothing of that id
        // needs to be waited for, and the use can go on in the same update.
        user.animationQueued = true;
    }
    const std::string& name = user.castAnimation.id;
    if (name.empty())
        return true;
    // Played means gone from the queue. The search goes by id, so the use waits as long as an
    // animation of that id is queued.
    return std::none_of(manager->animationQueue.begin(), manager->animationQueue.end(),
                        [&name](const AbilityAnimation& queued) { return queued.id == name; });
}

// Adds a weapon's attack animation to abilities whose range is -1, and only when that range comes
// out above 1 with a weapon that is not a bow, crossbow or improvised one. Being unarmed does not
// stop the queued action, only the animation.
void UseAbility::queueWeaponAttack(int entity, AbilityUser& user)
{
    const Ability& ability = user.currentAbility();
    if (ability.range != -1)
        return;
    const int slot = user.usedSlot >= 0 ? user.usedSlot : user.selectedSlot;
    if (slot < 0 || getAbilityRange(*manager, user.abilityInSlot(slot), user.weapon) <= 1)
        return;
    const bool armed = user.weapon != 0 && manager->has<Weapon>(user.weapon);
    const int weaponType = armed ? manager->getComponent<Weapon>(user.weapon).weaponType : Combat::kNoWeapon;
    if (weaponType == Combat::kBow || weaponType == Combat::kCrossbow || weaponType == Combat::kImprovised)
        return;
    Actor& actor = manager->getComponent<Actor>(entity);
    // A creature's use already stands at the front of its queue, so it is not added twice. The
    // player's use starts from a slot and may have no such action yet.
    if (actor.actionQueue.empty() || actor.actionQueue.front().type != ActionType::UseAbility) {
        // A use aimed at nothing in particular has no tile to fly to.
        const Kelvane::GridPosition at = user.targetPositions.empty() ? Kelvane::noPosition : user.targetPositions.back();
        actor.actionQueue.emplace_back(ActionType::UseAbility, "AbilityDamage", 0, at);
    }
    if (armed) {
        queueAttackAnimation(*manager, manager->getComponent<Weapon>(user.weapon), actor,
                             manager->getComponent<Position2D>(entity).grid(), 0, 0.0f);
    }
}

// Turns the use round instead of applying it: it is given a new animation and new tiles leading to
// the caster, and useOne ends the turn. The next update launches it again from there.
bool UseAbility::deflectAbility(int entity, const Ability& ability, int targetEntity)
{
    if (targetEntity == 0 || !manager->has<Effects>(targetEntity))
        return false;
    if (!manager->getComponent<Effects>(targetEntity).hasEffectKind(EffectKind::MagicDeflection,
                                                                     WorldClock::instance().minute))
        return false;
    AbilityUser& user = manager->getComponent<AbilityUser>(entity);
    const Kelvane::GridPosition caster = manager->getComponent<Position2D>(entity).grid();
    // Where the way back starts: the last tile aimed at, else the deflector's own tile, else the
    // caster's.
    Kelvane::GridPosition last = caster;
    if (!user.targetPositions.empty())
        last = user.targetPositions.back();
    else if (manager->has<Position2D>(targetEntity))
        last = manager->getComponent<Position2D>(targetEntity).grid();
    using T = LaunchTarget;
    // Single-tile types come back on the caster's tile, and lines run in reverse from the point of
    // deflection. Other types keep an empty path, so no tiles remain to be hit.
    Kelvane::PositionList path;
    if (launchTypeIn(ability.target, {T::Any, T::Tile, T::Health, T::Actor}))
        path = {caster};
    else if (launchTypeIn(ability.target, {T::Line, T::LineHealth}))
        path = Kelvane::linePositions(last, caster, 100);
    // The two flags work together: deflected keeps loadAbility from rebuilding the tiles, and
    // clearing animationQueued lets launchAbility queue the animation of the way back.
    user.deflected = true;
    user.castAnimation = makeAbilityAnimation(ability.animation, last, path, targetEntity);
    user.animationQueued = false;
    user.targetPositions = path;
    // Turned back, the use no longer touches the one who deflected it: only the tiles count.
    user.targetEntity = 0;
    return true;
}
