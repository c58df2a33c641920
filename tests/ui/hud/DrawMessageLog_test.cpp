/*
 * Checks the message panel: its place beside the action bar, the clipping and scrolling of its
 * lines, its two tabs and when it is hidden. Lines are added to the shared MessageLog, and the
 * panel takes them up at its next drawUI, while tabs are handled separately in input(). A panel is
 * built after the window settings it is to be measured by are in place.
 */
#include "ui/hud/DrawMessageLog.h"

#include "ui/hud/HudTestSupport.h"

namespace {

class DrawMessageLogTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // These two entries are the captions of the first and the second tab, in that order.
        messages.messages[194] = Kelvane::TextLabel("Messages", Kelvane::Color(200, 200, 200, 255), 1);
        messages.messages[180] = Kelvane::TextLabel("Events", Kelvane::Color(200, 200, 200, 255), 1);
    }

    static void addLines(int count)
    {
        for (int i = 0; i < count; ++i)
            MessageLog::instance().add(
                Kelvane::TextLabel("Line " + std::to_string(i), Kelvane::Color(200, 200, 200, 255), 0));
    }

    std::vector<Kelvane::QueuedQuad> logGlyphs() const
    {
        return quadsIn(renderer.fonts.at(8)->texture(), 5.35f, 5.45f);
    }

    // Pointer at an interface point (y upwards).
    void pointAt(glm::vec2 at) { input.pointer = {at.x, static_cast<float>(settings.resolution.y) - at.y}; }
};

TEST_F(DrawMessageLogTest, ThePanelKeepsLeftOfTheCentredActionBar)
{
    // The left edge and the height stay the same in each case; the width alone gives way as the
    // window narrows.
    const struct
    {
        glm::ivec2 window;
        float scaling;
        float width;
    } cases[] = {
        {{1920, 1080}, 3.0f, 498.0f},
        {{1280, 720}, 2.0f, 210.0f},
        // Too narrow for the panel: it shrinks to nothing rather than below it.
        {{800, 600}, 2.0f, 0.0f},
    };
    for (const auto& c : cases) {
        settings.resolution = c.window;
        settings.scaling = c.scaling;
        DrawMessageLog log(manager);
        EXPECT_TRUE(rectNear(log.panel, 20.0f, 0.0f, c.width, 204.0f)) << c.window.x;
    }
    settings.resolution = {1920, 1080};
    settings.scaling = 3.0f;
    DrawMessageLog log(manager);
    // The tabs stand on the panel's upper edge at 204, with a gap of 2 between them: 24 + 108 + 2
    // = 134.
    EXPECT_TRUE(rectNear(log.firstTab, 24.0f, 204.0f, 108.0f, 28.0f));
    EXPECT_TRUE(rectNear(log.secondTab, 134.0f, 204.0f, 108.0f, 28.0f));
}

TEST_F(DrawMessageLogTest, TheNewestLinesFillTheTextAreaAndNothingOutsideIsQueued)
{
    // Untitled tabs, so that every glyph of the font is the log's.
    messages.messages[194].text.clear();
    messages.messages[180].text.clear();
    DrawMessageLog log(manager);
    // Far more lines than 177 pixels can hold, so some must be cut off and the scroll range has to
    // be above zero.
    addLines(40);
    log.drawUI(renderer);
    EXPECT_EQ(quadsIn(hudImage(77), 4.99f, 5.01f).size(), 1u);
    const auto glyphs = logGlyphs();
    ASSERT_FALSE(glyphs.empty());
    // The text area: (38, 12), 468 x 177.
    for (const Kelvane::QueuedQuad& glyph : glyphs) {
        EXPECT_GE(glyph.destination.x(), 38.0f);
        EXPECT_GE(glyph.destination.y(), 12.0f);
        EXPECT_LE(glyph.destination.x() + glyph.destination.width, 38.0f + 468.0f);
        // The small allowance is for float rounding at the upper edge, 12 + 177 = 189.
        EXPECT_LE(glyph.destination.y() + glyph.destination.height, 12.0f + 177.0f + 1e-3f);
    }
    EXPECT_GT(log.scroll.range, 0.0f);
}

TEST_F(DrawMessageLogTest, ANewLineBringsAScrolledViewBackToTheNewest)
{
    DrawMessageLog log(manager);
    addLines(40);
    log.drawUI(renderer);
    // Stands for a view the player has scrolled. A draw without new lines must leave it alone, and
    // the single line added later sends it back to 0.
    log.scroll.offset = 30.0f;
    log.drawUI(renderer);
    EXPECT_EQ(log.scroll.offset, 30.0f);
    ASSERT_GE(renderer.texts.size(), 2u);
    EXPECT_EQ(renderer.texts[0].text, "Messages");
    // The first tab spans 24 to 132 and 204 to 232, so its middle is (78, 218); the text is
    // lowered by half the font height and rounded down to a whole pixel.
    EXPECT_EQ(renderer.texts[0].position, glm::vec2(78.0f, std::floor(218.0f - renderer.getFontHeight() / 2.0f)));
    EXPECT_EQ(renderer.texts[1].text, "Events");
    addLines(1);
    log.drawUI(renderer);
    EXPECT_EQ(log.scroll.offset, 0.0f);
}

TEST_F(DrawMessageLogTest, TabsSwitchOnlyToTheOtherLogAndClaimThePointer)
{
    DrawMessageLog log(manager);
    // Inside the first tab, which is active from the start. In a window 1080 high the pointer is
    // stored as y = 870, counted from the top.
    pointAt({30.0f, 210.0f});
    input.pressKey(1);
    log.input();
    // The active tab is neither hovered nor chosen again.
    EXPECT_EQ(log.hoveredTab, -1);
    EXPECT_EQ(log.tabImage(0), 80);
    EXPECT_FALSE(map.mouseOverInterface);

    // A real tile is set first, so that finding noPosition afterwards shows the tab took the
    // pointer from the map.
    map.mouseTile = {3, 3, 0};
    // The key is still down from before, so moving onto the second tab is enough to choose it.
    pointAt({140.0f, 210.0f});
    log.input();
    EXPECT_EQ(log.activeTab, 1);
    EXPECT_EQ(log.hoveredTab, 1);
    EXPECT_EQ(log.tabImage(0), 78);
    EXPECT_EQ(map.mouseTile, Kelvane::noPosition);
    // The click is left for the systems after the log.
    EXPECT_TRUE(input.isKeyPressed(1));
}

TEST_F(DrawMessageLogTest, TheWorldMapViewHidesThePanel)
{
    DrawMessageLog log(manager);
    addLines(5);
    manager.getComponent<Player>(player).state = 31;
    log.drawUI(renderer);
    EXPECT_TRUE(renderer.queuedQuads().empty());
}

} // namespace
