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

TEST_F(MessageLogDrawing, TheNewestLinesDrawAsOneBlockRisingWithItsHeight)
{
    addLines(80);
    const float height = log.draw(renderer, {10.0f, 20.0f}, area, 7, 5.4f, Kelvane::WHITE);
    ASSERT_EQ(renderer.blocks.size(), 1u);
    const BlockRecordingRenderer::Block& block = renderer.blocks[0];
    EXPECT_EQ(block.text, log.blockText());
    EXPECT_EQ(block.text.find("]30["), std::string::npos) << "only the newest 50";
    EXPECT_NE(block.text.find("]line 31["), std::string::npos);
    EXPECT_EQ(block.wrapWidth, 300);
    EXPECT_FLOAT_EQ(block.depth, 5.4f);
    EXPECT_EQ(block.pointer, glm::vec2(-1.0f, -1.0f));
    EXPECT_GT(height, 49.0f * static_cast<float>(renderer.getFontHeight()));
    EXPECT_FLOAT_EQ(block.position.x, 10.0f);
    EXPECT_FLOAT_EQ(block.position.y, 20.0f + height - static_cast<float>(renderer.getFontHeight()) - 7.0f);
    EXPECT_FALSE(renderer.queuedQuads().empty());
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
    Kelvane::parseMarkup(shown, Kelvane::WHITE, colors, links);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(shown, name + " arrives.");
}

} // namespace
