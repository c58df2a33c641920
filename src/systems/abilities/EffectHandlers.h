#pragma once
// The effect handlers beyond damage and lasting harm, each taking the use as the dispatcher builds it.
// Handlers that need a caster's tile, attributes or sight do nothing without one (weather, an aura whose
// caster died) and answer as for no effect.

#include <string>

#include "systems/abilities/AbilityProcessor.h"

struct Health;

namespace AbilityProcessor {

// Buffs, healing, hiding and light.
bool applyLightSource(EffectUse& use);
bool applyHeal(EffectUse& use);
// Movement speed, attack speed and damage bonus.
bool applySpeedOrBonus(EffectUse& use, EffectKind type);
bool applyHide(EffectUse& use);
bool applyVulnerable(EffectUse& use);
bool applyIncreaseEffect(EffectUse& use);

// Timed modifiers recorded for the derived statistics to read.
bool applyTimedModifier(EffectUse& use, EffectKind type);
bool applyAttributeChange(EffectUse& use);
bool applyFullVision(EffectUse& use);
bool applySight(EffectUse& use);

// Forced movement and chaining.
bool applyKnockback(EffectUse& use);
bool applyPullTarget(EffectUse& use);
bool applyMoveToSide(Manager& manager, int caster);
bool applyChain(EffectUse& use);
bool applyTradePlaces(Manager& manager, int caster, int target);

// Minds, time and hands.
bool applyCorrupt(EffectUse& use);
bool applyChallenge(EffectUse& use);
bool applyAllyCommand(EffectUse& use);
bool applyStun(EffectUse& use);
bool applyImmobilize(EffectUse& use);
bool applyDisarm(EffectUse& use);

// Things brought into the world.
bool applySummon(EffectUse& use);
bool applyCage(EffectUse& use);
bool applySummonWeather(EffectUse& use);
bool applyConstructItemCost(EffectUse& use);

// Stamina, health and cooldowns.
bool applyStamina(EffectUse& use);
bool applyBurnStamina(EffectUse& use);
bool applyHealthForStamina(Manager& manager, int caster, const Ability& ability);
bool applyCastHeals(Manager& manager, int caster, const Ability& ability);
bool applyReduceRandomCooldown(Manager& manager, int caster, const Ability& ability);
bool applyIncreaseTargetCooldown(EffectUse& use);
bool applyClearCooldowns(EffectUse& use);
bool applySense(Manager& manager, int caster, const Ability& ability);
// After a hit: a killing blow of an ability with reset_cooldown_on_kill 1 queues its cooldown reset.
bool resetCooldownOnKill(Manager& manager, int caster, const Ability& ability, int target);

// Stacks, cashed-in damage over time and cleansing.
bool applyStacker(EffectUse& use);
bool applyEffectPerStack(EffectUse& use);
bool applyConsumeTickDamage(EffectUse& use);
bool applyNeutralize(EffectUse& use, EffectKind neutralized);

} // namespace AbilityProcessor

// Health moved by `amount` within 0 and the maximum, without death: a full one stops the regeneration
// clock. The change actually made.
float changeHealthWithin(Health& health, float amount);

// A stunned entity acts that much later; a stunned player's world moves on meanwhile.
void loseEffectTime(Manager& manager, int entity, float minutes);

// The damage type key of a damage over time effect: bleed 0, burn 1, frostbite 2, poison 5; -1 otherwise.
int damageOverTimeKeyOf(EffectKind type);

// `templateText` filled with the two texts and the number, in that order.
std::string formatEffectText(const std::string& templateText, const std::string& first, const std::string& second,
                             float number);
