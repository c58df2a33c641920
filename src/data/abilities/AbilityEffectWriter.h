#pragma once
// Puts one effect back into an ability's JSON object, for the ability editor, in the form readAbility
// reads back as the same entry.

#include <string>

#include <nlohmann/json.hpp>

#include "components/AbilityEffect.h"

// `name` is used by the kinds written under "effects_keys". A key already present is replaced,
// except that neutralize adds its name to the list. Kinds without a key (0, 18, beyond 105) write
// nothing, as do kinds that carry an effect outside the effect name set.
void writeAbilityEffect(EffectKind kind, EffectValue value, const std::string& name, nlohmann::json& ability);
