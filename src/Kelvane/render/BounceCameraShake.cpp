/*
 * Moves a view centre and an offset along straight segments, each starting at the previous target.
 * The constructor picks the first target; update advances the clock or, once a segment's time is
 * used up, picks the next target. All shakes share one generator, so their paths depend on the
 * order in which they run.
 */
#include "Kelvane/render/BounceCameraShake.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Kelvane {

namespace {

std::mt19937_64& shakeRandom()
{
    static std::mt19937_64 engine(1);
    return engine;
}

// Uniform in [-1, 1).
float randomComponent()
{
    const std::uint64_t r = shakeRandom()();
    return static_cast<float>(static_cast<double>(r) * 0x1p-64 * 2.0 - 1.0);
}

glm::vec2 randomDirection(glm::vec2 range)
{
    // Both numbers are drawn even for a zero range, so the ranges do not affect how far the
    // generator advances.
    const float x = randomComponent() * range.x;
    const float y = randomComponent() * range.y;
    return {x, y};
}

// A zero vector stays zero: the offset channel of every caller has zero ranges.
glm::vec2 normalise(glm::vec2 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? v / length : glm::vec2(0.0f);
}

} // namespace

void BounceCameraShake::seedRandom(std::uint64_t seed)
{
    shakeRandom().seed(seed);
}

// Reads the parameter for segment because that field is initialised before settings. 500 ms over 3
// bounces gives 166 ms each; the minimum of 1 keeps update from dividing by zero.
BounceCameraShake::BounceCameraShake(glm::vec2 centre, glm::vec2 shakeOffset, float duration,
                                     const CameraShakeSettings& shakeSettings)
    : BaseCameraShake(centre, shakeOffset, duration),
      segment(shakeSettings.bounces > 0
                  ? std::max(1.0f, std::floor(duration / static_cast<float>(shakeSettings.bounces)))
                  : 1.0f),
      settings(shakeSettings)
{
    const bool firstGiven =
        settings.firstPosition != glm::vec2(0.0f) || settings.firstOffset != glm::vec2(0.0f);
    if (firstGiven) {
        dirPosition = normalise(settings.firstPosition * settings.positionRange);
        dirOffset = normalise(settings.firstOffset * settings.offsetRange);
    } else {
        dirPosition = normalise(randomDirection(settings.positionRange));
        dirOffset = normalise(randomDirection(settings.offsetRange));
    }
    startPosition = origin;
    startOffset = offset;
    targetPosition = startPosition + settings.strength * dirPosition;
    targetOffset = startOffset + settings.strength * dirOffset;
}

void BounceCameraShake::update(float elapsedMs, glm::vec2 cameraPosition, glm::vec2)
{
    if (elapsed < segment) {
        elapsed += elapsedMs;
    } else {
        startPosition = targetPosition;
        startOffset = targetOffset;
        ++count;
        const glm::vec2 turnPosition = normalise(randomDirection(settings.positionRange));
        const glm::vec2 turnOffset = normalise(randomDirection(settings.offsetRange));
        // Subtracting the old unit direction turns the shake back; with deviation 0.4 the new one
        // lies within about 24 degrees of straight back.
        dirPosition = normalise(turnPosition * settings.deviation - dirPosition);
        dirOffset = normalise(turnOffset * settings.deviation - dirOffset);
        targetPosition = startPosition + settings.strength * dirPosition;
        targetOffset = startOffset + settings.strength * dirOffset;
        // Time past the end carries over: 106 ms into a 100 ms segment, the next starts at 6.
        elapsed -= segment;
    }
    const float t = elapsed / segment;
    position = (1.0f - t) * startPosition + t * targetPosition;
    offset = (1.0f - t) * startOffset + t * targetOffset;
    position += cameraPosition - origin;
}

} // namespace Kelvane
