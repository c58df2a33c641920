/*
 * Checks the small calculations on square grids that the world generator builds on: turning
 * coordinates into cell indices, scaling values, finding a threshold for a share of cells, and
 * giving a row its latitude. The tests are independent of each other and mostly run tables of
 * inputs and expected results, with the edge cases among them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Kelvane/log/LogCapture.h"
#include "worldgen/GridMaths.h"
#include "worldgen/WorldgenTestSupport.h"
#include "worldgen/WrappedGrid.h"

TEST(WrappedGrid, WrapsOnceAlongTheAxesThatWrap)
{
    struct Case
    {
        bool verticalWrap;
        std::int32_t x;
        std::int32_t y;
        std::int32_t index;
    };
    // An index is x + 129 * y, and -1 means no cell. Past the far end 129 becomes 1, not 0, while
    // -1 becomes 128, the last line. With vertical wrap (-1, -1) is therefore 128 + 129 * 128 =
    // 16640.
    const Case cases[] = {
        {false, 129, 0, 1},    {false, 128, 0, 128},           {false, -1, 0, 128},  {false, 0, -1, -1},
        {false, 0, 129, -1},   {false, 5, 128, 5 + 129 * 128}, {true, 0, -1, 16512}, {true, 0, 129, 129},
        {true, 0, 128, 16512}, {true, -1, -1, 16640},
    };
    for (const Case& c : cases) {
        const WrappedGrid grid(129, true, c.verticalWrap);
        EXPECT_EQ(grid.index(c.x, c.y), c.index) << c.x << "," << c.y << " vertical wrap " << c.verticalWrap;
        EXPECT_EQ(grid.index(glm::ivec2{c.x, c.y}), c.index);
    }
    const WrappedGrid closed(129, false, false);
    EXPECT_EQ(closed.index(-1, 0), -1);
    EXPECT_EQ(closed.index(129, 0), -1);
    // Further out than a side is never a cell, wrapping or not.
    EXPECT_EQ(WrappedGrid(129, true, true).index(-300, 0), -1);
}

TEST(NormalizeGrid, ScalesToTheExtremesWithZeroIncluded)
{
    struct Case
    {
        DoubleGrid grid;
        DoubleGrid expected;
    };
    // Zero counts as one of the extremes: 1, 2, 4 are scaled over 0 to 4, so 1 becomes 0.25 and
    // not 0. With -1 to 1 the span is 2 and 0 lands at 0.5.
    const Case cases[] = {
        {{1.0, 2.0, 4.0}, {0.25, 0.5, 1.0}},
        {{-1.0, 0.0, 1.0}, {0.0, 0.5, 1.0}},
        // All equal: nothing to scale by, and never NaN.
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeGrid(c.grid), c.expected);
}

TEST(FindShareThreshold, LeavesTheShareOfNonZeroCellsOnItsSide)
{
    QuietWorldLog quiet;
    // 0 takes no part: of the 100 non-zero values 1..100, 30 lie above the threshold and 30 below.
    DoubleGrid grid(50, 0.0);
    for (int v = 1; v <= 100; ++v)
        grid.push_back(v);
    const double above = findShareThreshold(grid, 0.3, 0.02, true);
    const double below = findShareThreshold(grid, 0.3, 0.02, false);
    // Counts strictly beyond the threshold and leaves zeros out, dividing by the 100 non-zero
    // cells and not by all 150.
    auto share = [&](double threshold, bool over) {
        int count = 0;
        for (double v : grid)
            count += v != 0.0 && (over ? v > threshold : v < threshold);
        return count / 100.0;
    };
    EXPECT_NEAR(share(above, true), 0.3, 0.02);
    EXPECT_NEAR(share(below, false), 0.3, 0.02);
}

TEST(FindShareThreshold, GivesUpAfterFiveHundredStepsNearACommonValue)
{
    QuietWorldLog quiet;
    LogCapture log;
    // With three equal values the share is either 0 or 1, never within 0.02 of 0.5, so the search
    // can only stop at its step limit, close to 0.4.
    const double threshold = findShareThreshold(DoubleGrid{0.0, 0.4, 0.4, 0.4}, 0.5, 0.02, true);
    EXPECT_NEAR(threshold, 0.4, 1e-6);
    EXPECT_NE(log.text().find("500 iterations reached for finding threshold"), std::string::npos)
        << log.text();

    // No cell takes part: an answer, not a share of 0 / 0.
    EXPECT_TRUE(std::isfinite(findShareThreshold(DoubleGrid(9, 0.0), 0.5, 0.02, true)));
}

TEST(RowLatitude, RunsFromTheSouthPoleToJustShortOfTheNorth)
{
    const WorldSettings settings;
    // The expected values match -90 + 180 * row / 129 rounded: row 64 gives -0.7 and so -1, row
    // 128 gives 88.6 and so 89.
    EXPECT_EQ(rowLatitude(0, 129, settings), -90);
    EXPECT_EQ(rowLatitude(64, 129, settings), -1);
    EXPECT_EQ(rowLatitude(128, 129, settings), 89);
}
