#pragma once
// The effect vocabulary of the data files: each effect key with its kind and the form its value
// takes under "effects", "effects_keys", "secondary_value" and "third_value".

#include <optional>
#include <string_view>

#include "components/AbilityEffect.h"

// What a value under "effects" (or an entry's "value") is read as.
enum class EffectValueForm {
    None,       // not read there
    Int,        // a number or boolean, truncated
    Float,      // a number or boolean
    Number,     // a number only, truncated (booleans refused)
    Pair,       // [low, high]
    DamageType, // a damage type name
    EffectName, // a name of the effect name set
};

// What a "secondary_value" is read as.
enum class SecondaryForm { None, Int, Float, DamageType, Target, EffectName, TickKind };

struct EffectKindInfo
{
    EffectKind kind;
    std::string_view name;
    EffectValueForm value;
    // Read under "effects_keys": the value is a text.
    bool named;
    SecondaryForm secondary;
    // A "third_value" is read as a float.
    bool thirdFloat;
};

// The entry of a key; nullptr for a text that names no effect.
const EffectKindInfo* findEffectKey(std::string_view name);
// The entry of a kind; nullptr for 0, 18 and numbers beyond 105.
const EffectKindInfo* findEffectKind(EffectKind kind);

// The kind a passive value names: every key except "resistance_percent"; None for other texts.
EffectKind effectKindFromName(std::string_view name);

// The twelve names that neutralize, increase_effect, consume_tick_damage and some stacker values
// take as their value; None outside the set.
EffectKind effectNameSetKind(std::string_view name);
// The name of a kind of the set; nullopt outside it.
std::optional<std::string_view> effectNameSetName(EffectKind kind);
// The four kinds of the set that leave damage ticking on a target (poison, burn, bleed, frostbite).
bool leavesTickingDamage(EffectKind kind);
