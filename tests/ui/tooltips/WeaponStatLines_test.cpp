/*
 * Checks the text lines a weapon card shows and the sums that item definitions add to armour and
 * statistics. The weapon tests fill a left and a right label with one call and compare them line
 * by line, since the two are read as columns side by side. The definition tests pass JSON to
 * functions that add to totals owned by the caller, so repeated calls accumulate. Malformed values
 * must count as zero and be logged a single time, even when the same definition is read again.
 */
#include "ui/tooltips/WeaponStatLines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CardTestSupport.h"
#include "Kelvane/log/LogCapture.h"

namespace {

struct WeaponLines
{
    std::vector<std::string> left;
    std::vector<std::string> right;
};

// Runs the function on two empty labels and splits the results into lines. Both labels need the
// same number of breaks, because a missing one would shift whatever is appended to that column
// later.
WeaponLines weaponLines(bool prefixed, const DamageRanges& damage, const WeaponStatistics& statistics)
{
    Kelvane::TextLabel left;
    Kelvane::TextLabel right;
    appendWeaponStatLines(left, right, prefixed, damage, statistics);
    EXPECT_EQ(lineBreaks(left), lineBreaks(right)) << "the columns end level";
    return {shownLines(left), shownLines(right)};
}

TEST(WeaponStatLines, PlainAndPrefixedFormsShowTheirLines)
{
    const CardMessages texts;
    // Each appended line starts with a break, so every expected list opens with an empty string.
    // The plain form leaves out zero hit, parry and range but keeps the attack speed; the prefixed
    // form does the reverse, and puts everything on the left while the right gets only breaks. Hit
    // and parry count in tenths, so 2 shows as +20%, while a critical hit of 0.25 shows as 25%.
    const struct
    {
        const char* name;
        bool prefixed;
        DamageRanges damage;
        WeaponStatistics statistics;
        std::vector<std::string> left;
        std::vector<std::string> right;
    } cases[] = {
        {"plain, nothing but the attack speed", false, {}, {}, {"", ""}, {"", "M9: 0.00"}},
        {"plain, hit and critical hit scaled", false, {}, {2, -1, 3, 1.5f, 0.25f},
         {"", "M6: +20%", "M7: -10%", ""}, {"", "M12: 3", "M9: 1.50", "M539: 25%"}},
        {"plain damage beside a blank value", false, {{1, {2, 5}}}, {0, 0, 0, 1.0f, 0.0f},
         {"", "", "M5: 2 - 5 (Dmg1)"}, {"", "M9: 1.00", ""}},
        {"prefixed, all zero: hit, parry and range without a sign", true, {}, {},
         {"", "Item13: M6 0%", "Item13: M7 0%", "Item13: 0 M12"}, {"", "", "", ""}},
        {"prefixed bonuses with signs", true, {}, {1, 0, 2, 0.5f, 0.1f},
         {"", "Item13: M6 +10%", "Item13: M7 0%", "Item13: +2 M12", "Item13: +0.50 M9", "Item13: +10% M539"},
         {"", "", "", "", "", ""}},
        {"prefixed damage: one value gets a sign, a range does not", true, {{1, {3, 3}}, {2, {2, 5}}, {3, {-1, -1}}},
         {},
         {"", "Item13: M6 0%", "Item13: M7 0%", "Item13: 0 M12", "Item13: M5 +3 (Dmg1)", "Item13: M5 2 - 5 (Dmg2)",
          "Item13: M5 -1 (Dmg3)"},
         {"", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WeaponLines lines = weaponLines(c.prefixed, c.damage, c.statistics);
        EXPECT_EQ(lines.left, c.left);
        EXPECT_EQ(lines.right, c.right);
    }
}

TEST(WeaponStatLines, DamageLinesTakeTheDamageTypesColour)
{
    const CardMessages texts;
    Kelvane::TextLabel left;
    Kelvane::TextLabel right;
    // The label with its range and the type name in brackets are looked up separately, so both
    // parts must carry the colour of type 4.
    appendWeaponStatLines(left, right, false, {{4, {1, 2}}}, {});
    EXPECT_EQ(colourOfText(left.text, "M5: 1 - 2"), CardMessages::damageColour(4));
    EXPECT_EQ(colourOfText(left.text, "(Dmg4)"), CardMessages::damageColour(4));
}

TEST(DefinitionValues, ArmourAndStatisticsAddToTheirTotals)
{
    std::map<int, int> armor{{0, 1}};
    int parry = 1;
    int thorns = 0;
    // Physical adds to the existing entry 0, 1 + 3 = 4, and holy creates entry 7. Parry and thorns
    // have totals of their own and stay out of the map.
    addArmorValues({{"id", "mail"}, {"armor", {{"physical", 3}, {"fire", 0}, {"holy", -2}, {"parry", 2}, {"thorns", 4}}}},
                   armor, parry, thorns);
    EXPECT_EQ(armor, (std::map<int, int>{{0, 4}, {7, -2}})) << "a fire of 0 makes no entry";
    EXPECT_EQ(parry, 3);
    EXPECT_EQ(thorns, 4);
    addArmorValues({{"id", "cloth"}}, armor, parry, thorns);
    EXPECT_EQ(armor.size(), 2u) << "a definition without armour changes nothing";

    std::map<int, std::pair<int, int>> bonuses;
    // A pair is added end by end, so dexterity becomes {1 + 1, 3 + 1} = {2, 4}. A single number
    // counts for both ends, as hearing 2 gives {2, 2}, and zeros make no entry.
    addStatisticBonuses({{"strength", {0, 0}}, {"dexterity", {1, 3}}, {"hearing", 2}, {"magic_power", 0}}, bonuses);
    addStatisticBonuses({{"dexterity", {1, 1}}}, bonuses);
    EXPECT_EQ(bonuses, (std::map<int, std::pair<int, int>>{{119, {2, 4}}, {388, {2, 2}}}));
}

TEST(DefinitionValues, AValueOfTheWrongFormCountsZeroAndIsLoggedOnceWithItsDefinitionAndKey)
{
    const LogCapture errors;
    std::map<int, int> armor;
    int parry = 0;
    int thorns = 0;
    const nlohmann::json broken = {{"id", "rusted_mail"}, {"armor", {{"fire", "hot"}, {"frost", 2}, {"parry", {1}}}}};
    // Three passes stand for three drawn frames: the valid frost adds up to 3 x 2 = 6, while the
    // faulty keys add nothing.
    for (int frame = 0; frame < 3; ++frame)
        addArmorValues(broken, armor, parry, thorns);
    EXPECT_EQ(armor, (std::map<int, int>{{2, 6}}));
    EXPECT_EQ(parry, 0);

    std::map<int, std::pair<int, int>> bonuses;
    // Only the faulty end of a pair is dropped: willpower {1, "x"} counts as {1, 0} and reaches
    // {3, 0}. These objects have no id, so the name for the log is passed in.
    for (int frame = 0; frame < 3; ++frame)
        addStatisticBonuses({{"strength", 5}, {"willpower", {1, "x"}}, {"sneaking", 2}}, bonuses, "odd_ring");
    EXPECT_EQ(bonuses, (std::map<int, std::pair<int, int>>{{121, {3, 0}}, {387, {6, 6}}}));

    const std::string log = errors.text();
    // Counts occurrences in the captured text; a result of 1 after three passes shows that the
    // repeats were not logged.
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("armor.fire of definition rusted_mail"), 1u) << log;
    EXPECT_EQ(count("armor.parry of definition rusted_mail"), 1u) << log;
    EXPECT_EQ(count("statistics.strength of definition odd_ring"), 1u) << log;
    EXPECT_EQ(count("statistics.willpower of definition odd_ring"), 1u) << log;
}

} // namespace
