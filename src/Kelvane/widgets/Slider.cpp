/*
 * Turns pointer movement into an integer value and draws the track, fill and knob for it. draw
 * derives the knob and track ends from position and scale, and handleInput tests the pointer
 * against what was stored there, so input follows the layout last drawn. value is the lasting
 * state: each draw places the knob from it again.
 */
#include "Kelvane/widgets/Slider.h"

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Kelvane {

float Slider::fraction() const
{
    if (maximum == minimum)
        return 0.0f;
    return static_cast<float>((static_cast<double>(value) - minimum) /
                              (static_cast<double>(maximum) - minimum));
}

void Slider::handleInput(InputManager& input, glm::vec2 pointer, const std::function<void(int)>& onChange,
                         const std::function<void()>& onDragStart)
{
    hovered = knob.contains(pointer);
    // Releasing the button or a captured keyboard ends the drag, and value keeps what the drag
    // last gave it.
    if (input.keyboardCaptured || !input.isKeyDown(LEFT_MOUSE_BUTTON, true)) {
        dragging = false;
        return;
    }
    if (hovered && !dragging) {
        dragging = true;
        // With the knob's centre at 100 and the press at 104 the offset is 4, so a pointer at 110
        // later puts the centre at 106.
        grabOffset = pointer.x - knob.center().x;
        if (onDragStart)
            onDragStart();
        return;
    }
    if (!dragging)
        return;

    const float centre = std::min(std::max(pointer.x - grabOffset, trackMin), trackMax);
    knob = Rect(centre - std::round(knob.width / 2.0f), knob.y(), knob.width, knob.height);

    const std::int64_t span = static_cast<std::int64_t>(std::trunc(trackMax - trackMin));
    // The ends are set directly, and a span under one whole pixel never reaches the division. With
    // trackMin 10, trackMax 210 and values from 0 to 100, a centre at 60 gives 50 * 100 / 200 =
    // 25; the product is 64-bit because it can exceed an int.
    if (centre >= trackMax)
        value = maximum;
    else if (centre <= trackMin || span <= 0)
        value = minimum;
    else
        value = static_cast<int>(minimum + static_cast<std::int64_t>(std::trunc(centre - trackMin)) *
                                               (static_cast<std::int64_t>(maximum) - minimum) / span);
    // Runs on every call of a drag after the one that starts it, even when value stays the same.
    if (onChange)
        onChange(value);
}

void Slider::draw(Renderer& renderer, glm::vec2 position, float depth, float scale, const Rect& clip)
{
    const float x = position.x;
    const float y = position.y;
    track = Rect(x, y, trackWidth * scale, trackHeight * scale);
    const float kw = knobWidth * scale;
    const float kh = knobHeight * scale;
    const float thickness = std::floor(static_cast<float>(fillThickness) * scale);
    const float length = trackMax - trackMin;
    const float t = fraction();

    // The width counts the knob as well as its travel: (20 + 200) at a fraction of 0.25 gives 55.
    const Rect fill(std::floor(x + padX * scale), std::floor(y + padY * scale),
                    std::floor(std::floor(kw + length) * t), thickness);
    // The knob sits where dragging puts it: its centre at trackMin + t x length.
    knob = Rect(std::floor(length * t + x + padX * scale + kw / 2.0f),
                std::floor((trackHeight * scale - kh) / 2.0f + y), kw, kh);
    trackMin = std::floor(x + padX * scale + kw);
    trackMax = std::floor(x + trackWidth * scale - padX * scale);

    const Color white(255, 255, 255, 255);
    const Rect whole(0.0f, 0.0f, 1.0f, 1.0f);
    renderer.drawTexture(track, trackTexture, depth + 0.1f, white, whole, scale, clip);
    renderer.drawTexture(fill, fillTexture, depth + 0.2f, white, whole, scale, clip);
    renderer.drawTexture(knob, hovered ? knobHoveredTexture : knobTexture, depth + 0.3f, white, whole, scale,
                         clip);
}

void Slider::setValue(int newValue)
{
    value = newValue;
    knob = Rect(trackMin + fraction() * (trackMax - trackMin), knob.y(), knob.width, knob.height);
}

} // namespace Kelvane
