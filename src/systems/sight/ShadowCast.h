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

// Row j's first cell within the radius, -rowWithinRadius(radius², j), for the radii most views have:
// the square root per row cost more than a short row's cells.
class RowReach
{
  public:
    static constexpr int kRadii = RowSlopes::kRows;
    // Indexed by j from 0 to radius - 1; null for a radius beyond the table.
    static const int* firsts(int radius)
    {
        if (radius < 0 || radius > kRadii)
            return nullptr;
        static const RowReach table;
        return table.firsts_.data() + static_cast<std::size_t>(radius) * kRadii;
    }

  private:
    RowReach() : firsts_(static_cast<std::size_t>(kRadii + 1) * kRadii, 0)
    {
        for (int radius = 0; radius <= kRadii; ++radius)
            for (int j = 0; j < radius; ++j)
                firsts_[static_cast<std::size_t>(radius) * kRadii + static_cast<std::size_t>(j)] =
                    -rowWithinRadius(radius * radius, j);
    }
    std::vector<int> firsts_;
};

namespace shadow_cast_detail {

// A row's cell slopes by dx: from the table, or by division for rows beyond it.
struct TableSlopes
{
    const RowSlopes::Cell* row;
    RowSlopes::Cell operator()(int dx) const { return row[dx]; }
};
struct DividedSlopes
{
    int j;
    RowSlopes::Cell operator()(int dx) const { return RowSlopes::cell(dx, j); }
};

// What stays the same through an octant's cast and its recursion, handed down by reference: each
// level of the recursion then carries its row and slopes alone, and the cast's loops have registers
// to spare.
template <typename Cell> struct OctantCast
{
    int radius;
    const int* reach;
    const RowSlopes::Cell* rows;
    int numberStep;
    int rowStep;
    int originNumber;
    Octant octant;
    // Null for a view blind nowhere.
    const std::vector<glm::ivec3>* blind;
    Cell& cell;
};

template <typename Cell> void castRows(const OctantCast<Cell>& cast, int row, float start, float end)
{
    if (start < end)
        return;
    float newStart = 0.0f;
    const int radius = cast.radius;
    // What a cell blocks hides only cells of later rows, and row `radius` holds none within the
    // radius: the rows end before it, and the last one leaves out its cells beyond the radius.
    for (int j = row; j < radius; ++j) {
        bool blocked = false;
        const int firstWithin = cast.reach != nullptr ? cast.reach[j] : -rowWithinRadius(radius * radius, j);
        const int firstCell = j == radius - 1 ? std::max(-j, firstWithin) : -j;
        // Answers false when a blind offset ends the cast.
        auto castRow = [&](auto slopeOf) {
            int dx = firstCell;
            // The cells lying wholly past the start come first: the right edges fall from cell to
            // cell, and the start moves only back to the right edge of a cell met before in the row.
            while (dx <= 0 && start < slopeOf(dx).right)
                ++dx;
            // The row's cells from the first blind one on are not met.
            int blindCell = 1;
            if (j == 1 && cast.blind != nullptr) {
                const Octant& turn = cast.octant;
                for (int bx = dx; bx <= 0 && blindCell == 1; ++bx)
                    for (const glm::ivec3& offset : *cast.blind)
                        if (offset.x == bx * turn.xx - turn.xy && offset.y == bx * turn.yx - turn.yy &&
                            offset.z == 0)
                            blindCell = bx;
            }
            const int numberStep = cast.numberStep;
            int number = cast.originNumber + dx * numberStep - j * cast.rowStep;
            for (; dx < blindCell; ++dx, number += numberStep) {
                const float lSlope = slopeOf(dx).left;
                if (end > lSlope)
                    return true;
                const bool solid = cast.cell(dx, j, dx >= firstWithin, number);
                if (blocked) {
                    if (solid) {
                        newStart = slopeOf(dx).right;
                    } else {
                        blocked = false;
                        start = newStart;
                    }
                } else if (solid) {
                    blocked = true;
                    castRows(cast, j + 1, start, lSlope);
                    newStart = slopeOf(dx).right;
                }
            }
            // A blind cell past the end of the row is not met either.
            return dx > 0 || end > slopeOf(dx).left;
        };
        const bool goesOn = j <= RowSlopes::kRows ? castRow(TableSlopes{RowSlopes::row(cast.rows, j)})
                                                  : castRow(DividedSlopes{j});
        if (!goesOn)
            return;
        if (blocked)
            break;
    }
}

} // namespace shadow_cast_detail

// `cell(dx, j, withinRadius, number)` is called once for every cell met, the dx-th of row j (j is also
// its distance from the origin along the further axis), and answers whether the cell blocks; what the
// cell is for a view, when `withinRadius`, is the caller's. One call per cell lets a caller read what it
// keeps of a tile once for both questions; a caller that needs no tile nor offset keeps the loop to the
// number alone.
// A blind offset ends the octant's scan at once: blind offsets are unit steps, so only an octant's
// first row can meet one.
template <typename Cell>
void shadowCastCells(const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                     const Octant& octant, const std::vector<glm::ivec3>& blind, const TileStrides& strides,
                     Cell& cell)
{
    const shadow_cast_detail::OctantCast<Cell> cast{radius,
                                                    RowReach::firsts(radius),
                                                    RowSlopes::rows(),
                                                    octant.xx * strides.column + octant.yx * strides.row,
                                                    octant.xy * strides.column + octant.yy * strides.row,
                                                    origin.x * strides.column + origin.y * strides.row,
                                                    octant,
                                                    blind.empty() ? nullptr : &blind,
                                                    cell};
    shadow_cast_detail::castRows(cast, row, start, end);
}

// The same for a caller that wants each cell's tile and its offset from the origin:
// `cell(tile, x, y, withinRadius, number)`.
template <typename Cell>
void shadowCast(const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                const Octant& octant, const std::vector<glm::ivec3>& blind, const TileStrides& strides,
                Cell& cell)
{
    // Copies, apart from the caller's memory, which the cell calls may write.
    auto placed = [&cell, turn = octant, from = origin](int dx, int j, bool withinRadius, int number) {
        const int x = dx * turn.xx - j * turn.xy;
        const int y = dx * turn.yx - j * turn.yy;
        return cell(Kelvane::GridPosition{from.x + x, from.y + y, from.z}, x, y, withinRadius, number);
    };
    shadowCastCells(origin, radius, row, start, end, octant, blind, strides, placed);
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
