/*
 * Works out two figures from data it only reads: how long a cooldown still runs and how much
 * recent damage adds up to.
 */
#include "systems/abilities/AbilityFigures.h"

#include <algorithm>

#include "components/AbilityUser.h"
#include "data/skills/AbilityAmplifier.h"
#include "data/skills/SkillDatabase.h"

float remainingCooldown(const AbilityUser& user, const Ability& ability, float now)
{
    float cooldown = ability.cooldown;
    for (const std::string& id : ability.amplifiers)
        cooldown += SkillDatabase::instance().getAmplifier(id).cooldown;
    // A last use at 100, cooldown 10, amplifier -4 and now 103 give 100 + 6 - 103 = 3.
    return user.getCooldown(ability) + std::max(0.0f, cooldown) - now;
}

int newestDamageSum(const std::deque<int>& values, int count)
{
    int sum = 0;
    int taken = 0;
    for (auto value = values.rbegin(); value != values.rend() && taken < count; ++value, ++taken)
        sum += *value;
    return sum;
}
