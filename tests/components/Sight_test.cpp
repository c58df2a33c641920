/*
 * Checks Sight's save text: its first fields must be there, while later ones keep their old values
 * if the text ends early.
 */
#include "components/Sight.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Sight, ShortTextKeepsTheLaterFieldsAndZeroValuesReadAsOne)
{
    Sight sight;
    sight.threesixty = true;
    sight.value3 = 4;
    sight.ignoreInfraPenalty = true;
    sight.fovDirty = false;
    // Reading also changes members that have no field of their own: it fills the two copies and
    // marks the field of view dirty.
    sight.deserialize("0|0|5|1");
    EXPECT_EQ(sight.value1, 1);
    EXPECT_EQ(sight.value2, 0);
    EXPECT_EQ(sight.value1Copy, 1);
    EXPECT_EQ(sight.value2Copy, 0);
    EXPECT_EQ(sight.range, 5);
    EXPECT_TRUE(sight.infravision);
    EXPECT_TRUE(sight.threesixty);
    EXPECT_EQ(sight.value3, 4);
    EXPECT_TRUE(sight.ignoreInfraPenalty);
    EXPECT_TRUE(sight.fovDirty);
}

TEST(Sight, WritesFlagsAsOneOrZero)
{
    Sight sight(7, true);
    sight.ignoreInfraPenalty = true;
    EXPECT_EQ(sight.serialize(), "1|0|7|1|0|0|1");
    // Flags are true only for 1, so the 2 and the -1 read false.
    const Sight read = readText<Sight>("2|3|7|2|1|6|-1");
    EXPECT_EQ(read.value1Copy, 2);
    EXPECT_EQ(read.value2Copy, 3);
    EXPECT_FALSE(read.infravision);
    EXPECT_TRUE(read.threesixty);
    EXPECT_EQ(read.value3, 6);
    EXPECT_FALSE(read.ignoreInfraPenalty);
}

} // namespace
