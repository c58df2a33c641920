/*
 * Checks that bounty entries are saved as a count and five-part records, and that reading appends
 * instead of replacing.
 */
#include "components/Bounty.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Bounty, ReadingAddsBehindTheEntriesHeld)
{
    Bounty bounty;
    bounty.entries = {{1, 2, 3, 4, 5}};
    EXPECT_EQ(bounty.serialize(), "1|1*2*3*4*5");
    // The second id, 4294967295, fits only an unsigned 32-bit field.
    bounty.deserialize("2|6*7*8*9*10|0*4294967295*-1*0*50");
    EXPECT_EQ(bounty.entries,
              (std::vector<BountyEntry>{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {0, 4294967295u, -1, 0, 50}}));
    EXPECT_EQ(Bounty{}.serialize(), "0");
}

} // namespace
