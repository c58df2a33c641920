#pragma once
// Base of the engine's widgets: a stored position and the bounds every hit test and layout uses.
// Widgets work in interface pixels, origin at the bottom-left of the window, y growing upward.

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

#include <glm/vec2.hpp>

namespace Kelvane {

class Renderer;

class Entity2D
{
  public:
    glm::vec2 position{0.0f, 0.0f};
    Rect bounds;

    Entity2D() = default;
    // Stores the rectangle's centre as the position; setPosition later stores the bottom-left corner.
    explicit Entity2D(const Rect& rect);
    virtual ~Entity2D() = default;

    // `color` is the text colour of widgets that draw text; a clip of width 0 clips nothing.
    virtual void draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip) {}
    virtual glm::vec2 getPosition() const { return position; }
    // The point becomes the bottom-left corner; the size stays.
    virtual void setPosition(glm::vec2 point);
    // Leaves the stored position alone.
    virtual void setRect(const Rect& rect) { bounds = rect; }
};

} // namespace Kelvane
