/*
 * Checks that Relations saves its unordered map in a fixed order, and that loading clears what was
 * held before.
 */
#include "components/Relations.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Relations, WritesKindsInAscendingOrderAndSkipsEmptyLists)
{
    Relations relations;
    relations.relations = {{7, {1, 2}}, {3, {5}}, {4, {}}};
    EXPECT_EQ(relations.serialize(), "3*5|7*1+2");
    // Kind 4 has no entries, so nothing is written, and it would be gone after a reload.
    relations.relations = {{4, {}}};
    EXPECT_EQ(relations.serialize(), "");
}

TEST(Relations, ReadingReplacesEverything)
{
    Relations relations;
    relations.relations = {{1, {9}}};
    relations.deserialize("");
    EXPECT_TRUE(relations.relations.empty());

    relations.relations = {{1, {9}}};
    // The "x" reads as 0 and keeps its place between 4 and 6.
    relations.deserialize("2*4+x+6");
    EXPECT_EQ(relations.relations, (std::unordered_map<int, std::vector<int>>{{2, {4, 0, 6}}}));
}

} // namespace
