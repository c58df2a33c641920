#pragma once
// Figures of an ability that both its use and the action bar read, so the two never disagree.

#include <deque>

#include "components/Ability.h"

struct AbilityUser;

// World-clock minutes until the ability is ready again: its last use plus its cooldown with those of its
// amplifiers (never below 0), less `now`. Negative once it is ready.
float remainingCooldown(const AbilityUser& user, const Ability& ability, float now);

// The sum of the newest `count` damage amounts (oldest first in `values`); 0 for a count of 0 or less.
int newestDamageSum(const std::deque<int>& values, int count);
