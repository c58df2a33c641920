/*
 * Checks the functions that turn lines, rays, circles, discs, cones and rectangles into lists of
 * cells, and those that turn a point or quad. Small shapes are compared with hand-written cells or
 * counts. Larger circles and discs are compared with a slow reference: plainCircle walks the
 * outline and passes it through sortedShape, and the disc test adds the inside to that outline.
 * Where whole vectors are compared, the order of the cells counts as much as the cells themselves.
 */
#include "Kelvane/map/GridShapes.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "Kelvane/map/TileDirections.h"

namespace Kelvane {
namespace {

using Cells = std::vector<GridPosition>;

// The comparison is strict, so a repeated cell fails as well as a misplaced one. Lists of no cells
// or one cell pass.
bool sortedByRowKey(const Cells& cells)
{
    for (std::size_t i = 1; i < cells.size(); ++i)
        if (cells[i - 1].y * 64 + cells[i - 1].x >= cells[i].y * 64 + cells[i].x)
            return false;
    return true;
}

TEST(GridShapes, LinesAndRaysStepFromTheirStart)
{
    struct Case
    {
        GridPosition from, to;
        int count;
        Cells expected;
    };
    // The start is left out and the end is included if count reaches it: three steps to {3, 0}
    // with a count of 2 stop at {2, 0}. A target differing only in level gives no cells.
    const std::vector<Case> lines{
        {{0, 0, 0}, {1, 2, 0}, 10, {{0, 1, 0}, {1, 2, 0}}},
        {{0, 0, 0}, {3, 0, 0}, 2, {{1, 0, 0}, {2, 0, 0}}},
        {{4, 4, 0}, {4, 4, 0}, 5, {}},
        {{0, 0, 0}, {0, 0, 1}, 5, {}},
        // Exact half-way cells lean back towards the start, whichever way the line runs.
        {{0, 0, 0}, {2, 1, 0}, 5, {{1, 0, 0}, {2, 1, 0}}},
        {{2, 1, 0}, {0, 0, 0}, 5, {{1, 1, 0}, {0, 0, 0}}},
        // The end keeps the start's level.
        {{0, 0, 3}, {-2, -2, 0}, 9, {{-1, -1, 3}, {-2, -2, 3}}},
    };
    for (const Case& c : lines)
        EXPECT_EQ(linePositions(c.from, c.to, c.count), c.expected) << c.to.x << "," << c.to.y;
    EXPECT_THROW(linePositions({0, 0, 0}, {3, 0, 0}, -1), std::length_error);

    // The y values run 5.5, 6, 6.5, 7 and the halves round up, giving 6, 6, 7, 7. In the next
    // check four steps of 0.1 get no further than 0.4 on either axis, so the ray never leaves its
    // start cell and the list is empty.
    EXPECT_EQ(rayPositions({5, 5, 0}, {1.0f, 0.5f}, 4), (Cells{{6, 6, 0}, {7, 6, 0}, {8, 7, 0}, {9, 7, 0}}));
    EXPECT_EQ(rayPositions({5, 5, 2}, {0.1f, 0.1f}, 4), Cells{});
    EXPECT_EQ(rayPositions({0, 0, 0}, {-1.0f, 0.0f}, 2), (Cells{{-1, 0, 0}, {-2, 0, 0}}));
}

TEST(GridShapes, CirclesAndDiscs)
{
    const GridPosition centre{10, 10, 2};
    EXPECT_EQ(circlePositions(centre, 0), Cells{centre});
    EXPECT_EQ(circlePositions(centre, -3), Cells{centre});
    EXPECT_EQ(discPositions(centre, 0), Cells{centre});

    // Radius 1 is a case of its own: nine cells with the centre among them and in front, where
    // larger circles are an outline in row order.
    const Cells ring1 = circlePositions(centre, 1);
    ASSERT_EQ(ring1.size(), 9u);
    EXPECT_EQ(ring1.front(), centre);
    EXPECT_EQ(ring1[1], (GridPosition{10, 11, 2}));

    const Cells ring2 = circlePositions(centre, 2);
    EXPECT_EQ(ring2.size(), 12u);
    EXPECT_TRUE(sortedByRowKey(ring2));
    for (const GridPosition& p : ring2)
        EXPECT_EQ(p.z, 2);

    const Cells disc1 = discPositions(centre, 1);
    EXPECT_EQ(disc1.size(), 9u);
    EXPECT_TRUE(sortedByRowKey(disc1));
    // The test i² + j² <= 4 holds for 13 cells. The outline adds the eight cells like (1, 2),
    // whose squared distance is 5, which makes 21.
    const Cells disc2 = discPositions(centre, 2);
    EXPECT_EQ(disc2.size(), 21u);
    EXPECT_TRUE(sortedByRowKey(disc2));

    const std::vector<glm::ivec2> flat = discPositionsFlat({3, 4}, 2);
    ASSERT_EQ(flat.size(), 21u);
    const GridPosition first = discPositions({3, 4, 0}, 2).front();
    EXPECT_EQ(flat.front(), glm::ivec2(first.x, first.y));
}

// Circles and discs as first written: the midpoint circle's cells and the disc's, sorted stably by
// y × 64 + x and rid of repeats next to each other.
Cells sortedShape(Cells cells)
{
    // Going through unsigned makes large or negative coordinates wrap instead of overflowing a
    // signed int. Distinct cells can share a key: {64, 0} and {0, 1} both give 64.
    auto key = [](const GridPosition& p) {
        return static_cast<int>(static_cast<unsigned>(p.y) * 64u + static_cast<unsigned>(p.x));
    };
    // Cells with equal keys keep the order they were added in, so that order is part of the
    // result. Since unique drops just adjacent repeats, two copies of a cell with another cell of
    // the same key between them both stay.
    std::stable_sort(cells.begin(), cells.end(),
                     [&](const GridPosition& a, const GridPosition& b) { return key(a) < key(b); });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

Cells plainCircle(const GridPosition& c, int r)
{
    Cells out{{c.x, c.y + r, c.z}, {c.x + r, c.y, c.z}, {c.x - r, c.y, c.z}, {c.x, c.y + r, c.z},
              {c.x, c.y - r, c.z}, {c.x - r, c.y, c.z}, {c.x + r, c.y, c.z}, {c.x, c.y - r, c.z}};
    // d decides whether the next step in x also lowers y. For radius 2 it starts at -1, so the
    // first step keeps y at 2 and gives (1, 2) and its mirrors; d is then 9, so y drops to 1 and
    // the second step repeats those eight cells. With the four axis cells that makes 12.
    int d = 3 - 2 * r;
    int x = 0;
    int y = r;
    do {
        if (d <= 0)
            d += 4 * x + 10;
        else {
            d += 4 * x - 4 * y + 18;
            --y;
        }
        ++x;
        const std::pair<int, int> octants[] = {{x, y},   {y, x},   {-y, x}, {-x, y},
                                               {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& [px, py] : octants)
            out.push_back({c.x + px, c.y + py, c.z});
    } while (y >= x);
    return sortedShape(out);
}

// Every radius up to past the shapes' marking square, around centres off the level's corner, at its
// edges and far out, where sort keys of distinct cells meet.
TEST(GridShapes, CirclesAndDiscsAreThoseOfTheSortedCells)
{
    for (const GridPosition& centre : {GridPosition{0, 0, 0}, GridPosition{-3, 7, 1}, GridPosition{191, 5, 0},
                                       GridPosition{70, -40, 2}, GridPosition{1000, 3000, 0}})
        for (int r = 2; r <= 40; ++r) {
            // Radii start at 2 because plainCircle gives four cells for radius 1, not nine. From
            // radius 32 on a shape spans more than 64 columns, so keys can meet within one shape.
            const Cells circle = plainCircle(centre, r);
            EXPECT_EQ(circlePositions(centre, r), circle) << "radius " << r;
            // The disc starts from the outline, because some outline cells lie outside i² + j² <=
            // r². Adding them first also settles the order of cells with equal keys.
            Cells disc = circle;
            for (int i = -r; i <= r; ++i)
                for (int j = -r; j <= r; ++j)
                    if (i * i + j * j <= r * r)
                        disc.push_back({centre.x + i, centre.y + j, centre.z});
            EXPECT_EQ(discPositions(centre, r), sortedShape(disc)) << "radius " << r;
        }
    // The disc of radius 1 is the full block of nine cells, corners included, though a corner's
    // squared distance of 2 exceeds 1.
    const GridPosition centre{-1, 64, 3};
    Cells square;
    for (const glm::ivec3& offset : TileDirections::nine3D)
        square.push_back(centre + offset);
    EXPECT_EQ(discPositions(centre, 1), sortedShape(square));
}

TEST(GridShapes, ConesSpreadAroundTheBearingOfTheirTarget)
{
    // Arc 90 towards +y, range 1: directions -45, -42, ..., 42 degrees, each one step out.
    const Cells cone = conePositions({0, 0, 1}, {0, 5, 1}, 1, 90.0f);
    EXPECT_EQ(cone, (Cells{{-1, 1, 1}, {0, 1, 1}, {1, 1, 1}}));
    // A target on the start cell gives no bearing, so the cone is empty.
    EXPECT_EQ(conePositions({2, 2, 0}, {2, 2, 0}, 3, 90.0f), Cells{});
    const Cells longer = conePositions({0, 0, 0}, {5, 0, 0}, 4, 30.0f);
    EXPECT_TRUE(sortedByRowKey(longer));
    for (const GridPosition& p : longer)
        EXPECT_GT(p.x, 0);
}

TEST(GridShapes, RectanglesIncludeBothEdges)
{
    // Width and height are distances to the far edge, so 3 by 2 covers 4 × 3 = 12 cells. A width
    // of 0 still gives nothing, not a strip one cell wide.
    EXPECT_EQ(rectPositions(GridRect(2, 3, 0, 4), 1), Cells{});
    EXPECT_EQ(rectPositions(GridRect(2, 3, 1, 1), 5), (Cells{{2, 3, 5}, {2, 4, 5}, {3, 3, 5}, {3, 4, 5}}));
    EXPECT_EQ(rectPositions(GridRect(0, 0, 3, 2), 0).size(), 12u);

    // A block of 3 × 3 without its middle has 8 cells, so a corner listed twice would show in the
    // count.
    const Cells outline = rectOutlinePositions(GridRect(0, 0, 2, 2));
    EXPECT_EQ(outline.size(), 8u);
    EXPECT_EQ(std::count(outline.begin(), outline.end(), GridPosition{1, 1, 0}), 0);
    EXPECT_EQ(rectOutlinePositions(GridRect(5, 5, -2, 3)), Cells{});
}

TEST(GridShapes, OnlyRightAnglesTurnAPoint)
{
    struct Case
    {
        int angle;
        GridPosition expected;
    };
    // The offset {5, 5} - {4, 5} = (1, 0) is turned and added to {5, 5}: 90 degrees makes it (0,
    // 1), hence {5, 6}. Angles wrap by full turns, so 450 acts as 90 and -90 as 270. At 45 the
    // offset vanishes and {5, 5} is left.
    const std::vector<Case> cases{
        {0, {6, 5, 0}},  {90, {5, 6, 0}},  {180, {4, 5, 0}}, {270, {5, 4, 0}},
        {45, {5, 5, 0}}, {-90, {5, 4, 0}}, {450, {5, 6, 0}}, {-720, {6, 5, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rotatePosition({5, 5, 1}, {4, 5, 0}, c.angle), c.expected) << c.angle;

    Quad quad;
    quad.corners[0] = {2.0f, 1.0f};
    quad.value = 7.5f;
    // The corner lies (1, 0) from the pivot; a quarter turn makes that (0, 1), hence {1, 2}. The
    // angle is a rounded float, so the corners are compared with a tolerance, while value must
    // come through unchanged.
    const Quad turned = rotateQuad(quad, {1.0f, 1.0f}, 3.14159265f / 2.0f);
    EXPECT_NEAR(turned.corners[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.corners[0].y, 2.0f, 1e-5f);
    EXPECT_EQ(turned.value, 7.5f);
}

} // namespace
} // namespace Kelvane
