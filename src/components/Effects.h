#pragma once
// The effects in force on an entity: abilities that hit it with their end times, timed amplifiers,
// stacks of stackers, damage over time, and the end of a hide effect.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "components/Ability.h"
#include "components/Component.h"

struct ActiveEffect
{
    // A copy of the ability that put the effect on the entity.
    Ability ability;
    // World-clock minute at which the effect ends.
    float endTime = 0.0f;

    bool operator==(const ActiveEffect&) const = default;
};

struct TimedAmplifier
{
    std::string id;
    float endTime = 0.0f;

    bool operator==(const TimedAmplifier&) const = default;
};

// Keys of Effects::damageOverTime.
enum class DamageOverTimeKind : int { Bleed = 0, Burn = 1, Frostbite = 2, Poison = 5 };

struct DamageOverTime
{
    int value1 = 0;
    int value2 = 0;
    std::string label;
    // Its own key in Effects::damageOverTime.
    int kind = 0;
    float time1 = 0.0f;
    float time2 = 0.0f;
    float time3 = 0.0f;
    // Not saved; 1 when read.
    float factor = 1.0f;
    std::uint32_t count = 0;

    bool operator==(const DamageOverTime&) const = default;
};

struct Effects : Component
{
    // The skill registry installs the lookup of an amplifier's effect entries once it exists; an id
    // it does not know has none.
    using AmplifierEffectsSource = std::function<std::vector<AbilityEffect>(const std::string& amplifierId)>;
    static void setAmplifierEffectsSource(AmplifierEffectsSource source);

    // Whether an active effect or timed amplifier lasting until at least `time`, or a damage over
    // time of the kind, carries the kind.
    bool hasEffectKind(EffectKind kind, float time) const;
    // End time of the first fear effect or fear amplifier; 0 when there is none. Not checked
    // against the clock.
    float getFearTime() const;
    // value2 of the damage over time of bleed, burn, frostbite or poison_effect; 0 otherwise.
    int getDamageOverTimeValue(EffectKind kind) const;
    void removeDamageOverTime(EffectKind kind);

    std::string serialize() const override;
    // Effects, timed amplifiers, stacks, values and damage over time of the text are added to those
    // held; an entry of a key already held keeps the held one.
    void deserialize(std::string_view text) override;
    bool operator==(const Effects&) const = default;

    std::vector<ActiveEffect> active;
    std::vector<TimedAmplifier> timedAmplifiers;
    // Stacker id -> stacks carried.
    std::map<std::string, int> stacks;
    std::map<std::string, float> values;
    // Keyed by DamageOverTimeKind.
    std::map<int, DamageOverTime> damageOverTime;
    float hideEndTime = -1.0f;
    float value = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Effects> : ComponentTypeIdOf<ComponentType::Effects>
{
};
