#include <gtest/gtest.h>

#include <set>

#include "Kelvane/util/Random.h"
#include "worldgen/RiverMap.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

glm::ivec2 flowOf(const RiverMap& rivers, std::int32_t x, std::int32_t y)
{
    return rivers.flowDirections[static_cast<std::size_t>(x + rivers.size * y)];
}

} // namespace

TEST(RiverMap, LandDrainsDownhillButNeverOverTheEdge)
{
    QuietWorldLog quiet;
    // Rising eastwards from column 1, with column 0 the highest: on a wrapping map its west side, the
    // last column, lies lower, yet the river may not cross the edge to it.
    const DoubleGrid heights =
        gridOf(9, [](std::int32_t x, std::int32_t) { return x == 0 ? 0.9 : 0.5 + 0.01 * x; });
    const DoubleGrid moisture(heights.size(), 0.1);
    RiverMap rivers;
    rivers.generate(9, wrapSettings(true, true), heights, moisture, 0.0);
    ASSERT_LT(rivers.neighbourHeights[8], rivers.neighbourHeights[0]);
    for (std::int32_t y = 0; y < 9; ++y) {
        EXPECT_EQ(flowOf(rivers, 0, y), noDirection) << y;
        for (std::int32_t x = 3; x < 8; ++x)
            EXPECT_EQ(flowOf(rivers, x, y), glm::ivec2(-1, 0)) << x << "," << y;
    }
    // Column 2 is the valley: column 1 drains into it from the west, columns 3 to 7 from the east.
    EXPECT_EQ(flowOf(rivers, 1, 0), glm::ivec2(1, 0));
    EXPECT_EQ(flowOf(rivers, 2, 0), noDirection);
    EXPECT_NEAR(rivers.flowAccumulation[2], 0.6, 1e-12);
}

TEST(RiverMap, ACellDrainsToNoSideThatIsNotLower)
{
    QuietWorldLog quiet;
    const DoubleGrid flat(25, 0.5);
    RiverMap rivers;
    rivers.generate(5, wrapSettings(false, false), flat, DoubleGrid(25, 0.2), 0.0);
    for (const glm::ivec2& flow : rivers.flowDirections)
        EXPECT_EQ(flow, noDirection);
    for (const glm::ivec2& river : rivers.riverDirections)
        EXPECT_EQ(river, noDirection);
}

TEST(RiverMap, WithOneSideBlockedTheWayStraightAwayFromItIsNeverTaken)
{
    QuietWorldLog quiet;
    // The centre's east side and the cell beyond it stand high: west, south and north lie lower.
    const DoubleGrid heights =
        gridOf(5, [](std::int32_t x, std::int32_t y) { return y == 2 && (x == 3 || x == 4) ? 0.9 : 0.1; });
    std::set<std::pair<int, int>> chosen;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Kelvane::seedRandom(seed);
        RiverMap rivers;
        rivers.generate(5, wrapSettings(false, false), heights, DoubleGrid(25, 0.2), 0.0);
        const glm::ivec2 flow = flowOf(rivers, 2, 2);
        chosen.insert({flow.x, flow.y});
    }
    EXPECT_EQ(chosen, (std::set<std::pair<int, int>>{{0, -1}, {0, 1}}));
}
