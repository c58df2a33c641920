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

struct ActiveAmplifier
{
    // The amplifier as the ability lists it, which is how the registry finds it.
    std::string name;
    float endTime = 0.0f;

    bool operator==(const ActiveAmplifier&) const = default;
};

// Keys of Effects::damageOverTime.
enum class DamageOverTimeKind : int { Bleed = 0, Burn = 1, Frostbite = 2, Poison = 5 };

struct DamageOverTime
{
    // Bounds of each tick's roll; every tick takes what it dealt off both.
    int minAmount = 0;
    int maxAmount = 0;
    // Ability animation played at each tick.
    std::string animation;
    // Its own key in Effects::damageOverTime.
    int damageType = 8;
    float tick = 1.0f;
    float endTime = -1.0f;
    // Negative while the entry is inactive.
    float lastTick = -1.0f;
    // 8 once the entry was prolonged. Not saved; 1 when read.
    float factor = 1.0f;
    // The entity credited with the damage. Unsigned as the save text has it.
    std::uint32_t source = 0;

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

    // End times of -1 never run out. At most one entry per ability id, in the order they came.
    std::vector<ActiveEffect> activeEffects;
    std::vector<ActiveAmplifier> activeAmplifiers;
    // Stacker id -> stacks carried.
    std::map<std::string, int> stacks;
    // Stacker id -> minute its stacks lapse.
    std::map<std::string, float> stackEndTimes;
    // Keyed by damage type (DamageOverTimeKind); an entry is never replaced by a newer one.
    std::map<int, DamageOverTime> damageOverTime;
    float hideEndTime = -1.0f;
    // Minute of the last once-a-minute step of the running effects.
    float lastMinuteStep = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Effects> : ComponentTypeIdOf<ComponentType::Effects>
{
};
