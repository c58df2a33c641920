#pragma once
// An ability amplifier of "ability_amplifiers.json": an add-on an entity learns and attaches to an
// ability of the matching slot kind, changing its reach, duration, costs and effects.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/AbilityEffect.h"

struct AbilityAmplifier
{
    std::string id;
    std::string name;
    std::string description;
    // The AmplifierSlot it fits.
    int type = 0;
    // Icon cell in the amplifiers tile sheet; -1 for none.
    int image = -1;
    std::vector<AbilityEffect> effects;
    std::vector<NamedAbilityEffect> namedEffects;
    std::map<EffectKind, EffectValue> secondaryValues;
    std::map<EffectKind, EffectValue> stackValues;
    // Extra reach for abilities of reach above 1.
    int range = 0;
    // Extra reach for abilities of reach 1.
    int rangeMelee = 0;
    int duration = 0;
    float castTime = 0.0f;
    float cooldown = 0.0f;
    int costStamina = 0;
    int costHealth = 0;

    bool operator==(const AbilityAmplifier&) const = default;
};

// One element of "ability_amplifiers.json". Throws DataReadError.
AbilityAmplifier readAbilityAmplifier(const nlohmann::json& object);
