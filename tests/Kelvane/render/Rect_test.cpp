/*
 * Checks the rectangle built from a lower-left point and a size, with y pointing up. One case pins
 * the corner order; the other two run tables of points and of rectangle pairs through contains and
 * overlaps, where touching counts in both.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Kelvane/render/Rect.h"

using Kelvane::Rect;

TEST(Rect, HoldsCornersTopLeftTopRightBottomLeftBottomRight)
{
    const Rect rect(10, 20, 30, 40);
    // The top edge is y + height, 20 + 40 = 60, and the right edge is x + width, 10 + 30 = 40.
    EXPECT_EQ(rect.corners[0], glm::vec2(10, 60));
    EXPECT_EQ(rect.corners[1], glm::vec2(40, 60));
    EXPECT_EQ(rect.corners[2], glm::vec2(10, 20));
    EXPECT_EQ(rect.corners[3], glm::vec2(40, 20));
    EXPECT_EQ(rect.width, 30);
    EXPECT_EQ(rect.height, 40);
    EXPECT_EQ(rect.center(), glm::vec2(25, 40));
}

TEST(Rect, ContainsItsEdgesAndNothingOutside)
{
    // An ordered comparison with NaN is false, so a point with a NaN coordinate must come out as
    // outside; a check that only rejects points beyond an edge would let it in.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Rect rect;
        glm::vec2 point;
        bool inside;
    };
    const Case cases[] = {
        {Rect(10, 20, 30, 40), {10, 20}, true}, // bottom-left corner
        {Rect(10, 20, 30, 40), {40, 60}, true}, // top-right corner
        {Rect(10, 20, 30, 40), {10, 45}, true}, // left edge
        {Rect(10, 20, 30, 40), {40, 30}, true}, // right edge
        {Rect(10, 20, 30, 40), {25, 40}, true}, // centre
        {Rect(10, 20, 30, 40), {40.5f, 30}, false}, {Rect(10, 20, 30, 40), {25, 19.5f}, false},
        {Rect(10, 20, 30, 40), {9.99f, 30}, false}, {Rect(10, 20, 30, 40), {25, 60.01f}, false},
        {Rect(10, 20, 30, 40), {nan, 30}, false},   {Rect(10, 20, 30, 40), {25, nan}, false},
        {Rect(5, 5, 0, 0), {5, 5}, true},           {Rect(5, 5, 0, 0), {5, 5.001f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rect.contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
}

TEST(Rect, OverlapsWhenSharingAnEdgeOrCornerAndIsSymmetric)
{
    struct Case
    {
        Rect a, b;
        bool overlap;
    };
    // The near misses are small: Rect(3, -20, 2, 19.9) ends at y = -0.1, just under the first
    // rectangle's lower edge at 0.
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), true},  // shared edge
        {Rect(0, 0, 10, 10), Rect(10, 10, 5, 5), true}, // shared corner
        {Rect(0, 0, 10, 10), Rect(10.5f, 0, 5, 5), false},
        {Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), true},     // inside
        {Rect(0, 0, 10, 10), Rect(-5, -5, 30, 30), true}, // around
        {Rect(0, 0, 10, 10), Rect(3, -20, 2, 19.9f), false},
        {Rect(0, 0, 10, 10), Rect(3, 10.1f, 2, 2), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rect::overlaps(c.a, c.b), c.overlap) << c.b.x() << ", " << c.b.y();
        EXPECT_EQ(Rect::overlaps(c.b, c.a), c.overlap) << "swapped " << c.b.x() << ", " << c.b.y();
    }
}
