#pragma once
// Recursive shadow casting over one octant, shared by the player's sight, the lights and the
// creatures' sight: rows outward from the origin, each cell between a start and an end slope,
// recursing past a blocking run. What happens to a cell within the radius is the caller's.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include <glm/ext/vector_int3.hpp>

#include "Kelvane/util/GridPosition.h"

struct Octant
{
    int xx;
    int xy;
    int yx;
    int yy;
};

inline constexpr std::array<Octant, 8> kOctants{{
    {1, 0, 0, 1},
    {0, 1, 1, 0},
    {0, -1, 1, 0},
    {-1, 0, 0, 1},
    {-1, 0, 0, -1},
    {0, -1, -1, 0},
    {0, 1, -1, 0},
    {1, 0, 0, -1},
}};

// The edge slopes of the cells of the rows most views reach, worked out once: a division per cell
// held up every view. The table holds exactly what the division gives.
class RowSlopes
{
  public:
    static constexpr int kRows = 64;
    struct Cell
    {
        float left;
        float right;
    };

    // Rows 1 to kRows, one after another.
    static const Cell* rows()
    {
        static const RowSlopes table;
        return table.cells_.data();
    }
    // Row j's cells within rows(), for 1 <= j <= kRows, indexed by dx from -j to 0.
    static const Cell* row(const Cell* rows, int j) { return rows + (j * (j + 1) / 2 - 1 + j); }
    static Cell cell(int dx, int j)
    {
        return {(static_cast<float>(dx) - 0.5f) / (static_cast<float>(-j) + 0.5f),
                (static_cast<float>(dx) + 0.5f) / (static_cast<float>(-j) - 0.5f)};
    }

  private:
    RowSlopes()
    {
        for (int j = 1; j <= kRows; ++j)
            for (int dx = -j; dx <= 0; ++dx)
                cells_.push_back(cell(dx, j));
    }
    std::vector<Cell> cells_;
};

// How a caller numbers the tiles of a level: tile (x, y) is x * column + y * row. A cast hands each
// cell its number, worked out by one addition per cell, so that a caller reading a per-tile array
// needs no multiplication per cell. Tiles off the level get numbers too, which mean nothing.
struct TileStrides
{
    int column = 0;
    int row = 0;
};

// The greatest m with m² + j² < radius², or -1 when no cell of row j lies within the radius: a row's
// cells within the radius are then those with dx >= -m.
inline int rowWithinRadius(int radiusSquared, int j)
{
    const int room = radiusSquared - j * j;
    if (room <= 0)
        return -1;
    int m = static_cast<int>(std::sqrt(static_cast<double>(room)));
    while (m > 0 && m * m >= room)
        --m;
    while ((m + 1) * (m + 1) < room)
        ++m;
    return m;
}

// `cell(tile, x, y, withinRadius, number)` is called once for every cell met and answers whether the
// cell blocks; what the cell is for a view, when `withinRadius`, is the caller's. One call per cell lets
// a caller read what it keeps of a tile once for both questions.
// A blind offset ends the octant's scan at once: blind offsets are unit steps, so only an octant's
// first row can meet one.
template <typename Cell>
void shadowCast(const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                const Octant& octant, const std::vector<glm::ivec3>& blind, const TileStrides& strides,
                Cell& cell)
{
    if (start < end)
        return;
    float newStart = 0.0f;
    const int radiusSquared = radius * radius;
    const RowSlopes::Cell* const rows = RowSlopes::rows();
    // Held apart from the caller's memory, which the cell calls may write: a cell's offset is then the
    // last one's plus a step.
    const int xx = octant.xx;
    const int xy = octant.xy;
    const int yx = octant.yx;
    const int yy = octant.yy;
    const int originX = origin.x;
    const int originY = origin.y;
    const int column = strides.column;
    const int numberStep = xx * column + yx * strides.row;
    const int originNumber = originX * column + originY * strides.row;
    const bool anyBlind = !blind.empty();
    // What a cell blocks hides only cells of later rows, and row `radius` holds none within the
    // radius: the rows end before it, and the last one leaves out its cells beyond the radius.
    for (int j = row; j < radius; ++j) {
        bool blocked = false;
        const RowSlopes::Cell* slopes = j <= RowSlopes::kRows ? RowSlopes::row(rows, j) : nullptr;
        const int firstWithin = -rowWithinRadius(radiusSquared, j);
        const bool checkBlind = j == 1 && anyBlind;
        const int firstCell = j == radius - 1 ? std::max(-j, firstWithin) : -j;
        int x = firstCell * xx - j * xy;
        int y = firstCell * yx - j * yy;
        int number = originNumber + x * column + y * strides.row;
        for (int dx = firstCell; dx <= 0; ++dx, x += xx, y += yx, number += numberStep) {
            const RowSlopes::Cell slope = slopes ? slopes[dx] : RowSlopes::cell(dx, j);
            const float lSlope = slope.left;
            const float rSlope = slope.right;
            if (start < rSlope)
                continue;
            if (end > lSlope)
                break;
            if (checkBlind) {
                for (const glm::ivec3& offset : blind)
                    if (offset.x == x && offset.y == y && offset.z == 0)
                        return;
            }
            const Kelvane::GridPosition tile{originX + x, originY + y, origin.z};
            const bool solid = cell(tile, x, y, dx >= firstWithin, number);
            if (blocked) {
                if (solid) {
                    newStart = rSlope;
                } else {
                    blocked = false;
                    start = newStart;
                }
            } else if (solid) {
                blocked = true;
                shadowCast(origin, radius, j + 1, start, lSlope, octant, blind, strides, cell);
                newStart = rSlope;
            }
        }
        if (blocked)
            break;
    }
}

// The same for a caller that numbers no tiles: `cell(tile, x, y, withinRadius)`.
template <typename Cell>
void shadowCast(const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                const Octant& octant, const std::vector<glm::ivec3>& blind, Cell& cell)
{
    auto unnumbered = [&cell](const Kelvane::GridPosition& tile, int x, int y, bool withinRadius, int) {
        return cell(tile, x, y, withinRadius);
    };
    shadowCast(origin, radius, row, start, end, octant, blind, TileStrides{}, unnumbered);
}
