#pragma once
// Readers that turn an effect key and its JSON value into effect records: the "effects" and
// "effects_keys" objects of ability files and the effect entries of amplifier and stacker files.
// A value of the wrong kind throws DataReadError, which ends the reading of the whole definition.

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/AbilityEffect.h"

// A key outside the "effects" column gives kind None and its value is not looked at.
AbilityEffect readAbilityEffect(std::string_view key, const nlohmann::json& value);
// Keys in key order; "neutralize" gives one entry per name. Entries of kind None are kept.
std::vector<AbilityEffect> readAbilityEffectList(const nlohmann::json& effects);
// A key outside the "effects_keys" column gives kind None and the empty name.
NamedAbilityEffect readNamedEffectValue(std::string_view key, const nlohmann::json& value);
// A "secondary_value"; (None, 0) for keys without one.
std::pair<EffectKind, EffectValue> readEffectKind(std::string_view key, const nlohmann::json& value);
// A "third_value"; (None, 0) for keys without one.
std::pair<EffectKind, EffectValue> readStackEffectKind(std::string_view key, const nlohmann::json& value);

// One element of an amplifier's "bonuses" or a stacker's "effects".
struct EffectEntry
{
    std::optional<AbilityEffect> effect;
    std::optional<NamedAbilityEffect> named;
    std::optional<EffectValue> secondary;
    std::optional<EffectValue> third;
    EffectKind kind = EffectKind::None;
};

EffectEntry readEffectEntry(const nlohmann::json& entry);

// Adds the entries of `entries` (an array, or null for none) to a record with the fields effects,
// namedEffects, secondaryValues and stackValues.
template <class Record> void addEffectEntries(const nlohmann::json& entries, Record& record);

// Implementation of the template above.
void forEachEffectEntry(const nlohmann::json& entries, const std::function<void(EffectEntry&&)>& visit);

template <class Record> void addEffectEntries(const nlohmann::json& entries, Record& record)
{
    forEachEffectEntry(entries, [&record](EffectEntry&& entry) {
        if (entry.effect)
            record.effects.push_back(*entry.effect);
        if (entry.named)
            record.namedEffects.push_back(std::move(*entry.named));
        if (entry.secondary)
            record.secondaryValues[entry.kind] = *entry.secondary;
        if (entry.third)
            record.stackValues[entry.kind] = *entry.third;
    });
}
