// What a kill gives the killer back: health for a share of the victim's, and the player's stamina or
// health for every effect of a kind the victim died under.

#include <algorithm>

#include "components/Effects.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Stamina.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/combat/BaseAttack.h"
#include "systems/items/ItemHelper.h"
#include "systems/living/OnDeath.h"

namespace {

constexpr int kStaminaOnKillMessage = 347;
constexpr int kHealthOnKillMessage = 658;

// The damage type whose running damage over time stands for an effect type; -1 for the others.
int damageTypeOfEffect(int effectType)
{
    // The reverse of effectNamingDamageType in ProgressEffects.cpp. The two tables must agree, or
    // a kill would count one effect while the damage log names another.
    switch (static_cast<EffectKind>(effectType)) {
    case EffectKind::Bleed: return 0;
    case EffectKind::Burn: return 1;
    case EffectKind::Frostbite: return 2;
    case EffectKind::PoisonEffect: return 5;
    default: return -1;
    }
}

// Once per matching modifier of every active effect, and once more for a running damage over time.
int timesDiedUnder(const Effects& effects, int effectType)
{
    // Two active effects with one Bleed modifier each, on a victim that also has damage type 0
    // running, give 2 + 1 = 3.
    int times = 0;
    for (const ActiveEffect& active : effects.activeEffects) {
        times += static_cast<int>(std::count_if(active.ability.effects.begin(), active.ability.effects.end(),
                                                [effectType](const AbilityEffect& e) {
                                                    return static_cast<int>(e.kind) == effectType;
                                                }));
    }
    const int damageType = damageTypeOfEffect(effectType);
    // The map is keyed by damage type, so a running dose adds one at most, whatever its strength.
    if (damageType >= 0 && effects.damageOverTime.contains(damageType))
        ++times;
    return times;
}

// Keeps health within 0 and its maximum, and clears the regeneration time once it is full. The
// maximum must not be negative, as std::clamp needs its lower bound to be no higher than its upper
// one.
void raiseHealth(Health& health, float amount)
{
    health.current = std::clamp(health.current + amount, 0.0f, health.maximum);
    if (health.current >= health.maximum)
        health.lastRegeneration = 0.0f;
}

// Calls gain with the property's amount and the effect type, once for each time timesDiedUnder
// counts. A property worth 4 on a victim counted 3 times means three calls with 4, each capped and
// reported on its own. The victim must still hold its Effects component, so this has to run before
// the dead entity's components are dropped.
template <class Gain>
void gainPerEffectDiedUnder(Manager& manager, int victim, PassivePropertyKind kind, Gain gain)
{
    const int hero = playerEntityId;
    if (hero == 0 || !manager.has<Effects>(victim))
        return;
    const std::vector<Passive> passives =
        SkillDatabase::instance().collectPassivesWithEffect(manager, hero, kind, Combat::kNoWeapon);
    for (const Passive& passive : passives) {
        for (const PassiveProperty& property : passive.properties) {
            // A collected passive may carry properties of other kinds beside the one asked for.
            if (property.kind != kind)
                continue;
            const int effectType = property.value.asInt();
            const int times = timesDiedUnder(manager.getComponent<Effects>(victim), effectType);
            for (int n = 0; n < times; ++n)
                gain(property.secondaryValue.asInt(), effectType);
        }
    }
}

std::string victimName(Manager& manager, int victim)
{
    return manager.has<Name>(victim) ? manager.getComponent<Name>(victim).getFullName() : std::string();
}

} // namespace

// Heals whoever is recorded as the victim's killer, not just the player. A killer of 0, or one
// without Health, gains nothing.
void healOnKill(Manager& manager, const Health& victimHealth)
{
    const int killer = victimHealth.killer;
    if (killer == 0 || !manager.has<Health>(killer))
        return;
    const Passive passive = SkillDatabase::instance().findPassiveWithEffect(
        manager, killer, PassivePropertyKind::HealOnKill, Combat::kNoWeapon);
    const float victimMaximum = victimHealth.maximum;
    for (const PassiveProperty& property : passive.properties) {
        if (property.kind != PassivePropertyKind::HealOnKill)
            continue;
        // The share is taken from the victim's maximum, not from the killer's: a victim with 40
        // and a value of 0.25 give 10.
        const float amount = victimMaximum * property.value.asFloat();
        raiseHealth(manager.getComponent<Health>(killer), amount);
        logEffectOutcome(EffectKind::Heal, true, coloredName(manager, killer), amount);
    }
}

// The stamina counter works downwards here: a gain lowers it, and fatigue is the floor it cannot
// pass.
void staminaOnKillUnderEffect(Manager& manager, int victim)
{
    const int hero = playerEntityId;
    if (!manager.has<Stamina>(hero))
        return;
    const std::string name = victimName(manager, victim);
    gainPerEffectDiedUnder(manager, victim, PassivePropertyKind::DeathUnderEffectGainStamina,
                           [&](int amount, int effectType) {
                               Stamina& stamina = manager.getComponent<Stamina>(hero);
                               const float before = stamina.stamina;
                               // With the counter at 30, fatigue at 10 and an amount of 25, the
                               // result is 10 and the message reports 20.
                               stamina.stamina = std::max(stamina.stamina - static_cast<float>(amount), stamina.fatigue);
                               // Nothing is posted when the counter already stood at the floor.
                               if (stamina.stamina != before)
                                   ItemHelper::postMessage(kStaminaOnKillMessage, static_cast<int>(before - stamina.stamina),
                                                           name, MessageDatabase::instance().getAbilityEffect(effectType));
                           });
}

// Works like staminaOnKillUnderEffect, but raises health up to its maximum.
void healthOnKillUnderEffect(Manager& manager, int victim)
{
    const int hero = playerEntityId;
    if (!manager.has<Health>(hero))
        return;
    const std::string name = victimName(manager, victim);
    gainPerEffectDiedUnder(manager, victim, PassivePropertyKind::DeathUnderEffectGainHealth,
                           [&](int amount, int effectType) {
                               Health& health = manager.getComponent<Health>(hero);
                               const float before = health.current;
                               raiseHealth(health, static_cast<float>(amount));
                               // Measured after the cap and cut to a whole number: at 95 of 100 an
                               // amount of 10 reports 5, and a rise of less than 1 reports
                               // nothing.
                               const int gain = static_cast<int>(health.current - before);
                               if (gain != 0)
                                   ItemHelper::postMessage(kHealthOnKillMessage, gain, name,
                                                           MessageDatabase::instance().getAbilityEffect(effectType));
                           });
}
