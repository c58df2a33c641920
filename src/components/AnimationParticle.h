#pragma once
// One timed step of an ability animation: a glyph and a coloured block that stands on a tile or walks a
// path. All times are milliseconds of animation time.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/ext/vector_float2.hpp>
#include <glm/ext/vector_int2.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/util/GridPosition.h"

// Handed to the bottom layer of the tile a particle reaches, which runs it down.
struct TileEffect
{
    int height = 0;
    int alpha = 0;
    int transitionTime = 0;
    int life = 0;
    int remaining = 0;

    bool operator==(const TileEffect&) const = default;
};

// The options of a particle; the animation editor shows them by these meanings.
using ParticleFlags = std::uint32_t;

namespace ParticleFlag {
inline constexpr ParticleFlags repeatEverySquare = 0x1;
inline constexpr ParticleFlags linearProgress = 0x2;
inline constexpr ParticleFlags spreadRandomDirection = 0x4;
inline constexpr ParticleFlags fadeAtEnd = 0x8;
inline constexpr ParticleFlags randomColorEveryFrame = 0x10;
inline constexpr ParticleFlags leaveCopyInPath = 0x20;
inline constexpr ParticleFlags breakOnBlockLight = 0x40;
inline constexpr ParticleFlags rotateTowardTarget = 0x80;
inline constexpr ParticleFlags betweenGlyphAndBackground = 0x100;
inline constexpr ParticleFlags ignoreTargetPosition = 0x200;
inline constexpr ParticleFlags moveEntity = 0x400;
inline constexpr ParticleFlags filledExplosion = 0x800;
inline constexpr ParticleFlags randomFurthestTarget = 0x1000;
inline constexpr ParticleFlags orbitClockwise = 0x2000;
inline constexpr ParticleFlags reversePath = 0x4000;
inline constexpr ParticleFlags elevationDrop = 0x8000;
inline constexpr ParticleFlags elevationParable = 0x10000;
inline constexpr ParticleFlags elevationRise = 0x20000;
inline constexpr ParticleFlags heightRise = 0x40000;
inline constexpr ParticleFlags orbitCounterclockwise = 0x80000;
inline constexpr ParticleFlags rotateAround = 0x100000;
inline constexpr ParticleFlags reverseImpactPath = 0x200000;
inline constexpr ParticleFlags areaFilledTraverse = 0x400000;
} // namespace ParticleFlag

struct AnimationParticle
{
    // Negative: no glyph.
    int tileId = -1;
    // Where a particle without a path stands.
    Kelvane::GridPosition position = Kelvane::noPosition;
    // Facing of the drawn quad.
    glm::vec2 direction{1.0f, 0.0f};
    std::vector<Kelvane::Color> colors;
    std::vector<Kelvane::Color> backgrounds;
    // Running while above 0.
    float life = 0.0f;
    // Counts below zero once running: its magnitude is the time run so far.
    float delay = 0.0f;
    // Period of the background colour cycle; 0 = none.
    float pulseBackground = 0.0f;
    ParticleFlags flags = 0;
    std::vector<Kelvane::GridPosition> path;
    // Time per path step; 0 = not moving.
    float velocity = 0.0f;
    // Animation started where the particle ends.
    std::string onImpact;
    // Carried by a "Move entity" particle; 0 = none.
    int entity = 0;
    // (-1000, -1000) = no orbit.
    glm::ivec2 centre{-1000, -1000};
    TileEffect tileEffect;
    int height = 0;
    int elevation = 0;
    // Degrees per second of animation time, in the sense the player turns it.
    float spin = 0.0f;

    bool has(ParticleFlags flag) const { return (flags & flag) != 0; }
    bool operator==(const AnimationParticle&) const = default;
};
