#pragma once
// The particle layer of the animation builder: one element of a definition's "particles" becomes the
// steps it stands for (paths, orbits, explosions, copies along the path, spreads, repeats).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/util/GridPosition.h"
#include "components/AbilityAnimation.h"
#include "components/AnimationParticle.h"

// The keys whose presence alone sets a flag, whatever their value.
inline constexpr std::pair<const char*, ParticleFlags> particlePresenceFlags[] = {
    {"on_impact_reverse_path", ParticleFlag::reverseImpactPath},
    {"elevation_drop", ParticleFlag::elevationDrop},
    {"elevation_raise", ParticleFlag::elevationRise},
    {"elevation_parable", ParticleFlag::elevationParable},
    {"height_raise", ParticleFlag::heightRise},
    {"orbit_opposite", ParticleFlag::orbitCounterclockwise},
    {"rotate_around", ParticleFlag::rotateAround},
};

// A build stops adding steps past this many (the particle that would pass it fails), so that no
// definition can make one build run away.
inline constexpr std::size_t kMaxAnimationSteps = 20000;

// Appends the particle's steps to `instance` and keeps its total duration. `topLevel` is set for the
// elements of "particles"; repeats build again without it. Throws on a value of the wrong kind, leaving
// the steps already appended.
void createParticle(const nlohmann::json& definition, int entity, const Kelvane::GridPosition& origin,
                    AbilityAnimation& instance, const std::vector<Kelvane::GridPosition>& targets,
                    float delayOffset, bool topLevel);

// A uniform shuffle on the animation module's own engine, so that the global draws of a build stay the
// same whatever the colour lists hold.
void shuffleColors(std::vector<Kelvane::Color>& colors);

// The logger of the build's failures ("errors.log"); kept apart so the builder needs no logging library.
void logAnimationBuildError(const std::string& message);
