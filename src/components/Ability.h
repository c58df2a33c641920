#pragma once
// One ability: a definition as the ability registry holds it, or an entity's own copy of one. Copies
// are plain values. Components keep copies, so the record sits with them; reading the data files and
// the registry belong to the data layer (data/abilities/).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "components/AbilityEffect.h"

struct Ability
{
    std::string id;
    std::string name;
    std::string description;
    // The skill the ability belongs to.
    std::string skill;
    int count = 1;
    int costStamina = 0;
    int costHealth = 0;
    // Entity definition consumed per use.
    std::string costItem;
    int costItemType = 0;
    int costAmmo = 0;
    // An AbilityTarget number.
    int target = 0;
    // Requirement kinds: at least one of the first must hold, all of the second.
    std::vector<int> requireOneOf;
    std::vector<int> requireAlways;
    // In tiles; -1 means the reach of the user's weapon.
    int range = 0;
    int minRange = 0;
    // World-clock minutes.
    float duration = 0.0f;
    float castTime = 0.0f;
    std::string animation;
    // Icon cell in the abilities tile sheet.
    int image = 0;
    float cooldown = 0.0f;
    float unsetTime = -1000.0f;
    // Amplifier slot kind -> number of slots.
    std::map<int, int> slots;
    // Ids of the amplifiers attached to this copy; never from the definition files.
    std::vector<std::string> amplifiers;
    // The item this copy is bound to (an ability granted by an item); 0 when none.
    int itemEntity = 0;
    std::vector<AbilityEffect> effects;
    std::vector<NamedAbilityEffect> namedEffects;
    int effectCount = 0;

    bool hasEffect(EffectKind kind) const
    {
        for (const AbilityEffect& effect : effects) {
            if (effect.kind == kind)
                return true;
        }
        return false;
    }

    bool operator==(const Ability&) const = default;
};
