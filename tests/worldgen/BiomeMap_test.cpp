/*
 * Tests how a world cell gets its biome, how that biome then adjusts the stored climate, and how
 * the cells become regions. Tables of cases drive chooseBiome and correctRegionClimate, while
 * small grids indexed as x + size * y feed RegionBuilder and BiomeMap. The builder is given the
 * grid size and wrap settings before it is asked for river edges, and the biome map gets its size
 * before it classifies elevation.
 */
#include <gtest/gtest.h>

#include "worldgen/BiomeMap.h"
#include "worldgen/RegionBuilder.h"
#include "worldgen/RiverMap.h"
#include "worldgen/WorldgenTestSupport.h"

TEST(BiomeMap, TheFirstRuleThatHoldsGivesTheBiome)
{
    // The thresholds are fixed by hand so that the land rows fall on a known side of them:
    // moisture 0.1 is under dry, 0.3 lies between dry and grass, and 0.95 is over wet.
    BiomeThresholds t;
    t.dry = 0.2;
    t.grass = 0.4;
    t.wet = 0.9;
    t.desert = 0.5;
    t.jungle = 0.7;
    t.savanna = 0.6;
    t.boreal = 0.3;
    t.tundra = 0.2;
    t.peak = 0.95;
    t.highMountain = 0.85;
    t.mountain = 0.8;
    t.hills = 0.75;
    const WorldSettings settings;
    const double sea = 0.5;
    struct Case
    {
        const char* name;
        double height;
        double temperature;
        double moisture;
        std::int32_t latitude;
        std::int32_t biome;
    };
    // An earlier rule wins over a later one that would also hold: height 0.96 at temperature 0.05
    // is a peak (15) and not snow (18), even at latitude 80. At latitude 75 a height of 0.9 gets
    // no mountain biome although it exceeds 0.85, 0.8 and 0.75, so temperature decides. At -75 a
    // height of 0.82 is still a mountain, so the cut at 75 is not mirrored in the south.
    const Case cases[] = {
        {"deep ocean at its bound", 0.3, 0.5, 0.5, 0, 3},
        {"ocean", 0.4, 0.5, 0.5, 0, 2},
        {"shallow ocean at the sea level", 0.5, 0.5, 0.5, 0, 1},
        {"peak in the far north", 0.96, 0.05, 0.5, 80, 15},
        {"high mountain", 0.9, 0.5, 0.5, 0, 14},
        {"high mountain at 74", 0.9, 0.5, 0.5, 74, 14},
        {"no mountain at 75: cold gives snow", 0.9, 0.05, 0.5, 75, 18},
        {"no mountain at 80: tundra", 0.9, 0.15, 0.5, 80, 17},
        {"mountain at -75", 0.82, 0.5, 0.5, -75, 13},
        {"hills", 0.76, 0.5, 0.5, 0, 12},
        {"snow anywhere below 0.1", 0.6, 0.09, 0.5, 0, 18},
        {"no tundra at 70", 0.6, 0.15, 0.5, 70, 16},
        {"boreal forest", 0.6, 0.25, 0.5, 50, 16},
        {"desert", 0.6, 0.55, 0.1, 0, 4},
        {"dry but too cool for desert", 0.6, 0.45, 0.1, 0, 8},
        {"savanna", 0.6, 0.65, 0.3, 0, 6},
        {"swamp", 0.6, 0.5, 0.95, 0, 10},
        {"jungle", 0.6, 0.75, 0.65, 0, 7},
        {"forest", 0.6, 0.5, 0.65, 0, 9},
        {"grasslands otherwise", 0.6, 0.5, 0.5, 0, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseBiome(c.height, c.temperature, c.moisture, c.latitude, sea, t, settings), c.biome)
            << c.name;
}

TEST(RegionBuilder, BiomesCorrectTheStoredClimateWithinZeroToOne)
{
    struct Case
    {
        std::int32_t biome;
        double temperature;
        double moisture;
        double storedTemperature;
        double storedMoisture;
    };
    // Biome 18 takes 0.2 off the temperature (0.5 to 0.3) and biome 10 adds 0.5 to the moisture
    // (0.2 to 0.7). The rows for 4, 17 and 7 each end on 1.0 or 0.0, the limits of the range, and
    // 13 changes nothing.
    const Case cases[] = {
        {4, 0.7, 0.5, 1.0, 0.5},  {17, 0.1, 0.5, 0.0, 0.5}, {18, 0.5, 0.5, 0.3, 0.5},
        {7, 0.5, 0.9, 0.7, 1.0},  {10, 0.5, 0.2, 0.5, 0.7}, {8, 0.5, 0.5, 0.5, 0.7},
        {16, 0.5, 0.1, 0.5, 0.3}, {13, 0.5, 0.5, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        WorldRegion region;
        region.biome = c.biome;
        region.temperature = c.temperature;
        region.moisture = c.moisture;
        correctRegionClimate(region);
        EXPECT_NEAR(region.temperature, c.storedTemperature, 1e-12) << c.biome;
        EXPECT_NEAR(region.moisture, c.storedMoisture, 1e-12) << c.biome;
    }
}

TEST(RegionBuilder, RiverEdgesNameEveryEdgeARiverCrosses)
{
    // A river comes in from the west of (2, 2), leaves north into (2, 3), which drains east to the sea
    // at (3, 3).
    std::vector<glm::ivec2> rivers(25, noDirection);
    // The index is x + 5 * y, so this is cell (1, 2), and its direction (1, 0) leads east into (2,
    // 2).
    rivers[1 + 5 * 2] = {1, 0};
    rivers[2 + 5 * 2] = {0, 1};
    rivers[2 + 5 * 3] = {1, 0};
    RegionBuilder builder;
    // Neither axis wraps, so a cell on the rim has no neighbour beyond it.
    builder.configure(5, wrapSettings(false, false));
    // Water leaves to the north, where y grows, and enters from the west; an edge is named
    // whichever way the river crosses it.
    EXPECT_EQ(builder.riverEdgeLetters(rivers, 2 + 5 * 2), "nw");
    EXPECT_EQ(builder.riverEdgeLetters(rivers, 2 + 5 * 3), "es");
    // The mouth has no direction of its own but the river comes in.
    EXPECT_EQ(builder.riverEdgeLetters(rivers, 3 + 5 * 3), "w");
    EXPECT_EQ(builder.riverEdgeLetters(rivers, 0), "");
    // At a closed edge the missing neighbour is skipped.
    rivers[0] = {0, -1};
    EXPECT_EQ(builder.riverEdgeLetters(rivers, 0), "s");
}

TEST(RegionBuilder, EveryCellBecomesItsRegion)
{
    const std::int32_t size = 3;
    const DoubleGrid heights{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    const DoubleGrid temperature(9, 0.5);
    const DoubleGrid moisture(9, 0.25);
    const std::vector<glm::ivec2> rivers(9, noDirection);
    const std::vector<std::int32_t> biomes{3, 2, 1, 4, 8, 9, 12, 13, 18};
    RegionBuilder builder;
    const std::vector<WorldRegion> regions =
        builder.build(size, WorldSettings{}, heights, temperature, moisture, rivers, biomes);
    ASSERT_EQ(regions.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(regions[i].biome, biomes[i]);
        EXPECT_EQ(regions[i].height, heights[i]);
        EXPECT_EQ(regions[i].riverDirection, noDirection);
        // Integer division turns the cell index into its row: cell 7 of a grid 3 wide lies in row
        // 2.
        EXPECT_EQ(regions[i].latitude,
                  rowLatitude(static_cast<std::int32_t>(i) / size, size, WorldSettings{}));
        EXPECT_EQ(regions[i].settlementId, 0);
        EXPECT_EQ(regions[i].siteTile, -1);
    }
}

TEST(BiomeMap, ElevationClassesLeaveTheirSharesOfTheLand)
{
    QuietWorldLog quiet;
    // Heights 0.01 to 1.00 and a sea level of 0.3: 30 water cells. Of the 100 non-zero cells the
    // highland share (0.25 x 0.45) lies at or above the highland bound, the peak share (0.02 x 0.45)
    // at or above the peak bound.
    const DoubleGrid heights =
        gridOf(10, [](std::int32_t x, std::int32_t y) { return (x + 10 * y + 1) / 100.0; });
    BiomeMap biomes;
    biomes.configure(10, WorldSettings{});
    biomes.classifyElevation(heights, WorldSettings{}, 0.3);
    int counts[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        ++counts[biomes.elevationClasses[i]];
        // The heights rise with the index, so a class lower than the one before it would mean the
        // bounds are out of order.
        if (i > 0) {
            EXPECT_GE(biomes.elevationClasses[i], biomes.elevationClasses[i - 1]);
        }
    }
    // The thirtieth cell has a height of exactly 0.30, so a height equal to the sea level counts
    // as water.
    EXPECT_EQ(counts[0], 30);
    // Within the tolerance of 0.01 a share of 0.009 may leave no peak at all.
    EXPECT_LE(counts[3], 1);
    // The highland share is 0.1125, or 11.25 of 100 cells; with the tolerance of 0.01 and whole
    // cells that allows 10 to 13. Peaks are added because they lie above the highland bound too.
    EXPECT_GE(counts[2] + counts[3], 10);
    EXPECT_LE(counts[2] + counts[3], 13);
}
