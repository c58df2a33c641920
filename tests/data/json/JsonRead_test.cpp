/*
 * Checks the typed readers that take a value out of a JSON object by key. One shared sample holds
 * a value for each rule: conversion, range, missing keys and wrong kinds. Failures are reported as
 * DataReadError, whose text carries the path to the value.
 */
#include <gtest/gtest.h>

#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// The value of "big" lies between the largest signed 32-bit number, 2147483647, and the largest
// unsigned one, 4294967295, so it separates the integer readers.
const json sample = json::parse(R"({
    "whole": 12, "fraction": -3.9, "flag": true, "text": "abc", "numberId": 12.7, "big": 3000000000,
    "huge": 1e300, "negative": -1, "list": [1, 2.5, false], "names": ["a", "b"], "nested": {"x": 1},
    "nothing": null
})");

TEST(JsonRead, IntegersTruncateTakeBooleansAndRefuseWhatDoesNotFit)
{
    EXPECT_EQ(readInt(sample, "whole"), 12);
    // Fractions are cut towards zero: -3.9 becomes -3, where rounding down would give -4.
    EXPECT_EQ(readInt(sample, "fraction"), -3);
    EXPECT_EQ(readInt(sample, "flag"), 1);
    EXPECT_EQ(readInt64(sample, "big"), 3000000000);
    EXPECT_EQ(readUnsigned(sample, "big"), 3000000000u);
    EXPECT_THROW(readInt(sample, "big"), DataReadError);
    EXPECT_THROW(readInt(sample, "huge"), DataReadError);
    EXPECT_THROW(readUnsigned(sample, "negative"), DataReadError);
    EXPECT_THROW(readInt(sample, "text"), DataReadError);
    EXPECT_EQ(readIntList(sample, "list"), (std::vector<int32_t>{1, 2, 0}));
}

TEST(JsonRead, OtherKindsFollowTheirRules)
{
    EXPECT_FLOAT_EQ(readFloat(sample, "fraction"), -3.9f);
    EXPECT_FLOAT_EQ(readFloat(sample, "flag"), 1.0f);
    // 1e300 is a valid double but far beyond the range of a float, so it is refused instead of
    // becoming infinity.
    EXPECT_THROW(readFloat(sample, "huge"), DataReadError);
    EXPECT_TRUE(readBool(sample, "flag"));
    EXPECT_THROW(readBool(sample, "whole"), DataReadError);
    EXPECT_EQ(readText(sample, "text"), "abc");
    EXPECT_THROW(readText(sample, "whole"), DataReadError);
    EXPECT_EQ(readId(sample, "text"), "abc");
    // Ids may be written as numbers. They become text after the fraction is cut, so 12.7 also
    // gives "12".
    EXPECT_EQ(readId(sample, "whole"), "12");
    EXPECT_EQ(readId(sample, "numberId"), "12");
    EXPECT_THROW(readId(sample, "flag"), DataReadError);
    EXPECT_EQ(readTextList(sample, "names"), (std::vector<std::string>{"a", "b"}));
}

TEST(JsonRead, MissingKeysFailWhenRequiredAndFallBackWhenOptional)
{
    EXPECT_THROW(readInt(sample, "absent"), DataReadError);
    EXPECT_THROW(readInt(json::array(), "whole"), DataReadError);
    EXPECT_EQ(readInt(sample, "absent", 7), 7);
    // A null counts as missing when there is a fallback.
    EXPECT_EQ(readInt(sample, "nothing", 7), 7);
    EXPECT_EQ(readText(sample, "absent", "x"), "x");
    // A value that is present but wrong is still an error, not the fallback.
    EXPECT_THROW(readInt(sample, "text", 7), DataReadError);
}

TEST(JsonRead, ErrorsNameTheWholePathToTheValue)
{
    try {
        withContext("effects[2]", [&] { return readInt(sample, "text"); });
        // Reached if nothing was thrown; without it the test would pass silently.
        FAIL();
    } catch (const DataReadError& error) {
        EXPECT_STREQ(error.what(), "effects[2].text: expected a number, found a string (\"abc\")");
    }
    try {
        readTextList(sample, "list");
        FAIL();
    } catch (const DataReadError& error) {
        EXPECT_STREQ(error.what(), "list[0]: expected a string, found a number (1)");
    }
}

} // namespace
