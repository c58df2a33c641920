#pragma once
// Giving an entity an ability: a copy of the registry's definition appended to its AbilityUser.

#include <string>

#include "Kelvane/ecs/Manager.h"

// Adds an AbilityUser when the entity has none, and puts the ability on the first free action-bar slot
// (on none when the bar is full). The manager must have AbilityUser registered.
void grantAbility(Kelvane::Manager& manager, int entity, const std::string& abilityId);
