#pragma once
// The grid cells a shape covers: lines, rays, circles, discs, cones, rectangles, and two turns. Every
// function is pure and returns a new list. Circles, discs and cones come sorted by y × 64 + x.

#include <utility>
#include <vector>

#include <glm/ext/vector_float2.hpp>
#include <glm/ext/vector_int2.hpp>

#include "Kelvane/util/GridPosition.h"

namespace Kelvane {

// Laid out like Rect: corners (left, top + height), (left + width, top + height), (left, top),
// (left + width, top), then the size. Both edges of each axis belong to it.
struct GridRect
{
    glm::ivec2 corners[4] = {};
    int width = 0;
    int height = 0;

    GridRect() = default;
    GridRect(int left, int top, int w, int h);

    int left() const { return corners[2].x; }
    int top() const { return corners[2].y; }
    int right() const { return corners[3].x; }
    int bottom() const { return corners[0].y; }
};

// Four corner points and a value that travels with them unturned.
struct Quad
{
    glm::vec2 corners[4] = {};
    float value = 0.0f;
};

using PositionList = std::vector<GridPosition>;

// From `from` (excluded) towards `to`, at most `count` positions, at from's z. Half-way cells lean
// towards `from`.
PositionList linePositions(const GridPosition& from, const GridPosition& to, int count);
// From `from` towards from + count × direction, at most `count` positions.
PositionList rayPositions(const GridPosition& from, glm::vec2 direction, int count);
// Radius 1 is the 3 × 3 block with the centre first, unsorted.
PositionList circlePositions(const GridPosition& centre, int radius);
PositionList discPositions(const GridPosition& centre, int radius);
std::vector<glm::ivec2> discPositionsFlat(glm::ivec2 centre, int radius);
// Arc in degrees around the bearing of `target`, sampled every 3 degrees.
PositionList conePositions(const GridPosition& origin, const GridPosition& target, int range, float arc);
// Column by column, both edges included; nothing when a side is not positive.
PositionList rectPositions(const GridRect& rectangle, int z);
// The border cells at z 0.
PositionList rectOutlinePositions(const GridRect& rectangle);
// Only right angles turn: any other angle answers the point moved onto the centre's level and no more.
GridPosition rotatePosition(const GridPosition& point, const GridPosition& centre, int angle);
// Angle in radians.
Quad rotateQuad(const Quad& quad, glm::vec2 pivot, float angle);

} // namespace Kelvane
