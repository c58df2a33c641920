#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "systems/sight/ShadowCast.h"

namespace {

TEST(ShadowCastTest, ARowsCellsWithinTheRadiusAreThoseTheDistanceTestLetsIn)
{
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
            blockedOnce = blockedOnce || blocks;
            return blocks;
        };
        shadowCast(origin, kRadius, 1, 1.0f, 0.0f, octant, {}, strides, cell);
        EXPECT_TRUE(blockedOnce);
        EXPECT_GT(cells, kRadius * kRadius / 4);
    }
}

} // namespace
