#include "Kelvane/widgets/Scroll.h"

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Kelvane {

Scroll::Scroll(const Rect& track, bool startsAtTop) : Entity2D(track), startsAtTop(startsAtTop)
{
}

void Scroll::setStyle(const Texture& track, const Texture& handle, const Texture& hover, float newScale,
                      float newBottomMargin, float newTopMargin)
{
    trackTexture = track;
    handleTexture = handle;
    hoverTexture = hover;
    scale = newScale;
    bottomMargin = newBottomMargin;
    topMargin = newTopMargin;
    const float width = std::floor(static_cast<float>(handle.width) * scale);
    const float height = std::floor(static_cast<float>(handle.height) * scale);
    if (width == handleRect.width && height == handleRect.height)
        return;
    handleRect =
        Rect(std::floor(bounds.width * 0.5f + bounds.x() - width * 0.5f), handleRect.y(), width, height);
    updateHandle();
}

void Scroll::setPosition(glm::vec2 point)
{
    if (point == position)
        return;
    Entity2D::setPosition(point);
    sizeHandle();
    updateHandle();
}

void Scroll::sizeHandle()
{
    const float width = std::floor(static_cast<float>(handleTexture.width) * scale);
    const float height = std::floor(static_cast<float>(handleTexture.height) * scale);
    handleRect = Rect(std::floor((bounds.width - width) * 0.5f) + bounds.x(), handleRect.y(), width, height);
}

float Scroll::getOffset() const
{
    return startsAtTop ? std::floor(range - offset) : std::floor(offset);
}

float Scroll::lowestCentre() const
{
    return bounds.corners[2].y + bottomMargin + handleRect.height * 0.5f;
}

float Scroll::highestCentre() const
{
    return bounds.corners[0].y - topMargin - handleRect.height * 0.5f;
}

void Scroll::updateHandle()
{
    float t = startsAtTop ? 1.0f : 0.0f;
    if (range > 0.0f)
        t = offset / range;
    const float low = lowestCentre();
    const float high = highestCentre();
    const float bottom = std::round(low + (high - low) * t - handleRect.height * 0.5f);
    handleRect = Rect(handleRect.x(), bottom, handleRect.width, handleRect.height);
}

void Scroll::handleInput(InputManager& input, glm::vec2 pointer, const std::function<void()>& onDragStart)
{
    hovered = handleRect.contains(pointer);

    if (input.keyboardCaptured || !input.isKeyDown(LEFT_MOUSE_BUTTON)) {
        dragging = false;
    } else {
        if (hovered && !dragging) {
            dragging = true;
            if (onDragStart)
                onDragStart();
        }
        const float low = lowestCentre();
        const float high = highestCentre();
        // A handle as tall as the track has nowhere to go; the offset is left as it is.
        if (dragging && high > low) {
            const float centre = pointer.y < low ? low : std::min(high, pointer.y);
            handleRect = Rect(handleRect.x(), centre - std::round(handleRect.height * 0.5f), handleRect.width,
                              handleRect.height);
            offset = (centre - low) / (high - low) * range;
        }
    }

    if (!wheelArea.contains(pointer))
        return;
    float step = 0.0f;
    if (input.isKeyPressed(WHEEL_UP))
        step = fineSteps ? 1.0f : scale * 10.0f;
    else if (input.isKeyPressed(WHEEL_DOWN))
        step = fineSteps ? -1.0f : scale * -10.0f;
    if (step != 0.0f) {
        offset += std::floor(step);
        if (offset > range)
            offset = range;
        else if (offset < 0.0f)
            offset = 0.0f;
        updateHandle();
    }
    input.consumeKey(WHEEL_UP);
    input.consumeKey(WHEEL_DOWN);
}

void Scroll::draw(Renderer& renderer, float depth, float drawScale, const Color& color, const Rect& clip)
{
    if (range <= 0.0f)
        return;
    const Rect whole(0.0f, 0.0f, 1.0f, 1.0f);
    renderer.drawTexture(bounds, trackTexture, depth, WHITE, whole, drawScale, clip);
    renderer.drawTexture(handleRect, hovered ? hoverTexture : handleTexture, depth + 0.1f, WHITE, whole,
                         drawScale, clip);
}

} // namespace Kelvane
