#include <gtest/gtest.h>

#include <random>

#include "Kelvane/util/Random.h"
#include "worldgen/DiamondSquare.h"
#include "worldgen/WaterBodies.h"
#include "worldgen/WorldgenTestSupport.h"

TEST(DiamondSquare, WrappingAxesRepeatTheirFirstLine)
{
    struct Case
    {
        bool horizontal;
        bool vertical;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
        Kelvane::seedRandom(11);
        DiamondSquare field(33);
        field.generate(0.6, c.horizontal, c.vertical);
        bool columnsRepeat = true;
        bool rowsRepeat = true;
        for (std::int32_t i = 0; i < 33; ++i) {
            columnsRepeat = columnsRepeat && field.cells[32 + 33 * i] == field.cells[33 * i];
            rowsRepeat = rowsRepeat && field.cells[i + 33 * 32] == field.cells[i];
        }
        EXPECT_EQ(columnsRepeat, c.horizontal) << c.horizontal << c.vertical;
        EXPECT_EQ(rowsRepeat, c.vertical) << c.horizontal << c.vertical;
        const DoubleGrid normal = field.normalized();
        EXPECT_EQ(*std::min_element(normal.begin(), normal.end()), 0.0);
        EXPECT_EQ(*std::max_element(normal.begin(), normal.end()), 1.0);
    }
}

TEST(DiamondSquare, AThreeByThreeMapTakesTheCentreThenTheFourEdgeMidpoints)
{
    Kelvane::seedRandom(99);
    DiamondSquare field(3);
    field.generate(0.6, true, false);

    std::mt19937_64 draws(99);
    auto offset = [&] { return Kelvane::randomDouble(draws) * 2.0 * 1.2 - 1.2; };
    const double centre = 1.0 + offset();
    // Midpoints in pass order: (1, 0), (0, 1), (2, 1), (1, 2); the missing neighbour beyond the
    // open rows is the edge row itself, and the wrapping columns meet at column 0.
    const double south = (0.0 + 1.0 + centre + 1.0) / 4.0 + offset();
    const double west = (1.0 + centre + 1.0 + centre) / 4.0 + offset();
    offset(); // (2, 1) is drawn but column 2 repeats column 0
    const double north = (centre + 1.0 + 0.0 + 1.0) / 4.0 + offset();
    EXPECT_EQ(field.cells, (DoubleGrid{1.0, south, 1.0, west, centre, west, 1.0, north, 1.0}));
    // Five draws in all.
    EXPECT_EQ(Kelvane::globalRandomEngine(), draws());
}

TEST(WaterBodies, SmallLakesRiseToTheSeaLevelAndLargerOnesKeepTheirDepth)
{
    // An ocean along the south, a lake of 99 cells and a lake of 100, apart from each other.
    auto height = [](std::int32_t x, std::int32_t y) {
        if (y < 10)
            return 0.1;
        if (y >= 15 && y < 24 && x >= 2 && x < 13)
            return 0.2;
        if (y >= 15 && y < 25 && x >= 18 && x < 28)
            return 0.3;
        return 0.8;
    };
    DoubleGrid heights = gridOf(33, height);
    WaterBodies water;
    water.configure(33, wrapSettings(false, false));
    water.seaLevel = 0.5;
    water.fillSmallWaters(heights, water.settings);

    EXPECT_EQ(heights[5 + 33 * 20], 0.5);
    EXPECT_EQ(heights[20 + 33 * 20], 0.3);
    EXPECT_EQ(heights[5 + 33 * 5], 0.1);
    EXPECT_EQ(heights[5 + 33 * 12], 0.8);
    // Ocean, land around the lakes, the two lakes: labelled in cell order.
    ASSERT_EQ(water.areas.size(), 4u);
    EXPECT_EQ(water.areas[0].cells, 330);
    EXPECT_TRUE(water.areas[0].water);
    EXPECT_EQ(water.areas[2].cells, 99);
    EXPECT_EQ(water.areas[3].cells, 100);
}

TEST(CoastMap, LandNextToWaterTakesTheWatersHeight)
{
    // 0 water, 1 land: a lone island at (1, 1) and a lone pool at (3, 3).
    const std::int32_t shape[5][5] = {
        {0, 0, 0, 1, 1}, {0, 1, 0, 1, 1}, {0, 0, 0, 1, 1}, {1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}};
    const DoubleGrid heights = gridOf(
        5, [&](std::int32_t x, std::int32_t y) { return shape[y][x] == 1 ? 0.9 : 0.1 + 0.01 * (x + 5 * y); });
    CoastMap coast;
    coast.configure(5, wrapSettings(false, false));
    coast.build(heights, 0.5);
    // The island takes its west neighbour's height; the pool keeps its own.
    EXPECT_EQ(coast.finalHeights[1 + 5 * 1], heights[0 + 5 * 1]);
    EXPECT_EQ(coast.finalHeights[3 + 5 * 3], heights[3 + 5 * 3]);
    // Land beside the pool becomes water; land with no water beside it stays land.
    EXPECT_EQ(coast.finalHeights[3 + 5 * 4], heights[3 + 5 * 3]);
    EXPECT_EQ(coast.finalHeights[4 + 5 * 4], 0.9);
}
