#pragma once
// The 2D camera of a screen: the world rectangle in view, the matrix that draws it into the window,
// a glide towards a target and the running shakes.

#include "Kelvane/render/BaseCameraShake.h"
#include "Kelvane/render/CameraShakeSettings.h"
#include "Kelvane/render/Rect.h"

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace Kelvane {

class Camera2D
{
  public:
    bool needsMatrixUpdate = true;
    float scale = 1.0f;
    glm::mat4 cameraMatrix{1.0f}; // what the renderer loads as its projection
    glm::mat4 projection{1.0f};
    Rect view; // the world in view; its centre is the camera position
    glm::vec2 shakeOffset{0.0f};
    std::vector<std::unique_ptr<BaseCameraShake>> shakes; // oldest first
    glm::vec2 focus{0.0f};                                // the point last aimed at
    float moveProgress = 0.0f;
    std::vector<glm::ivec2> movePath; // successive centres of the glide, one pixel apart

    Camera2D() = default;
    Camera2D(const Camera2D&) = delete;
    Camera2D& operator=(const Camera2D&) = delete;
    Camera2D(Camera2D&&) = default;
    Camera2D& operator=(Camera2D&&) = default;

    void init(const Rect& viewport);
    void updateMatrix();
    // Advances the glide, then the shakes.
    void update(float elapsedMs);
    // Glides 1 to 500 pixels; nearer and farther targets are jumped to.
    void moveTo(glm::vec2 target);
    // With snap the view lands on whole pixels and `focus` is kept.
    void centerOn(glm::vec2 target, bool snap = false);
    // Starts a bounce shake when the strength is above 0.
    void shake(float durationMs, const CameraShakeSettings& settings);
    void updateShakes(float elapsedMs);

  private:
    void advanceMove(float elapsedMs);
};

} // namespace Kelvane
