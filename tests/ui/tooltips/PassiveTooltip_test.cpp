/*
 * Checks the text and the place of a passive's card. describePassiveEffect is tested directly for
 * the form of each value, while whole cards go through cardOf, which redraws in a fresh pass and
 * leaves the texts to be read back. A card's texts are the name, a fixed line and the body, in
 * that order. The effect descriptions are replaced for each test and restored afterwards, so the
 * expected strings depend only on the table in SetUp.
 */
#include "ui/tooltips/PassiveTooltip.h"

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "HostileTexts.h"
#include "Kelvane/log/LogCapture.h"
#include "data/character/CharacterDatabase.h"
#include "data/skills/Passive.h"
#include "ui/hud/HudTestSupport.h"

namespace {

// The kind is taken as a plain number because that number is also the key into the effect
// descriptions, and a test can pass one that has no entry, such as 77. The secondary tag and value
// keep their defaults.
PassiveProperty passiveProperty(int type, PassiveValueTag tag, EffectValue value)
{
    PassiveProperty property;
    property.kind = static_cast<PassivePropertyKind>(type);
    property.valueTag = tag;
    property.value = value;
    return property;
}

class PassiveTooltipTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // Text 62 has two placeholders, text 8 has none, and the percent signs belong to the texts
        // and not to the values.
        texts.db.passiveEffectDescriptions = {
            {3, "Chance ::value% to dodge"}, {4, "Sneaking ::value"}, {31, "Parry +::value%"},
            {8, "Hit chance, always"},       {62, "Less ::value damage by ::secondary_value%"}};
        texts.db.messages[636] = Kelvane::TextLabel("for {}", Kelvane::WHITE, 0);
        CharacterDatabase::instance().addTag("cardtag_hunter", "Hunters", {});
    }
    void TearDown() override
    {
        texts.db.passiveEffectDescriptions = savedDescriptions;
        HudTest::TearDown();
    }

    // Draws one card alone. The pass still open from the set-up or the last card is ended first,
    // and the new one stays open, so the method can be called any number of times in a test.
    Kelvane::Rect cardOf(const Passive& passive, const Kelvane::Rect& icon)
    {
        renderer.texts.clear();
        renderer.end();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        return drawPassiveTooltip(renderer, passive, icon);
    }

    // A card with other than three texts gives "(no body)", which a failure message keeps apart
    // from a body that is there but empty.
    std::string shownBody() const
    {
        return renderer.texts.size() == 3 ? shownText(renderer.texts[2].text) : "(no body)";
    }

    // Must stay above savedDescriptions, which is initialised from it. Both are set before SetUp
    // runs, so the copy holds the table as it was before the test replaced it.
    const CardMessages texts;
    const std::map<int, std::string> savedDescriptions = texts.db.passiveEffectDescriptions;
};

TEST_F(PassiveTooltipTest, EachValueIsShownInTheFormItsKindSays)
{
    const struct
    {
        // With a percent sign after the placeholder a real number is multiplied by 100 and keeps
        // one decimal, 0.126 giving 12.6. Without it there are two decimals, 0.13. Kind 31 counts
        // in tens, so 3 gives 30.
        const char* name;
        PassiveProperty property;
        const char* shown;
    } cases[] = {
        {"a real number as a percentage", passiveProperty(3, PassiveValueTag::Float, EffectValue::ofFloat(0.126f)),
         "Chance 12.6% to dodge"},
        {"a real number plain", passiveProperty(4, PassiveValueTag::Float, EffectValue::ofFloat(0.126f)),
         "Sneaking 0.13"},
        {"a parry percentage counts tens", passiveProperty(31, PassiveValueTag::Integer, EffectValue::ofInt(3)),
         "Parry +30%"},
        {"a whole number plain", passiveProperty(4, PassiveValueTag::Integer, EffectValue::ofInt(-2)), "Sneaking -2"},
        {"no placeholder leaves the text", passiveProperty(8, PassiveValueTag::Integer, EffectValue::ofInt(5)),
         "Hit chance, always"},
        {"a pair and a damage type", passiveProperty(62, PassiveValueTag::DamageType, EffectValue::ofInt(2)),
         "Less Dmg2 damage by %"},
        {"two whole numbers", passiveProperty(4, static_cast<PassiveValueTag>(1), EffectValue::ofPair(2, 5)),
         "Sneaking 2 - 5"},
        {"a weapon type", passiveProperty(4, static_cast<PassiveValueTag>(6), EffectValue::ofInt(3)),
         "Sneaking Weapon3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownText(describePassiveEffect(c.property).text), c.shown) << c.name;
    // With the secondary value set as well, both placeholders of text 62 are filled: 0.25 becomes
    // 25.0 in front of the percent sign.
    PassiveProperty both = passiveProperty(62, PassiveValueTag::DamageType, EffectValue::ofInt(1));
    both.secondaryTag = PassiveValueTag::Float;
    both.secondaryValue = EffectValue::ofFloat(0.25f);
    EXPECT_EQ(shownText(describePassiveEffect(both).text), "Less Dmg1 damage by 25.0%");
}

TEST_F(PassiveTooltipTest, RestrictionsFollowTheEffects)
{
    Passive passive;
    passive.name = "Steady";
    cardOf(passive, Kelvane::Rect(100, 500, 40, 40));
    ASSERT_EQ(renderer.texts.size(), 3u);
    EXPECT_EQ(renderer.texts[0].text, "Steady");
    EXPECT_EQ(renderer.texts[1].text, "M139");
    EXPECT_EQ(shownBody(), "") << "no effects, no restrictions";

    passive.properties = {passiveProperty(4, PassiveValueTag::Integer, EffectValue::ofInt(2)),
                          passiveProperty(31, PassiveValueTag::Integer, EffectValue::ofInt(1))};
    // Given as 5 and 2 but expected in rising order, Weapon2 before Weapon5.
    passive.restrictWeaponTypes = {5, 2};
    passive.restrictShield = true;
    passive.onlyParty = true;
    passive.restrictTags = {"cardtag_hunter"};
    cardOf(passive, Kelvane::Rect(100, 500, 40, 40));
    EXPECT_EQ(shownBody(), "Sneaking 2\nParry +10%\n\nM158Weapon2, Weapon5\n\nM159Item14\n\nM615\nfor Hunters");
    // Only the M615 line goes. The blank line before the group stays, because the tag line belongs
    // to the same group.
    passive.onlyParty = false;
    cardOf(passive, Kelvane::Rect(100, 500, 40, 40));
    EXPECT_EQ(shownBody(), "Sneaking 2\nParry +10%\n\nM158Weapon2, Weapon5\n\nM159Item14\n\nfor Hunters");
}

TEST_F(PassiveTooltipTest, TheCardFlipsAtTheRightEdgeAndIsLiftedIntoTheWindow)
{
    Passive passive;
    passive.name = "Steady";
    passive.properties = {passiveProperty(4, PassiveValueTag::Integer, EffectValue::ofInt(2))};
    const Kelvane::Rect beside = cardOf(passive, Kelvane::Rect(100, 500, 40, 40));
    // The gap is 6 both ways: 100 + 40 + 6 = 146 for the left edge and 500 + 40 + 6 = 546 for the
    // upper one.
    EXPECT_EQ(beside.x(), 146.0f);
    EXPECT_EQ(beside.y() + beside.height, 546.0f);
    EXPECT_EQ(beside.width, 450.0f);
    const Kelvane::Rect flipped = cardOf(passive, Kelvane::Rect(1800, 500, 40, 40));
    // To the right the card would reach 1800 + 40 + 6 + 450 = 2296, past 1920, so its right edge
    // stops at 1800 - 6.
    EXPECT_EQ(flipped.x() + flipped.width, 1794.0f);
    // The upper edge would be at 10 + 40 + 6 = 56, too low for the card's height, so the lower
    // edge is held at 0.
    EXPECT_EQ(cardOf(passive, Kelvane::Rect(100, 10, 40, 40)).y(), 0.0f);
}

TEST_F(PassiveTooltipTest, AnEffectWithoutTextAndHostileNamesDrawAsWritten)
{
    const LogCapture errors;
    // Three calls stand for three frames: each returns the substitute text M100, but the fault may
    // be logged only once.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(describePassiveEffect(passiveProperty(77, PassiveValueTag::Integer, EffectValue::ofInt(1))).text,
                  "M100");
    const std::string log = errors.text();
    EXPECT_NE(log.find("passive_effects text of effect 77"), std::string::npos) << log;
    // An equal first and last position proves a single entry only because the line above has shown
    // that there is one. With none, both searches would return npos and agree.
    EXPECT_EQ(log.find("effect 77"), log.rfind("effect 77")) << "logged once: " << log;
    for (const HostileText& hostile : hostileTexts()) {
        Passive passive;
        passive.name = hostile.text;
        cardOf(passive, Kelvane::Rect(100, 500, 40, 40));
        EXPECT_TRUE(drawnAsWritten(renderer.texts[0].text, hostile.text)) << hostile.name;
    }
}

} // namespace
