#pragma once
// A horizontal track with a knob for an integer value in [minimum, maximum]. The knob's centre runs
// between trackMin and trackMax, which each draw recomputes from the position and scale.

#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Texture.h"

#include <functional>

#include <glm/vec2.hpp>

namespace Kelvane {

class InputManager;
class Renderer;

class Slider
{
  public:
    Rect track;
    Rect knob;
    float trackMin = 0.0f;
    float trackMax = 0.0f;
    bool hovered = false;
    bool dragging = false;
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    // Sizes and paddings are unscaled.
    float knobWidth = 0.0f;
    float knobHeight = 0.0f;
    float trackWidth = 0.0f;
    float trackHeight = 0.0f;
    int fillThickness = 1;
    float padX = 0.0f;
    float padY = 0.0f;
    Texture trackTexture;
    Texture fillTexture;
    Texture knobTexture;
    Texture knobHoveredTexture;

    // A drag starts on the knob and goes on while the left button stays down; the knob keeps the point
    // it was grabbed by under the pointer, so a press that does not move changes nothing.
    void handleInput(InputManager& input, glm::vec2 pointer, const std::function<void(int)>& onChange,
                     const std::function<void()>& onDragStart);
    void draw(Renderer& renderer, glm::vec2 position, float depth, float scale, const Rect& clip);
    void setValue(int newValue);

  private:
    // The pointer's distance from the knob's centre when the drag began.
    float grabOffset = 0.0f;
    // Where the value lies between minimum and maximum, 0 when they are equal.
    float fraction() const;
};

} // namespace Kelvane
