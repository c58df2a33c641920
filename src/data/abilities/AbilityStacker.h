#pragma once
// A stacking effect of "ability_stackers.json": an entity carries up to maxStacks stacks of it, each
// adding its effects and lasting `duration` after it was added.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/AbilityEffect.h"

// Used when a stacker carries no "stacker_count" effect.
inline constexpr int kDefaultMaxStacks = 10;

struct AbilityStacker
{
    std::string id;
    std::string name;
    std::string description;
    // Icon cell in the stackers tile sheet.
    int image = 0;
    // World-clock minutes a stack lasts.
    float duration = 0.0f;
    // The value of its "stacker_count" effect, else kDefaultMaxStacks.
    int maxStacks = 0;
    std::vector<AbilityEffect> effects;
    std::vector<NamedAbilityEffect> namedEffects;
    std::map<EffectKind, EffectValue> secondaryValues;
    std::map<EffectKind, EffectValue> stackValues;

    bool operator==(const AbilityStacker&) const = default;
};

// One element of the file. Throws DataReadError.
AbilityStacker readAbilityStacker(const nlohmann::json& object);

// The stackers of one file by id; of several with one id the first counts. A malformed element is
// logged to "errors.log" naming `fileName` and skipped.
std::map<std::string, AbilityStacker> readAbilityStackers(const nlohmann::json& file,
                                                          const std::string& fileName);
