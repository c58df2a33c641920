#pragma once
// Turns an animation definition into a playable AbilityAnimation: its sound, shake and blocking, the
// particle steps of every element of "particles", and the sub-animation of "animation" built in. Main
// thread only.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/util/GridPosition.h"
#include "data/animations/AnimationDefinitionCheck.h"
#include "components/AbilityAnimation.h"

// Whether a tile lies under a roof; random sub-animation targets there are dropped when the definition
// asks for "ignore_roof". No test means no tile is.
using RoofTest = std::function<bool(const Kelvane::GridPosition&)>;

// Sub-animations nest no deeper than this, and one build makes no more sub-animation builds than the
// other bound, so that a loop the load check did not see, or repeats of repeats, still end soon.
inline constexpr int kMaxAnimationDepth = 16;
inline constexpr std::size_t kMaxSubAnimationBuilds = 2000;

// The definition of `id` built from `origin` towards `targets`; an id the map lacks gives the default
// instance. `entity` is what "Move entity" particles carry (0 none); `delayOffset` (ms) is added to
// every particle's delay. A value of the wrong kind at the animation's own level throws DataReadError;
// inside one particle it is logged and the next particle is built.
AbilityAnimation makeAbilityAnimation(const AnimationDefinitions& definitions, const std::string& id,
                                      const Kelvane::GridPosition& origin,
                                      const std::vector<Kelvane::GridPosition>& targets, int entity,
                                      float delayOffset, const RoofTest& underRoof = {});
AbilityAnimation buildAbilityAnimation(const AnimationDefinitions& definitions,
                                       const nlohmann::json& definition, const Kelvane::GridPosition& origin,
                                       const std::vector<Kelvane::GridPosition>& targets, int entity,
                                       float delayOffset, const RoofTest& underRoof = {});

// Id → "name" of every definition, for the editors; a "name" that is not text throws DataReadError.
std::map<std::string, std::string> collectAnimationNames(const AnimationDefinitions& definitions);
// The definitions whose "name" holds `text`, ignoring case, by id.
AnimationDefinitions searchAnimations(const AnimationDefinitions& definitions, const std::string& text);
