/*
 * Pins the text form of a grid position in both directions, and what the reader makes of broken
 * text.
 */
#include "Kelvane/util/GridPosition.h"

#include <climits>

#include <gtest/gtest.h>

namespace Kelvane {
namespace {

TEST(GridPosition, WritesAndReadsXYZJoinedByStars)
{
    struct Case
    {
        GridPosition position;
        std::string text;
    };
    const std::vector<Case> cases{
        {{3, -2, 1}, "3*-2*1"},
        {{0, 0, 0}, "0*0*0"},
        {noPosition, "-10000000*-10000000*-10000000"},
        {{INT_MAX, INT_MIN, 7}, "2147483647*-2147483648*7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(positionToString(c.position), c.text);
        EXPECT_EQ(stringToPosition(c.text), c.position) << c.text;
    }
}

TEST(GridPosition, ReadingMalformedTextNeverThrows)
{
    struct Case
    {
        std::string text;
        GridPosition position;
    };
    // Fields are read by place: a missing, empty, non-numeric or overflowing one gives 0 without
    // shifting the rest, and fields after the third are ignored.
    const std::vector<Case> cases{
        {"", {0, 0, 0}},     {"12", {12, 0, 0}},       {"1*2", {1, 2, 0}}, {"a*b*c", {0, 0, 0}},
        {"1**3", {1, 0, 3}}, {"1*2*3*4*5", {1, 2, 3}}, {"***", {0, 0, 0}}, {"5*99999999999*6", {5, 0, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringToPosition(c.text), c.position) << '"' << c.text << '"';
}

} // namespace
} // namespace Kelvane
