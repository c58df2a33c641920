/*
 * Pins the piece order of Member's save text, how large ids are read, and how values from the text
 * merge with those held.
 */
#include "components/Member.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Member, WritesAPlaceholderAfterTheFamilyAndTheValuesBeforeValue1)
{
    const Member member = with<Member>([](Member& m) {
        m.family = 4, m.x = 1, m.y = 2, m.z = 3, m.workplace = 5, m.caravan = 6, m.company = 7;
        m.values = {{2, 20}, {1, 10}}, m.value1 = 8;
    });
    // The second piece is a fixed 0. The map follows its count in key order, 1|10 before 2|20, and
    // value1 comes last.
    EXPECT_EQ(member.serialize(), "4|0|1|2|3|5|6|7|2|1|10|2|20|8");
}

TEST(Member, EmptyMapTextReadsItsLeadingFieldsAndValue1)
{
    const Member read = readText<Member>("4|0|1|2|3|5|6|7|0|8");
    EXPECT_EQ(read.family, 4);
    EXPECT_EQ(read.z, 3);
    EXPECT_EQ(read.company, 7u);
    EXPECT_TRUE(read.values.empty());
    EXPECT_EQ(read.value1, 8u);
}

// The three ids are written unsigned; read with the signed conversion, an id past 2^31 would fail
// the entity on load.
TEST(Member, IdsPastTheSignedRangeReadBack)
{
    const Member read = readText<Member>("0|0|0|0|0|4294967295|2147483648|3000000000|0");
    EXPECT_EQ(read.workplace, 4294967295u);
    EXPECT_EQ(read.caravan, 2147483648u);
    EXPECT_EQ(read.company, 3000000000u);
}

TEST(Member, ReadingKeepsValuesAlreadyHeld)
{
    Member member;
    member.values = {{1, 100}};
    member.deserialize("0|0|0|0|0|0|0|0|2|1|5|2|6");
    // A held key wins: 1 keeps 100 and the 5 is dropped, while the new key 2 is added.
    EXPECT_EQ(member.values, (std::map<int, int>{{1, 100}, {2, 6}}));
    EXPECT_EQ(member.value1, 0u);
}

} // namespace
