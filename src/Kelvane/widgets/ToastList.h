#pragma once
// Short notices that live for a fixed time, stacked in a column from an anchor at the right edge of
// the window, sliding in during the first 5 % of their life and out during the last 5 %.

#include "Kelvane/render/Texture.h"

#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace Kelvane {

class Renderer;

class ToastList
{
  public:
    // Milliseconds a new notice lives.
    float lifetime = 3000.0f;
    // Upper right point of the column, in interface pixels.
    glm::vec2 anchor{0.0f, 0.0f};
    // Picture behind every notice; the game fills it at start-up.
    Texture background;
    // Oldest first; `remaining` holds the milliseconds each notice has left.
    std::vector<std::string> texts;
    std::vector<float> remaining;

    static ToastList& instance();

    void add(const std::string& text);
    // A notice whose remaining time drops below 0 is removed; the others keep their order.
    void update(float elapsedMilliseconds);
    // Needs the renderer's current font; without one nothing is drawn.
    void draw(Renderer& renderer, float depth, float scale);
    void clear();
};

} // namespace Kelvane
