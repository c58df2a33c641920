/*
 * Turns effect keys and their JSON values into effect records. The row that findEffectKey returns
 * decides which columns a key belongs to and in what form each value is read. One reader serves
 * each column, and readEffectEntry runs them together on one entry of an amplifier or stacker.
 * Keys outside a column yield kind None, while values of the wrong type throw DataReadError, so a
 * caller must be ready to drop the whole definition.
 */
#include "data/abilities/AbilityEffectReaders.h"

#include <fmt/format.h>

#include "data/abilities/AbilityTarget.h"
#include "data/abilities/DamageTypeNames.h"
#include "data/abilities/EffectKinds.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

[[noreturn]] void refuse(std::string_view key, std::string_view expected, const json& value)
{
    throw DataReadError(fmt::format("{}: expected {}, found {}", key, expected, jsonValueText(value)));
}

// The text is not kept: effectNameSetKind turns it into an effect kind, and that kind is stored as
// the value.
EffectValue readEffectNameValue(std::string_view key, const json& value)
{
    return EffectValue::ofKind(effectNameSetKind(jsonText(value, key)));
}

EffectValue readValueForm(EffectValueForm form, std::string_view key, const json& value)
{
    switch (form) {
    case EffectValueForm::Int:
        return EffectValue::ofInt(jsonInt(value, key));
    case EffectValueForm::Float:
        return EffectValue::ofFloat(jsonFloat(value, key));
    case EffectValueForm::Number:
        // Checked here so that a non-number is refused with this message before jsonInt sees it.
        if (!value.is_number())
            refuse(key, "a number", value);
        return EffectValue::ofInt(jsonInt(value, key));
    case EffectValueForm::Pair: {
        if (!value.is_array())
            refuse(key, "an array [low, high]", value);
        // Only two slots exist; further elements are ignored.
        EffectValue pair;
        // A missing element leaves its slot at the default: [5] sets only first, [] sets neither,
        // and [3, 7, 9] gives 3 and 7.
        if (value.size() > 0)
            pair.first = jsonInt(value[0], fmt::format("{}[0]", key));
        if (value.size() > 1)
            pair.second = jsonInt(value[1], fmt::format("{}[1]", key));
        return pair;
    }
    case EffectValueForm::DamageType:
        return EffectValue::ofInt(damageTypeFromName(jsonText(value, key)));
    case EffectValueForm::EffectName:
        return readEffectNameValue(key, value);
    case EffectValueForm::None:
        break;
    }
    return {};
}

EffectValue readSecondaryForm(SecondaryForm form, std::string_view key, const json& value)
{
    switch (form) {
    case SecondaryForm::Int:
        return EffectValue::ofInt(jsonInt(value, key));
    case SecondaryForm::Float:
        return EffectValue::ofFloat(jsonFloat(value, key));
    case SecondaryForm::DamageType:
        return EffectValue::ofInt(damageTypeFromName(jsonText(value, key)));
    case SecondaryForm::Target:
        return EffectValue::ofInt(abilityTargetFromName(jsonText(value, key)));
    case SecondaryForm::EffectName:
        return readEffectNameValue(key, value);
    // Only "heal" and "damage" carry a kind; another name gives the default value without an
    // error.
    case SecondaryForm::TickKind: {
        const std::string name = jsonText(value, key);
        if (name == "heal")
            return EffectValue::ofKind(EffectKind::Heal);
        if (name == "damage")
            return EffectValue::ofKind(EffectKind::Damage);
        return {};
    }
    case SecondaryForm::None:
        break;
    }
    return {};
}

} // namespace

AbilityEffect readAbilityEffect(std::string_view key, const json& value)
{
    // Keys whose value form is None leave here as well, before the value is looked at, so this
    // reader can be run on keys that belong to another column.
    const EffectKindInfo* info = findEffectKey(key);
    if (!info || info->value == EffectValueForm::None)
        return {};
    return {info->kind, readValueForm(info->value, key, value)};
}

std::vector<AbilityEffect> readAbilityEffectList(const json& effects)
{
    std::vector<AbilityEffect> list;
    // Tested before the type check, so a value that counts as empty gives an empty list and is not
    // refused for being no object.
    if (isEmptyValue(effects))
        return list;
    if (!effects.is_object())
        refuse("effects", "an object", effects);
    for (const auto& [key, value] : effects.items()) {
        if (key != "neutralize") {
            list.push_back(readAbilityEffect(key, value));
            continue;
        }
        // A single name becomes one entry through the ordinary reader. An array becomes one entry
        // per name, so ["a", "b"] adds two and [] adds none.
        if (!value.is_array()) {
            list.push_back(readAbilityEffect(key, value));
            continue;
        }
        for (const json& name : value)
            list.push_back(readAbilityEffect(key, name));
    }
    return list;
}

NamedAbilityEffect readNamedEffectValue(std::string_view key, const json& value)
{
    const EffectKindInfo* info = findEffectKey(key);
    if (!info || !info->named)
        return {};
    return {info->kind, jsonText(value, key)};
}

std::pair<EffectKind, EffectValue> readEffectKind(std::string_view key, const json& value)
{
    // The form comes from the row's secondary column, independent of the form of the main value,
    // so one key may take different types in the two places.
    const EffectKindInfo* info = findEffectKey(key);
    if (!info || info->secondary == SecondaryForm::None)
        return {EffectKind::None, {}};
    return {info->kind, readSecondaryForm(info->secondary, key, value)};
}

std::pair<EffectKind, EffectValue> readStackEffectKind(std::string_view key, const json& value)
{
    const EffectKindInfo* info = findEffectKey(key);
    if (!info || !info->thirdFloat)
        return {EffectKind::None, {}};
    return {info->kind, EffectValue::ofFloat(jsonFloat(value, key))};
}

EffectEntry readEffectEntry(const json& entry)
{
    const std::string key = readText(entry, "effect");
    // Asked for before the key is looked up, so an entry needs a "value" even when its key names
    // no effect.
    const json& value = requireMember(entry, "value");
    EffectEntry result;
    // Both readers run on the same key, since the entry does not say which column it belongs to.
    // The one whose column lacks the key returns kind None and is left out below.
    const AbilityEffect effect = readAbilityEffect(key, value);
    NamedAbilityEffect named = readNamedEffectValue(key, value);
    // A key that names no effect adds no effect, yet its further values are kept under kind None.
    result.kind = effect.kind != EffectKind::None ? effect.kind : named.kind;
    if (effect.kind != EffectKind::None)
        result.effect = effect;
    if (named.kind != EffectKind::None)
        result.named = std::move(named);
    // Null counts as absent, as for every optional key.
    const json* secondary = findMember(entry, "secondary_value");
    // Only the value is kept; it is filed later under the entry's kind. A key without a secondary
    // form still sets the field, to the default value, and so adds a map entry in
    // addEffectEntries. A later entry of the same kind overwrites it.
    if (secondary && !secondary->is_null())
        result.secondary = readEffectKind(key, *secondary).second;
    const json* third = findMember(entry, "third_value");
    if (third && !third->is_null())
        result.third = readStackEffectKind(key, *third).second;
    return result;
}

void forEachEffectEntry(const json& entries, const std::function<void(EffectEntry&&)>& visit)
{
    if (entries.is_null())
        return;
    if (!entries.is_array())
        refuse("effects", "an array of effect entries", entries);
    // The index becomes context for errors, so a fault in the third entry is reported under "[2]".
    // Each entry is visited as soon as it is read: if the third one throws, the first two are
    // already in the record, so a caller that catches the error must discard that record.
    for (std::size_t i = 0; i < entries.size(); ++i)
        visit(withContext(fmt::format("[{}]", i), [&] { return readEffectEntry(entries[i]); }));
}
