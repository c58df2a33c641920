#include "data/abilities/AbilityEffectWriter.h"

#include <algorithm>

#include "data/abilities/DamageTypeNames.h"
#include "data/abilities/EffectKinds.h"

using nlohmann::json;

namespace {

void appendNeutralized(json& effects, std::string_view name)
{
    json& list = effects["neutralize"];
    if (!list.is_array()) {
        // A single name reads as a list of one; keep it.
        json single = list;
        list = json::array();
        if (!single.is_null())
            list.push_back(std::move(single));
    }
    if (std::find(list.begin(), list.end(), json(name)) == list.end())
        list.push_back(name);
}

} // namespace

void writeAbilityEffect(EffectKind kind, EffectValue value, const std::string& name, json& ability)
{
    const EffectKindInfo* info = findEffectKind(kind);
    if (!info)
        return;
    const std::string key(info->name);
    if (info->named) {
        // Written as it was read, so that reading, writing and reading again agree.
        ability["effects_keys"][key] = name;
        return;
    }
    json& effects = ability["effects"];
    switch (info->value) {
    case EffectValueForm::Int:
    case EffectValueForm::Number:
        effects[key] = value.asInt();
        break;
    case EffectValueForm::Float:
        effects[key] = value.asFloat();
        break;
    case EffectValueForm::Pair:
        effects[key] = json::array({value.first, value.second});
        break;
    case EffectValueForm::DamageType:
        effects[key] = damageTypeName(value.asInt());
        break;
    case EffectValueForm::EffectName:
        // Only ticking damage can be consumed; the game would fail on any other name at each use.
        if (kind == EffectKind::ConsumeTickDamage && !leavesTickingDamage(value.asKind()))
            break;
        if (const auto carried = effectNameSetName(value.asKind())) {
            if (kind == EffectKind::Neutralize)
                appendNeutralized(effects, *carried);
            else
                effects[key] = *carried;
        }
        break;
    case EffectValueForm::None:
        break;
    }
    // A write that added nothing leaves no empty "effects" behind.
    if (effects.empty())
        ability.erase("effects");
}
