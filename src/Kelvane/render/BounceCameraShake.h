#pragma once
// A shake that bounces the view back and forth: each bounce moves `strength` pixels, turning back
// against the previous direction with a random deflection weighted by the deviation.

#include "Kelvane/render/BaseCameraShake.h"
#include "Kelvane/render/CameraShakeSettings.h"

#include <cstdint>

namespace Kelvane {

class BounceCameraShake : public BaseCameraShake
{
  public:
    float segment = 1.0f; // milliseconds of one bounce
    int count = 0;        // bounces completed
    CameraShakeSettings settings;
    glm::vec2 dirPosition{0.0f}, dirOffset{0.0f};
    glm::vec2 startPosition{0.0f}, startOffset{0.0f};
    glm::vec2 targetPosition{0.0f}, targetOffset{0.0f};

    BounceCameraShake(glm::vec2 centre, glm::vec2 shakeOffset, float duration,
                      const CameraShakeSettings& settings);

    bool finished() const override { return count >= settings.bounces; }
    void update(float elapsedMs, glm::vec2 cameraPosition, glm::vec2 cameraShakeOffset) override;

    // The shakes draw from their own generator, seeded with 1 at start; tests reseed it.
    static void seedRandom(std::uint64_t seed);
};

} // namespace Kelvane
