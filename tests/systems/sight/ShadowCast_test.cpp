/*
 * Checks the octant shadow casts against simpler reckonings of the same thing. The row bound is
 * compared with the plain distance formula, and the tile numbers with the strides. The cast by
 * numbers is held against the cast by tiles, and the tile cast against `plainCast`, a slow
 * recursive reference kept here. In each comparison both casts get a callback that answers from
 * the same set of walls, so they must recurse alike. Whole vectors are compared, so order and
 * repeated cells count as well as which cells are met.
 */
#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "systems/sight/ShadowCast.h"

namespace {

TEST(ShadowCastTest, ARowsCellsWithinTheRadiusAreThoseTheDistanceTestLetsIn)
{
    // The distance test is strict, so with radius 5 row 3 reaches dx -3 (9 + 9 < 25) but not -4,
    // and row 5 holds nothing, not even dx 0. Radius 0 and row radius + 1 are also empty; there
    // `first` must come out above 0, so `rowWithinRadius` has to return a negative number.
    for (int radius = 0; radius <= 70; ++radius)
        for (int j = 1; j <= radius + 1; ++j) {
            const int first = -rowWithinRadius(radius * radius, j);
            for (int dx = -j; dx <= 0; ++dx)
                EXPECT_EQ(dx >= first, dx * dx + j * j < radius * radius)
                    << "radius " << radius << ", row " << j << ", dx " << dx;
        }
}

// Every cell a cast meets, in every octant and past a blocking cell, carries its tile's number and
// the radius test of its offset.
TEST(ShadowCastTest, CellsCarryTheirTilesNumbersAndRadiusTest)
{
    // All three coordinates differ, so swapped axes or a lost level would show. The origin's own
    // number is 40 * 97 + 25 * 2 = 3930, and within nine tiles of it no coordinate turns negative.
    const Kelvane::GridPosition origin{40, 25, 3};
    const TileStrides strides{97, 2};
    constexpr int kRadius = 9;
    for (const Octant& octant : kOctants) {
        int cells = 0;
        bool blockedOnce = false;
        auto cell = [&](const Kelvane::GridPosition& tile, int x, int y, bool withinRadius, int number) {
            ++cells;
            EXPECT_EQ(tile, (Kelvane::GridPosition{origin.x + x, origin.y + y, origin.z}));
            EXPECT_EQ(number, tile.x * strides.column + tile.y * strides.row) << x << "," << y;
            EXPECT_EQ(withinRadius, x * x + y * y < kRadius * kRadius) << x << "," << y;
            // One cell in the third row blocks, so that the cast also recurses.
            const bool blocks = !blockedOnce && std::max(std::abs(x), std::abs(y)) == 3;
            // Only the first cell met in row 3 blocks; the flag keeps the rest of the octant open,
            // so that later rows are still walked after the recursion.
            blockedOnce = blockedOnce || blocks;
            return blocks;
        };
        shadowCast(origin, kRadius, 1, 1.0f, 0.0f, octant, {}, strides, cell);
        EXPECT_TRUE(blockedOnce);
        // The expectations sit inside the callback, so a cast that met nothing would pass them
        // all. More than 81 / 4 = 20 cells must be met.
        EXPECT_GT(cells, kRadius * kRadius / 4);
    }
}

// The cast by numbers alone meets the cells the tile cast meets, in its order, and its row is the
// cell's distance from the origin along the further axis, so row 1 is what lies next to the viewer.
TEST(ShadowCastTest, NumberedCellsAreTheTileCastsWithTheirRows)
{
    std::mt19937 random(3);
    const Kelvane::GridPosition origin{30, 30, 0};
    const TileStrides strides{61, 1};
    const std::vector<glm::ivec3> behind{{-1, 0, 0}, {-1, 1, 0}, {-1, -1, 0}};
    for (int radius : {1, 2, 8, 13})
        for (const std::vector<glm::ivec3>& blind : {std::vector<glm::ivec3>{}, behind}) {
            std::set<int> walls;
            for (int i = 0; i < 40; ++i) {
                // Offsets run from -14 to 14, one beyond the largest radius, so walls also stand
                // just outside the circle. Repeated draws fall together in the set, so there may
                // be fewer than 40.
                const int x = origin.x - 14 + static_cast<int>(random() % 29);
                const int y = origin.y - 14 + static_cast<int>(random() % 29);
                walls.insert(x * strides.column + y * strides.row);
            }
            for (const Octant& octant : kOctants) {
                std::vector<std::tuple<int, int, bool>> byTile;
                auto tileCell = [&](const Kelvane::GridPosition&, int x, int y, bool withinRadius,
                                    int number) {
                    // The tile cast hands over no row, so it is worked out here as the longer of
                    // the two offsets; the cast by numbers must report the same value itself.
                    byTile.emplace_back(number, std::max(std::abs(x), std::abs(y)), withinRadius);
                    return walls.count(number) != 0;
                };
                shadowCast(origin, radius, 1, 1.0f, 0.0f, octant, blind, strides, tileCell);
                std::vector<std::tuple<int, int, bool>> byNumber;
                auto numberCell = [&](int, int j, bool withinRadius, int number) {
                    byNumber.emplace_back(number, j, withinRadius);
                    return walls.count(number) != 0;
                };
                shadowCastCells(origin, radius, 1, 1.0f, 0.0f, octant, blind, strides, numberCell);
                EXPECT_EQ(byNumber, byTile) << "radius " << radius << ", blind " << blind.size();
            }
        }
}

// The cast as first written: every row up to the radius, every cell of each, slopes by division.
template <typename Cell>
void plainCast(int radius, int row, float start, float end, const Octant& octant, Cell& cell,
               const std::vector<glm::ivec3>& blind = {})
{
    // An empty arc ends the recursion. A wall at dx -1 in row 1 has left slope -1.5 / -0.5 = 3, so
    // the cast to its left would run from 1 to 3 and stops here.
    if (start < end)
        return;
    float newStart = 0.0f;
    for (int j = row; j <= radius; ++j) {
        bool blocked = false;
        for (int dx = -j; dx <= 0; ++dx) {
            // Slopes run from 1 on the diagonal to 0 on the axis and fall as dx rises. For dx -1
            // in row 2 the left edge is -1.5 / -1.5 = 1 and the right edge -0.5 / -2.5 = 0.2.
            const float lSlope = (static_cast<float>(dx) - 0.5f) / (static_cast<float>(-j) + 0.5f);
            const float rSlope = (static_cast<float>(dx) + 0.5f) / (static_cast<float>(-j) - 0.5f);
            if (start < rSlope)
                continue;
            // Since slopes only fall along a row, the cells after this one lie past the arc too.
            if (end > lSlope)
                break;
            const int x = dx * octant.xx - j * octant.xy;
            const int y = dx * octant.yx - j * octant.yy;
            // The blind test comes before the callback, so a blind cell is never reported. The
            // return leaves this call alone; a caller that recursed would go on with its own row.
            for (const glm::ivec3& offset : blind)
                if (offset.x == x && offset.y == y && offset.z == 0)
                    return;
            const bool solid = cell(x, y, dx * dx + j * j < radius * radius);
            if (blocked) {
                if (solid) {
                    newStart = rSlope;
                } else {
                    // The first open cell after a run of walls narrows the arc for the rest of
                    // this row and for the rows after it. With a wall at dx -1 in row 2 and dx 0
                    // open, `start` drops to 0.2.
                    blocked = false;
                    start = newStart;
                }
            } else if (solid) {
                blocked = true;
                // The part left of the wall is cast through all deeper rows before this row goes
                // on, which fixes the order in which cells are met. It must use `start` before the
                // wall's right edge replaces it.
                plainCast(radius, j + 1, start, lSlope, octant, cell, blind);
                newStart = rSlope;
            }
        }
        // The row ended in a wall, so nothing is visible to its right, and the recursion has
        // already covered what lies to its left.
        if (blocked)
            break;
    }
}

// Cells beyond the radius are met only where they may hide one within it: over scattered walls the
// cells within the radius met, and their order, are those of a cast through every cell.
TEST(ShadowCastTest, CellsWithinTheRadiusAreMetAsByACastThroughEveryCell)
{
    std::mt19937 random(11);
    const Kelvane::GridPosition origin{0, 0, 0};
    for (int radius = 1; radius <= 24; ++radius)
        for (int density : {3, 8, 30}) {
            std::set<std::pair<int, int>> walls;
            // The eight tiles around the origin stay open, so no cast is shut off in its first
            // row. Walls reach one tile beyond the radius.
            for (int x = -radius - 1; x <= radius + 1; ++x)
                for (int y = -radius - 1; y <= radius + 1; ++y)
                    if (random() % density == 0 && std::max(std::abs(x), std::abs(y)) > 1)
                        walls.insert({x, y});
            for (const Octant& octant : kOctants) {
                std::vector<std::pair<int, int>> expected;
                auto plain = [&](int x, int y, bool withinRadius) {
                    // Cells outside the radius are left out of the lists but still answer as
                    // walls, because they can hide cells that are inside.
                    if (withinRadius)
                        expected.emplace_back(x, y);
                    return walls.count({x, y}) != 0;
                };
                plainCast(radius, 1, 1.0f, 0.0f, octant, plain);
                std::vector<std::pair<int, int>> met;
                auto cell = [&](const Kelvane::GridPosition&, int x, int y, bool withinRadius) {
                    if (withinRadius)
                        met.emplace_back(x, y);
                    return walls.count({x, y}) != 0;
                };
                shadowCast(origin, radius, 1, 1.0f, 0.0f, octant, {}, cell);
                EXPECT_EQ(met, expected) << "radius " << radius << ", one wall in " << density;
            }
        }
}

// A blind offset ends an octant where the plain cast meets it, also past walls in the first rows and
// beyond the rows of the slope table; one a level up ends nothing.
TEST(ShadowCastTest, BlindOffsetsEndTheCastWhereTheyAreMet)
{
    // The level offsets are all neighbours of the origin, so the outermost call meets them in row
    // 1 and its return ends the octant. Where the axis cell is blind, only the diagonal cell
    // before it can be reported.
    const std::vector<std::vector<glm::ivec3>> blindSets{{{1, 0, 0}},
                                                         {{0, 1, 0}, {-1, -1, 0}},
                                                         {{1, 1, 0}, {-1, 1, 0}, {0, -1, 0}},
                                                         {{1, 0, 1}},
                                                         {{-1, 0, 0}, {1, -1, 0}}};
    std::mt19937 random(5);
    const Kelvane::GridPosition origin{0, 0, 0};
    for (int radius : {2, 3, 8, 15, 66, 70})
        for (const std::vector<glm::ivec3>& blind : blindSets) {
            std::set<std::pair<int, int>> walls;
            // Only the origin is spared here, so walls may stand right beside it.
            for (int x = -radius - 1; x <= radius + 1; ++x)
                for (int y = -radius - 1; y <= radius + 1; ++y)
                    if (random() % 6 == 0 && (x != 0 || y != 0))
                        walls.insert({x, y});
            for (const Octant& octant : kOctants) {
                std::vector<std::pair<int, int>> expected;
                auto plain = [&](int x, int y, bool withinRadius) {
                    if (withinRadius)
                        expected.emplace_back(x, y);
                    return walls.count({x, y}) != 0;
                };
                plainCast(radius, 1, 1.0f, 0.0f, octant, plain, blind);
                std::vector<std::pair<int, int>> met;
                auto cell = [&](const Kelvane::GridPosition&, int x, int y, bool withinRadius) {
                    if (withinRadius)
                        met.emplace_back(x, y);
                    return walls.count({x, y}) != 0;
                };
                shadowCast(origin, radius, 1, 1.0f, 0.0f, octant, blind, cell);
                EXPECT_EQ(met, expected) << "radius " << radius << ", blind " << blind.size() << " first "
                                         << blind[0].x << "," << blind[0].y << "," << blind[0].z;
            }
        }
}

} // namespace
