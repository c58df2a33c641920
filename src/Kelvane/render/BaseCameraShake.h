#pragma once
// A running camera shake: each update computes a shaken view centre and a second vector, which the
// camera averages over all its shakes.

#include <glm/vec2.hpp>

namespace Kelvane {

class BaseCameraShake
{
  public:
    glm::vec2 origin{0.0f};   // view centre when the shake started
    glm::vec2 position{0.0f}; // shaken view centre of the last update
    glm::vec2 offset{0.0f};   // second channel, started from the camera's shake offset
    float duration = 0.0f;    // milliseconds
    float elapsed = 0.0f;

    BaseCameraShake(glm::vec2 centre, glm::vec2 shakeOffset, float duration);
    virtual ~BaseCameraShake() = default;

    virtual bool finished() const { return elapsed > duration; }
    virtual void update(float elapsedMs, glm::vec2 cameraPosition, glm::vec2 cameraShakeOffset) {}
};

} // namespace Kelvane
