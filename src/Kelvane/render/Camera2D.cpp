#include "Kelvane/render/Camera2D.h"

#include "Kelvane/render/BounceCameraShake.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace Kelvane {

namespace {

constexpr float glideStepMs = 500.0f;
constexpr int longestGlide = 500;
constexpr std::size_t longestPath = 1000;

Rect placed(const Rect& view, float x, float y)
{
    return Rect(x, y, view.width, view.height);
}

} // namespace

void Camera2D::init(const Rect& viewport)
{
    view = viewport;
    const float w = viewport.width;
    const float h = viewport.height;
    projection = glm::mat4(glm::vec4(2.0f / w, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 2.0f / h, 0.0f, 0.0f),
                           glm::vec4(0.0f, 0.0f, -1.0f, 0.0f), glm::vec4(-1.0f, -1.0f, 0.0f, 1.0f));
}

void Camera2D::updateMatrix()
{
    if (!needsMatrixUpdate)
        return;
    const float x = view.x(), y = view.y(), w = view.width, h = view.height;
    const glm::vec3 translation(w / 2.0f - (x + w / 2.0f), h / 2.0f - (y + h / 2.0f), 0.0f);
    cameraMatrix = glm::translate(projection, translation);
    cameraMatrix = glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 0.0f)) * cameraMatrix;
    needsMatrixUpdate = false;
}

void Camera2D::centerOn(glm::vec2 target, bool snap)
{
    const float x = view.x(), y = view.y(), w = view.width, h = view.height;
    if (x + w / 2.0f == target.x && y + h / 2.0f == target.y)
        return;
    if (snap) {
        view = placed(view, std::floor(target.x - w / 2.0f), std::floor(target.y - h / 2.0f));
    } else {
        focus = target;
        view = placed(view, target.x - w / 2.0f, target.y - h / 2.0f);
    }
    needsMatrixUpdate = true;
}

void Camera2D::moveTo(glm::vec2 target)
{
    const glm::vec2 centre = view.center();
    // Whole pixels, as integers would hold them, without converting far-off targets to int.
    const double dx = std::trunc(static_cast<double>(centre.x - target.x));
    const double dy = std::trunc(static_cast<double>(centre.y - target.y));
    const double distance = std::trunc(std::sqrt(dx * dx + dy * dy));

    const glm::vec2 start(std::trunc(centre.x), std::trunc(centre.y));
    const glm::vec2 delta = glm::vec2(std::trunc(target.x), std::trunc(target.y)) - start;
    const float steps = std::max(std::abs(delta.x), std::abs(delta.y));
    // A target within a pixel of the whole-pixel start has no path to walk: jump as for a near one.
    if (distance < 1 || distance > longestGlide || steps < 1.0f) {
        centerOn(target, false);
        return;
    }

    const glm::vec2 step = delta / steps;
    const std::size_t count = std::min(static_cast<std::size_t>(steps), longestPath);
    glm::vec2 point = start;
    movePath.clear();
    movePath.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        point += step;
        movePath.emplace_back(static_cast<int>(std::round(point.x)), static_cast<int>(std::round(point.y)));
    }
    moveProgress = 0.0f;
    needsMatrixUpdate = true;
}

void Camera2D::update(float elapsedMs)
{
    if (!movePath.empty())
        advanceMove(elapsedMs);
    updateShakes(elapsedMs);
}

// The glide slows towards its end: four steps per update below 0.5, three below 0.75, two below 0.9.
void Camera2D::advanceMove(float elapsedMs)
{
    const float step = elapsedMs / glideStepMs;
    moveProgress += step;
    if (moveProgress < 0.9f)
        moveProgress += step;
    if (moveProgress < 0.75f)
        moveProgress += step;
    if (moveProgress < 0.5f)
        moveProgress += step;
    if (moveProgress >= 1.0f)
        moveProgress = 1.0f;

    const auto index = static_cast<std::size_t>(static_cast<float>(movePath.size() - 1) * moveProgress);
    const glm::ivec2 point = movePath[std::min(index, movePath.size() - 1)];
    view = placed(view, std::round(static_cast<float>(point.x) - view.width / 2.0f),
                  std::round(static_cast<float>(point.y) - view.height / 2.0f));
    focus = glm::vec2(point);
    // The follower plans no new glide while this one runs, so only this step can tell the matrix the
    // view moved: without it the world stayed drawn where the glide began while clicks went by the view.
    needsMatrixUpdate = true;

    if (moveProgress == 1.0f) {
        moveProgress = 0.0f;
        movePath.clear();
    }
}

void Camera2D::shake(float durationMs, const CameraShakeSettings& settings)
{
    if (settings.strength > 0.0f)
        shakes.push_back(
            std::make_unique<BounceCameraShake>(view.center(), shakeOffset, durationMs, settings));
}

// The view follows the mean of the running shakes. It is re-centred whenever a shake runs, even when
// the offsets sum to zero, which they always do for the callers' zero offset ranges.
void Camera2D::updateShakes(float elapsedMs)
{
    glm::vec2 positionSum(0.0f), offsetSum(0.0f);
    std::erase_if(shakes, [](const std::unique_ptr<BaseCameraShake>& shake) { return shake->finished(); });
    for (const auto& running : shakes) {
        running->update(elapsedMs, focus, shakeOffset);
        positionSum += running->position;
        offsetSum += running->offset;
    }
    if (shakes.empty())
        return;
    const float n = static_cast<float>(shakes.size());
    centerOn(positionSum / n, true);
    needsMatrixUpdate = true;
    shakeOffset = offsetSum / n;
}

} // namespace Kelvane
