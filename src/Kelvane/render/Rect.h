#pragma once
// The axis-aligned rectangle of the interface and the renderer; y grows upwards.

#include <glm/vec2.hpp>

namespace Kelvane {

struct Rect
{
    // 0 top-left (x, y + h), 1 top-right (x + w, y + h), 2 bottom-left (x, y), 3 bottom-right (x + w, y).
    glm::vec2 corners[4] = {};
    float width = 0.0f;
    float height = 0.0f;

    Rect() = default;
    Rect(float x, float y, float w, float h);

    float x() const { return corners[2].x; }
    float y() const { return corners[2].y; }

    glm::vec2 center() const;
    // All four edges belong to the rectangle; a coordinate that is not a number is outside.
    bool contains(glm::vec2 point) const;
    // Separating-axis test: rectangles that share only an edge or a corner overlap.
    static bool overlaps(const Rect& a, const Rect& b);
};

} // namespace Kelvane
