/*
 * Checks the one-line text form of a building map and the growth of its levels. Writing keeps just
 * the cells inside the used rectangle, and reading puts them back counted from the rectangle's
 * corner, so a map read back is smaller in cells but still knows its size and rectangle. Text that
 * does not fit its own numbers is refused and leaves the map as it was.
 */
#include <gtest/gtest.h>

#include "data/locations/BuildingMap.h"

namespace {

BuildingMap framedMap()
{
    BuildingMap map(64, 64);
    map.key = "house";
    map.name = "Small house";
    map.third = "core_2_House";
    // The last two numbers are distances to the far edge, not sizes: columns 10 to 12 and rows 10
    // to 11, so 3 by 2 cells.
    map.used = BuildingMapRect(10, 10, 2, 1);
    return map;
}

TEST(BuildingMapText, WritesTheUsedRectangleOfEachLevel)
{
    BuildingMap map = framedMap();
    map.levels[0][10][10] = {"wall"};
    map.levels[0][12][11] = {"floor", "table"};
    map.addLayer(-1);
    map.levels[-1][11][10] = {"rock"};
    map.addLayer(1); // empty inside the rectangle: left out
    map.levels[1][0][0] = {"outside"};
    map.atMapEdge = true;

    // After the three names come width, height, the four rectangle numbers and the count of
    // levels, then number and cells for each level, lowest first, and last the flags outsideArea
    // and atMapEdge. A star parts columns, an ampersand rows and a comma names. Level 1 has
    // nothing inside the rectangle, so the count is 2.
    EXPECT_EQ(map.serialize(), "house|Small house|core_2_House|64|64|10|10|2|1|2"
                               "|-1|&*rock&*&"
                               "|0|wall&*&*&floor,table"
                               "|0|1");
}

TEST(BuildingMapText, ReadingPlacesCellsRelativeToTheRectangle)
{
    BuildingMap written = framedMap();
    written.levels[0][10][10] = {"wall"};
    written.levels[0][12][11] = {"floor", "table"};
    written.addLayer(-1);
    written.levels[-1][11][10] = {"rock"};
    written.outsideArea = true;

    BuildingMap read(64, 64);
    read.parse(written.serialize());
    EXPECT_EQ(read.key, "house");
    EXPECT_EQ(read.third, "core_2_House");
    EXPECT_EQ(read.width, 64);
    EXPECT_EQ(read.used, BuildingMapRect(10, 10, 2, 1));
    ASSERT_EQ(read.levels.size(), 2u);
    ASSERT_EQ(read.levels.at(0).size(), 3u);
    ASSERT_EQ(read.levels.at(0)[0].size(), 2u);
    EXPECT_EQ(read.levels.at(0)[0][0], std::vector<std::string>{"wall"});
    // Written at column 12, row 11, and found at 12 - 10 = 2 and 11 - 10 = 1.
    EXPECT_EQ(read.levels.at(0)[2][1], (std::vector<std::string>{"floor", "table"}));
    EXPECT_EQ(read.levels.at(-1)[1][0], std::vector<std::string>{"rock"});
    EXPECT_TRUE(read.outsideArea);
    EXPECT_FALSE(read.atMapEdge);
}

TEST(BuildingMapText, EdgeCases)
{
    BuildingMap outside = framedMap();
    outside.levels[0][0][0] = {"wall"};
    const std::string written = outside.serialize();
    EXPECT_EQ(written, "house|Small house|core_2_House|64|64|10|10|2|1|0|0|0");
    BuildingMap read(64, 64);
    read.parse(written);
    // The new map began with a level 0 of its own; reading a text with no levels removes it.
    EXPECT_TRUE(read.levels.empty());

    // Missing flags stay false; a Windows line end does not spoil the last flag; empty names are skipped.
    BuildingMap noFlags(64, 64);
    // A rectangle of 0 by 0 still covers one cell, which is why a single cell of text is right for
    // level 3.
    noFlags.parse("k|n|t|4|4|0|0|0|0|1|3|,a,");
    EXPECT_EQ(noFlags.levels.at(3)[0][0], std::vector<std::string>{"a"});
    EXPECT_FALSE(noFlags.outsideArea);
    BuildingMap crlf(64, 64);
    crlf.parse("k|n|t|4|4|0|0|0|0|0|1|1\r");
    EXPECT_TRUE(crlf.atMapEdge);
}

TEST(BuildingMapText, MalformedTextIsRefusedBeforeAnythingIsAllocated)
{
    const char* malformed[] = {
        "",
        "k|n|t|4|4|0|0|0",                   // too few fields
        "k|n|t|four|4|0|0|0|0|0",            // not a number
        "k|n|t|4|4|0|0|-1|0|0",              // negative rectangle
        "k|n|t|4|4|0|0|0|5000|0",            // rectangle beyond the bound
        "k|n|t|99999999|4|0|0|0|0|0",        // map beyond the bound
        "k|n|t|4|4|0|0|0|0|3|0|a",           // more levels than the text holds
        "k|n|t|4|4|0|0|1|1|1|0|a&b",         // a column missing
        "k|n|t|4|4|0|0|1|1|1|0|a&b*c&d*e&f", // a column too many
        "k|n|t|4|4|0|0|1|1|1|0|a*c&d",       // a cell missing
        "k|n|t|4|4|0|0|4096|4096|1|0|a",     // a huge level claimed by a tiny text
        "k|n|t|4|4|0|0|0|0|1|x|a",           // level not a number
    };
    // The map starts filled, so a parse that wrote fields before finding the error would show in
    // the key or the number of levels.
    for (const char* text : malformed) {
        BuildingMap map = framedMap();
        EXPECT_THROW(map.parse(text), BuildingMapError) << text;
        EXPECT_EQ(map.key, "house") << "changed by " << text;
        EXPECT_EQ(map.levels.size(), 1u);
    }
}

TEST(BuildingMap, NewLevelsTakeTheMapsSize)
{
    BuildingMap map(3, 2);
    map.addLayer(2);
    map.levels[2][1][1] = {"x"};
    // Adding a level that exists must leave it alone, or the "x" would be lost. The two levels are
    // 0, which the constructor makes, and 2.
    map.addLayer(2);
    ASSERT_EQ(map.levels.size(), 2u);
    EXPECT_EQ(map.levels.at(2).size(), 3u);
    EXPECT_EQ(map.levels.at(2)[0].size(), 2u);
    EXPECT_EQ(map.levels.at(2)[1][1], std::vector<std::string>{"x"});
}

} // namespace
