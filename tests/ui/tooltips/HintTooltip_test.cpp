/*
 * Checks hint cards, which have a title, a rule and a body: the key put into a description, the
 * note at the end, the card's place beside its element, and its limits when the text is long. Most
 * tests draw with drawHintTooltip and then read the queued quads, telling card and rule apart by
 * texture and the parts of the text by colour. The last one records the texts instead. SetUp and
 * TearDown change and restore settings, images and key bindings that are shared by the whole
 * process.
 */
#include "ui/tooltips/HintTooltip.h"

#include <cmath>

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/WidgetTestSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/FrontEndTestSupport.h"

namespace {

// Texture ids of the tests' own for the card and the rule, so that their quads can be told apart
// in the queue.
constexpr std::uint32_t kHintCardTexture = 1515;
constexpr std::uint32_t kHintRuleTexture = 1517;

// Hint cards in a 1366 x 768 window at interface scale 2: 450 wide, margins 8 and 14, the rule 3
// pixels high at scale 1, so 6 here.
class HintCard : public WidgetTest
{
  protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        settings.resolution = {1366, 768};
        assets.uiImages[15] = picture(kHintCardTexture, 48, 48);
        assets.uiImages[17] = picture(kHintRuleTexture, 16, 3);
    }
    void TearDown() override
    {
        settings.resolution = savedResolution;
        assets.uiImages.erase(15);
        assets.uiImages.erase(17);
        KeyBindings::instance().productionBindings = savedKeys;
    }

    // Returns the place of the one quad drawn with a texture. If there is none, the failure is
    // recorded and an empty rectangle returned, so the caller's further checks can still run.
    Kelvane::Rect only(std::uint32_t texture) const
    {
        const std::vector<Kelvane::QueuedQuad> found = quadsOf(texture);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? Kelvane::Rect() : found[0].destination;
    }
    // The lowest and highest y of the glyphs drawn in a colour.
    std::pair<float, float> glyphSpan(Kelvane::Color colour) const
    {
        // The starting values lie far outside the window, so the first matching glyph replaces
        // both. Without a match they are returned as they are, with low above high.
        float low = 1e9f;
        float high = -1e9f;
        for (const Kelvane::QueuedQuad& quad : glyphQuads())
            if (quad.color == colour) {
                low = std::min(low, quad.destination.y());
                high = std::max(high, quad.destination.y() + quad.destination.height);
            }
        return {low, high};
    }

    TempWorkFolder folder;
    // The order of these members matters: the folder must exist before its path is used, and the
    // variable is set before GlobalSettings::instance() is called below.
    ScopedEnv userFolder{"XDG_DATA_HOME", (folder.root() / "user").string().c_str()};
    const CardMessages texts;
    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    // Read while the fixture is being built, which is before SetUp puts the test's window size in
    // place.
    const glm::ivec2 savedResolution = settings.resolution;
    const std::map<std::string, KeyBinding> savedKeys = KeyBindings::instance().productionBindings;
};

TEST_F(HintCard, TheKeyOfAnActionFillsItsFirstKeyPlaceholder)
{
    // The binding is found by the action's id, and the text put in is its second field, the "F".
    // "hint_fish" is left without a binding on purpose.
    KeyBindings::instance().productionBindings = {{"hint_dig", KeyBinding{"Dig", "F", 'f', false}}};
    const struct
    {
        const char* name;
        std::string id;
        std::string description;
        std::string expected;
    } cases[] = {
        {"between two blanks", "hint_dig", "Press ::key to dig.", "Press F to dig."},
        {"only the first of two", "hint_dig", "::key, then ::key again", "F, then ::key again"},
        {"no binding: the placeholder goes, the blanks stay", "hint_fish", "Press ::key to fish.", "Press  to fish."},
        {"no placeholder", "hint_dig", "Dig here.", "Dig here."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProductionAction action;
        action.id = c.id;
        action.description = c.description;
        EXPECT_EQ(describeWithKeyBinding(action), c.expected);
    }
}

TEST_F(HintCard, TheNoteClosesTheBodyInItsOwnColour)
{
    // Counts the glyphs drawn in the note's colour. The queue is emptied first, or the second card
    // would be counted together with the first.
    const auto bodyOf = [&](bool note) {
        clearQueue();
        drawHintTooltip(renderer, Kelvane::Rect(100, 300, 20, 20), "Title", "Body", note);
        std::string drawn;
        for (const Kelvane::QueuedQuad& quad : glyphQuads())
            if (quad.color == CardMessages::messageColour(552))
                drawn += "x";
        return drawn.size();
    };
    EXPECT_EQ(bodyOf(false), 0u);
    // One glyph for each of the four characters of "M552".
    EXPECT_EQ(bodyOf(true), 4u) << "M552 in its own colour";
}

TEST_F(HintCard, CardsFlipAtTheRightEdgeAndRiseFromTheBottom)
{
    const float L = lineHeight();
    // The height of a card with one title line and one body line: 2 x L for the text, 6 for the
    // rule and 32 for the remaining space, rounded down to whole pixels.
    const float height = std::floor(6.0f + 32.0f + 2.0f * L);
    // The gap to the element is 4, so the first card starts at 100 + 20 + 4 = 124 with its upper
    // edge at 300 + 20 + 4 = 324. From x 1000 it would reach 1474, beyond 1366, so its right edge
    // goes to 996 instead. In the third case the upper edge would be at height - 10, which puts
    // the lower one at -10.
    const struct
    {
        const char* name;
        Kelvane::Rect element;
        Kelvane::Rect card;
    } cases[] = {
        {"beside the element", Kelvane::Rect(100, 300, 20, 20), Kelvane::Rect(124, 324 - height, 450, height)},
        {"flipped left of the element", Kelvane::Rect(1000, 300, 20, 20),
         Kelvane::Rect(1000 - 4 - 450, 324 - height, 450, height)},
        // Its bottom would lie 10 below the window: it rises by 10 + 4.
        {"lifted by 14", Kelvane::Rect(100, height - 10 - 4 - 20, 20, 20), Kelvane::Rect(124, 4, 450, height)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearQueue();
        drawHintTooltip(renderer, c.element, "Title", "Body", false);
        const Kelvane::Rect card = only(kHintCardTexture);
        EXPECT_EQ(card.x(), c.card.x());
        EXPECT_EQ(card.y(), c.card.y());
        EXPECT_EQ(card.width, c.card.width);
        EXPECT_EQ(card.height, c.card.height);
    }
}

TEST_F(HintCard, RuleAndBodyStandUnderATitleOfSeveralLines)
{
    std::string longTitle;
    // Thirty words are far too long for one line of a card 450 wide, so the title must wrap.
    for (int i = 0; i < 30; ++i)
        longTitle += "Word ";
    drawHintTooltip(renderer, Kelvane::Rect(100, 500, 20, 20), longTitle, "Body", false);
    const Kelvane::Rect card = only(kHintCardTexture);
    const Kelvane::Rect rule = only(kHintRuleTexture);
    // Title and body are drawn in different colours, which is the only way to tell their glyphs
    // apart here.
    const auto [titleLow, titleHigh] = glyphSpan(AssetRegistry::instance().getColor(8));
    const auto [bodyLow, bodyHigh] = glyphSpan(AssetRegistry::instance().getColor(6));
    EXPECT_GT(titleHigh - titleLow, 2.0f * lineHeight()) << "the title wraps";
    // y grows upward, so "under" means a smaller y. The check lets the rule reach up to 8 pixels
    // above the lowest title glyph.
    EXPECT_LE(rule.y() + rule.height, titleLow + 8.0f) << "the rule is under the title";
    EXPECT_LE(bodyHigh, rule.y()) << "the body is under the rule";
    EXPECT_GE(bodyLow, card.y()) << "the body is inside the card";
    EXPECT_LE(titleHigh, card.y() + card.height);
}

TEST_F(HintCard, ACardTallerThanTheWindowIsCutToItAndItsBodyWithIt)
{
    std::string body;
    // 120 lines need far more room than the window's 768 pixels.
    for (int i = 0; i < 120; ++i)
        body += "line " + std::to_string(i) + "\n";
    drawHintTooltip(renderer, Kelvane::Rect(100, 300, 20, 20), "Title", body, false);
    const Kelvane::Rect card = only(kHintCardTexture);
    EXPECT_EQ(card.y(), 0.0f);
    EXPECT_EQ(card.height, 768.0f);
    // Cutting the card alone is not enough: text left at its full length would run out of the
    // window, so each glyph is checked as well.
    for (const Kelvane::QueuedQuad& quad : glyphQuads()) {
        EXPECT_GE(quad.destination.y(), 0.0f);
        EXPECT_LE(quad.destination.y() + quad.destination.height, 768.0f);
    }
}

TEST_F(HintCard, AProductionActionsHintShowsItsNameOverItsDescription)
{
    CharacterDatabase& characters = CharacterDatabase::instance();
    const std::vector<ProductionAction> saved = characters.productionActions;
    ProductionAction chop;
    chop.id = "hint_chop";
    // The brackets in the name look like markup but must appear as written.
    chop.name = "Chop [wood]";
    chop.description = "Press ::key.";
    characters.productionActions = {chop};
    KeyBindings::instance().productionBindings = {{"hint_chop", KeyBinding{"Chop", "c", 'c', false}}};
    TextRecordingRenderer recording;
    // This renderer is separate from the fixture's, so it needs its own font and an open sprite
    // batch before something can be drawn with it.
    recording.loadFont(0, dejaVuPath, 16);
    recording.initSpriteBatch();
    recording.spriteBatch->begin();
    drawProductionActionHint(recording, Kelvane::Rect(100, 300, 20, 20), "hint_chop", false);
    std::vector<std::string> drawn;
    for (const auto& text : recording.texts)
        drawn.push_back(shownText(text.text));
    // The texts are compared in drawing order. The description arrives with its key already filled
    // in, so the hint passes through the same replacement as describeWithKeyBinding.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Chop [wood]", "M110", "Press c."}));
    // The list belongs to a shared database and TearDown does not restore it, so the test does so
    // itself. A failed EXPECT above does not leave the function, and this line is still reached.
    characters.productionActions = saved;
}

} // namespace
