/*
 * Draws the effect, race, statistic and amplifier cards through a recording renderer and checks
 * the quads and texts they leave behind. The fixture registers the picture and the message that
 * the checks rely on. A test opens a pass with begin, calls a draw function, then reads the result
 * through cards() or the renderer's texts. A new begin drops the quads of the pass before it,
 * which is what makes exact card counts possible. The y axis points up, so a card's y() is its
 * lower edge and y() + height its upper one.
 */
#include "ui/tooltips/InfoCards.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "data/character/CharacterDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "ui/frontend/FrontEndTestSupport.h"
#include "ui/tooltips/AmplifierCard.h"

namespace {

// Interface scale 2 in the front-end fixture: cards 450 wide.
class InfoCardsTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        // Picture 17 gets texture 1017, the number by which the amplifier test finds the rule
        // drawn across its card.
        assets.uiImages[17] = picture(1017, 32, 4);
        renderer.loadFont(0, dejaVuPath, 16);
        renderer.initShaders();
        renderer.initSpriteBatch();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
        // The effect card puts this message in front of the seconds left, as in "Duration: 3.0".
        messages.messages[69] = Kelvane::TextLabel("Duration", Kelvane::WHITE, 0);
    }
    void TearDown() override
    {
        assets.uiImages.erase(17);
        FrontEndTest::TearDown();
    }

    // The quads drawn with texture 1015, of which each card leaves one.
    std::vector<Kelvane::QueuedQuad> cards() const { return quadsOf(renderer, 1015); }

    TextRecordingRenderer renderer;
};

TEST_F(InfoCardsTest, TheEffectCardHangsFromTheIconsMiddleWithOneDecimal)
{
    const Kelvane::Rect icon(100.0f, 300.0f, 48.0f, 48.0f);
    for (const auto& [remaining, shown] : {std::pair{3.0f, "Duration: 3.0"}, std::pair{12.34f, "Duration: 12.3"}}) {
        // Emptied before each draw so that the count of two below covers this card alone.
        renderer.texts.clear();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
        drawActiveEffectTooltip(renderer, icon, Kelvane::TextLabel("Burning", Kelvane::WHITE, 0), "Hot.", remaining);
        ASSERT_EQ(renderer.texts.size(), 2u);
        EXPECT_EQ(renderer.texts[1].text, shown);
        EXPECT_EQ(renderer.texts[1].alignment, 2);
    }
    const auto card = cards().back();
    EXPECT_EQ(card.destination.width, 450.0f);
    // The upper edge lies at the icon's middle, 300 + 48 / 2 = 324, and the left edge 4 beyond the
    // icon, 100 + 48 + 4 = 152.
    EXPECT_EQ(card.destination.y() + card.destination.height, 324.0f);
    EXPECT_EQ(card.destination.x(), 152.0f);
    // Near the right edge it goes to the left of the icon.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
    drawActiveEffectTooltip(renderer, Kelvane::Rect(1300.0f, 300.0f, 48.0f, 48.0f),
                            Kelvane::TextLabel("Burning", Kelvane::WHITE, 0), "", 1.0f);
    // On the right the card would reach 1300 + 48 + 4 + 450 = 1802, past the window's 1366, so it
    // ends 4 before the icon instead.
    EXPECT_EQ(cards().back().destination.x(), 1300.0f - 4.0f - 450.0f);
}

TEST_F(InfoCardsTest, RaceAndStatisticCardsOnlyWhileThePointerIsOnTheElement)
{
    const Kelvane::Rect element(100.0f, 100.0f, 40.0f, 40.0f);
    // The element covers 100 to 140 on both axes and its edges count as inside: the corners at 100
    // and 140 draw a card, 141 does not.
    for (const auto& [pointer, drawn] : {std::pair{glm::vec2(140.0f, 140.0f), true}, std::pair{glm::vec2(100.0f, 100.0f), true},
                                         std::pair{glm::vec2(141.0f, 120.0f), false}}) {
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
        // An empty race id and the statistic 99999 still give a card, so the pointer alone decides
        // the counts.
        drawRaceTooltip(renderer, "", element, pointer);
        EXPECT_EQ(cards().size(), drawn ? 1u : 0u) << pointer.x << "," << pointer.y;
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
        drawStatisticTooltip(renderer, 99999, element, pointer);
        EXPECT_EQ(cards().size(), drawn ? 1u : 0u) << pointer.x << "," << pointer.y;
    }
}

TEST_F(InfoCardsTest, TheAmplifierCardIsLaidOutByTheScale)
{
    AbilityAmplifier amp;
    amp.id = amp.name = "card_amp";
    amp.type = 1;
    amp.description = "Quick.";
    SkillDatabase::instance().setAmplifier(amp);
    const auto savedTypes = messages.abilityAmplifierTypes;
    messages.abilityAmplifierTypes[1] = "Swift";
    drawAmplifierTooltip(renderer, Kelvane::Rect(100.0f, 300.0f, 40.0f, 40.0f), "card_amp");
    ASSERT_EQ(cards().size(), 1u);
    const Kelvane::Rect card = cards()[0].destination;
    EXPECT_EQ(card.width, 450.0f);
    EXPECT_EQ(card.x(), 144.0f);
    // The upper edge is 4 above the icon's own, 300 + 40 + 4 = 344.
    EXPECT_EQ(card.y() + card.height, 344.0f);
    const auto rules = quadsOf(renderer, 1017);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].destination.x(), 144.0f + 14.0f);
    // The rule is inset by 14 on both sides: 450 - 2 * 14 = 422.
    EXPECT_EQ(rules[0].destination.width, 422.0f);
    // Near the bottom the card is lifted so that it ends 2u above the window's edge.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
    drawAmplifierTooltip(renderer, Kelvane::Rect(100.0f, 0.0f, 10.0f, 10.0f), "card_amp");
    // Placed by the icon, the upper edge would be at 0 + 10 + 4 = 14 and the rest of the card
    // below the window.
    EXPECT_EQ(cards()[0].destination.y(), 4.0f);
    messages.abilityAmplifierTypes = savedTypes;
}

TEST_F(InfoCardsTest, AnAmplifierOfATypeWithoutANameStillGetsItsCard)
{
    AbilityAmplifier amp;
    amp.id = amp.name = "nameless_amp";
    amp.type = 41;
    amp.description = "Odd.";
    SkillDatabase::instance().setAmplifier(amp);
    // The case only means something while type 41 has no name, so the test stops here if one turns
    // up.
    ASSERT_EQ(messages.abilityAmplifierTypes.count(41), 0u);
    ASSERT_NO_THROW(drawAmplifierTooltip(renderer, Kelvane::Rect(100.0f, 300.0f, 40.0f, 40.0f), "nameless_amp"));
    EXPECT_EQ(cards().size(), 1u);
    EXPECT_TRUE(std::any_of(renderer.texts.begin(), renderer.texts.end(),
                            [](const auto& drawn) { return drawn.text == "nameless_amp"; }));
}

} // namespace
