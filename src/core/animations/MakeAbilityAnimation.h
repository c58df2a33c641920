#pragma once
// How the game builds an ability animation by id: from the loaded definitions, with the region map
// telling which tiles lie under a roof.

#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "data/animations/AnimationBuilder.h"

// The animation `id` from `origin` towards `targets`; an unknown id gives the empty default animation.
AbilityAnimation makeAbilityAnimation(const std::string& id, const Kelvane::GridPosition& origin,
                                      const std::vector<Kelvane::GridPosition>& targets, int entity = 0,
                                      float delayOffset = 0.0f);
