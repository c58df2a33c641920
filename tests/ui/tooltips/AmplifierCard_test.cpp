/*
 * Checks the text describeAmplifier makes of an amplifier, comparing whole strings so that line
 * order, signs and line breaks all count. The fixture gives kinds, damage types, targets and
 * messages numbered names, so an expected line shows which table and entry it draws on. One test
 * takes bonuses kind by kind; the other mixes named values, bonuses and fixed changes to pin their
 * order. The four name tables are saved before they are changed and restored before the base
 * fixture is torn down.
 */
#include "ui/tooltips/AmplifierCard.h"

#include <gtest/gtest.h>

#include "data/skills/AbilityAmplifier.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/FrontEndTestSupport.h"

namespace {

// Kind names "K<n>", damage types "D<n>", targets "T<n>" and main messages "M<n>".
class AmplifierText : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        savedEffects = messages.abilityEffects;
        savedDamage = messages.damageTypes;
        savedTargets = messages.abilityTargets;
        savedShapes = messages.aoeShapes;
        // Stops at 105, so kind 106 in the cases below gets no name from here.
        for (int kind = 1; kind <= 105; ++kind)
            messages.abilityEffects[kind] = "K" + std::to_string(kind);
        for (int type = 0; type < 10; ++type)
            messages.damageTypes[type] = Kelvane::TextLabel("D" + std::to_string(type), Kelvane::WHITE, 0);
        for (int target = 0; target < 20; ++target)
            messages.abilityTargets[target] = "T" + std::to_string(target);
        // Replaces the whole table, unlike the entries set above, so shape 7 has no name and its
        // line ends after the colon.
        messages.aoeShapes = {{1, "cone"}};
        // Written by index with no resize here, so the table must already reach 603 when the base
        // SetUp returns.
        for (int id : {12, 16, 17, 69, 70, 159, 272, 464, 574, 596})
            messages.messages[static_cast<std::size_t>(id)] =
                Kelvane::TextLabel("M" + std::to_string(id), Kelvane::WHITE, 0);
        messages.messages[603] = Kelvane::TextLabel("{:.0f}% of {}", Kelvane::WHITE, 0);
    }
    void TearDown() override
    {
        messages.abilityEffects = savedEffects;
        messages.damageTypes = savedDamage;
        messages.abilityTargets = savedTargets;
        messages.aoeShapes = savedShapes;
        FrontEndTest::TearDown();
    }

    static AbilityEffect bonus(int kind, EffectValue value)
    {
        return AbilityEffect{static_cast<EffectKind>(kind), value};
    }

    std::map<int, std::string> savedEffects;
    std::map<int, Kelvane::TextLabel> savedDamage;
    std::map<int, std::string> savedTargets;
    std::map<int, std::string> savedShapes;
};

TEST_F(AmplifierText, EachBonusKindHasItsLine)
{
    // The form of the value shapes the wording. A pair with equal halves reads as one signed
    // number, 3 and 3 as +3, while 2 and 5 read as a range. Fractions become whole percents for
    // some kinds, -0.155 giving -16%, and stay decimal for others, 0.5 giving +0.50. For kinds 44
    // and 63 the number is itself a kind, so 36 reads K36.
    const struct
    {
        AbilityEffect bonus;
        // Values that complete a line, keyed by kind: bonus 66 with value 2 reads "2 (T3)" when
        // Vulnerable holds 3.
        std::map<EffectKind, EffectValue> secondary;
        std::string text;
    } cases[] = {
        {bonus(12, EffectValue::ofInt(3)), {}, "K12: +3"},
        {bonus(12, EffectValue::ofInt(-2)), {}, "K12: -2"},
        {bonus(12, EffectValue::ofInt(0)), {}, "K12: 0"},
        {bonus(35, EffectValue::ofFloat(0.25f)), {}, "K35: 25%"},
        {bonus(4, EffectValue::ofPair(3, 3)), {}, "K4: +3"},
        {bonus(4, EffectValue::ofPair(2, 5)), {}, "K4: 2 - 5"},
        {bonus(4, EffectValue::ofPair(-1, -1)), {}, "K4: -1"},
        {bonus(29, EffectValue::ofInt(1)), {}, "K29"},
        {bonus(7, EffectValue::ofFloat(0.5f)), {}, "K7: +0.50"},
        {bonus(11, EffectValue::ofInt(2)), {}, "K11: D2"},
        {bonus(13, EffectValue::ofInt(4)), {{EffectKind::Resistance, EffectValue::ofInt(1)}}, "D1 K13 +4"},
        {bonus(16, EffectValue::ofInt(1)), {}, "K16: cone"},
        {bonus(16, EffectValue::ofInt(7)), {}, "K16: "},
        {bonus(21, EffectValue::ofInt(3)), {}, "K21 M12 3"},
        {bonus(28, EffectValue::ofInt(2)), {}, "K28\n\nM596: T4, T6, T2, T14, T18, T1"},
        {bonus(44, EffectValue::ofInt(36)), {}, "K44: K36"},
        {bonus(58, EffectValue::ofInt(100)), {}, "K58: 100"},
        {bonus(58, EffectValue::ofInt(101)), {}, ""},
        {bonus(63, EffectValue::ofInt(36)), {}, "K63: K36\n0% of K36"},
        {bonus(64, EffectValue::ofFloat(0.2f)), {}, "K64: +20%"},
        {bonus(64, EffectValue::ofFloat(0.2f)), {{EffectKind::DamageBonusPercent, EffectValue::ofInt(36)}},
         "K64: +20%\nM159K36"},
        {bonus(66, EffectValue::ofInt(2)), {{EffectKind::Vulnerable, EffectValue::ofInt(3)}}, "K66: 2 (T3)"},
        {bonus(73, EffectValue::ofFloat(-0.155f)), {{EffectKind::ResistancePercent, EffectValue::ofInt(2)}},
         "D2 K73 -16%"},
        {bonus(75, EffectValue::ofFloat(0.1f)), {}, "K75: +1 / 10%"},
        {bonus(87, EffectValue::ofInt(5)), {{EffectKind::DistanceDamage, EffectValue::ofInt(2)}}, "K87 +(5 - 2) / M12"},
        {bonus(88, EffectValue::ofFloat(1.3f)), {}, "K88 +1.3"},
        // Kinds shown by the named values or by nothing at all.
        {bonus(100, EffectValue::ofInt(1)), {}, ""},
        {bonus(106, EffectValue::ofInt(1)), {}, ""},
    };
    for (const auto& c : cases) {
        AbilityAmplifier amplifier;
        amplifier.effects = {c.bonus};
        amplifier.secondaryValues = c.secondary;
        EXPECT_EQ(describeAmplifier(amplifier), c.text) << static_cast<int>(c.bonus.kind);
    }
}

TEST_F(AmplifierText, FixedChangesFollowTheBonusesAndNamedValuesLeadThem)
{
    AbilityAmplifier amplifier;
    EXPECT_EQ(describeAmplifier(amplifier), "");
    // A health cost yields no line, neither alone nor among the changes set below, where it keeps
    // its -5.
    amplifier.costHealth = -5;
    EXPECT_EQ(describeAmplifier(amplifier), "");

    amplifier.range = 2;
    amplifier.castTime = 0.5f;
    amplifier.costStamina = -5;
    amplifier.effects = {bonus(12, EffectValue::ofInt(1))};
    amplifier.namedEffects = {NamedAbilityEffect{EffectKind::Summon, "nothing_known"}};
    amplifier.secondaryValues = {{EffectKind::Summon, EffectValue::ofFloat(0.25f)}};
    // The named value leads although it is set after the bonus. Its id stands in the line as
    // written, and its secondary value of 0.25 becomes 25%.
    EXPECT_EQ(describeAmplifier(amplifier),
              "K5: nothing_known (25%)\nK12: +1\nM12: +2 (M574)\nM70: +0.50\nM17 M464: -5");

    // Chances out of range show the whole hundred.
    for (float chance : {0.0f, 0.01f, 1.0f}) {
        // Starting afresh drops the range, cast time and costs from above. A chance of 0.01 gives
        // 100% just as 0 and 1 do, where 0.25 kept its own percent.
        amplifier = AbilityAmplifier{};
        amplifier.namedEffects = {NamedAbilityEffect{EffectKind::Summon, "wolf"}};
        amplifier.secondaryValues = {{EffectKind::Summon, EffectValue::ofFloat(chance)}};
        EXPECT_EQ(describeAmplifier(amplifier), "K5: wolf (100%)") << chance;
    }
}

} // namespace
