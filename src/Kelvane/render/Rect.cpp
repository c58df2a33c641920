/*
 * Builds rectangles from a bottom-left point and a size, and answers point and overlap questions
 * from the stored corners.
 */
#include "Kelvane/render/Rect.h"

#include <algorithm>
#include <limits>

namespace Kelvane {

Rect::Rect(float x, float y, float w, float h)
    : corners{{x, y + h}, {x + w, y + h}, {x, y}, {x + w, y}}, width(w), height(h)
{
}

glm::vec2 Rect::center() const
{
    return {corners[2].x + width * 0.5f, corners[2].y + height * 0.5f};
}

bool Rect::contains(glm::vec2 point) const
{
    return corners[2].x <= point.x && point.x <= corners[3].x && corners[2].y <= point.y &&
           point.y <= corners[0].y;
}

namespace {

struct Projection
{
    // An inverted range, so that the first corner projected sets both ends.
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
};

Projection project(const Rect& rect, glm::vec2 axis)
{
    Projection result;
    for (const glm::vec2& corner : rect.corners) {
        const float value = corner.x * axis.x + corner.y * axis.y;
        result.low = std::min(result.low, value);
        result.high = std::max(result.high, value);
    }
    return result;
}

} // namespace

bool Rect::overlaps(const Rect& a, const Rect& b)
{
    // The edge directions (w, 0) and (0, h) of each rectangle. They need no normalising, because
    // both projections on an axis are stretched by the same factor.
    const glm::vec2 axes[4] = {a.corners[1] - a.corners[0], a.corners[1] - a.corners[3],
                               b.corners[0] - b.corners[2], b.corners[0] - b.corners[1]};
    for (const glm::vec2& axis : axes) {
        const Projection pa = project(a, axis);
        const Projection pb = project(b, axis);
        // Strict comparisons let touching count as overlap: Rect(0, 0, 2, 2) and Rect(2, 0, 2, 2)
        // project on (2, 0) to 0..4 and 4..8, and 4 < 4 is false.
        if (pa.high < pb.low || pa.low > pb.high)
            return false;
    }
    return true;
}

} // namespace Kelvane
