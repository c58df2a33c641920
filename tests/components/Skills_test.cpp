/*
 * Covers the Skills save text and the defaults a new Skills takes from a list of known skill ids.
 * That list is shared by the whole class, so it must be set before an object is built and reset
 * after each test. Reading merges into what the object already holds instead of replacing it.
 */
#include "components/Skills.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/SaveText.h"

namespace {

class SkillsTest : public ::testing::Test
{
  protected:
    // Without this reset, the ids set by one test would appear in new Skills objects of the next.
    void TearDown() override { Skills::setKnownSkillIds({}); }
};

TEST_F(SkillsTest, NewSkillsHoldDefaultsForEveryKnownSkill)
{
    EXPECT_TRUE(Skills{}.levels.empty());
    Skills::setKnownSkillIds({"archery", "smithing"});
    const Skills skills;
    EXPECT_EQ(skills.levels, (std::map<std::string, int>{{"archery", 0}, {"smithing", 0}}));
    EXPECT_EQ(skills.maxLevels, (std::map<std::string, int>{{"archery", 10}, {"smithing", 10}}));
    EXPECT_EQ(skills.experience, (std::map<std::string, int>{{"archery", 0}, {"smithing", 0}}));
}

TEST_F(SkillsTest, UntouchedSkillsAreNotWritten)
{
    Skills::setKnownSkillIds({"archery", "smithing"});
    Skills skills;
    EXPECT_EQ(skills.serialize(), "0||0|");
    skills.experience["archery"] = 1;
    // Experience alone does not get a skill written, so this point would be lost on a reload. A
    // changed maximum does.
    EXPECT_EQ(skills.serialize(), "0||0|");
    skills.maxLevels["smithing"] = 11;
    EXPECT_EQ(skills.serialize(), "1|smithing*0*11*0||0|");
}

TEST_F(SkillsTest, WritesMilestonesEntryListsAndNote)
{
    Skills skills;
    skills.levels["archery"] = 2;
    skills.maxLevels["archery"] = 10;
    skills.experience["archery"] = 7;
    skills.unlockedMilestones = {"a", "b"};
    skills.milestoneEntries = {{"m1", {{1, 2, true}, {3, 4, false}}}, {"m2", {}}};
    skills.note = "note";
    // Numbers inside one entry are joined by '&' and entries by '*'. The empty list "m2" still
    // leaves its '*' behind the name.
    EXPECT_EQ(skills.serialize(), "1|archery*2*10*7|a*b|2|m1*1&2&1*3&4&0|m2*|note");
}

TEST_F(SkillsTest, ReadingAddsToWhatIsThereAndKeepsExistingEntryLists)
{
    Skills skills;
    skills.levels["lore"] = 4;
    skills.milestoneEntries["m1"] = {{9, 9, false}};
    // The empty piece in "a**b" adds no milestone, and "m1" keeps its old entry {9, 9} against the
    // one in the text.
    skills.deserialize("1|archery*2*10*7|a**b|2|m1*1&2&1|m2*|");
    EXPECT_EQ(skills.levels, (std::map<std::string, int>{{"archery", 2}, {"lore", 4}}));
    EXPECT_EQ(skills.unlockedMilestones, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(skills.milestoneEntries.at("m1"), (std::vector<SkillMilestoneEntry>{{9, 9, false}}));
    EXPECT_TRUE(skills.milestoneEntries.at("m2").empty());
}

TEST_F(SkillsTest, EntryNumbersAreTolerant)
{
    const Skills skills = readText<Skills>("0||1|m*x&5&2|");
    EXPECT_EQ(skills.milestoneEntries.at("m"), (std::vector<SkillMilestoneEntry>{{0, 5, false}}));
}

TEST_F(SkillsTest, MissingPiecesAreRejected)
{
    for (const char* text :
         {"", "1|archery*2*10", "1|archery*2*10*7", "0", "0|", "0||1", "0||1|m*1&2|", "2|a*1*1*1||0|"})
        EXPECT_THROW(readText<Skills>(text), SaveTextError) << text;
}

} // namespace
