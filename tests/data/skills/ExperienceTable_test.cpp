#include <climits>

#include <gtest/gtest.h>

#include "data/skills/SkillDatabase.h"

namespace {

class ExperienceTable : public ::testing::Test
{
  protected:
    void SetUp() override { database.buildExperienceTable(); }
    void TearDown() override { database.setServices({}); }

    void useDifficulty(int difficulty)
    {
        SkillServices services;
        services.difficulty = [difficulty] { return difficulty; };
        database.setServices(std::move(services));
    }

    SkillDatabase& database = SkillDatabase::instance();
};

TEST_F(ExperienceTable, EachLevelNeedsFivePercentMoreTruncated)
{
    const int expected[][2] = {{0, 20}, {1, 21}, {2, 22}, {3, 23}, {4, 24}, {5, 25}, {50, 145}, {100, 1565}};
    for (const auto& [level, experience] : expected)
        EXPECT_EQ(database.experienceForLevel(level), experience) << level;
    useDifficulty(0);
    EXPECT_EQ(database.experienceForLevel(100), 3130);
}

// The plain recurrence leaves 32 bits at level 390 and difficulty 0 doubles it; every level, at
// every difficulty, must stay a positive 32-bit number that never shrinks.
TEST_F(ExperienceTable, SaturatesInsteadOfOverflowingAtEveryDifficulty)
{
    for (int difficulty : {0, 1, 2}) {
        SCOPED_TRACE(difficulty);
        useDifficulty(difficulty);
        long long previous = 0;
        for (int level = 0; level <= 1100; ++level) {
            const long long need = database.experienceForLevel(level);
            ASSERT_GT(need, 0) << level;
            ASSERT_GE(need, previous) << level;
            ASSERT_LE(need, INT_MAX) << level;
            previous = need;
        }
        const long long top = difficulty == 0 ? 2LL * kMaxExperienceForLevel : kMaxExperienceForLevel;
        EXPECT_EQ(database.experienceForLevel(389), top);
        EXPECT_EQ(database.experienceForLevel(999), top);
        EXPECT_EQ(database.experienceForLevel(5000), top);
    }
}

TEST_F(ExperienceTable, BuildingAgainOrClearingTheRegistryKeepsTheTable)
{
    const int before = database.experienceForLevel(200);
    database.clear();
    database.buildExperienceTable();
    database.buildExperienceTable();
    EXPECT_EQ(database.experienceForLevel(200), before);
    EXPECT_EQ(database.experienceForLevel(0), 20);
}

} // namespace
