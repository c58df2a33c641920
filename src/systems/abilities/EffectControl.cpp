// Effects on a creature's mind and body: corruption, challenges, commands to the player's followers,
// stuns, pinning down and disarming.

#include <algorithm>
#include <cfloat>
#include <random>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Controlled.h"
#include "components/Equipment.h"
#include "components/Moveable.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Summon.h"
#include "components/Temporary.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/Skill.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/EffectHandlers.h"
#include "systems/items/ItemHelper.h"

namespace {

// Weapon slots a disarm may empty, most likely first.
constexpr std::array<int, 4> kDisarmSlots{8, 7, 17, 16};

// One engine for the whole run, seeded with 1 on first use, so the same series of commands
// shuffles the same way in each run. Disarming has its own engine, so neither shifts the other's
// draws.
std::mt19937_64& commandEngine()
{
    static std::mt19937_64 engine(1);
    return engine;
}

// Seeded and kept like commandEngine, but drawn from only when a disarm picks a slot.
std::mt19937_64& disarmEngine()
{
    static std::mt19937_64 engine(1);
    return engine;
}

// Empties the queue so that the entity does not carry on with a plan made before the effect;
// without an Actor there is nothing to empty.
void dropActions(Manager& manager, int entity)
{
    if (manager.has<Actor>(entity))
        manager.getComponent<Actor>(entity).actionQueue.clear();
}

bool hasAllyTag(const ArtificialIntelligence& mind, const std::string& tag)
{
    return std::find(mind.allies.begin(), mind.allies.end(), tag) != mind.allies.end();
}

bool tileSeen(Manager& manager, int entity)
{
    return manager.has<Position2D>(entity) &&
           RegionMap::instance().isOpenToBelow(manager.getComponent<Position2D>(entity).grid());
}

} // namespace

// Moves the entity's own time forward, from 50 to 53 for a loss of 3 minutes. For the player the
// world clock advances by the same amount.
void loseEffectTime(Manager& manager, int entity, float minutes)
{
    if (manager.has<Actor>(entity))
        manager.getComponent<Actor>(entity).time += minutes;
    // The player's lost time lets the rest of the world act.
    if (entity != 0 && entity == abilityPlayerEntity())
        WorldClock::instance().advance(minutes);
}

namespace AbilityProcessor {

// Runs a contest of wills for each target and puts the losers under the caster's control. The
// player as a target always resists, with a failure line.
bool applyCorrupt(EffectUse& use)
{
    Manager& manager = use.manager;
    // Without a caster the ability's count stands in for a will: a count of 1 gives 10, a count of
    // 3 gives 22.
    const int will = use.caster != 0 ? getWillpower(manager, use.caster) : 6 * use.ability.count + 4;
    const int player = abilityPlayerEntity();
    const std::string label = casterLabel(manager, use.caster, {});
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (entity == player) {
            logEffectOutcome(EffectKind::Corrupt, false, coloredName(manager, entity));
            continue;
        }
        // All three numbers are drawn before the target is checked, so each target but the player
        // uses up the same number of draws, even one that cannot be taken.
        const int a = Kelvane::randomInt(1, 10);
        const int b = Kelvane::randomInt(1, 10);
        const int c = Kelvane::randomInt(1, 100);
        // Equal wills and equal draws give 70, and each point of difference is worth 3. A will of
        // 12 with b at 7 against a will of 10 with a at 4 gives 3 * 5 + 70 = 85, which succeeds
        // while c is at most 85.
        const int chance = std::clamp(3 * (will + b - getWillpower(manager, entity) - a) + 70, 0, 100);
        // Nobody controls a creature for an absent caster.
        if (use.caster == 0 || entity == use.caster || manager.has<Controlled>(entity) || chance < c) {
            logEffectOutcome(EffectKind::Corrupt, false, coloredName(manager, entity));
            continue;
        }
        const float duration = getAbilityDuration(use.ability);
        Controlled control;
        control.controller = use.caster;
        // A duration of 0 or less means control with no practical end, hence FLT_MAX. This is a
        // length in minutes, while lastUpdate beside it is a minute of the world clock.
        control.remaining = duration > 0.0f ? getAbilityCastTime(manager, use.ability, 0) + duration : FLT_MAX;
        control.lastUpdate = abilityNow();
        manager.addComponent(entity, control);
        // Called once the Controlled component is in place, so the entity already has its
        // controller when it changes sides.
        manager.switchAllegiance(use.caster, entity);
        addEffect(manager, use.caster, use.ability, entity, use.castTime, 0.0f, false, 0);
        logEffectOutcome(EffectKind::Corrupt, true, coloredName(manager, entity), label);
    }
    return true;
}

// Turns creatures outside the party against the caster. Without a caster there is nobody to turn
// on, so the use fails.
bool applyChallenge(EffectUse& use)
{
    Manager& manager = use.manager;
    if (use.caster == 0)
        return false;
    const float now = abilityNow();
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (!manager.has<ArtificialIntelligence>(entity) || manager.has<Party>(entity) || entity == use.caster)
            continue;
        ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(entity);
        // The awareness is stamped 40 minutes ahead, so a challenge at minute 100 stores 140.
        // applyAllyCommand stamps the plain current minute instead.
        mind.awareness[static_cast<std::uint32_t>(use.caster)] = now + 40.0f;
        mind.hostile.insert(static_cast<std::uint32_t>(use.caster));
        mind.target = use.caster;
        addEffect(manager, use.caster, use.ability, entity, use.castTime, 0.0f, false, 0);
        // Whatever was queued against an earlier target must go, or the creature would finish it
        // before turning to the caster.
        dropActions(manager, entity);
        Kelvane::getLogger("")->info("Clearing entity {} actions due to challenge.", entity);
    }
    // One line is written for the whole use, not one per challenged creature. It names the caster
    // when the ability targets itself, and the chosen target otherwise.
    const int named = use.ability.target == static_cast<int>(AbilityTarget::Self) ? use.caster : use.target;
    announceEffectOutcome(manager, EffectKind::Challenge, named, true);
    return true;
}

// Orders those allied to the player's tag to attack when the use reaches an enemy, and to move to
// the chosen place when it reaches none. Only the player can give the command.
bool applyAllyCommand(EffectUse& use)
{
    Manager& manager = use.manager;
    if (use.caster == 0 || use.caster != abilityPlayerEntity())
        return false;
    const std::string playerTag = CharacterDatabase::instance().getPlayerTag();
    // Any target but the caster without the player's tag among its allies is an enemy here, and so
    // is an actor with no ArtificialIntelligence.
    std::vector<int> enemies;
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (entity == use.caster)
            continue;
        if (!manager.has<ArtificialIntelligence>(entity) ||
            !hasAllyTag(manager.getComponent<ArtificialIntelligence>(entity), playerTag))
            enemies.push_back(entity);
    }
    bool commanded = false;
    const float now = abilityNow();
    // Goes over all actors with a mind, wherever they are; the ally tag alone makes a follower.
    for (const int follower : manager.view<Actor, ArtificialIntelligence>()) {
        ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(follower);
        if (!hasAllyTag(mind, playerTag))
            continue;
        // Set before the checks below, so a follower that cannot move still makes the command a
        // success.
        commanded = true;
        if (enemies.empty()) {
            if (!manager.has<Moveable>(follower) || use.targetPositions.empty())
                continue;
            // Shuffles a copy for each follower, which leaves the use's own positions in order.
            // Followers draw independently, so two may be sent to the same place.
            std::vector<Kelvane::GridPosition> places = use.targetPositions;
            Kelvane::shuffleList(commandEngine(), places);
            const Kelvane::GridPosition place = places.front();
            // The target is forgotten and the queue emptied before the move is added, which makes
            // the move the follower's only order.
            mind.target = 0;
            dropActions(manager, follower);
            Kelvane::getLogger("")->info("AbilityProcessor: Entity {} commanded to move to {},{},{}", follower, place.x,
                                         place.y, place.z);
            manager.getComponent<Actor>(follower).actionQueue.push_back(
                makeNamedAction(follower, "Move", ActionType::Moving, place));
            continue;
        }
        // Shuffled again for each follower, so they may spread over several enemies. A single
        // enemy needs no draw and leaves the engine as it was.
        if (enemies.size() > 1)
            Kelvane::shuffleList(commandEngine(), enemies);
        const int enemy = enemies.front();
        mind.awareness[static_cast<std::uint32_t>(enemy)] = now;
        // Followers in the party are given the enemy as their target outright. The others only
        // become aware of it and have their old plans cleared.
        if (manager.has<Party>(follower)) {
            mind.hostile.insert(static_cast<std::uint32_t>(enemy));
            mind.target = enemy;
        }
        dropActions(manager, follower);
        // Wipes the position held in Moveable, so that no earlier destination stays behind with
        // the new order.
        if (manager.has<Moveable>(follower))
            manager.getComponent<Moveable>(follower).setGrid(Kelvane::noPosition);
        Kelvane::getLogger("")->info("AbilityProcessor: Entity {} commanded to attack {}", follower, enemy);
    }
    logEffectOutcome(EffectKind::AllyCommand, commanded);
    return commanded;
}

// Takes time from each target and records the effect on those who are not immune. Without a Stun
// modifier the minutes are 0.
bool applyStun(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    const AbilityEffect* stun = firstModifierOf(collected, EffectKind::Stun);
    const float minutes = stun ? stun->value.asFloat() : 0.0f;
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        // The time is lost even by those the stun does not hold.
        loseEffectTime(manager, entity, minutes);
        const bool immune = isImmuneToEffect(manager, entity, kAnyWeaponType, static_cast<int>(EffectKind::Stun));
        // The ability's own duration is taken off because an effect that is not fixed gets it
        // added again: a stun of 5 with a duration of 3 passes 2, which comes back to 5.
        if (!immune)
            addEffect(manager, use.caster, use.ability, entity, use.castTime, minutes - getAbilityDuration(use.ability),
                      false, 0);
        logEffectOutcome(EffectKind::Stun, !immune, coloredName(manager, entity), minutes);
    }
    return true;
}

// Sets each target's strength against the caster's willpower, with a roll on both sides, and
// records the effect on those who lose.
bool applyImmobilize(EffectUse& use)
{
    Manager& manager = use.manager;
    // The contest needs a will to pin down with.
    if (use.caster == 0)
        return false;
    const int player = abilityPlayerEntity();
    const std::string label = casterLabel(manager, use.caster, {});
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        // What has no Moveable cannot be pinned, and the caster does not pin itself; neither gets
        // a line.
        if (entity == use.caster || !manager.has<Moveable>(entity))
            continue;
        const int r1 = Kelvane::randomInt(0, 10);
        const int r2 = Kelvane::randomInt(0, 10);
        // A tie goes to the target: a strength of 8 with a roll of 5 holds against a will of 10
        // with a roll of 3, since 13 is not below 13.
        const bool pinned = getStrength(manager, entity) + r1 < getWillpower(manager, use.caster) + r2;
        if (pinned)
            addEffect(manager, use.caster, use.ability, entity, use.castTime, 0.0f, false, 0);
        // Decides only whether a line is written; the effect above is already recorded either way.
        if (use.caster == player || tileSeen(manager, entity))
            logEffectOutcome(EffectKind::Immobilize, pinned, label, coloredName(manager, entity));
    }
    return true;
}

// Sets dexterity against dexterity and marks one held weapon of each loser for unequipping. The
// caster's dexterity, cast time and label are worked out once, before the loop, and hold for all
// targets.
bool applyDisarm(EffectUse& use)
{
    Manager& manager = use.manager;
    if (use.caster == 0)
        return false;
    const int dexterity = getDexterity(manager, use.caster);
    const float castTime = getAbilityCastTime(manager, use.ability, 0);
    const std::string label = casterLabel(manager, use.caster, use.sourceText);
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        const int h = Kelvane::randomInt(0, 10);
        const int k = Kelvane::randomInt(0, 10);
        // Summoned and temporary creatures cannot be disarmed, whatever the rolls. A tie goes to
        // the holder: 9 + 4 against 5 + 8 keeps the weapon.
        const bool wins = !manager.has<Summon>(entity) && !manager.has<Temporary>(entity) &&
                          getDexterity(manager, entity) + h < k + dexterity;
        if (!wins || !manager.has<Equipment>(entity)) {
            logEffectOutcome(EffectKind::Disarm, false, label, coloredName(manager, entity));
            continue;
        }
        Equipment& equipment = manager.getComponent<Equipment>(entity);
        std::vector<int> held;
        for (const int slot : kDisarmSlots) {
            if (equipment.slots[static_cast<std::size_t>(slot)] != 0)
                held.push_back(slot);
        }
        // A beaten target with nothing in these slots gets neither a line nor the effect, unlike
        // one without Equipment, which gets the failure line. The check also keeps front() below
        // from reading an empty list.
        if (held.empty())
            continue;
        Kelvane::shuffleList(disarmEngine(), held);
        const int slot = held.front();
        // Only the slot is noted here. The item stays where it is, so its id can still be read
        // from the slot for the outcome line.
        equipment.unequipSlotIndex = slot;
        const int item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
        logEffectOutcome(EffectKind::Disarm, true, label, coloredName(manager, entity),
                         ItemHelper::itemDisplayName(manager, item));
        // Uses the cast time worked out above from the ability, where the other handlers pass the
        // one stored in the use.
        addEffect(manager, use.caster, use.ability, entity, castTime, 0.0f, false, 0);
    }
    return true;
}

} // namespace AbilityProcessor
