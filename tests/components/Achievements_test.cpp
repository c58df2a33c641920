/*
 * Checks the save text of Achievements: counted lists, plain numbers, the cheat flag, the gold
 * totals, then the sold entities. The flag is written as 28 when set and 91 when not, and reading
 * replaces whatever was held.
 */
#include "components/Achievements.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Achievements, FlagIsWritten28Or91)
{
    Achievements achievements;
    EXPECT_EQ(achievements.serialize(), "0|0|0|0|0|0|0|0|0|91|0|0|0");
    achievements.cheatUsed = true;
    achievements.killed = {{"rat", 3}};
    achievements.discoveredRegions = {4};
    EXPECT_EQ(achievements.serialize(), "1|rat|3|0|0|0|0|1|4|0|0|0|28|0|0|0");
}

TEST(Achievements, OnlyTheText28ReadsAsSet)
{
    // Six empty lists and three numbers come first, which makes the flag the tenth piece.
    const std::string before = "0|0|0|0|0|0|0|0|0|";
    const std::string after = "|0|0|0";
    EXPECT_TRUE(readText<Achievements>(before + "28" + after).cheatUsed);
    // Near misses that need an exact text comparison: 280 starts with 28, and a number parser
    // could accept the one with a leading space.
    for (const char* flag : {"91", "1", "0", "280", " 28", ""})
        EXPECT_FALSE(readText<Achievements>(before + flag + after).cheatUsed) << flag;
}

TEST(Achievements, ReadingEmptiesAndRefills)
{
    Achievements achievements;
    achievements.killed = {{"old", 1}};
    achievements.discoveredRegions = {99};
    // The gold spent, 9000000000, does not fit in 32 bits.
    achievements.deserialize("1|rat|3|0|0|0|1|2|5|2|1|2|0|0|0|91|-5|9000000000|1|axe|2");
    EXPECT_EQ(achievements.killed, (std::map<std::string, int>{{"rat", 3}}));
    EXPECT_EQ(achievements.createdByRarity, (std::map<int, int>{{2, 5}}));
    EXPECT_EQ(achievements.discoveredRegions, (std::set<int>{1, 2}));
    EXPECT_EQ(achievements.earnedGold, -5);
    EXPECT_EQ(achievements.spentGold, 9000000000);
    EXPECT_EQ(achievements.soldEntities, (std::map<std::string, int>{{"axe", 2}}));
}

} // namespace
