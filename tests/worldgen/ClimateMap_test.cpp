/*
 * Runs climate generation on small hand-made worlds and checks the grids it fills, along with the
 * free functions that map a row to its latitude, its zone and its winds. The zone and wind tests
 * call those functions directly. The others build heights with gridOf, pass 0.3 as the height that
 * parts water (0.1) from land (0.6 or 0.7), run generate and read cells at x + size * y. Row 0 is
 * the southern edge, so latitude grows with y.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Kelvane/log/LogCapture.h"
#include "worldgen/ClimateMap.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

// The lowest and highest row of a zone, both inclusive; -1 in both means that no row belongs to
// it.
struct ZoneSpan
{
    std::int32_t first = -1;
    std::int32_t last = -1;
};

ZoneSpan zoneSpan(std::int32_t zone, std::int32_t size)
{
    const WorldSettings settings;
    ZoneSpan span;
    for (std::int32_t y = 0; y < size; ++y) {
        if (latitudeZone(y, size, settings) != zone)
            continue;
        // Rows start at 0, so a negative value can only mean that no row has matched yet. The
        // first match sticks, while last moves on with each further match.
        if (span.first < 0)
            span.first = y;
        span.last = y;
    }
    return span;
}

} // namespace

TEST(ClimateMap, ZonesFollowTheRowLatitudes)
{
    const WorldSettings settings;
    const ZoneSpan calm = zoneSpan(7, 129);
    // Five rows cover latitudes -2 to 3, which hold six whole degrees, so at this size some degree
    // has no row of its own.
    EXPECT_EQ(calm.first, 63);
    EXPECT_EQ(calm.last, 67);
    EXPECT_EQ(rowLatitude(calm.first, 129, settings), -2);
    EXPECT_EQ(rowLatitude(calm.last, 129, settings), 3);
    const ZoneSpan southPole = zoneSpan(6, 129);
    EXPECT_EQ(southPole.first, 0);
    // The last row of the zone lies at -60 or below and the next one above it. Together the two
    // checks pin the border between neighbouring rows without naming a row number.
    EXPECT_LE(rowLatitude(southPole.last, 129, settings), -60);
    EXPECT_GT(rowLatitude(southPole.last + 1, 129, settings), -60);
    // Rows just outside the grid, -1 and 129 for 129 rows, get zone 0 instead of the nearest pole.
    EXPECT_EQ(latitudeZone(-1, 129, settings), 0);
    EXPECT_EQ(latitudeZone(129, 129, settings), 0);
}

TEST(ClimateMap, EachZoneHasItsWinds)
{
    struct Case
    {
        std::int32_t zone;
        std::vector<glm::ivec2> winds;
    };
    // The vectors are compared element by element, so the order of the winds counts as well. Zones
    // 0 and 10 give one {0, 0} step, not an empty list.
    const Case cases[] = {
        {1, {{0, -1}, {-1, -1}, {1, -1}}},
        {2, {{0, 1}, {1, 1}}},
        {9, {{1, 0}}},
        {3, {{1, -1}, {1, 0}}},
        {7, {{-1, 0}}},
        {4, {{-1, 1}, {-1, 0}}},
        {8, {{1, 0}, {1, -1}}},
        {5, {{1, -1}, {0, -1}}},
        {6, {{0, 1}, {-1, 1}, {1, 1}}},
        {0, {{0, 0}}},
        {10, {{0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directionOffsets(c.zone), c.winds) << c.zone;
}

TEST(ClimateMap, RainFallsDownwindOfWaterAndNeverOnThePoles)
{
    QuietWorldLog quiet;
    // Water in the western half, land in the eastern.
    const std::int32_t size = 65;
    const DoubleGrid heights = gridOf(size, [](std::int32_t x, std::int32_t) { return x < 32 ? 0.1 : 0.6; });
    ClimateMap climate;
    climate.generate(size, WorldSettings{}, heights, 0.3);
    ASSERT_TRUE(climate.done);

    bool anyRain = false;
    for (std::int32_t y = 0; y < size; ++y) {
        const std::int32_t zone = latitudeZone(y, size, climate.settings);
        for (std::int32_t x = 0; x < size; ++x) {
            const double rain = climate.rain[x + size * y];
            // A NaN fails both comparisons, so this also catches a division gone wrong, and the
            // assert stops at the first bad cell.
            ASSERT_TRUE(rain >= 0.0 && rain <= 1.0) << x << "," << y;
            if (zone == 1 || zone == 6) {
                EXPECT_EQ(rain, 0.0) << "polar row " << y;
            }
            // A map of zeros would pass the range and polar checks, so at least one wet cell is
            // required at the end.
            anyRain = anyRain || rain > 0.0;
            // Water holds no moisture of its own.
            if (x < 32) {
                EXPECT_EQ(climate.moisture[x + size * y], 0.0);
            }
        }
    }
    EXPECT_TRUE(anyRain);
}

TEST(ClimateMap, ADryWorldGivesZerosNotNaN)
{
    QuietWorldLog quiet;
    struct Case
    {
        const char* name;
        std::int32_t size;
        double height;
    };
    // All land: no water upwind anywhere. Below a side of 10 the rain divisor must still not be 0.
    const Case cases[] = {{"all land", 33, 0.7}, {"side 3", 3, 0.1}, {"side 5", 5, 0.1}, {"side 9", 9, 0.1}};
    for (const Case& c : cases) {
        const DoubleGrid heights = gridOf(c.size, [&](std::int32_t, std::int32_t) { return c.height; });
        ClimateMap climate;
        climate.generate(c.size, WorldSettings{}, heights, 0.3);
        for (const DoubleGrid* grid :
             {&climate.temperature, &climate.rain, &climate.moisture, &climate.airMoisture})
            for (double v : *grid)
                ASSERT_TRUE(std::isfinite(v)) << c.name;
        // Only the all-land case is above 0.3; the three small worlds are all water and are just
        // checked for finite values.
        if (c.height > 0.3) {
            for (double v : climate.rain)
                EXPECT_EQ(v, 0.0) << c.name;
        }
    }
}

TEST(ClimateMap, LandIsWarmestUnderTheSunAndWaterIsDamped)
{
    QuietWorldLog quiet;
    const std::int32_t size = 129;
    const WorldSettings settings;
    // The row whose latitude is the summer sun's.
    std::int32_t sunRow = 0;
    // Latitude rises with y, so this stops at the first row at or above the tilt. It relies on the
    // tilt lying within the map.
    while (rowLatitude(sunRow, size, settings) < settings.sunTilt)
        ++sunRow;
    ASSERT_EQ(rowLatitude(sunRow, size, settings), 23);
    const DoubleGrid heights = gridOf(size, [](std::int32_t x, std::int32_t) { return x < 64 ? 0.1 : 0.6; });
    ClimateMap climate;
    climate.generate(size, settings, heights, 0.3);
    EXPECT_NEAR(climate.summerHeat[100 + size * sunRow], 1.0, 1e-12);
    // Water keeps a narrower range than land: 1.0 on land goes with 0.9 here, and 0.0 at the
    // southern edge with 0.1, which fits 0.1 + 0.8 * heat.
    EXPECT_NEAR(climate.summerHeat[10 + size * sunRow], 0.9, 1e-12);
    EXPECT_NEAR(climate.summerHeat[100], 0.0, 1e-12);
    EXPECT_NEAR(climate.summerHeat[10], 0.1, 1e-12);
    // Higher land is colder than the water beside it at the same latitude.
    EXPECT_LT(climate.temperature[100 + size * sunRow], climate.temperature[10 + size * sunRow]);
}

TEST(ClimateMap, RainWalksAreLoggedCellByCellOnlyWhenTheLogKeepsDetail)
{
    QuietWorldLog quiet;
    const DoubleGrid heights = gridOf(17, [](std::int32_t x, std::int32_t) { return x < 8 ? 0.1 : 0.6; });
    auto rainLines = [&](spdlog::level::level_enum level) {
        LogCapture log;
        Kelvane::getLogger("")->set_level(level);
        ClimateMap climate;
        climate.generate(17, WorldSettings{}, heights, 0.3);
        const std::string text = log.text();
        int lines = 0;
        for (auto at = text.find("Drop rain at"); at != std::string::npos;
             at = text.find("Drop rain at", at + 1))
            ++lines;
        // This line is expected at both levels, so a count of 0 at info can't come from a capture
        // that caught nothing.
        EXPECT_NE(text.find("Raining on zone 7"), std::string::npos);
        return lines;
    };
    EXPECT_EQ(rainLines(spdlog::level::info), 0);
    // 17 * 17 / 2 is 144 in whole numbers, so at least 145 lines must appear, more than one for
    // every two cells.
    EXPECT_GT(rainLines(spdlog::level::debug), 17 * 17 / 2);
}
