// Effects that move stamina, health and cooldowns at once and leave nothing running, and the sense that
// reveals tagged creatures around the caster.

#include <algorithm>
#include <cmath>
#include <random>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/Random.h"
#include "components/AbilityUser.h"
#include "components/ArtificialIntelligence.h"
#include "components/Health.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "components/Tags.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/EffectHandlers.h"

namespace {

// One engine shared by later calls, built on first use with a fixed seed, so a run that makes the
// same calls in the same order picks the same abilities.
std::mt19937_64& cooldownEngine()
{
    static std::mt19937_64 engine(1);
    return engine;
}

// The last modifier of the kind wins. An absent modifier and one worth 0 both come back as 0, so
// callers that stop on 0 treat the two alike.
int modifierInt(const Ability& ability, EffectKind kind)
{
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(ability);
    const AbilityEffect* found = lastModifierOf(collected, kind);
    return found ? found->value.asInt() : 0;
}

// The slotted abilities other than `ability` still cooling down, once per slot that holds one.
std::vector<const Ability*> coolingSlotted(const AbilityUser& user, const Ability& ability, float now)
{
    std::vector<const Ability*> cooling;
    // Slots hold indices into the abilities list. A negative index or one past its end counts as
    // an empty slot and is passed over.
    for (const int index : user.slots) {
        if (index < 0 || index >= static_cast<int>(user.abilities.size()))
            continue;
        const Ability& slotted = user.abilities[static_cast<std::size_t>(index)];
        if (slotted.id == ability.id)
            continue;
        const auto used = user.lastUse.find(slotted.id);
        // The end of a cooldown is worked out from the last use: used at 10 with a cooldown of 5,
        // an ability still cools at 14.9 and is ready at 15. One with no recorded use is not
        // cooling. The pointers gathered here lead into the abilities list, so callers must not
        // add to or remove from it while they hold them.
        if (used != user.lastUse.end() && now < used->second + slotted.cooldown)
            cooling.push_back(&slotted);
    }
    return cooling;
}

} // namespace

namespace AbilityProcessor {

// Takes the modifier off the stamina of the targets that have any. A positive value costs stamina
// and a negative one gives it back. The result is true even if no target was touched.
bool applyStamina(EffectUse& use)
{
    Manager& manager = use.manager;
    const int v = modifierInt(use.ability, EffectKind::Stamina);
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (!manager.has<Stamina>(entity))
            continue;
        Stamina& stamina = manager.getComponent<Stamina>(entity);
        stamina.stamina -= static_cast<float>(v);
        int reported = v;
        // The two floors run in this order so that the reported number matches what was really
        // lost. With 10 stamina, a cost of 15 and a fatigue of 3, the value falls to -5, the
        // report drops to 10 and stamina to 0; then 0 is below 3, so the report drops to 7 and
        // stamina ends at 3.
        if (stamina.stamina < 0.0f) {
            reported += static_cast<int>(stamina.stamina);
            stamina.stamina = 0.0f;
        }
        if (stamina.stamina < stamina.fatigue) {
            reported += static_cast<int>(stamina.stamina - stamina.fatigue);
            stamina.stamina = stamina.fatigue;
        }
        logEffectOutcome(EffectKind::Stamina, reported >= 0, coloredName(manager, entity), reported);
    }
    return true;
}

// Adds the signed modifier to the stamina of targets other than the caster, so a negative value
// drains and a positive one refills. An absent or zero modifier returns false before targets are
// collected.
bool applyBurnStamina(EffectUse& use)
{
    Manager& manager = use.manager;
    const int v = modifierInt(use.ability, EffectKind::BurnStamina);
    if (v == 0)
        return false;
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (entity == use.caster || !manager.has<Stamina>(entity))
            continue;
        Stamina& stamina = manager.getComponent<Stamina>(entity);
        const float before = stamina.stamina;
        // Capped at the maximum first and raised to the fatigue floor last, so the floor wins if
        // the two conflict. From 20 stamina, a value of -30 with a fatigue of 5 gives -10, then 5,
        // and the log shows a change of -15.
        stamina.stamina = std::max(std::min(stamina.stamina + static_cast<float>(v), stamina.maxStamina), stamina.fatigue);
        logEffectOutcome(EffectKind::BurnStamina, true, coloredName(manager, entity),
                         static_cast<int>(stamina.stamina - before));
    }
    return true;
}

// Heals the caster by a share of what the cast costs in stamina. A caster of 0 means there is
// none. Full health returns false, with nothing changed and nothing logged.
bool applyHealthForStamina(Manager& manager, int caster, const Ability& ability)
{
    if (caster == 0 || !manager.has<Health>(caster))
        return false;
    Health& health = manager.getComponent<Health>(caster);
    if (health.current >= health.maximum)
        return false;
    // Amplifiers add their own stamina cost: an ability of 10 with amplifiers of 2 and 3 makes 15,
    // and a factor of 0.5 turns that into 7.5 before applyHealingSign. Without a factor the amount
    // starts from 0.
    int cost = ability.costStamina;
    for (const std::string& id : ability.amplifiers)
        cost += SkillDatabase::instance().getAmplifier(id).costStamina;
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(ability);
    const AbilityEffect* factor = firstModifierOf(collected, EffectKind::HealthForStamina);
    const float amount =
        applyHealingSign(manager, caster, (factor ? factor->value.asFloat() : 0.0f) * static_cast<float>(cost));
    changeHealthWithin(health, amount);
    logEffectOutcome(EffectKind::HealthForStamina, true, coloredName(manager, caster), amount);
    return true;
}

// Changes the caster's health by a flat amount and reports what changeHealthWithin returns, not
// what was asked for.
bool applyCastHeals(Manager& manager, int caster, const Ability& ability)
{
    if (caster == 0 || !manager.has<Health>(caster))
        return false;
    Health& health = manager.getComponent<Health>(caster);
    if (health.current >= health.maximum)
        return false;
    const float amount =
        applyHealingSign(manager, caster, static_cast<float>(modifierInt(ability, EffectKind::CastHeals)));
    const float change = changeHealthWithin(health, amount);
    // The sign picks the kind of line and the number is shown without it. No line is written when
    // health did not move.
    if (change != 0.0f)
        logEffectOutcome(EffectKind::CastHeals, change > 0.0f, coloredName(manager, caster), std::abs(change),
                         ability.name);
    return true;
}

// Shortens one cooldown among the caster's other slotted abilities. False means the modifier is
// absent or 0; having nothing to shorten still returns true.
bool applyReduceRandomCooldown(Manager& manager, int caster, const Ability& ability)
{
    const int b = modifierInt(ability, EffectKind::ReduceRandomCooldown);
    if (b == 0)
        return false;
    if (caster == 0 || !manager.has<AbilityUser>(caster))
        return true;
    AbilityUser& user = manager.getComponent<AbilityUser>(caster);
    std::vector<const Ability*> cooling = coolingSlotted(user, ability, abilityNow());
    if (cooling.empty())
        return true;
    // Shuffling and taking the last entry is the random pick. Just the local list of pointers is
    // reordered, so the slots keep their order. An ability held in two slots is listed twice and
    // has two chances.
    Kelvane::shuffleList(cooldownEngine(), cooling);
    const Ability& chosen = *cooling.back();
    // Moving the last use back brings the end closer: used at 100 with a cooldown of 20, a
    // reduction of 5 stores 95 and the ability is ready at 115. The entry exists already, because
    // coolingSlotted lists abilities with a recorded use.
    user.lastUse[chosen.id] -= static_cast<float>(b);
    logEffectOutcome(EffectKind::ReduceRandomCooldown, true, AbilityDatabase::instance().getAbility(chosen.id).name, b);
    return true;
}

bool applyIncreaseTargetCooldown(EffectUse& use)
{
    Manager& manager = use.manager;
    const int d = modifierInt(use.ability, EffectKind::IncreaseTargetCooldown);
    const float now = abilityNow();
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (!manager.has<AbilityUser>(entity))
            continue;
        AbilityUser& user = manager.getComponent<AbilityUser>(entity);
        // This check has to come before the draw below, since size() - 1 on an empty list would
        // wrap round to a huge index.
        if (user.abilities.empty()) {
            logEffectOutcome(EffectKind::IncreaseTargetCooldown, false, coloredName(manager, entity));
            continue;
        }
        // Drawn from the whole abilities list, not from the slots, and whether or not the ability
        // is cooling down.
        const Ability& chosen =
            user.abilities[static_cast<std::size_t>(Kelvane::randomUpTo(user.abilities.size() - 1))];
        const auto used = user.lastUse.find(chosen.id);
        // A last use in the past, or none, is replaced by a time ahead of now; one at or after now
        // is pushed further. At time 50 with a value of 3, a last use of 40 becomes 53, and a
        // second hit at the same moment makes it 56.
        if (used == user.lastUse.end() || now > used->second)
            user.lastUse[chosen.id] = now + static_cast<float>(d);
        else
            used->second += static_cast<float>(d);
        logEffectOutcome(EffectKind::IncreaseTargetCooldown, true, chosen.name, coloredName(manager, entity), d);
    }
    return true;
}

// Clears the running cooldowns of the targets' slotted abilities, leaving out the ability being
// cast, because coolingSlotted skips its id.
bool applyClearCooldowns(EffectUse& use)
{
    Manager& manager = use.manager;
    if (modifierInt(use.ability, EffectKind::ClearCooldowns) == 0)
        return false;
    const float now = abilityNow();
    for (const int entity : collectActorTargets(manager, use.caster, use.target, use.targetPositions, use.ability)) {
        if (!manager.has<AbilityUser>(entity))
            continue;
        AbilityUser& user = manager.getComponent<AbilityUser>(entity);
        for (const Ability* cooling : coolingSlotted(user, use.ability, now)) {
            // Taken by reference, so a second listing of the same ability sees the value the first
            // one stored and is not logged again.
            float& lastUse = user.lastUse[cooling->id];
            // An ability in two slots is cleared by the first.
            if (!(now < cooling->cooldown + lastUse))
                continue;
            lastUse = 0.0f;
            logEffectOutcome(EffectKind::ClearCooldowns, true, cooling->name, coloredName(manager, entity));
        }
    }
    return true;
}

// Looks for creatures with the ability's tag on the tiles around the caster and notes them for the
// caster. It returns true even when nobody is found, and false when there is no position or no
// tag.
bool applySense(Manager& manager, int caster, const Ability& ability)
{
    if (caster == 0 || !manager.has<Position2D>(caster))
        return false;
    int radius = ability.range == -1 ? 1 : ability.range;
    for (const std::string& id : ability.amplifiers) {
        const AbilityAmplifier& amplifier = SkillDatabase::instance().getAmplifier(id);
        // Range amplifiers lengthen a reach that is already above 1, and melee ones replace a
        // reach of exactly 1 and end the loop. A range of 5 with an amplifier of 2 becomes 7; a
        // range of 1 with a melee amplifier of 3 becomes 3, and later amplifiers are not read.
        if (amplifier.range != 0 && radius > 1)
            radius += amplifier.range;
        if (amplifier.rangeMelee != 0 && radius == 1) {
            radius = amplifier.rangeMelee;
            break;
        }
    }
    radius = std::max(radius, 1);
    std::string tag;
    // With several Sense entries the last name is the tag that is looked for.
    for (const NamedAbilityEffect& effect : collectAbilityNamedEffects(ability)) {
        if (effect.kind == EffectKind::Sense)
            tag = effect.name;
    }
    if (tag.empty())
        return false;
    const float now = abilityNow();
    const bool byPlayer = caster == abilityPlayerEntity() && manager.has<Player>(caster);
    const RegionMap& map = RegionMap::instance();
    // The disc is asked for one less than the reach, so a reach of 1 passes 0 and a reach of 4
    // passes 3. The floor of 1 above keeps this from going negative.
    for (const Kelvane::GridPosition& tile :
         Kelvane::discPositions(manager.getComponent<Position2D>(caster).grid(), radius - 1)) {
        const int entity = map.topLayerAt(tile).entityId;
        if (entity == 0 || entity == caster || !manager.has<Tags>(entity))
            continue;
        const auto& tags = manager.getComponent<Tags>(entity).tags;
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            continue;
        // A player caster gets a list of what was sensed, while a caster with
        // ArtificialIntelligence gets the time of sensing per entity, so sensing the same one
        // again renews its time.
        if (byPlayer)
            manager.getComponent<Player>(caster).sensedEntities.push_back(entity);
        else if (manager.has<ArtificialIntelligence>(caster))
            manager.getComponent<ArtificialIntelligence>(caster).awareness[static_cast<std::uint32_t>(entity)] = now;
    }
    return true;
}

// Queues the ability's id on the caster and leaves lastUse alone. It must be called once the
// target's health is stored at 0 or below and while its Health component still exists, or it
// returns false. The modifier has to be exactly 1.
bool resetCooldownOnKill(Manager& manager, int caster, const Ability& ability, int target)
{
    const std::vector<AbilityEffect> collected = collectAbilityModifiers(ability);
    const AbilityEffect* reset = firstModifierOf(collected, EffectKind::ResetCooldownOnKill);
    if (reset == nullptr || reset->value.asInt() != 1 || !manager.has<Health>(target) ||
        manager.getComponent<Health>(target).current > 0.0f)
        return false;
    if (caster == 0 || !manager.has<AbilityUser>(caster))
        return false;
    manager.getComponent<AbilityUser>(caster).cooldownsToReset.push_back(ability.id);
    return true;
}

} // namespace AbilityProcessor
