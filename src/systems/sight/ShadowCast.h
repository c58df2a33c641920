#pragma once
// Recursive shadow casting over one octant, shared by the player's sight, the lights and the
// creatures' sight: rows outward from the origin, each cell between a start and an end slope,
// recursing past a blocking run. What happens to a cell within the radius is the caller's.

#include <array>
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

// `look(tile, offset)` is called for every cell within the radius; `blocks(tile)` for every cell met.
// A blind offset ends the octant's scan at once: blind offsets are unit steps, so only an octant's
// first row can meet one.
template <typename Look, typename Blocks>
void shadowCast(const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                const Octant& octant, const std::vector<glm::ivec3>& blind, Look& look, Blocks& blocks)
{
    if (start < end)
        return;
    float newStart = 0.0f;
    const int radiusSquared = radius * radius;
    for (int j = row; j <= radius; ++j) {
        bool blocked = false;
        for (int dx = -j; dx <= 0; ++dx) {
            const float lSlope = (static_cast<float>(dx) - 0.5f) / (static_cast<float>(-j) + 0.5f);
            const float rSlope = (static_cast<float>(dx) + 0.5f) / (static_cast<float>(-j) - 0.5f);
            if (start < rSlope)
                continue;
            if (end > lSlope)
                break;
            const int x = dx * octant.xx - j * octant.xy;
            const int y = dx * octant.yx - j * octant.yy;
            if (j == 1 && !blind.empty()) {
                for (const glm::ivec3& offset : blind)
                    if (offset.x == x && offset.y == y && offset.z == 0)
                        return;
            }
            const Kelvane::GridPosition tile{origin.x + x, origin.y + y, origin.z};
            if (dx * dx + j * j < radiusSquared)
                look(tile, x, y);
            const bool solid = blocks(tile);
            if (blocked) {
                if (solid) {
                    newStart = rSlope;
                } else {
                    blocked = false;
                    start = newStart;
                }
            } else if (solid) {
                blocked = true;
                shadowCast(origin, radius, j + 1, start, lSlope, octant, blind, look, blocks);
                newStart = rSlope;
            }
        }
        if (blocked)
            break;
    }
}
