/*
 * Compares what a message log draws inside a clipped area with the same text drawn as one full
 * block, then checks an empty log and an escaped name. The recording renderer notes the arguments
 * of drawTextAt and passes the call on to the real one, so a test can look both at the text handed
 * over and at the quads queued from it. The fixture opens a frame before each test, and the
 * scrolling test calls begin again ahead of each draw it compares.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/text/TextTestSupport.h"
#include "data/texts/MessageLog.h"

namespace {

// Keeps what each drawTextAt call was given.
class BlockRecordingRenderer : public Kelvane::Renderer
{
  public:
    Kelvane::Rect drawTextAt(Kelvane::TextLabel& label, glm::vec2 position, const Kelvane::Rect& clip,
                             float depth, glm::vec2 pointer) override
    {
        // Recorded before the base call, because that call receives the label by non-const
        // reference.
        blocks.push_back({label.text, position, depth, label.wrapWidth, pointer});
        return Renderer::drawTextAt(label, position, clip, depth, pointer);
    }

    struct Block
    {
        std::string text;
        glm::vec2 position;
        float depth;
        int wrapWidth;
        glm::vec2 pointer;
    };
    std::vector<Block> blocks;
};

class MessageLogDrawing : public RecordingGpuTest
{
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so nothing is drawn without
        // the font.
        ASSERT_TRUE(std::filesystem::exists(dejaVuPath)) << "install fonts-dejavu-core";
        renderer.initShaders();
        renderer.initSpriteBatch();
        renderer.loadFont(0, dejaVuPath, 16);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 800.0f, 600.0f));
    }

    void addLines(int count)
    {
        for (int i = 1; i <= count; ++i)
            log.add(Kelvane::TextLabel("line " + std::to_string(i), Kelvane::Color(200, 200, 200, 255), 0));
    }

    BlockRecordingRenderer renderer;
    MessageLog log;
    const Kelvane::Rect area{10.0f, 20.0f, 300.0f, 200.0f};
};

bool sameRect(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width == b.width && a.height == b.height;
}

bool sameQuads(const std::vector<Kelvane::QueuedQuad>& a, const std::vector<Kelvane::QueuedQuad>& b)
{
    // With both end iterators given, std::equal returns false for lists of different length. Order
    // counts, and floats are compared exactly, without tolerance.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.texture == y.texture && sameRect(x.destination, y.destination) && sameRect(x.uv, y.uv) &&
               x.depth == y.depth && x.color == y.color;
    });
}

TEST_F(MessageLogDrawing, OnlyTheLinesReachingTheAreaDrawAndTheyLookAsTheWholeBlockClipped)
{
    addLines(80);
    // One line long enough to wrap, so that a line of several rows meets the area's edge as it scrolls.
    log.add(Kelvane::TextLabel(std::string(40, 'w') + " " + std::string(40, 'w'), Kelvane::WHITE, 0));
    addLines(3);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const struct
    {
        int scroll;
        const char* newestShown;
        const char* olderHidden;
    } cases[] = {
        {0, "]line 3[", "]line 60["},
        {7, "]line 3[", "]line 60["},
        // Scrolled back a long way: the newest lines are below the area.
        {static_cast<int>(20.0f * lineHeight), "]line 60[", "]line 3["},
    };
    for (const auto& c : cases) {
        renderer.blocks.clear();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 800.0f, 600.0f));
        const float height = log.draw(renderer, {10.0f, 20.0f}, area, c.scroll, 5.4f, Kelvane::WHITE);
        // Copied, since the frame begun below for the reference block reuses the same renderer.
        const std::vector<Kelvane::QueuedQuad> drawn = renderer.queuedQuads();
        ASSERT_EQ(renderer.blocks.size(), 1u) << c.scroll;
        const BlockRecordingRenderer::Block block = renderer.blocks[0];
        EXPECT_EQ(block.wrapWidth, 300);
        EXPECT_FLOAT_EQ(block.depth, 5.4f);
        EXPECT_EQ(block.pointer, glm::vec2(-1.0f, -1.0f));
        EXPECT_NE(block.text.find(c.newestShown), std::string::npos) << c.scroll << ": " << block.text;
        EXPECT_EQ(block.text.find(c.olderHidden), std::string::npos) << c.scroll << ": " << block.text;
        EXPECT_LT(block.text.size(), log.blockText().size() / 3);

        // The newest 50 lines as one block: its height, and its glyphs inside the area.
        Kelvane::TextLabel whole(log.blockText(), Kelvane::WHITE, 0);
        whole.wrapWidth = 300;
        EXPECT_EQ(whole.text.find("]line 30["), std::string::npos) << "only the newest 50";
        const float wholeHeight = renderer.measureText(whole).y;
        EXPECT_FLOAT_EQ(height, wholeHeight);
        // Fifty lines of one row each would stay under this height, so passing it shows that the
        // long line was wrapped.
        EXPECT_GT(height, 51.0f * lineHeight);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 800.0f, 600.0f));
        // The qualified call skips the recording override. The y given is that of the first row:
        // one line height below the block's top, which puts the last row at y 20 when scroll is 0.
        // A larger scroll lowers the block, so the newest rows leave the area at the bottom.
        renderer.Renderer::drawTextAt(whole, {10.0f, 20.0f + wholeHeight - lineHeight - static_cast<float>(c.scroll)},
                                      area, 5.4f, {-1.0f, -1.0f});
        const std::vector<Kelvane::QueuedQuad> clipped = renderer.queuedQuads();
        ASSERT_FALSE(clipped.empty());
        EXPECT_TRUE(sameQuads(drawn, clipped)) << c.scroll << ": " << drawn.size() << " vs " << clipped.size();
    }
}

TEST_F(MessageLogDrawing, AnEmptyLogDrawsNothing)
{
    EXPECT_EQ(log.draw(renderer, {10.0f, 20.0f}, area, 0, 5.4f, Kelvane::WHITE), 0.0f);
    EXPECT_TRUE(renderer.blocks.empty());
    EXPECT_TRUE(renderer.queuedQuads().empty());
}

TEST_F(MessageLogDrawing, AnEscapedNameDrawsAsWrittenAndOpensNoLink)
{
    const std::string name = "[link=webLink@http://x.example]Bob[/link]";
    log.add(Kelvane::TextLabel(Kelvane::escapeMarkup(name) + " arrives.", Kelvane::WHITE, 0));
    log.draw(renderer, {0.0f, 0.0f}, area, 0, 1.0f, Kelvane::WHITE);

    Kelvane::TextLabel block(log.blockText(), Kelvane::WHITE, 0);
    std::string shown = block.text;
    Kelvane::ColorRanges colors;
    std::vector<Kelvane::TextLink> links;
    // Parsing rewrites shown in place: the colour tags that blockText added disappear, while the
    // escaped brackets come back as plain characters.
    Kelvane::parseMarkup(shown, Kelvane::WHITE, colors, links);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(shown, name + " arrives.");
}

} // namespace
