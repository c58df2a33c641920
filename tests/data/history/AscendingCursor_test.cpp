// Lookups of ascending keys carry on from the last one and find, or make, what a lookup of its own
// would.

#include "data/history/AscendingCursor.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(AscendingCursor, FindsWhatALookupOfItsOwnFindsForKeysInOrder)
{
    const std::map<std::string, int> table{{"ash", 1}, {"oak", 2}, {"oaken", 3}, {"pine", 4}};
    for (const std::vector<std::string>& asked : {
             std::vector<std::string>{"ash", "oak", "oaken", "pine"},
             std::vector<std::string>{"alder", "ash", "birch", "oaken", "yew"},
             std::vector<std::string>{"oa", "oak", "oakenshield", "pine", "pines"},
             std::vector<std::string>{"zebrawood"},
         }) {
        // A new cursor for each list, because the next list starts again from a lower key than the
        // last one ended on.
        AscendingCursor cursor(table);
        for (const std::string& key : asked) {
            SCOPED_TRACE(key);
            // Iterators are compared, so it must be the same entry, and a missing key such as
            // "birch" must give the table's end.
            EXPECT_EQ(cursor.find(key), table.find(key));
        }
    }
}

TEST(AscendingCursor, MakesMissingEntriesWhereTheyBelong)
{
    std::map<std::string, int> demand{{"bread", 4}, {"iron", 2}};
    std::map<std::string, int> expected = demand;
    AscendingCursor cursor(demand);
    for (const std::string key : {"ale", "bread", "cloth", "iron", "wool"}) {
        // A missing key starts from 0: "ale" becomes 10, while "bread" goes from 4 to 14.
        cursor.at(key) += 10;
        expected[key] += 10;
    }
    EXPECT_EQ(demand, expected);
    // Needs a cursor of its own, since "cloth" comes before "wool", the last key asked above.
    EXPECT_EQ(AscendingCursor(demand).at("cloth"), 10) << "the entry made is found again, not made twice";
}

} // namespace
