#pragma once
// An ability's modifiers and named effects together with those of the amplifiers attached to it.

#include <vector>

#include "components/Ability.h"

// Merges `value` into `entry` `times` over, the way the type adds up (sums, ranges, replacements).
void combineModifierValue(EffectValue& entry, EffectKind type, const EffectValue& value, int times);

// The ability's own modifiers in order, then each amplifier's: a type already listed absorbs the
// amplifier's value into its first entry, a new type is appended.
std::vector<AbilityEffect> collectAbilityModifiers(const Ability& ability);
// The same for named effects; an amplifier's entry replaces the text of the first of its type.
std::vector<NamedAbilityEffect> collectAbilityNamedEffects(const Ability& ability);
bool hasAbilityModifier(const Ability& ability, EffectKind type);

// The secondary (third) value the first amplifier holding one for the type gives; 0 when none does.
EffectValue getAmplifierValue(EffectKind type, const Ability& ability);
EffectValue getAmplifierThirdValue(EffectKind type, const Ability& ability);

// The last entry of the type in `modifiers`, or nullptr.
const AbilityEffect* lastModifierOf(const std::vector<AbilityEffect>& modifiers, EffectKind type);
const AbilityEffect* firstModifierOf(const std::vector<AbilityEffect>& modifiers, EffectKind type);
// The answer points into the list, so a list about to go away is refused.
const AbilityEffect* lastModifierOf(std::vector<AbilityEffect>&& modifiers, EffectKind type) = delete;
const AbilityEffect* firstModifierOf(std::vector<AbilityEffect>&& modifiers, EffectKind type) = delete;
