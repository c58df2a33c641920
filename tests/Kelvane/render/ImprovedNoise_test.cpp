/*
 * Checks the noise function and the permutation table it is given: first the table's contents,
 * then known values, then range and smoothness along a line in x.
 */
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "Kelvane/render/ImprovedNoise.h"

using Kelvane::improvedNoise;
using Kelvane::improvedNoisePermutation;

TEST(ImprovedNoise, PermutationIsTheReferenceListTwice)
{
    const auto& p = improvedNoisePermutation();
    EXPECT_EQ(p[0], 151);
    EXPECT_EQ(p[255], 180);
    EXPECT_TRUE(std::equal(p.begin(), p.begin() + 256, p.begin() + 256));
    // 256 distinct values topped by 255 mean, with no negatives, every number from 0 to 255 once.
    EXPECT_EQ(std::set<int>(p.begin(), p.begin() + 256).size(), 256u);
    EXPECT_EQ(*std::max_element(p.begin(), p.end()), 255);
}

TEST(ImprovedNoise, MatchesTheReferenceValuesScaledIntoZeroToOne)
{
    const auto& p = improvedNoisePermutation();
    struct Case
    {
        double x, y, z, expected;
    };
    // Gradient noise is 0 at whole-number points, and (0 + 1) * 0.5 gives 0.5; the last row maps
    // 0.1369 to about 0.5685.
    const Case cases[] = {
        {0, 0, 0, 0.5},
        {3, -7, 12, 0.5},
        {1000, 255, -256, 0.5},
        {3.14, 42, 7, (0.13691995878400012 + 1) * 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(improvedNoise(p, c.x, c.y, c.z), c.expected, 1e-12) << c.x << ", " << c.y << ", " << c.z;
}

TEST(ImprovedNoise, StaysWithinZeroToOneAndVariesSmoothly)
{
    const auto& p = improvedNoisePermutation();
    double previous = improvedNoise(p, 0, 0.5, 0.25);
    for (int i = 1; i <= 2000; ++i) {
        const double value = improvedNoise(p, i * 0.01, 0.5, 0.25);
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
        EXPECT_LT(std::abs(value - previous), 0.05) << i;
        previous = value;
    }
}
