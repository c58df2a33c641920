/*
 * Checks where hover cards land, how large they get and which one is shown when several are asked
 * for. The fixture fixes the window size, the card picture and one message; the tests then draw
 * through the renderer and read the queued quads back, card() for the background and glyphQuads()
 * for the text. Coordinates grow upwards, so a card's y is its bottom edge and its top is y plus
 * height. Settings, assets and messages are singletons shared between tests, so what a test
 * changes there has to be put back.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/WidgetTestSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int hintMessage = 4;

// Cards in a 1366 x 768 window, where the interface scale is 2: margins 8 above and below the text and
// 14 beside it, text at most 450 wide, placed 4 beyond the element's upper-right corner.
class TooltipCard : public WidgetTest
{
  protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        settings.resolution = {1366, 768};
        AssetRegistry::instance().uiImages[15] = picture(1515, 48, 48);
        // Index 4 has to exist before the assignment below, hence 5 entries; TearDown copies the
        // whole saved list back.
        messages.messages.resize(hintMessage + 1);
        // The colour differs from the one the card should use, so the message test can tell that
        // it was replaced.
        messages.messages[hintMessage] = Kelvane::TextLabel("Rest a while", Kelvane::Color(1, 2, 3, 255), 0);
    }

    void TearDown() override
    {
        settings.resolution = savedResolution;
        AssetRegistry::instance().uiImages.erase(15);
        messages.messages = savedMessages;
    }

    // Finds the background by the texture 1515 registered in SetUp and expects exactly one, so a
    // second card in the queue fails here. The checks are EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    Kelvane::Rect card()
    {
        std::vector<Kelvane::QueuedQuad> backgrounds = quadsOf(1515);
        EXPECT_EQ(backgrounds.size(), 1u);
        EXPECT_FLOAT_EQ(backgrounds.empty() ? 0.0f : backgrounds[0].depth, 199.0f);
        return backgrounds.empty() ? Kelvane::Rect() : backgrounds[0].destination;
    }

    GlobalSettings& settings = GlobalSettings::instance();
    // Members are initialised in declaration order before SetUp runs, so this keeps the resolution
    // from before the override; settings must stay declared above it.
    const glm::ivec2 savedResolution = settings.resolution;
    MessageDatabase& messages = MessageDatabase::instance();
    const std::vector<Kelvane::TextLabel> savedMessages = messages.messages;
};

// The cap is 150 times the scale, with a scale below 3 counted as 3: scale 2 gives 3 x 150 = 450,
// scale 5 gives 5 x 150 = 750.
TEST_F(TooltipCard, MetricsFollowTheInterfaceScaleWithACapOfAtLeastThreeTimes150)
{
    const TooltipMetrics two = tooltipMetrics(2.0f);
    EXPECT_EQ(two.paddingV, 8.0f);
    EXPECT_EQ(two.paddingH, 14.0f);
    EXPECT_EQ(two.paddingW, 16.0f);
    EXPECT_EQ(two.cap, 450.0f);
    EXPECT_EQ(two.gap, 4.0f);
    EXPECT_EQ(tooltipMetrics(5.0f).cap, 750.0f);
}

TEST_F(TooltipCard, BoxFitsItsTextBesideTheElementAndStaysInsideTheWindow)
{
    const float L = lineHeight();
    const std::string text = "Follow us";
    const float w = width(text);
    struct Case
    {
        const char* name;
        Kelvane::Rect element;
        std::string text;
        Kelvane::Rect expected;
    };
    // In the first case x is 100 + 20 + 4 = 124 and the top is 200 + 20 + 14 = 234. For the top
    // edge the top would be 760 + 5 + 14 = 779, so it is held at 768; for the bottom edge it would
    // be -26, so y is held at 0.
    const Case cases[] = {
        {"beside the element", Kelvane::Rect(100, 200, 20, 20), text,
         Kelvane::Rect(124, 234 - (16 + L), 28 + w, 16 + L)},
        {"empty text", Kelvane::Rect(100, 200, 20, 20), "", Kelvane::Rect(124, 218, 28, 16)},
        {"right edge", Kelvane::Rect(1346, 200, 10, 10), text,
         Kelvane::Rect(std::floor(1366 - 4 - (28 + w)), 224 - (16 + L), 28 + w, 16 + L)},
        {"top edge", Kelvane::Rect(100, 760, 10, 5), text,
         Kelvane::Rect(114, 768 - (16 + L), 28 + w, 16 + L)},
        {"left of the window", Kelvane::Rect(-100, 200, 10, 10), text,
         Kelvane::Rect(-82, 224 - (16 + L), 28 + w, 16 + L)},
        {"bottom edge", Kelvane::Rect(100, -50, 10, 10), text, Kelvane::Rect(114, 0, 28 + w, 16 + L)},
    };
    for (const Case& c : cases) {
        clearQueue();
        drawTooltipBox(renderer, c.element, c.text);
        EXPECT_TRUE(rectNear(card(), c.expected.x(), c.expected.y(), c.expected.width, c.expected.height))
            << c.name;
    }
}

TEST_F(TooltipCard, BoxWrapsLongTextAtTheCap)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "wander ";
    ASSERT_GT(width(text), 450.0f);

    drawTooltipBox(renderer, Kelvane::Rect(100, 300, 20, 20), text);
    const Kelvane::Rect box = card();
    // A wrapped box takes the full cap plus both side margins, 450 + 2 x 14, however short its
    // longest line turns out.
    EXPECT_FLOAT_EQ(box.width, 478.0f);
    EXPECT_GT(box.height, 16.0f + 2.0f * lineHeight());
    for (const Kelvane::QueuedQuad& glyph : glyphQuads()) {
        EXPECT_LE(glyph.destination.corners[1].x, box.corners[1].x - 14.0f + 0.5f);
        EXPECT_FLOAT_EQ(glyph.depth, 199.4f);
    }
}

TEST_F(TooltipCard, MessageCardIsAlwaysCapWideAndFlipsLeftAtTheRightEdge)
{
    const float H = 16.0f + lineHeight();
    drawMessageTooltip(renderer, Kelvane::Rect(100, 200, 20, 20), hintMessage);
    EXPECT_TRUE(rectNear(card(), 124, 234 - H, 450, H));
    ASSERT_FALSE(glyphQuads().empty());
    EXPECT_EQ(glyphQuads()[0].color, AssetRegistry::instance().getColor(6))
        << "the message's colour is replaced";

    clearQueue();
    // Here 450 is the whole card, margins included. To the right it would end at 1300 + 10 + 4 +
    // 450 = 1764, past 1366, so x becomes 1300 - 4 - 450 = 846.
    drawMessageTooltip(renderer, Kelvane::Rect(1300, 200, 10, 10), hintMessage);
    EXPECT_TRUE(rectNear(card(), 846, 224 - H, 450, H)) << "ends 4 before the element";

    clearQueue();
    drawMessageTooltip(renderer, Kelvane::Rect(100, 760, 10, 5), hintMessage);
    EXPECT_TRUE(rectNear(card(), 114, 779 - H, 450, H)) << "no vertical adjustment";
}

} // namespace

// A help icon over a list row: both are hovered, and only the icon's card is shown, whichever of the two
// asks first. The next pass of the renderer shows a card again.
TEST_F(TooltipCard, OneCardAtATimeThatOfTheInnermostElement)
{
    const Kelvane::Rect row(100, 300, 400, 40);
    // The icon lies wholly inside the row: x 480 to 492 within 100 to 500, y 320 to 332 within 300
    // to 340.
    const Kelvane::Rect icon(480, 320, 12, 12);
    struct Asked
    {
        Kelvane::Rect element;
        std::string text;
    };
    struct Case
    {
        const char* name;
        std::vector<Asked> asked;
    };
    const Case cases[] = {
        {"the row first", {{row, "Arcana"}, {icon, "Help"}}},
        {"the icon first", {{icon, "Help"}, {row, "Arcana"}}},
    };
    // Counts only glyphs at the card text's depth, so the number tells which text was drawn: 4 for
    // "Help", 6 for "Arcana".
    const auto textGlyphs = [this] {
        std::size_t count = 0;
        for (const Kelvane::QueuedQuad& quad : glyphQuads())
            count += std::fabs(quad.depth - 199.4f) < 1e-3f ? 1 : 0;
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearQueue();
        for (const Asked& asked : c.asked)
            drawTooltipBox(renderer, asked.element, asked.text);
        const Kelvane::Rect shown = card();
        // The icon's card has its top at 332 + 14 = 346; the row's would have it at 354.
        EXPECT_FLOAT_EQ(shown.y() + shown.height, icon.y() + icon.height + 14.0f) << "beside the icon";
        EXPECT_EQ(textGlyphs(), std::string("Help").size());
        // What it hides of the map beneath is named for the play scripts' checks of what is drawn there.
        const std::optional<Kelvane::Rect> hidden = publishedHudArea(kHoverCardArea);
        ASSERT_TRUE(hidden.has_value());
        EXPECT_TRUE(rectNear(*hidden, shown.x(), shown.y(), shown.width, shown.height))
            << hidden->x() << ", " << hidden->y() << " " << hidden->width << " x " << hidden->height;
    }
    // Clearing the queue must also forget the icon, or the row's card would stay suppressed.
    clearQueue();
    drawTooltipBox(renderer, row, "Arcana");
    card();
    EXPECT_EQ(textGlyphs(), std::string("Arcana").size());
}
