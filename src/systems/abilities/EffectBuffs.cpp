// Effects that help or mark their targets for a while: light, healing, quicker steps and blows, hiding,
// vulnerability, and the timed modifiers the derived statistics read while they last.

#include <algorithm>

#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Controlled.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/LightSource.h"
#include "components/Party.h"
#include "components/Sight.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/EffectHandlers.h"
#include "systems/items/ItemHelper.h"

namespace {

// Passed to getDamageType when a bonus names no damage type, so the outcome line still has a text
// to fill in.
constexpr int kBonusDamageTypeUnset = 8;

// Sets the dirty flag on the player's Sight, and does nothing when there is no player or the
// player has no Sight.
void markPlayerSight(Manager& manager)
{
    const int player = abilityPlayerEntity();
    if (player != 0 && manager.has<Sight>(player))
        manager.getComponent<Sight>(player).fovDirty = true;
}

// Whose wounds a caster may close: the player only its own and those it controls, a creature outside a
// party everyone but the player.
bool mayHeal(Manager& manager, int caster, int entity)
{
    // The player's rule comes first, so the player never falls through to the creature rule. A
    // caster of 0 and a creature inside a party pass both tests and may heal anyone, the player
    // included.
    const int player = abilityPlayerEntity();
    if (caster != 0 && caster == player)
        return entity == player ||
               (manager.has<Controlled>(entity) && manager.getComponent<Controlled>(entity).controller == player);
    if (caster != 0 && manager.has<ArtificialIntelligence>(caster) && !manager.has<Party>(caster))
        return entity != player;
    return true;
}

// Matches on the ability id alone, whoever cast it, and is false for an entity without Effects.
// applyAttributeChange and applySight ask it first, so that a repeated use does not put a second
// copy on the entity.
bool carriesAbility(Manager& manager, int entity, const std::string& abilityId)
{
    if (!manager.has<Effects>(entity))
        return false;
    const auto& active = manager.getComponent<Effects>(entity).activeEffects;
    return std::any_of(active.begin(), active.end(),
                       [&abilityId](const ActiveEffect& effect) { return effect.ability.id == abilityId; });
}

// Records the use with no extra duration, not fixed and with no required modifier, so the
// ability's own duration decides how long the effect lasts.
void recordOn(EffectUse& use, int entity)
{
    AbilityProcessor::addEffect(use.manager, use.caster, use.ability, entity, use.castTime, 0.0f, false, 0);
}

} // namespace

// Returns the change that really took place, not the one asked for. With 90 of 100 health an
// amount of 25 leaves 100 and returns 10; with 5 health an amount of -8 leaves 0 and returns -5.
float changeHealthWithin(Health& health, float amount)
{
    const float before = health.current;
    health.current = std::clamp(health.current + amount, 0.0f, health.maximum);
    // A full entity has nothing to regenerate, so its regeneration mark goes back to 0.
    if (health.current >= health.maximum)
        health.lastRegeneration = 0.0f;
    return health.current - before;
}

namespace AbilityProcessor {

// Gives one holder a LightSource that ends at a set minute. The use fails silently without a
// position or an entity on the tile, and with an outcome line when the holder already has a light.
bool applyLightSource(EffectUse& use)
{
    Manager& manager = use.manager;
    if (use.targetPositions.empty())
        return false;
    // The last position counts when there are several. The check above must stay in front, since
    // back() on an empty list is undefined.
    const int tileEntity = RegionMap::instance().topLayerAt(use.targetPositions.back()).entityId;
    if (tileEntity == 0)
        return false;
    // Aimed at a bare tile, the light goes to what stands there.
    const int holder = use.target != 0 ? use.target : tileEntity;
    // A holder carries one light at a time. The test comes before the effect is recorded, so a
    // refused use leaves nothing behind.
    if (manager.has<LightSource>(holder)) {
        logEffectOutcome(EffectKind::LightSource, false);
        return false;
    }
    // The effect and the outcome line go to the tile's top entity, while the LightSource itself
    // goes to the holder; with a target given these can be two entities.
    addEffect(manager, use.caster, use.ability, tileEntity, use.castTime, 0.0f, false, 0);
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    const AbilityEffect* range = firstModifierOf(collected, EffectKind::LightSource);
    // The end is an absolute minute: a duration of 30 at minute 600 with a cast time of 2 ends at
    // 632. Without a LightSource modifier the range is 0.
    LightSource light(range ? range->value.asInt() : 0, getAbilityDuration(use.ability) + abilityNow() + use.castTime,
                      {}, -1);
    manager.addComponent(holder, light);
    announceEffectOutcome(manager, EffectKind::LightSource, tileEntity, true);
    // Comes after the component is attached, so that the player's view is worked out again with
    // the new light in place.
    markPlayerSight(manager);
    return true;
}

// Rolls a separate amount for each wounded target that mayHeal allows and applies it through
// changeHealthWithin. It returns true even when nobody was healed.
bool applyHeal(EffectUse& use)
{
    Manager& manager = use.manager;
    std::set<int> targets = collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability);
    // An ability aimed at a corpse also reaches its caster. The set keeps a caster that was
    // already a target from being healed twice.
    if (use.caster != 0 && use.ability.target == static_cast<int>(AbilityTarget::Corpse))
        targets.insert(use.caster);
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    const AbilityEffect* heal = firstModifierOf(collected, EffectKind::Heal);
    for (const int entity : targets) {
        if (!manager.has<Health>(entity) || !mayHeal(manager, use.caster, entity))
            continue;
        Health& health = manager.getComponent<Health>(entity);
        // Those at full health are passed over before the roll, so they use up no random number
        // and get no outcome line.
        if (health.current >= health.maximum)
            continue;
        // The upper bound is raised to the lower one when it is smaller: values 3 and 8 roll
        // between 3 and 8, while 5 and 0 give 5. Without a Heal modifier the amount is 0.
        const float rolled =
            heal ? static_cast<float>(Kelvane::randomInt(heal->value.first, std::max(heal->value.first, heal->value.second)))
                 : 0.0f;
        const float amount = use.caster != 0 ? applyHealingSign(manager, use.caster, rolled) : rolled;
        changeHealthWithin(health, amount);
        // The line tells the amount rolled, not the clamped change: 25 points on an entity missing
        // 10 are reported as 25.
        logEffectOutcome(EffectKind::Heal, true, coloredName(manager, entity), amount);
    }
    return true;
}

// Serves several effect types whose handling differs only in the outcome line. The modifier values
// read here feed that line alone; the lasting change rests on the effect that recordOn stores.
bool applySpeedOrBonus(EffectUse& use, EffectKind type)
{
    Manager& manager = use.manager;
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(use.ability);
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        recordOn(use, entity);
        const std::string name = coloredName(manager, entity);
        if (type == EffectKind::DamageBonus) {
            // For a damage bonus the last modifier is shown, so entries of 2 and then 5 read as 5.
            // The other types below show their first.
            const AbilityEffect* bonus = lastModifierOf(modifiers, EffectKind::DamageBonus);
            const AbilityEffect* damageType = lastModifierOf(modifiers, EffectKind::DamageType);
            const int kind = damageType ? damageType->value.asInt() : kBonusDamageTypeUnset;
            logEffectOutcome(type, true, name, bonus ? bonus->value.asInt() : 0,
                             MessageDatabase::instance().getDamageType(kind).text);
        } else {
            const AbilityEffect* value = firstModifierOf(modifiers, type);
            logEffectOutcome(type, true, name, value ? value->value.asFloat() : 0.0f);
        }
    }
    return true;
}

// Records the effect and also keeps a separate end time for hiding on the target's Effects.
bool applyHide(EffectUse& use)
{
    Manager& manager = use.manager;
    const float duration = getAbilityDuration(use.ability);
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        recordOn(use, entity);
        // Overwrites the end instead of adding to it. With a duration of 10 and a cast time of 1,
        // a use at minute 100 ends at 111 and another at 105 moves that to 116.
        manager.getOrAddEffects(entity).hideEndTime = duration + abilityNow() + use.castTime;
        announceEffectOutcome(manager, EffectKind::Hide, entity, true);
    }
    return true;
}

// Takes its length from the Vulnerable modifier's value, not from getAbilityDuration, and gives up
// before choosing targets when that value is missing or 0.
bool applyVulnerable(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    const AbilityEffect* last = lastModifierOf(collected, EffectKind::Vulnerable);
    const float minutes = last ? static_cast<float>(last->value.asInt()) : 0.0f;
    if (minutes == 0.0f)
        return false;
    std::set<int> targets = collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability);
    // The Vulnerable amplifier's value is read as a target kind. When it is Self, the collected
    // targets are thrown away for the caster, joined by all holders of a Party if the ability
    // carries CopyToParty.
    if (getAmplifierValue(EffectKind::Vulnerable, use.ability).asInt() == static_cast<int>(AbilityTarget::Self)) {
        targets = {use.caster};
        if (hasAbilityModifier(use.ability, EffectKind::CopyToParty)) {
            for (const int member : manager.getEntities(Kelvane::componentTypeId<Party>))
                targets.insert(member);
        }
    }
    for (const int entity : targets) {
        // A use without a caster that is turned on itself puts 0 in the set, which is no entity.
        if (entity == 0)
            continue;
        // Fixed, so the effect lasts these minutes alone, and it is left out unless the ability
        // carries the Vulnerable modifier.
        addEffect(manager, use.caster, use.ability, entity, use.castTime, minutes, true,
                  static_cast<int>(EffectKind::Vulnerable));
        logEffectOutcome(EffectKind::Vulnerable, true, coloredName(manager, entity));
    }
    return true;
}

// Prolongs effects that targets already have and records none of its own. The last IncreaseEffect
// modifier says which kind to prolong and the amplifier value says by what factor; a kind of 0
// fails the use.
bool applyIncreaseEffect(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    const AbilityEffect* last = lastModifierOf(collected, EffectKind::IncreaseEffect);
    const int kind = last ? last->value.asInt() : 0;
    if (kind == 0)
        return false;
    const float factor = getAmplifierValue(EffectKind::IncreaseEffect, use.ability).asFloat();
    // Reaches holders of Health, not just of an Actor. Those without Effects have nothing to
    // prolong and are skipped.
    for (const int entity : collectHealthTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (manager.has<Effects>(entity))
            manager.prolongEffects(entity, kind, factor, use.castTime);
    }
    return true;
}

// Records the same effect whether the change helps or harms; `success` only picks the wording of
// the outcome line.
bool applyTimedModifier(EffectUse& use, EffectKind type)
{
    Manager& manager = use.manager;
    bool success = true;
    // Only the ability's own entry tells whether the change helps; its amplifiers are not asked.
    if (const AbilityEffect* own = firstModifierOf(use.ability.effects, type)) {
        // Zero counts as a help, so a DamageReduce of 0 reads as a success and one of -2 as a
        // failure. Types not tested here, or an ability without an entry of its own, stay a
        // success.
        if (type == EffectKind::DamageReduce)
            success = own->value.asInt() >= 0;
        else if (type == EffectKind::DamageReducePercent || type == EffectKind::DamageBonusPercent)
            success = own->value.asFloat() >= 0.0f;
    }
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        recordOn(use, entity);
        // MagicDeflection is recorded without an outcome line.
        if (type != EffectKind::MagicDeflection)
            announceEffectOutcome(manager, type, entity, success);
    }
    return true;
}

// Records the effect once per target and writes a line for each attribute the ability itself
// changes, so an ability with two attribute entries writes two lines per target.
bool applyAttributeChange(EffectUse& use)
{
    Manager& manager = use.manager;
    const int player = abilityPlayerEntity();
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        // A running effect of the ability is neither prolonged nor reported again.
        if (carriesAbility(manager, entity, use.ability.id))
            continue;
        recordOn(use, entity);
        // Follows recordOn, so the refresh works on a player who already has the new effect.
        if (entity == player)
            ItemHelper::refreshInventoryState(manager, entity);
        for (const AbilityEffect& modifier : use.ability.effects) {
            const int kind = static_cast<int>(modifier.kind);
            // Depends on the attribute kinds standing together in EffectKind, from Strength to
            // Willpower. A kind inserted between them would be reported as an attribute too.
            if (kind >= static_cast<int>(EffectKind::Strength) && kind <= static_cast<int>(EffectKind::Willpower))
                logEffectOutcome(modifier.kind, true, coloredName(manager, entity), modifier.value.asInt());
        }
    }
    return true;
}

// Entities without Sight are left out entirely: they get neither the effect nor a line.
bool applyFullVision(EffectUse& use)
{
    Manager& manager = use.manager;
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (!manager.has<Sight>(entity))
            continue;
        manager.getComponent<Sight>(entity).fovDirty = true;
        recordOn(use, entity);
        announceEffectOutcome(manager, EffectKind::FullVision, entity, true);
    }
    return true;
}

// Records the effect on targets that do not carry it yet. The sign of the value picks the line:
// above 0 is a success, while 0, a negative value or a missing modifier is a failure, though the
// effect is recorded all the same.
bool applySight(EffectUse& use)
{
    Manager& manager = use.manager;
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(use.ability);
    const AbilityEffect* sight = firstModifierOf(collected, EffectKind::Sight);
    const int value = sight ? sight->value.asInt() : 0;
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        // Skipping here also spares the entity's queue, so a repeated use does not interrupt what
        // it is doing.
        if (carriesAbility(manager, entity, use.ability.id))
            continue;
        // It plans again with what it now sees.
        if (manager.has<Actor>(entity))
            manager.getComponent<Actor>(entity).actionQueue.clear();
        recordOn(use, entity);
        logEffectOutcome(EffectKind::Sight, value > 0, coloredName(manager, entity), value);
    }
    return true;
}

} // namespace AbilityProcessor
