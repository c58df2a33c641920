// The attack action at an entity, from its checks to the time it costs. The blows themselves are in
// BlowResolution.cpp.
#include "systems/combat/EntityAttack.h"

#include <algorithm>

#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/ActionNames.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/PlayerEntity.h"
#include "systems/combat/AttackLog.h"
#include "systems/combat/CombatSupport.h"
#include "systems/combat/LineOfFire.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {

constexpr int kTiredMessage = 58;
constexpr int kOutOfReachMessage = 86;
constexpr int kDeflectedMessage = 217;
constexpr int kTiredSound = 69;
// At or above this fatigue a tired player's attack is dropped without a rest being queued in its
// place.
constexpr float kAutoRestFatigue = 80.0f;

bool isAttackType(int type)
{
    return type == ActionType::MeleeAttacking || type == ActionType::Shooting || type == ActionType::FreeAttack;
}

} // namespace

// Handles at most one attack action per entity and call, and only when it is at the front of the
// queue. The checks run from cheap validity to line of sight, and a failed one moves on to the
// next entity. Returns 0 while input is paused, otherwise 1.
int EntityAttack::update(float)
{
    if (MovementRules::inputPaused(*manager))
        return 0;
    const int player = playerEntityId.load();
    for (int entity : manager->view<Actor, Name>()) {
        Actor& actor = manager->getComponent<Actor>(entity);
        if (actor.actionQueue.empty() || !isAttackType(actor.actionQueue.front().type))
            continue;
        selectEntityLog(*manager, entity);
        if (skipInvalidTarget(entity, actor))
            continue;
        // Past skipInvalidTarget the target is not 0 and has Name, Health and Position2D, and the
        // attacker has a position. The unchecked getComponent calls below rely on that.
        const int target = actor.actionQueue.front().target;
        if (checkFear(*manager, entity, actor) || targetHidden(*manager, actor, target))
            continue;
        if (!checkHealth(entity, actor))
            continue;
        // Others wait until their own time lies more than one attack behind the clock: at minute
        // 100 with a speed of 2, a time of 97.5 may strike and 98 waits. The player is not held
        // back, because finishAttack moves the clock for them.
        if (entity != player && actor.time >= WorldClock::instance().minute - attackSpeed(*manager, entity))
            continue;
        const Kelvane::GridPosition from = manager->getComponent<Position2D>(entity).grid();
        const Kelvane::GridPosition to = manager->getComponent<Position2D>(target).grid();
        // A target on another level can be attacked only straight above or below, on the same x
        // and y.
        if (from.z != to.z && (from.x != to.x || from.y != to.y)) {
            Combat::logInfo("EntityAttack: Target enemy {} is on different z-level {} -> {}", target, from.z, to.z);
            actor.actionQueue.pop_front();
            continue;
        }
        // The target may have moved since the action was queued, so the aim is renewed before the
        // blows use it.
        actor.actionQueue.front().position = to;
        // Neighbouring tiles need no line check, and the player's attacks are not tested for it
        // here.
        if (entity != player && Combat::tileDistance(from, to) > 1 &&
            !isLineClear(*manager, RegionMap::instance(), from, to)) {
            Combat::logInfo("EntityAttack: Target not in sight.");
            actor.actionQueue.pop_front();
            continue;
        }
        finishAttack(entity, actor, strikeBlows(entity, actor));
    }
    return 1;
}

// Answers true when update must leave this entity alone for now. The action is then either dropped
// or, for a shot with a known place, kept in the queue without a target.
bool EntityAttack::skipInvalidTarget(int entity, Actor& actor)
{
    Action& front = actor.actionQueue.front();
    const int target = front.target;
    if (target != 0 && manager->has<Name>(target) && manager->has<Health>(target) &&
        manager->has<Position2D>(target) && manager->has<Position2D>(entity))
        return false;
    if (front.type == ActionType::Shooting && front.position != Kelvane::noPosition) {
        // The shot still flies to where the target stood; RangedAttack takes shots at a place.
        front.target = 0;
        return true;
    }
    Combat::logWarning("EntityAttack: Target and position invalid. Popping action.");
    actor.actionQueue.pop_front();
    return true;
}

// An entity without Health passes. At 0 or below it is listed in deathCandidates and loses its
// whole queue, not just the attack.
bool EntityAttack::checkHealth(int entity, Actor& actor)
{
    const auto* health = Combat::componentOrNull<Health>(*manager, entity);
    if (!health || health->current > 0.0f)
        return true;
    Combat::logInfo("EntityAttack: Health below 0, can't make action.");
    manager->deathCandidates.insert(entity);
    actor.actionQueue.clear();
    return false;
}

bool EntityAttack::checkStamina(int entity, Actor& actor)
{
    if (entity != playerEntityId.load() || !manager->has<Stamina>(entity))
        return true;
    const Stamina& stamina = manager->getComponent<Stamina>(entity);
    // Stamina counts upward as effort spent, so the attack must fit below the maximum: with a
    // maximum of 100 and a cost of 10, 89 passes and 90 is refused.
    if (stamina.stamina + attackCost(*manager, entity) < stamina.maxStamina)
        return true;
    ItemHelper::postMessage(kTiredMessage);
    MovementRules::playSound(kTiredSound);
    Combat::logInfo("EntityAttack: No stamina available");
    // The attack goes first so that the rest takes its place at the front, ahead of whatever else
    // was queued.
    actor.actionQueue.pop_front();
    if (stamina.fatigue < kAutoRestFatigue) {
        actor.actionQueue.emplace_front(ActionType::Resting, "Rest");
        Combat::logInfo("EntityAttack: Auto rest.");
    }
    return false;
}

// True when the deflected blow has no one left to hit, its action having target 0. strikeBlows
// then skips the blow, which does not count as struck.
bool EntityAttack::reportDeflection(const Actor& actor, bool deflected, const AttackRecord& record)
{
    if (!deflected || actor.actionQueue.empty() || actor.actionQueue.front().target != 0)
        return false;
    ItemHelper::postMessage(kDeflectedMessage, record.targetColoredName, record.attackerColoredName);
    Combat::logInfo("EntityAttack: Attack deflected.");
    return true;
}

// Runs before deflection and the blow itself, so that both sides have an Effects component by
// then.
void EntityAttack::ensureEffects(int attacker, const Actor& actor)
{
    manager->getOrAddEffects(attacker);
    if (!actor.actionQueue.empty() && actor.actionQueue.front().target != 0)
        manager->getOrAddEffects(actor.actionQueue.front().target);
}

// Tries one blow for each slot that attackSlots names and tallies the outcome for finishAttack,
// which alone charges time. The action stays at the front meanwhile, since the helpers read and
// change it there.
EntityAttack::BlowTally EntityAttack::strikeBlows(int entity, Actor& actor)
{
    BlowTally tally;
    const int attackType = actor.actionQueue.front().type;
    const Kelvane::GridPosition from = manager->getComponent<Position2D>(entity).grid();
    for (int slot : attackSlots(*manager, entity)) {
        // A check that failed has dropped the action; what lies behind it is another deed.
        if (actor.actionQueue.empty() || actor.actionQueue.front().type != attackType)
            break;
        // Read anew for each slot, because deflecting an earlier blow can change the action's
        // target.
        const int target = actor.actionQueue.front().target;
        if (target == 0 || !manager->has<Name>(target) || !manager->has<Position2D>(target))
            break;
        AttackRecord record;
        prepareBlow(record, entity, actor, from, slot);
        // Set once an earlier blow of this attack has struck; slots that were out of range do not
        // count.
        record.followUp = tally.struck > 0;
        // Range belongs to the weapon in the slot, so one slot may fail while the next still
        // reaches. A range of 1 fails at distance 2 and the loop goes on.
        if (record.weapon.range < Combat::tileDistance(from, manager->getComponent<Position2D>(target).grid())) {
            tally.outOfRange = true;
            continue;
        }
        auto* equipment = Combat::componentOrNull<Equipment>(*manager, entity);
        // Ammunition is checked first, and a failure there skips the stamina check with its
        // message and rest. The dropped flag tells finishAttack that the action is already gone.
        if (!checkAmmo(*manager, entity, actor, record.weapon, equipment) || !checkStamina(entity, actor)) {
            tally.dropped = true;
            break;
        }
        ensureEffects(entity, actor);
        if (target == playerEntityId.load())
            AssetRegistry::instance().playCombatMusic(
                std::clamp(GlobalSettings::instance().getMusicVolume(), 0, 128));
        Combat::logInfo("EntityAttack: Attempting an attack against {}.", target);
        const bool deflected = tryDeflect(*manager, entity, actor, record.weapon);
        if (deflected) {
            record.targetColoredName = record.attackerColoredName;
            record.targetName = record.attackerName;
        }
        if (reportDeflection(actor, deflected, record))
            continue;
        if (deflected && actor.actionQueue.front().target == entity) {
            // Turned back: the blow lands on its striker, who is then also the one defending.
            const bool followUp = record.followUp;
            prepareBlow(record, entity, actor, from, slot);
            record.followUp = followUp;
        }
        // A deflected action keeps the position it has now; otherwise the aim is set to the tile
        // where the target stands.
        if (!deflected)
            actor.actionQueue.front().position = manager->getComponent<Position2D>(target).grid();
        if (!resolveBlow(record))
            continue;
        int projectile = 0;
        if (attackType == ActionType::Shooting && equipment) {
            // Ammunition is used up after the blow has been resolved, so one that resolveBlow
            // turns down costs none. The carried weight is then worked out again.
            projectile = processAmmo(*manager, entity, record.item, *equipment, record.weapon, from,
                                     actor.actionQueue.front());
            ItemHelper::recomputeCarriedWeight(*manager, *equipment);
        }
        if (!deflected)
            queueAttackAnimation(*manager, record.weapon, actor, from, projectile, delayOf(record));
        ++tally.struck;
    }
    return tally;
}

// Closes the attack by what the tally says. However many blows struck, the time cost is charged
// once: two blows at a speed of 1.5 add 1.5, not 3.
void EntityAttack::finishAttack(int entity, Actor& actor, const BlowTally& tally)
{
    const int player = playerEntityId.load();
    if (tally.struck > 0) {
        endHideEffects(*manager, entity, "");
        Combat::logInfo("EntityAttack: Attack performed.");
        // After a failed check the front is already another action, perhaps the queued rest, and
        // must not be removed.
        if (!tally.dropped && !actor.actionQueue.empty())
            actor.actionQueue.pop_front();
        const float cost = attackSpeed(*manager, entity);
        actor.time += cost;
        if (entity == player) {
            if (auto* sight = Combat::componentOrNull<Sight>(*manager, entity))
                sight->fovDirty = true;
            // Moving the clock by the player's cost is what lets the other entities pass the time
            // check in update.
            WorldClock::instance().advance(cost);
        }
        return;
    }
    if (tally.dropped)
        return;
    if (entity == player) {
        if (tally.outOfRange)
            ItemHelper::postMessage(kOutOfReachMessage);
        // The player's attack ends even if no blow struck, but a rest at the front is kept. Other
        // entities drop theirs only when out of range, and otherwise try again on a later update.
        if (!actor.actionQueue.empty() && actor.actionQueue.front().type != ActionType::Resting)
            actor.actionQueue.pop_front();
    } else if (tally.outOfRange && !actor.actionQueue.empty()) {
        actor.actionQueue.pop_front();
    }
}

// Removes active effects that hide the entity, except those whose ability name equals keep, and
// uncovers its tile layer.
void EntityAttack::endHideEffects(Manager& manager, int entity, const std::string& keep)
{
    auto* effects = Combat::componentOrNull<Effects>(manager, entity);
    if (!effects)
        return;
    const auto hides = [&keep](const ActiveEffect& active) {
        if (active.ability.name == keep)
            return false;
        return std::any_of(active.ability.effects.begin(), active.ability.effects.end(),
                           [](const AbilityEffect& effect) { return effect.kind == EffectKind::Hide; });
    };
    const auto removed = std::remove_if(effects->activeEffects.begin(), effects->activeEffects.end(), hides);
    // Nothing removed means the hide end time and the layer must stay as they are.
    if (removed == effects->activeEffects.end())
        return;
    effects->activeEffects.erase(removed, effects->activeEffects.end());
    effects->hideEndTime = 0.0f;
    // Without a position or a layer found there, the effects are still removed and only the
    // uncovering is skipped.
    if (const auto* position = Combat::componentOrNull<Position2D>(manager, entity)) {
        if (TileLayer* layer = RegionMap::instance().findLayer(entity, position->grid()))
            layer->hidden = false;
    }
}
