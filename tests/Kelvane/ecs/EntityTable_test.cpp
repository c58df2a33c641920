/*
 * Checks a table that gives each entity id a set of component type ids, and that set on its own.
 * Table entries are created by insert() and then changed through the reference from at(); the set
 * is read back by iteration, which runs in ascending order.
 */
#include "Kelvane/ecs/EntityTable.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Kelvane::ComponentTypeSet;
using Kelvane::EntityTable;

std::vector<int> typesOf(const ComponentTypeSet& set)
{
    return {set.begin(), set.end()};
}

TEST(EntityTable, InsertKeepsAnExistingEntry)
{
    EntityTable table;
    // Widely spaced ids and a negative one: unlike EntitySparseSet, the table accepts ids below
    // zero.
    for (int id : {2, 8191, 8192, 1 << 24, -5}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(table.contains(id));
        EXPECT_TRUE(table.insert(id));
        // Marks the entry, so a second insert that replaced it would show.
        table.at(id).insert(3);
        EXPECT_FALSE(table.insert(id));
        EXPECT_EQ(typesOf(table.at(id)), std::vector<int>{3});
    }
    EXPECT_EQ(table.size(), 5u);
    EXPECT_FALSE(table.contains(8193));
}

TEST(EntityTable, EraseAndClearForgetEntries)
{
    EntityTable table;
    table.insert(10);
    table.at(10).insert(4);
    EXPECT_TRUE(table.erase(10));
    EXPECT_FALSE(table.erase(10));
    EXPECT_FALSE(table.erase(99999));
    // For an absent id at() throws, while find() returns null.
    EXPECT_THROW(table.at(10), std::out_of_range);
    EXPECT_TRUE(table.empty());

    table.insert(10);
    EXPECT_TRUE(table.at(10).empty()) << "a new entry starts without types";
    table.clear();
    EXPECT_EQ(table.find(10), nullptr);
    EXPECT_EQ(table.size(), 0u);
}

TEST(ComponentTypeSet, WalksTypeIdsInAscendingOrder)
{
    ComponentTypeSet set;
    for (int id : {74, 1, 64, 63, 127, 27, 64})
        set.insert(id);
    EXPECT_EQ(typesOf(set), (std::vector<int>{1, 27, 63, 64, 74, 127}));
    EXPECT_EQ(set.size(), 6u);
    set.erase(64);
    // Neither 65 nor 500 is in the set; erasing them does nothing and does not throw.
    set.erase(65);
    set.erase(500);
    EXPECT_EQ(typesOf(set), (std::vector<int>{1, 27, 63, 74, 127}));
    EXPECT_TRUE(set.contains(127));
    EXPECT_FALSE(set.contains(0));
    EXPECT_FALSE(set.contains(-1));
}

TEST(ComponentTypeSet, RefusesIdsThatNameNoStorage)
{
    ComponentTypeSet set;
    // Accepted ids run from 1 to 127, so 0 and 128 are the nearest refused ones.
    for (int id : {0, -1, 128})
        EXPECT_THROW(set.insert(id), std::out_of_range) << id;
    EXPECT_TRUE(set.empty());
}

} // namespace
