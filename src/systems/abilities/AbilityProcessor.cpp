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

namespace {

constexpr int kPassCount = 6;

using HandlerTable = std::map<EffectKind, EffectHandler>;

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

template <bool (*Handler)(Manager&, int, const Ability&, int, const std::vector<Kelvane::GridPosition>&, float)>
bool dispatchTimed(EffectUse& use, EffectKind)
{
    return Handler(use.manager, use.caster, use.ability, use.target, use.targetPositions, use.castTime);
}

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
    };
    return table;
}

HandlerTable& namedHandlers()
{
    static HandlerTable table;
    return table;
}

EffectHandler handlerIn(const HandlerTable& table, EffectKind type)
{
    const auto found = table.find(type);
    return found == table.end() ? EffectHandler{} : found->second;
}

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
    if (!manager.has<Moveable>(entity))
        return true;
    for (const Passive& passive :
         SkillDatabase::instance().collectPassivesWithEffect(manager, entity, PassivePropertyKind::Immunity,
                                                             restriction)) {
        if (passive.name.empty())
            continue;
        for (const PassiveProperty& property : passive.properties) {
            if (property.kind == PassivePropertyKind::Immunity && property.value.asInt() == effectKind)
                return true;
        }
    }
    return false;
}

namespace AbilityProcessor {

int effectPhaseOf(EffectKind type)
{
    const int id = static_cast<int>(type);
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
    int weapon = 0;
    float castTime = 0.0f;
    if (caster != 0 && manager.has<AbilityUser>(caster)) {
        weapon = manager.getComponent<AbilityUser>(caster).weapon;
        castTime = getAbilityCastTime(manager, ability, weapon);
    }
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    const std::vector<NamedAbilityEffect> named = collectAbilityNamedEffects(ability);
    EffectUse use{manager, caster, ability, target, targetPositions, revengeValues, sourceText, castTime, weapon};
    bool tookHold = false;
    for (int pass = 1; pass <= kPassCount; ++pass) {
        for (const AbilityEffect& modifier : modifiers) {
            if (effectPhaseOf(modifier.kind) != pass)
                continue;
            // Looked up per entry: a handler may swap the table while a use runs.
            if (const EffectHandler handler = modifierHandler(modifier.kind))
                tookHold = handler(use, modifier.kind) || tookHold;
        }
        for (const NamedAbilityEffect& effect : named) {
            if (effectPhaseOf(effect.kind) != pass)
                continue;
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
    manager.deathCandidates.insert(victim);
    if (!manager.has<Health>(victim))
        return;
    if (killer != 0 && manager.has<Controlled>(killer))
        killer = manager.getComponent<Controlled>(killer).controller;
    Health& health = manager.getComponent<Health>(victim);
    health.current = std::max(health.current, 0.0f);
    health.killer = killer;
    health.killingDamageType = damageType;
}

} // namespace AbilityProcessor
