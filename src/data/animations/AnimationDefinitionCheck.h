#pragma once
// The checks an animation definition passes when its mod loads, so that building one while the game
// runs never meets a missing key or a value of the wrong kind. A definition that fails is refused with
// the key path in the error; the other definitions load.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Id → definition, as the entity database keeps them.
using AnimationDefinitions = std::map<std::string, nlohmann::json>;

// Bounds on the counts a definition may ask for, so that one file cannot make a build run away.
inline constexpr unsigned kMaxAnimationRepeat = 1000;
inline constexpr int kMaxExplosionRange = 64;

// Throws DataReadError naming the key ("particles[2].flags: ...") at the first fault.
void checkAnimationDefinition(const nlohmann::json& definition);

// The ids whose "animation" chain leads back to themselves, each with the chain that shows it
// ("a -> b -> a"), in id order. Ids that only lead into such a loop are not in it.
std::vector<std::pair<std::string, std::string>> findAnimationLoops(const AnimationDefinitions& definitions);
