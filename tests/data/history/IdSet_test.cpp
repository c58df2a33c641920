// A member list answers and walks as the std::set it stands in for: saves, hashes and every walk of
// the history follow its order.

#include "data/history/IdSet.h"

#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Makes the same 2000 random changes to an IdSet and a std::set and compares their answers after
// each. Half of the steps insert, a quarter erase one id and a quarter erase by a rule.
TEST(IdSet, AnswersAndWalksAsASetOfTheSameIdsThroughChanges)
{
    std::mt19937 draws(7);
    // Just 41 ids, so inserting one already held and erasing one that is missing both happen
    // often.
    std::uniform_int_distribution<unsigned> ids(0, 40);
    std::set<unsigned> expected;
    IdSet<unsigned> members;
    for (int step = 0; step < 2000; ++step) {
        const unsigned id = ids(draws);
        switch (draws() % 4) {
        case 0:
        case 1: {
            const bool added = members.insert(id).second;
            EXPECT_EQ(added, expected.insert(id).second) << "insert " << id << " at step " << step;
            // Holds whether the id was added now or had been there before.
            EXPECT_EQ(*members.find(id), id);
            break;
        }
        case 2:
            EXPECT_EQ(members.erase(id), expected.erase(id)) << "erase " << id << " at step " << step;
            break;
        default: {
            // With id 6 this removes 1, 3 and 5, so one call can take several members out at once.
            const auto odd = [id](unsigned member) { return member % 2 == 1 && member < id; };
            EXPECT_EQ(erase_if(members, odd), std::erase_if(expected, odd)) << "at step " << step;
        }
        }
        // Stops at the first difference, as the steps after it would only repeat the failure.
        ASSERT_TRUE(members == expected) << "at step " << step;
        EXPECT_EQ(members.contains(id), expected.contains(id));
        EXPECT_EQ(members.upper_bound(id) == members.end(), expected.upper_bound(id) == expected.end());
    }
    EXPECT_EQ(std::vector<unsigned>(members.begin(), members.end()),
              std::vector<unsigned>(expected.begin(), expected.end()));
}

// The repeated 9 and 3 must fall together, and the walk must not depend on the order the ids were
// given in.
TEST(IdSet, MadeFromIdsInAnyOrderHoldsEachOnceAscending)
{
    const IdSet<unsigned> members{9, 3, 9, 1, 3};
    EXPECT_EQ(std::vector<unsigned>(members.begin(), members.end()), (std::vector<unsigned>{1, 3, 9}));
    EXPECT_EQ(*members.rbegin(), 9u);
    EXPECT_EQ(members.count(3), 1u);
    EXPECT_EQ(members.count(4), 0u);
    EXPECT_EQ(members.find(4), members.end());
}

} // namespace
