/*
 * Checks the renderer's text calls: measuring, caret placement, hit testing, drawing and loading
 * fonts into numbered slots. The fixture loads one font into slot 0 and opens a sprite batch, so
 * the drawing test can read back the queued quads. Expected sizes are mostly summed from the
 * loaded font's own advances and line height. Caret positions go down into negative y, while hit
 * testing takes and returns y growing downwards.
 */
#include "TextTestSupport.h"

#include "Kelvane/render/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>

using Kelvane::Color;
using Kelvane::TextLabel;

namespace {

class RendererTextTest : public RecordingGpuTest
{
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its font.
        ASSERT_TRUE(std::filesystem::exists(dejaVuPath)) << "install fonts-dejavu-core";
        renderer.loadFont(0, dejaVuPath, 16);
        // The batch has to be set up before the spriteBatch pointer is followed on the next line.
        renderer.initSpriteBatch();
        renderer.spriteBatch->begin();
    }

    // Takes a single byte, so it suits ASCII characters only.
    float advance(char c) { return renderer.getCurrentFont().byteAdvance(c); }
    float lh() { return static_cast<float>(renderer.getFontHeight()); }

    Kelvane::Renderer renderer;
};

} // namespace

TEST_F(RendererTextTest, MeasuresWrappedText)
{
    // An empty label has no height either, not the height of one blank line.
    EXPECT_EQ(renderer.measureText(TextLabel()), glm::vec2(0.0f, 0.0f));
    // The width is that of the widest line, here "cde", and the height counts both lines.
    const glm::vec2 size = renderer.measureText(TextLabel("ab\ncde", Color(), 0));
    EXPECT_FLOAT_EQ(size.x, advance('c') + advance('d') + advance('e'));
    EXPECT_FLOAT_EQ(size.y, 2 * lh());

    TextLabel wrapped("[color=255,0,0]abcdef[/color]", Color(), 0);
    // wrapWidth is an integer, so the width is rounded up; rounding down could leave too little
    // room for "abc". The six letters then fill two lines, and tags counted as text would add
    // more.
    wrapped.wrapWidth = static_cast<int>(std::ceil(advance('a') + advance('b') + advance('c')));
    EXPECT_FLOAT_EQ(renderer.measureText(wrapped).y, 2 * lh());
}

TEST_F(RendererTextTest, MeasuresTextAsItIsDrawn)
{
    // Tags take no room in a marked-up label, wrapped or not; with the mark-up off they are characters.
    struct Case
    {
        const char* name;
        std::string text;
        bool markup;
        std::string drawn;
    };
    const Case cases[] = {
        {"span without wrapping", "[color=255,0,0]abc[/color]", true, "abc"},
        {"link without wrapping", "[link=webLink@https://x.org]go[/link]!", true, "go!"},
        {"mark-up off", "[color=255,0,0]abc", false, "[color=255,0,0]abc"},
        {"escaped bracket", "[[x]", true, "[x]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLabel label(c.text, Color(255, 255, 255, 255), 0);
        label.parseMarkup = c.markup;
        const float drawnWidth = renderer.getCurrentFont().measureLine(c.drawn, 0, c.drawn.size());
        EXPECT_FLOAT_EQ(renderer.measureText(label).x, drawnWidth);
        // Index 99 lies past the end, so the caret stops after the last character and its x is the
        // full drawn width.
        EXPECT_EQ(renderer.caretPosition(label, 99).x, drawnWidth);
    }

    TextLabel typed("[[ab", Color(), 0);
    typed.parseMarkup = false;
    typed.wrapWidth = 1000;
    // With the mark-up off, "[[" stays two characters and index 4 maps to itself. Folding the pair
    // into one bracket would shift it.
    EXPECT_EQ(renderer.unwrappedIndex(typed, 4), 4);
}

TEST_F(RendererTextTest, CaretHitTestAndUnwrappedIndex)
{
    const TextLabel label("ab\ncd", Color(), 0);
    // Index 3 is the "c" after the break, so the caret starts the second line. Index 2 still
    // belongs to the end of the first line.
    EXPECT_EQ(renderer.caretPosition(label, 3), glm::vec2(0.0f, -lh()));
    EXPECT_EQ(renderer.caretPosition(label, 2), glm::vec2(advance('a') + advance('b'), 0.0f));
    EXPECT_EQ(renderer.caretPosition(label, 99), renderer.caretPosition(label, 5)); // clamped to the text

    // The result holds the caret's x, the lower edge of its line and the text index. A point far
    // to the right snaps to the end of its line, index 2.
    const glm::vec3 end = renderer.hitTestText(label, {500.0f, 1.0f});
    EXPECT_EQ(end, glm::vec3(advance('a') + advance('b'), lh(), 2.0f));
    // A point below the text falls to the last line. One pixel past "c" is nearest to the gap
    // after it, which is index 4.
    const glm::vec3 second = renderer.hitTestText(label, {advance('c') + 1.0f, lh() * 5});
    EXPECT_EQ(second, glm::vec3(advance('c'), 2 * lh(), 4.0f));
    EXPECT_EQ(renderer.hitTestText(label, {-5.0f, -5.0f}), glm::vec3(0.0f, lh(), 0.0f));

    TextLabel wrapped("hello world abcdef", Color(), 0);
    wrapped.wrapWidth = static_cast<int>(std::ceil(advance('h') * 7));
    EXPECT_EQ(renderer.unwrappedIndex(wrapped, 8), 8); // a space turned line break is no insertion
    TextLabel forced("abcdef", Color(), 0);
    forced.wrapWidth = static_cast<int>(std::ceil(advance('a') + advance('b') + advance('c')));
    // Wrapping gives "abc" and "def" with an added break at index 3. Index 6 is the "f" there and
    // 5 in the original; an index past the end gives the original length.
    EXPECT_EQ(renderer.unwrappedIndex(forced, 6), 5);
    EXPECT_EQ(renderer.unwrappedIndex(forced, 100), 6);
}

TEST_F(RendererTextTest, DrawTextFloorsPositionAndPulses)
{
    renderer.setFontColors(Color(1, 1, 1, 255), Color(2, 2, 2, 255));
    EXPECT_EQ(renderer.getCurrentFont().hoverLinkColor, Color(2, 2, 2, 255));
    TextLabel label("x", Color(255, 255, 255, 255), 0);
    label.pulseAmplitude = 50.0;
    // Both coordinates are floored: 10.7 becomes 10, where rounding would give 11.
    const Kelvane::Rect r = renderer.drawText(label, {10.7f, 20.2f}, 3.0f);
    EXPECT_EQ(r.x(), 10.0f);
    EXPECT_EQ(r.y(), 20.0f);
    EXPECT_NEAR(label.pulsePhase, 4.81, 1e-12);
    const auto q = renderer.queuedQuads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].destination.x(), 10.0f);
    // The label's alpha is read after the draw, so the quad must carry the value the label holds
    // by then.
    EXPECT_EQ(q[0].color.a, label.color.a);

    renderer.drawTextAt(label, {0.0f, 0.0f}, Kelvane::Rect(1000.0f, 1000.0f, 5.0f, 5.0f), 1.0f);
    EXPECT_EQ(renderer.queuedQuads().size(), 1u); // clipped away

    // The batch has not been restarted, so the atlas quad is added behind the glyph and is the
    // last one.
    renderer.drawFontAtlas();
    const auto atlas = renderer.queuedQuads().back();
    EXPECT_TRUE(rectNear(atlas.destination, 300.0f, 0.0f, 512.0f, 128.0f));
    EXPECT_EQ(atlas.texture, renderer.getCurrentFont().texture());
    EXPECT_EQ(atlas.depth, 10000.0f);
}

TEST_F(RendererTextTest, FontRegistry)
{
    Kelvane::SpriteFont* first = &renderer.getCurrentFont();
    // Loading the same file at the same size into a filled slot keeps the font object, while
    // another size takes effect. The saved pointer is compared only before the size changes.
    renderer.loadFont(0, dejaVuPath, 16);
    EXPECT_EQ(&renderer.getCurrentFont(), first);
    renderer.loadFont(0, dejaVuPath, 20);
    EXPECT_EQ(renderer.getCurrentFont().pointSize(), 20);

    const auto previous = std::filesystem::current_path();
    const auto folder = std::filesystem::temp_directory_path() / "kelvane_renderer_text_test";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    // Slot 7 holds no font, and the current slot must stay 0. The call runs in a folder of its
    // own, so relative paths resolve there; the old working directory is restored before that
    // folder is deleted.
    renderer.setCurrentFont(7);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(renderer.currentFont, 0);

    // With no font loaded, asking for a height throws instead of returning zero.
    Kelvane::Renderer empty;
    EXPECT_THROW(empty.getFontHeight(), std::out_of_range);
}
