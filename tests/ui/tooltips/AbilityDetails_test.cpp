/*
 * Runs buildAbilityDetails on hand-made abilities and compares the two text blocks it fills, body
 * and column, row by row. The fixture puts known strings into the shared message table and
 * restores the old table after each test. linesOf strips colour tags and splits both blocks, so
 * equal indexes mean the same row of the card. The amplifier test reads the raw column instead,
 * because the colour tag is what it checks.
 */
#include "ui/tooltips/AbilityDetails.h"

#include <gtest/gtest.h>

#include "Kelvane/text/TextLabel.h"
#include "Kelvane/util/TextUtils.h"
#include "components/Ability.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/AbilityDescription.h"

namespace {

// Main messages read "M<n>"; lines are compared with their colour tags taken off.
class AbilityDetailsText : public testing::Test
{
  protected:
    AbilityDetailsText()
    {
        manager.registerComponents();
        messages.messages.resize(700);
        for (int id : {12, 14, 15, 16, 17, 68, 69, 70, 156, 157, 160, 272})
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel("M" + std::to_string(id), Kelvane::WHITE, 0);
    }
    ~AbilityDetailsText() override { messages.messages = savedMessages; }

    std::pair<std::vector<std::string>, std::vector<std::string>> linesOf(const Ability& ability)
    {
        Kelvane::TextLabel body;
        Kelvane::TextLabel column;
        buildAbilityDetails(manager, 0, ability, body, column);
        return {Kelvane::splitString(stripColourTags(body.text), '\n'),
                Kelvane::splitString(stripColourTags(column.text), '\n')};
    }

    Manager manager;
    MessageDatabase& messages = MessageDatabase::instance();
    // Copied by its initializer, before the constructor body changes the table; it must stay
    // declared after messages, which it reads.
    const std::vector<Kelvane::TextLabel> savedMessages = messages.messages;
};

TEST_F(AbilityDetailsText, ColumnLinesStandBesideTheirPartners)
{
    Ability ability;
    ability.description = "Bite.";
    ability.duration = 2.0f;
    ability.cooldown = 3.0f;
    ability.range = 1;
    ability.castTime = -1.0f;
    ability.costItem = "no_such_item";
    const auto [body, column] = linesOf(ability);
    // Asserts rather than expects, since the indexes below reach body[5] and column[4].
    ASSERT_GE(body.size(), 6u);
    ASSERT_GE(column.size(), 5u);
    // The item line beside the target line, an empty row under it, then range beside the cooldown.
    EXPECT_EQ(body[2], "M68: ");
    EXPECT_EQ(column[2], "M160");
    EXPECT_EQ(body[3], "");
    EXPECT_EQ(body[4], "M12: 1");
    EXPECT_EQ(column[3], "M69: 2.00");
    EXPECT_EQ(column[4], "M272: 3.0");
    EXPECT_EQ(body[5], "M70: M157");

    ability.castTime = 0.0f;
    // With no cost item the range moves up from row 4 to row 3. A range of -1 reads as the word
    // M156, and a cast time of 0 as a number where -1 gave M157.
    ability.costItem.clear();
    ability.range = -1;
    const auto [plainBody, plainColumn] = linesOf(ability);
    EXPECT_EQ(plainBody[3], "M12: M156");
    EXPECT_EQ(plainBody[4], "M70: 0.00");
}

TEST_F(AbilityDetailsText, AnAmplifiedDurationBelowTheAbilitysOwnIsShownAsBetter)
{
    AbilityAmplifier shorter;
    shorter.id = shorter.name = "details_shorter";
    shorter.duration = -1;
    SkillDatabase::instance().setAmplifier(shorter);
    Ability ability;
    ability.duration = 3.0f;
    // 3.0 with the amplifier's -1 gives 2.00, looked for with its colour tag directly before the
    // line.
    ability.amplifiers = {"details_shorter"};
    Kelvane::TextLabel body;
    Kelvane::TextLabel column;
    buildAbilityDetails(manager, 0, ability, body, column);
    EXPECT_NE(column.text.find(Kelvane::colorTag(AssetRegistry::instance().getColor(2)) + "M69: 2.00"),
              std::string::npos)
        << column.text;
}

} // namespace
