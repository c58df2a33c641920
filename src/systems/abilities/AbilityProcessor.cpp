/*
 * Runs an ability's effects by handing each one to the handler registered for its kind.
 * applyEffects gathers the merged modifiers and named effects, then goes through them in six
 * passes, and effectPhaseOf decides in which pass a kind takes its turn. Modifiers and named
 * effects have separate handler tables, filled on first use and replaceable entry by entry through
 * the setters. Small adapters bring handlers with differing parameters to one signature. Immunity,
 * hit location and death marking are helpers beside that path.
 */
#include "systems/abilities/AbilityProcessor.h"

#include <algorithm>
#include <map>

#include "Kelvane/util/Random.h"
#include "components/AbilityUser.h"
#include "components/Controlled.h"
#include "components/Health.h"
#include "components/Moveable.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/EffectHandlers.h"

namespace {

// Must equal the highest phase effectPhaseOf returns; effects of a higher phase would never get
// their turn.
constexpr int kPassCount = 6;

using HandlerTable = std::map<EffectKind, EffectHandler>;

// Like the other adapters here, it unpacks the use into the arguments its handler takes; the kind
// is not needed.
bool dispatchDamage(EffectUse& use, EffectKind)
{
    return AbilityProcessor::applyDamage(use.manager, use.caster, use.ability, use.targetPositions, use.weapon,
                                         use.sourceText, use.revengeValues);
}

// Modifiers that only tell the use how to move its caster: the use itself took hold.
bool dispatchUseShape(EffectUse&, EffectKind)
{
    return true;
}

// The handler is a template argument, so each instance is a plain function with the signature the
// table needs and has nothing to capture.
template <bool (*Handler)(Manager&, int, const Ability&, int, const std::vector<Kelvane::GridPosition>&, float)>
bool dispatchTimed(EffectUse& use, EffectKind)
{
    return Handler(use.manager, use.caster, use.ability, use.target, use.targetPositions, use.castTime);
}

template <bool (*Handler)(EffectUse&)> bool dispatchUse(EffectUse& use, EffectKind)
{
    return Handler(use);
}

template <bool (*Handler)(Manager&, int, const Ability&)> bool dispatchOnCaster(EffectUse& use, EffectKind)
{
    return Handler(use.manager, use.caster, use.ability);
}

// Types whose values only count while the effect runs: recorded, read by the derived statistics.
constexpr EffectKind kRecordedKinds[]{
    EffectKind::Resistance,     EffectKind::Regeneration,   EffectKind::DamageReduce,
    EffectKind::DamageReducePercent, EffectKind::PowerUp,   EffectKind::Deflection,
    EffectKind::HitChance,      EffectKind::ParryChance,    EffectKind::Silence,
    EffectKind::DamageBonusPercent, EffectKind::Thorns,     EffectKind::MagicDeflection,
    EffectKind::ResistancePercent, EffectKind::AbilityDamageMultiplier,
};

// These kinds all share applyAttributeChange.
constexpr EffectKind kAttributeKinds[]{EffectKind::Strength, EffectKind::Endurance, EffectKind::Dexterity,
                                       EffectKind::Intelligence, EffectKind::Willpower};

// Returned as a changeable reference because the setter edits this same table. It is built on the
// first call and lives until the program ends.
HandlerTable& modifierHandlers()
{
    using namespace AbilityProcessor;
    static HandlerTable table{
        {EffectKind::Damage, dispatchDamage},
        {EffectKind::Charge, dispatchUseShape},
        {EffectKind::Lunge, dispatchUseShape},
        {EffectKind::Rollback, dispatchUseShape},
        {EffectKind::DamageAsLife, dispatchUseShape},
        {EffectKind::Bleed, dispatchTimed<applyBleed>},
        {EffectKind::Burn, dispatchTimed<applyBurn>},
        {EffectKind::PoisonEffect, dispatchTimed<applyPoison>},
        {EffectKind::Frostbite, dispatchTimed<applyFrostbite>},
        {EffectKind::Fear,
         [](EffectUse& use, EffectKind) {
             return applyFear(use.manager, use.caster, use.ability, use.target, use.targetPositions, use.castTime, {});
         }},
        {EffectKind::BreakArmor,
         [](EffectUse& use, EffectKind) {
             return applyBreakArmor(use.manager, use.caster, use.ability, use.target, use.targetPositions,
                                    use.sourceText);
         }},
        {EffectKind::LightSource, dispatchUse<applyLightSource>},
        {EffectKind::FullVision, dispatchUse<applyFullVision>},
        {EffectKind::Heal, dispatchUse<applyHeal>},
        {EffectKind::MovementSpeed, applySpeedOrBonus},
        {EffectKind::AttackSpeed, applySpeedOrBonus},
        {EffectKind::DamageBonus, applySpeedOrBonus},
        {EffectKind::Immobilize, dispatchUse<applyImmobilize>},
        {EffectKind::Knockback, dispatchUse<applyKnockback>},
        {EffectKind::Chain, dispatchUse<applyChain>},
        {EffectKind::Hide, dispatchUse<applyHide>},
        {EffectKind::Disarm, dispatchUse<applyDisarm>},
        {EffectKind::TradePlaces,
         [](EffectUse& use, EffectKind) { return applyTradePlaces(use.manager, use.caster, use.target); }},
        {EffectKind::Corrupt, dispatchUse<applyCorrupt>},
        {EffectKind::Stun, dispatchUse<applyStun>},
        {EffectKind::Challenge, dispatchUse<applyChallenge>},
        {EffectKind::Neutralize, [](EffectUse& use, EffectKind) { return applyNeutralize(use, use.value.asKind()); }},
        {EffectKind::Stamina, dispatchUse<applyStamina>},
        {EffectKind::Sight, dispatchUse<applySight>},
        {EffectKind::ConstructItemCost, dispatchUse<applyConstructItemCost>},
        {EffectKind::AllyCommand, dispatchUse<applyAllyCommand>},
        {EffectKind::ConsumeTickDamage, dispatchUse<applyConsumeTickDamage>},
        {EffectKind::IncreaseEffect, dispatchUse<applyIncreaseEffect>},
        {EffectKind::Vulnerable, dispatchUse<applyVulnerable>},
        {EffectKind::BurnStamina, dispatchUse<applyBurnStamina>},
        {EffectKind::HealthForStamina, dispatchOnCaster<applyHealthForStamina>},
        {EffectKind::PullTarget, dispatchUse<applyPullTarget>},
        {EffectKind::IncreaseTargetCooldown, dispatchUse<applyIncreaseTargetCooldown>},
        {EffectKind::ClearCooldowns, dispatchUse<applyClearCooldowns>},
        {EffectKind::MoveToSide, [](EffectUse& use, EffectKind) { return applyMoveToSide(use.manager, use.caster); }},
        {EffectKind::ReduceRandomCooldown, dispatchOnCaster<applyReduceRandomCooldown>},
        {EffectKind::CastHeals, dispatchOnCaster<applyCastHeals>},
    };
    // A static initialiser runs once, so an entry later replaced or removed by the setter is not
    // put back on the next call. `emplace` also leaves a kind already in the table above with the
    // handler it has there.
    static const bool completed = [] {
        for (const EffectKind kind : kRecordedKinds)
            table.emplace(kind, applyTimedModifier);
        for (const EffectKind kind : kAttributeKinds)
            table.emplace(kind, [](EffectUse& use, EffectKind) { return applyAttributeChange(use); });
        return true;
    }();
    (void)completed;
    return table;
}

// Kept apart from the modifiers' table, so a handler set for a kind here does not affect a
// modifier of the same kind.
HandlerTable& namedHandlers()
{
    using namespace AbilityProcessor;
    static HandlerTable table{
        {EffectKind::Summon, dispatchUse<applySummon>},
        {EffectKind::Sense, dispatchOnCaster<applySense>},
        {EffectKind::SummonOnMove, applyTimedModifier},
        {EffectKind::Aura, applyTimedModifier},
        {EffectKind::Cage, dispatchUse<applyCage>},
        {EffectKind::SummonWeather, dispatchUse<applySummonWeather>},
        {EffectKind::Stacker, dispatchUse<applyStacker>},
        {EffectKind::EffectPerStack, dispatchUse<applyEffectPerStack>},
    };
    return table;
}

// Returns a copy, which stays usable if the handler changes its own table entry while it runs. A
// kind without an entry gives an empty handler, which the caller has to test for.
EffectHandler handlerIn(const HandlerTable& table, EffectKind type)
{
    const auto found = table.find(type);
    return found == table.end() ? EffectHandler{} : found->second;
}

// An empty handler removes the entry, and effects of that kind are then skipped.
void setHandlerIn(HandlerTable& table, EffectKind type, EffectHandler handler)
{
    if (handler)
        table[type] = std::move(handler);
    else
        table.erase(type);
}

} // namespace

bool isImmuneToEffect(Manager& manager, int entity, int restriction, int effectKind)
{
    // An entity without Moveable counts as immune to every effect.
    if (!manager.has<Moveable>(entity))
        return true;
    for (const Passive& passive :
         SkillDatabase::instance().collectPassivesWithEffect(manager, entity, PassivePropertyKind::Immunity,
                                                             restriction)) {
        // Passives without a name grant no immunity.
        if (passive.name.empty())
            continue;
        for (const PassiveProperty& property : passive.properties) {
            // The passive was collected for holding some immunity, so its properties still have to
            // be matched against this very effect.
            if (property.kind == PassivePropertyKind::Immunity && property.value.asInt() == effectKind)
                return true;
        }
    }
    return false;
}

namespace AbilityProcessor {

// Gives the pass from 1 to 6 in which a kind is handled. Kinds not listed go first, so a new kind
// runs in pass 1 unless it is added here; for instance 2 gives phase 2 and 3 gives phase 1.
int effectPhaseOf(EffectKind type)
{
    const int id = static_cast<int>(type);
    // Numbers above the known range wait for the last pass.
    if (id > kHighestEffectKind)
        return 6;
    switch (id) {
    case 2: case 4: case 5: case 6: case 10: case 20:
        return 2;
    case 22: case 27: case 29: case 30: case 32: case 33: case 36: case 37: case 38: case 39: case 41: case 43:
    case 46: case 47: case 55: case 56: case 57: case 62: case 94:
        return 3;
    case 23: case 25: case 65: case 66: case 100:
        return 4;
    case 69: case 74: case 78: case 102:
        return 5;
    case 0: case 31: case 72: case 79: case 83: case 85: case 89: case 90: case 91: case 98: case 101: case 103:
    case 104:
        return 6;
    default:
        return 1;
    }
}

bool applyEffects(Manager& manager, int caster, const Ability& ability, int target,
                  std::vector<Kelvane::GridPosition>& targetPositions, std::deque<int>& revengeValues,
                  const std::string& sourceText)
{
    // A caster of 0, or one without AbilityUser, acts with weapon 0 and a cast time of 0.
    int weapon = 0;
    float castTime = 0.0f;
    if (caster != 0 && manager.has<AbilityUser>(caster)) {
        weapon = manager.getComponent<AbilityUser>(caster).weapon;
        castTime = getAbilityCastTime(manager, ability, weapon);
    }
    // Both lists are gathered once, before any handler runs, so all six passes work through the
    // same entries.
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    const std::vector<NamedAbilityEffect> named = collectAbilityNamedEffects(ability);
    EffectUse use{manager, caster, ability, target, targetPositions, revengeValues, sourceText, castTime, weapon};
    // A fight the player does not see, here or in a region left behind, fills no log.
    const OutcomeHearing hearing(playerWitnessesUse(manager, caster, target, targetPositions));
    bool tookHold = false;
    // Phase comes before list order: modifiers of phases 3 and 1 with a named effect of phase 1
    // run as modifier 1, named effect, modifier 3. Within a pass the modifiers go before the named
    // effects, each in list order.
    for (int pass = 1; pass <= kPassCount; ++pass) {
        for (const AbilityEffect& modifier : modifiers) {
            if (effectPhaseOf(modifier.kind) != pass)
                continue;
            // Looked up per entry: a handler may swap the table while a use runs.
            use.value = modifier.value;
            // The handler stands on the left of the `||`, so it still runs when an earlier effect
            // has taken hold. The result is true if at least one handler reported success.
            if (const EffectHandler handler = modifierHandler(modifier.kind))
                tookHold = handler(use, modifier.kind) || tookHold;
        }
        for (const NamedAbilityEffect& effect : named) {
            if (effectPhaseOf(effect.kind) != pass)
                continue;
            // The same use object serves all entries; clearing the value keeps a named effect from
            // reading the one left by the last modifier.
            use.value = {};
            if (const EffectHandler handler = namedEffectHandler(effect.kind))
                tookHold = handler(use, effect.kind) || tookHold;
        }
    }
    return tookHold;
}

EffectHandler modifierHandler(EffectKind type)
{
    return handlerIn(modifierHandlers(), type);
}

// The change applies to all later uses by any caster, and to entries still to come in a use
// already running.
void setModifierHandler(EffectKind type, EffectHandler handler)
{
    setHandlerIn(modifierHandlers(), type, std::move(handler));
}

EffectHandler namedEffectHandler(EffectKind type)
{
    return handlerIn(namedHandlers(), type);
}

void setNamedEffectHandler(EffectKind type, EffectHandler handler)
{
    setHandlerIn(namedHandlers(), type, std::move(handler));
}

// The limits are running totals, so each location's share is the gap to the limit before it: out
// of 100 rolls, 16 give 0, 14 give 2, 14 give 3, 36 give 1, 10 give 4 and 10 give 5. A roll of 44
// gives 3, and 45 gives 1. To change one share, shift all later limits too.
int rollHitLocation()
{
    const int roll = Kelvane::randomInt(1, 100);
    if (roll <= 16)
        return 0;
    if (roll <= 30)
        return 2;
    if (roll <= 44)
        return 3;
    if (roll <= 80)
        return 1;
    if (roll <= 90)
        return 4;
    return 5;
}

void killEntity(Manager& manager, int killer, int victim, int damageType)
{
    // Marked before the health check, so a victim without Health becomes a candidate as well; it
    // just has no killer recorded.
    manager.deathCandidates.insert(victim);
    if (!manager.has<Health>(victim))
        return;
    // A kill by a controlled creature is credited to its controller. Only one step is followed,
    // and the killer 0 is kept as it is.
    if (killer != 0 && manager.has<Controlled>(killer))
        killer = manager.getComponent<Controlled>(killer).controller;
    Health& health = manager.getComponent<Health>(victim);
    // Lifts a negative value to 0 and lowers nothing: -5 becomes 0, while 12 stays 12. What marks
    // the victim is its place among the death candidates, not its health.
    health.current = std::max(health.current, 0.0f);
    health.killer = killer;
    health.killingDamageType = damageType;
}

} // namespace AbilityProcessor
