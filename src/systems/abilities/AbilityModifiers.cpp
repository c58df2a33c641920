/*
 * Merges an ability's own effects with those of its amplifiers and answers questions about them.
 * The two collecting functions copy the ability's lists, then walk the amplifiers in order and
 * fold in or append what each brings, so the ability itself stays unchanged. How two values of one
 * kind merge depends on a rule chosen by the kind's number, which combineModifierValue also offers
 * to other callers. Two further lookups read side values straight from the amplifiers and merge
 * nothing.
 */
#include "systems/abilities/AbilityModifiers.h"

#include <algorithm>

#include "data/skills/SkillDatabase.h"

namespace {

enum class CombineRule { FloatSum, Range, Replace, Keep, AreaReach, IntSum };

// The lists share no number, so the order of the checks does not affect the answer. A number in
// none of them, such as 3, is summed as an integer.
CombineRule combineRuleOf(int type)
{
    static constexpr int floatSums[] = {2,  7,  9,  32, 35, 37, 39, 42, 60, 64, 67,
                                        69, 73, 74, 75, 76, 77, 80, 84, 88, 96, 97};
    static constexpr int replaced[] = {5, 11, 16, 20, 29, 30, 31, 43, 44, 63, 65, 71, 81, 83, 85, 86, 89};
    static constexpr int kept[] = {8, 18, 57, 72, 79, 91, 99, 100, 101, 102, 103, 104};
    const auto holds = [type](const auto& list) { return std::find(std::begin(list), std::end(list), type) != std::end(list); };
    if (type == 4 || type == 10)
        return CombineRule::Range;
    if (type == 15)
        return CombineRule::AreaReach;
    if (holds(floatSums))
        return CombineRule::FloatSum;
    if (holds(replaced))
        return CombineRule::Replace;
    if (holds(kept))
        return CombineRule::Keep;
    return CombineRule::IntSum;
}

// The member pointer picks which map of the amplifier is read, so both getters share one search.
// The first amplifier with an entry wins; later ones are not added to it.
template <class Map> EffectValue amplifierMapValue(EffectKind type, const Ability& ability, Map member)
{
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& id : ability.amplifiers) {
        const auto& values = skills.getAmplifier(id).*member;
        const auto found = values.find(type);
        if (found != values.end())
            return found->second;
    }
    return {};
}

} // namespace

void combineModifierValue(EffectValue& entry, EffectKind type, const EffectValue& value, int times)
{
    const int id = static_cast<int>(type);
    // A kind outside the known range leaves the entry as it was.
    if (id < 1 || id > kHighestEffectKind)
        return;
    switch (combineRuleOf(id)) {
    case CombineRule::FloatSum:
        entry = EffectValue::ofFloat(entry.asFloat() + static_cast<float>(times) * value.asFloat());
        break;
    case CombineRule::Range:
        // Once merged, only the top of the range grows.
        entry.first += value.first * (times / 2);
        // Integer division splits the growth: 3 to 6 merged once with 2 to 4 becomes 3 to 10,
        // merged twice 5 to 14.
        entry.second += value.second * (times / 2 + 1);
        break;
    case CombineRule::Replace:
        entry = value;
        break;
    case CombineRule::Keep:
        break;
    case CombineRule::AreaReach:
        // A reach of 0 stays 0, so merging can widen an area but not create one; `times` plays no
        // part here.
        if (entry.asInt() > 0)
            entry.first += value.asInt();
        break;
    case CombineRule::IntSum:
        entry.first += times * value.asInt();
        break;
    }
}

std::vector<AbilityEffect> collectAbilityModifiers(const Ability& ability)
{
    std::vector<AbilityEffect> modifiers = ability.effects;
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& id : ability.amplifiers) {
        for (const AbilityEffect& added : skills.getAmplifier(id).effects) {
            // A summed kind held as 3 and 5 and given 2 ends as 5 and 5. Entries appended earlier
            // are found too, so two amplifiers that bring the same new kind share one entry.
            const auto held = std::find_if(modifiers.begin(), modifiers.end(),
                                           [&added](const AbilityEffect& m) { return m.kind == added.kind; });
            if (held == modifiers.end())
                modifiers.push_back(added);
            else
                combineModifierValue(held->value, added.kind, added.value, 1);
        }
    }
    return modifiers;
}

std::vector<NamedAbilityEffect> collectAbilityNamedEffects(const Ability& ability)
{
    std::vector<NamedAbilityEffect> named = ability.namedEffects;
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& id : ability.amplifiers) {
        for (const NamedAbilityEffect& added : skills.getAmplifier(id).namedEffects) {
            // When several amplifiers name the same kind, the text of the last one stays.
            const auto held = std::find_if(named.begin(), named.end(),
                                           [&added](const NamedAbilityEffect& n) { return n.kind == added.kind; });
            if (held == named.end())
                named.push_back(added);
            else
                held->name = added.name;
        }
    }
    return named;
}

bool hasAbilityModifier(const Ability& ability, EffectKind type)
{
    if (ability.hasEffect(type))
        return true;
    const SkillDatabase& skills = SkillDatabase::instance();
    // Stops at the first match, so a yes or no answer needs no merged list.
    return std::any_of(ability.amplifiers.begin(), ability.amplifiers.end(), [&](const std::string& id) {
        const auto& effects = skills.getAmplifier(id).effects;
        return std::any_of(effects.begin(), effects.end(), [type](const AbilityEffect& e) { return e.kind == type; });
    });
}

EffectValue getAmplifierValue(EffectKind type, const Ability& ability)
{
    return amplifierMapValue(type, ability, &AbilityAmplifier::secondaryValues);
}

EffectValue getAmplifierThirdValue(EffectKind type, const Ability& ability)
{
    return amplifierMapValue(type, ability, &AbilityAmplifier::stackValues);
}

const AbilityEffect* lastModifierOf(const std::vector<AbilityEffect>& modifiers, EffectKind type)
{
    // Searches from the back; the pointer returned holds only until the vector is changed or
    // destroyed.
    const auto found = std::find_if(modifiers.rbegin(), modifiers.rend(),
                                    [type](const AbilityEffect& m) { return m.kind == type; });
    return found == modifiers.rend() ? nullptr : &*found;
}

const AbilityEffect* firstModifierOf(const std::vector<AbilityEffect>& modifiers, EffectKind type)
{
    const auto found =
        std::find_if(modifiers.begin(), modifiers.end(), [type](const AbilityEffect& m) { return m.kind == type; });
    return found == modifiers.end() ? nullptr : &*found;
}
