/*
 * Turns shapes into lists of grid cells, and turns points and quads by an angle. Lines and rays
 * add a fraction of a cell per step and round. Small circles and discs are marked in a ShapeMarks
 * square and read out row by row; large ones, and cones, collect cells with repeats and pass them
 * to sortAndDeduplicate. The two ways follow the same cell rules, so a change to a shape's cells
 * belongs in both.
 */
#include "Kelvane/map/GridShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "Kelvane/map/TileDirections.h"

namespace Kelvane {
namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest(double value)
{
    return static_cast<int>(std::round(value));
}

// Different cells can share a key: (32, 0) and (-32, 1) both give 32. The unsigned arithmetic lets
// negative coordinates wrap instead of overflowing.
int sortKey(const GridPosition& position)
{
    return static_cast<int>(static_cast<unsigned>(position.y) * 64u + static_cast<unsigned>(position.x));
}

// Sorted by key; equal keys keep their order (stable), then repeats of the cell before go.
void sortAndDeduplicate(PositionList& positions)
{
    std::stable_sort(positions.begin(), positions.end(),
                     [](const GridPosition& a, const GridPosition& b) { return sortKey(a) < sortKey(b); });
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

// The midpoint circle's steps past its four axis cells: `step(x, y)` for each octant's offset.
template <typename Step>
void forCircleSteps(int radius, Step step)
{
    // Radius 2 starts with d = -1 and steps to (1, 2); d is then 9, so y drops and the next step
    // is (2, 1), where the loop ends. The test follows the step, so the last offset may lie past
    // the diagonal and mirror an earlier one: callers must cope with repeats.
    int d = 3 - 2 * radius;
    int x = 0;
    int y = radius;
    do {
        if (d <= 0)
            d += 4 * x + 10;
        else {
            d += 4 * x - 4 * y + 18;
            --y;
        }
        ++x;
        step(x, y);
    } while (y >= x);
}

// Below this radius no two cells around one centre share a sort key: sorted by key, a shape's cells
// lie row by row, each row by column. Such a shape is marked on a square around its centre and read in
// that order, which gives what the sort gave without sorting.
constexpr int kMarkedRadius = 32;

// The offset (dx, dy) lives at (dy + radius) * side + dx + radius: with radius 2 the side is 5 and
// the centre is byte 12. The radius must stay below kMarkedRadius, or the square outgrows the
// array.
class ShapeMarks
{
  public:
    explicit ShapeMarks(int radius) : radius_(radius), side_(2 * radius + 1)
    {
        // Only the square in use is cleared; the bytes past it stay unset and are not read.
        std::fill_n(marks_.begin(), side_ * side_, std::uint8_t{0});
    }

    void markSquare()
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                mark(dx, dy);
    }
    void markCircle()
    {
        mark(0, radius_);
        mark(radius_, 0);
        mark(-radius_, 0);
        mark(0, -radius_);
        forCircleSteps(radius_, [this](int x, int y) {
            mark(x, y);
            mark(y, x);
            mark(-y, x);
            mark(-x, y);
            mark(-x, -y);
            mark(-y, -x);
            mark(y, -x);
            mark(x, -y);
        });
    }
    // Compares squared distances, so no root is needed: at radius 2, (1, 1) has 2 <= 4 and is in,
    // (2, 1) has 5 and is out.
    void markDisc()
    {
        for (int dy = -radius_; dy <= radius_; ++dy)
            for (int dx = -radius_; dx <= radius_; ++dx)
                if (dx * dx + dy * dy <= radius_ * radius_)
                    mark(dx, dy);
    }

    // Rows outside, columns inside: this loop order is what yields the cells in sort key order.
    PositionList cells(const GridPosition& centre) const
    {
        PositionList out;
        out.reserve(static_cast<std::size_t>(marked_));
        for (int dy = -radius_; dy <= radius_; ++dy) {
            const std::uint8_t* row = &marks_[static_cast<std::size_t>((dy + radius_) * side_)];
            for (int dx = -radius_; dx <= radius_; ++dx)
                if (row[dx + radius_] != 0)
                    out.emplace_back(centre.x + dx, centre.y + dy, centre.z);
        }
        return out;
    }

  private:
    void mark(int dx, int dy)
    {
        std::uint8_t& cell = marks_[static_cast<std::size_t>((dy + radius_) * side_ + dx + radius_)];
        // Counts a cell at its first mark only, so overlapping shapes still give cells() the exact
        // size to reserve.
        marked_ += cell == 0 ? 1 : 0;
        cell = 1;
    }

    int radius_;
    int side_;
    int marked_ = 0;
    // Room for the largest radius allowed, 31, whose side is 63.
    std::array<std::uint8_t, (2 * kMarkedRadius - 1) * (2 * kMarkedRadius - 1)> marks_;
};

// Adds before it emits, so the start cell is left out. Rounding applies to the emitted cell alone;
// x and y keep their fractions.
void appendStepped(PositionList& out, const GridPosition& from, double sx, double sy, int steps)
{
    double x = from.x;
    double y = from.y;
    for (int i = 0; i < steps; ++i) {
        x += sx;
        y += sy;
        out.emplace_back(nearest(x), nearest(y), from.z);
    }
}

} // namespace

// The far edges are left + w and top + h themselves, so a width of 2 from left 1 covers the three
// columns 1 to 3.
GridRect::GridRect(int left, int top, int w, int h) : width(w), height(h)
{
    corners[0] = {left, top + h};
    corners[1] = {left + w, top + h};
    corners[2] = {left, top};
    corners[3] = {left + w, top};
}

PositionList linePositions(const GridPosition& from, const GridPosition& to, int count)
{
    PositionList out;
    // The count must not be negative: it would turn into a huge size here.
    out.reserve(static_cast<std::size_t>(count));
    if (to == from)
        return out;
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    // The longer axis sets the number of steps, so each step moves about one cell along it and the
    // line has no gaps. From (0, 0) to (4, 2) there are 4 steps of about (1, 0.5), giving (1, 0),
    // (2, 1), (3, 1), (4, 2).
    const int e = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
    // Reached when the two differ in z alone; it also guards the divisions below.
    if (e == 0)
        return out;
    // The nudge towards zero sends exact half-way cells back towards `from`.
    double sx = static_cast<double>(dx) / e;
    sx += dx > 0 ? -1e-12 : 1e-12;
    double sy = static_cast<double>(dy) / e;
    sy += dy > 0 ? -1e-12 : 1e-12;
    appendStepped(out, from, sx, sy, std::min(e, count));
    return out;
}

PositionList rayPositions(const GridPosition& from, glm::vec2 direction, int count)
{
    PositionList out;
    out.reserve(static_cast<std::size_t>(count));
    // The end is cut to a whole cell first and the steps are derived from it, so a short direction
    // gives fewer than count cells: count 5 along (0.5, 0.25) ends at offset (2, 1) and takes 2
    // steps. Unlike linePositions there is no nudge, so halves round away from zero.
    const int dx = static_cast<int>(static_cast<float>(count) * direction.x);
    const int dy = static_cast<int>(static_cast<float>(count) * direction.y);
    const int e = std::max(std::abs(dx), std::abs(dy));
    if (e == 0)
        return out;
    const float sx = static_cast<float>(dx) / static_cast<float>(e);
    const float sy = static_cast<float>(dy) / static_cast<float>(e);
    float x = static_cast<float>(from.x);
    float y = static_cast<float>(from.y);
    for (int i = 0; i < std::min(e, count); ++i) {
        x += sx;
        y += sy;
        out.emplace_back(static_cast<int>(std::round(x)), static_cast<int>(std::round(y)), from.z);
    }
    return out;
}

PositionList circlePositions(const GridPosition& centre, int radius)
{
    if (radius <= 0)
        return {centre};
    PositionList out;
    if (radius == 1) {
        for (const glm::ivec3& offset : TileDirections::nine3D)
            out.push_back(centre + offset);
        return out;
    }
    if (radius < kMarkedRadius) {
        ShapeMarks marks(radius);
        marks.markCircle();
        return marks.cells(centre);
    }
    const int cx = centre.x;
    const int cy = centre.y;
    const int z = centre.z;
    // The axis cells stand here twice, and the repeats go in the sort below. The order of
    // insertion still matters: the stable sort keeps it between different cells that share a key.
    out = {{cx, cy + radius, z}, {cx + radius, cy, z}, {cx - radius, cy, z}, {cx, cy + radius, z},
           {cx, cy - radius, z}, {cx - radius, cy, z}, {cx + radius, cy, z}, {cx, cy - radius, z}};
    forCircleSteps(radius, [&](int x, int y) {
        out.insert(out.end(), {{cx + x, cy + y, z},
                               {cx + y, cy + x, z},
                               {cx - y, cy + x, z},
                               {cx - x, cy + y, z},
                               {cx - x, cy - y, z},
                               {cx - y, cy - x, z},
                               {cx + y, cy - x, z},
                               {cx + x, cy - y, z}});
    });
    sortAndDeduplicate(out);
    return out;
}

PositionList discPositions(const GridPosition& centre, int radius)
{
    if (radius <= 0)
        return {centre};
    if (radius < kMarkedRadius) {
        ShapeMarks marks(radius);
        // The circle steps at radius 1 reach just the four axis cells; the square adds the
        // corners, as circlePositions has them at this radius.
        if (radius == 1)
            marks.markSquare();
        else
            marks.markCircle();
        // The outline reaches beyond the distance test, so both are needed: at radius 2 the circle
        // adds cells such as (1, 2), with 5 > 4, and the disc has 21 cells instead of 13.
        marks.markDisc();
        return marks.cells(centre);
    }
    PositionList out = circlePositions(centre, radius);
    const std::size_t side = 2 * static_cast<std::size_t>(radius) + 1;
    out.reserve(out.size() + side * side);
    for (int i = -radius; i <= radius; ++i)
        for (int j = -radius; j <= radius; ++j)
            if (i * i + j * j <= radius * radius)
                out.emplace_back(centre.x + i, centre.y + j, centre.z);
    sortAndDeduplicate(out);
    return out;
}

std::vector<glm::ivec2> discPositionsFlat(glm::ivec2 centre, int radius)
{
    const PositionList disc = discPositions({centre.x, centre.y, 0}, radius);
    std::vector<glm::ivec2> out;
    out.reserve(disc.size());
    for (const GridPosition& position : disc)
        out.emplace_back(position.x, position.y);
    return out;
}

PositionList conePositions(const GridPosition& origin, const GridPosition& target, int range, float arc)
{
    PositionList out;
    const float dx = static_cast<float>(target.x - origin.x);
    const float dy = static_cast<float>(target.y - origin.y);
    // Without an offset in x or y there is no bearing to open the cone around.
    if (dx == 0.0f && dy == 0.0f)
        return out;
    const float length = std::sqrt(dx * dx + dy * dy);
    // With x as the first argument the angle runs from +y towards +x, which is why the sine goes
    // with x and the cosine with y below.
    const float bearing = std::atan2(dx / length, dy / length) * 180.0f / std::numbers::pi_v<float>;
    const float start = bearing - arc / 2.0f;
    const int end = static_cast<int>(start + arc);
    // The end is excluded: bearing 0 and arc 60 sample -30, -27 and so on up to 27, which makes 20
    // rays. An arc of 0 gives no cells.
    for (int a = static_cast<int>(start); a < end; a += 3) {
        const float radians = static_cast<float>(a) * std::numbers::pi_v<float> / 180.0f;
        const float s = std::sin(radians);
        const float c = std::cos(radians);
        for (int i = 1; i <= range; ++i)
            out.emplace_back(origin.x + static_cast<int>(std::round(static_cast<float>(i) * s)),
                             origin.y + static_cast<int>(std::round(static_cast<float>(i) * c)), origin.z);
    }
    // Neighbouring rays round to the same cells near the origin, hence the repeats to drop.
    sortAndDeduplicate(out);
    return out;
}

PositionList rectPositions(const GridRect& rectangle, int z)
{
    PositionList out;
    if (rectangle.width <= 0 || rectangle.height <= 0)
        return out;
    // One more than the size on each axis, as both edges count: width 2 and height 1 give 6 cells.
    out.reserve(static_cast<std::size_t>(rectangle.width + 1) *
                static_cast<std::size_t>(rectangle.height + 1));
    for (int x = rectangle.left(); x <= rectangle.right(); ++x)
        for (int y = rectangle.top(); y <= rectangle.bottom(); ++y)
            out.emplace_back(x, y, z);
    return out;
}

// Has no size test, unlike rectPositions: a rectangle of width and height 0 answers its single
// corner cell.
PositionList rectOutlinePositions(const GridRect& rectangle)
{
    PositionList out;
    for (int x = rectangle.left(); x <= rectangle.right(); ++x)
        for (int y = rectangle.top(); y <= rectangle.bottom(); ++y)
            if (y == rectangle.top() || y == rectangle.bottom() || x == rectangle.left() ||
                x == rectangle.right())
                out.emplace_back(x, y, 0);
    return out;
}

GridPosition rotatePosition(const GridPosition& point, const GridPosition& centre, int angle)
{
    // Brings any angle into 0 to 359, negative ones included: -90 becomes 270.
    const int degrees = ((angle % 360) + 360) % 360;
    const double radians = degrees * std::numbers::pi / 180.0;
    // Scaled to 1024 and cut back: only right angles leave a whole cosine or sine.
    const int c = static_cast<int>(std::cos(radians) * 1024.0 * (1.0 / 1024.0));
    const int s = static_cast<int>(std::sin(radians) * 1024.0 * (1.0 / 1024.0));
    const int dx = point.x - centre.x;
    const int dy = point.y - centre.y;
    return {point.x + c * dx - s * dy, point.y + c * dy + s * dx, centre.z};
}

Quad rotateQuad(const Quad& quad, glm::vec2 pivot, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Quad out = quad;
    for (glm::vec2& corner : out.corners) {
        // Taken before the corner is overwritten, since both new coordinates need the old x and y.
        const glm::vec2 offset = corner - pivot;
        corner = pivot + glm::vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
    }
    return out;
}

} // namespace Kelvane
