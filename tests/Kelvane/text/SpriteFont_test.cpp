/*
 * Builds fonts from DejaVu files and checks their glyph tables, texture lifetime, byte widths,
 * wrapping and the quads that drawing queues. The atlas tests read the recorded texture uploads,
 * while the drawing fixture adds a sprite batch whose quads are read back in drawing order. Most
 * expected positions are summed from the font's own advances, so they do not depend on exact pixel
 * sizes. Wrapping and drawing refill the font's list of links, and a test that draws again first
 * calls batch.begin() to start with an empty queue.
 */
#include "TextTestSupport.h"

#include "Kelvane/render/QueuedQuad.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/SpriteBatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using Kelvane::Color;
using Kelvane::Rect;

namespace {

const Color red(255, 0, 0, 255);
// The link and hover colours differ from each other and from red and white, so a quad's colour
// shows which rule chose it.
const Color linkColor(0, 0, 200, 255);
const Color hoverColor(200, 200, 0, 255);

} // namespace

TEST(SpriteFont, CharacterListHoldsEveryGroup)
{
    const auto list = Kelvane::SpriteFont::characterList();
    EXPECT_EQ(list.size(), 334u);
    EXPECT_EQ(list.front(), " ");
    // This is the Greek capital alpha, not the Latin A. It follows the 95 printable ASCII
    // characters, which fill indexes 0 to 94.
    EXPECT_EQ(list[95], "Α");
    EXPECT_EQ(list.back(), "я");
}

TEST_F(FontTest, BuildsAtlasAndGlyphTables)
{
    // The count is one above the 334 listed characters, and the array holds one entry more again.
    // The extra entries are 334, which has no width, and 335, which takes its size from the space.
    EXPECT_EQ(font.glyphCount(), 335);
    ASSERT_EQ(font.glyphArray().size(), 336u);
    EXPECT_GT(font.lineHeight(), 0);
    ASSERT_EQ(gpu.textures.count(font.texture()), 1u);
    const auto& upload = gpu.textures.at(font.texture());
    EXPECT_EQ(upload.width, font.atlasWidth());
    EXPECT_EQ(upload.height, font.atlasHeight());
    for (int side : {upload.width, upload.height}) {
        EXPECT_LE(side, 4096);
        // A power of two shares no bit with the number below it: 512 & 511 is 0, while 96 & 95 is
        // 64.
        EXPECT_EQ(side & (side - 1), 0) << side;
    }
    // Every glyph lies inside the atlas, its texture rectangle matching its pixels.
    for (int i = 0; i < font.glyphCount() - 1; ++i) {
        // The loop ends before entry 334, so it covers the listed characters and leaves out the
        // two extra entries.
        const Kelvane::CharGlyph& g = font.glyphArray()[static_cast<std::size_t>(i)];
        EXPECT_GE(g.pixelX, 2);
        EXPECT_LE(g.pixelX + g.pixelWidth, upload.width);
        EXPECT_LE(g.pixelY + g.pixelHeight, upload.height);
        EXPECT_FLOAT_EQ(g.textureRect.x(), float(g.pixelX) / upload.width);
    }
    EXPECT_EQ(font.glyphArray()[334].size.x, 0.0f);
    const Kelvane::CharGlyph& fallback = font.glyphArray()[335];
    EXPECT_EQ(fallback.size, font.glyphArray()[0].size);
    EXPECT_EQ(font.glyphFor(" ")->textureRect.width, fallback.textureRect.width);
    // Some glyph pixels were written.
    int lit = 0;
    // Pixels take four bytes with alpha last, so starting at 3 and stepping by 4 reads alpha
    // alone.
    for (std::size_t i = 3; i < upload.pixels.size(); i += 4)
        lit += upload.pixels[i] != 0;
    EXPECT_GT(lit, 100);
}

TEST_F(FontTest, AtlasIsReadPixelForPixelAndFreedWhenReplacedOrDisposed)
{
    using Names = std::set<std::uint32_t>;
    // Comparing the whole set of live names catches both a texture left behind and one freed too
    // early.
    ASSERT_EQ(gpu.liveTextures, Names{font.texture()});
    EXPECT_EQ(gpu.textures.at(font.texture()).layout, Kelvane::TextureLayout::ClampSingleLevel);

    // Initialising a font that already has an atlas must free the old texture, leaving one live
    // name.
    font.init(dejaVuPath, 20);
    EXPECT_EQ(gpu.liveTextures, Names{font.texture()});
    {
        Kelvane::Renderer renderer;
        renderer.loadFont(3, dejaVuPath, 16);
        // The second load replaces the font in slot 3, so the first one's texture must be gone.
        // When the scope ends, the renderer must free the remaining one.
        renderer.loadFont(3, dejaVuPath, 24);
        EXPECT_EQ(gpu.liveTextures, (Names{font.texture(), renderer.fonts.at(3)->texture()}));
    }
    EXPECT_EQ(gpu.liveTextures, Names{font.texture()});

    font.dispose();
    // A second dispose must do nothing. The name is already 0, and the count of deletes on dead
    // names checks that no texture was freed twice.
    font.dispose();
    EXPECT_EQ(font.texture(), 0u);
    EXPECT_TRUE(gpu.liveTextures.empty());
    EXPECT_EQ(gpu.deletesOfDeadNames, 0);
}

// A font asked for again, by another renderer or a later screen, is the same atlas in its own texture;
// a font file replaced under the same name, or the same file at another size, is not.
TEST_F(FontTest, FontAskedForAgainMatchesAndAChangedFileIsBuiltAnew)
{
    // The process id in the folder name keeps test runs at the same time from overwriting each
    // other's font file.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("sprite_font_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "face.ttf").string();
    // The font is copied because the test later overwrites it, and the installed file must stay as
    // it is.
    std::filesystem::copy_file(dejaVuPath, path, std::filesystem::copy_options::overwrite_existing);

    auto widths = [](const Kelvane::SpriteFont& f) {
        std::vector<float> out;
        for (const Kelvane::CharGlyph& g : f.glyphArray())
            out.push_back(g.size.x);
        return out;
    };
    Kelvane::SpriteFont first;
    ASSERT_TRUE(first.init(path, 16));
    Kelvane::SpriteFont again;
    ASSERT_TRUE(again.init(path, 16));
    // The two fonts have equal pixels but separate textures, so freeing one leaves the other
    // usable.
    EXPECT_NE(again.texture(), first.texture());
    EXPECT_EQ(gpu.textures.at(again.texture()).pixels, gpu.textures.at(first.texture()).pixels);
    EXPECT_EQ(widths(again), widths(first));
    EXPECT_EQ(again.lineHeight(), first.lineHeight());
    // This letter belongs to the Cyrillic group late in the list, so its place in the atlas also
    // depends on the glyphs packed before it.
    EXPECT_EQ(again.glyphFor("ж")->textureRect.x(), first.glyphFor("ж")->textureRect.x());
    // The same atlas as a font built in a fresh object of the original file.
    EXPECT_EQ(widths(again), widths(font));

    Kelvane::SpriteFont larger;
    ASSERT_TRUE(larger.init(path, 20));
    EXPECT_GT(larger.glyphFor("W")->size.x, first.glyphFor("W")->size.x);

    // A wider face copied over the old file.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", path,
                               std::filesystem::copy_options::overwrite_existing);
    Kelvane::SpriteFont replaced;
    // Path and size are the same as for the first font, so a result remembered by those two alone
    // would bring back the old face.
    ASSERT_TRUE(replaced.init(path, 16));
    // In a monospaced face "i" and "W" are equally wide, which shows that the new file was read.
    EXPECT_EQ(replaced.glyphFor("i")->size.x, replaced.glyphFor("W")->size.x);
    EXPECT_NE(replaced.glyphFor("i")->size.x, first.glyphFor("i")->size.x);
    std::filesystem::remove_all(folder);
}

TEST_F(FontTest, LargeFontHasWhiteBlockAtOrigin)
{
    Kelvane::SpriteFont big;
    big.init(dejaVuPath, 32);
    const auto& upload = gpu.textures.at(big.texture());
    const int w = upload.width, h = upload.height;
    // Rows are counted from the bottom but stored from the top, so row 0 is the last one in the
    // buffer. The final 3 picks the alpha byte.
    auto alpha = [&](int column, int rowFromBottom) {
        return upload.pixels[(static_cast<std::size_t>(h - 1 - rowFromBottom) * w + column) * 4 + 3];
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(alpha(c, r), 255) << c << "," << r;
    // Together with its neighbour below, this check fixes the opaque block at exactly 3 by 3
    // pixels: column 3 and row 3 are already clear.
    EXPECT_EQ(alpha(3, 0), 0);
    EXPECT_EQ(alpha(0, 3), 0);
    // The last glyph entry takes its texture width from that block, three pixels out of the atlas
    // width.
    EXPECT_FLOAT_EQ(big.glyphArray()[335].textureRect.width, 3.0f / w);
    EXPECT_EQ(big.glyphArray()[0].pixelX, 4); // the gap is a point size of 32 over 8
}

TEST_F(FontTest, SpacesDrawFromTransparentPixels)
{
    // Size 32 matters here because that atlas has the opaque block at its origin, which a space
    // must not pick up.
    for (int pointSize : {12, 16, 32}) {
        SCOPED_TRACE(pointSize);
        Kelvane::SpriteFont sized;
        sized.init(dejaVuPath, pointSize);
        const auto& upload = gpu.textures.at(sized.texture());
        const Rect uv = sized.glyphFor(" ")->textureRect;
        const int w = upload.width, h = upload.height;
        // Every texel the space's texture rectangle touches, edges included.
        const int firstColumn = static_cast<int>(uv.x() * w),
                  lastColumn = static_cast<int>((uv.x() + uv.width) * w);
        const int firstRow = static_cast<int>(uv.y() * h),
                  lastRow = static_cast<int>((uv.y() + uv.height) * h);
        // A rectangle that ends on the atlas edge gives an index equal to the width or height, one
        // past the last pixel, so both loops are cut to the last valid one.
        for (int row = firstRow; row <= std::min(lastRow, h - 1); ++row)
            for (int column = firstColumn; column <= std::min(lastColumn, w - 1); ++column)
                EXPECT_EQ(upload.pixels[(static_cast<std::size_t>(h - 1 - row) * w + column) * 4 + 3], 0)
                    << column << "," << row;
    }
}

TEST_F(FontTest, MeasuresByteByByte)
{
    const float space = advance(" ");
    EXPECT_FLOAT_EQ(font.byteAdvance('A'), advance("A"));
    // Bytes from 32 up index the character list directly: 127 - 32 is 95, the Greek alpha.
    EXPECT_FLOAT_EQ(font.byteAdvance('\x7f'), advance("Α"));
    EXPECT_FLOAT_EQ(font.byteAdvance('\n'), space);
    // "é" is two bytes in UTF-8 and each byte outside the direct range measures as a space, so the
    // result is two spaces rather than the width of its glyph.
    EXPECT_FLOAT_EQ(width("é"), 2 * space);
    EXPECT_FLOAT_EQ(width("ab"), advance("a") + advance("b"));
}

TEST_F(FontTest, WrapsAtSpacesAndBreaksLongWords)
{
    struct Case
    {
        const char* name;
        std::string text;
        float wrap;
        std::string expected;
    };
    const float space = advance(" ");
    // A break at a space replaces it and keeps the length, while a break inside a long word adds a
    // character. In the last case three spaces of room hold one "é" and half of the next, as each
    // byte measures as one space; the break must go back to the start of that character.
    const std::vector<Case> cases = {
        {"no wrap width", "hello world", 0.0f, "hello world"},
        {"fits", "hello world", width("hello world"), "hello world"},
        {"at the space", "hello world", width("hello w"), "hello\nworld"},
        {"long word", "abcdef", width("abc") + 0.5f, "abc\ndef"},
        {"word then long word", "ab cdefgh", width("cde") + 0.5f, "ab\ncde\nfgh"},
        {"narrower than a character", "abc", 1.0f, "a\nb\nc"},
        {"existing breaks reset the line", "aa\naa", width("aa"), "aa\naa"},
        {"never inside a character", "ééé", 3 * space, "é\né\né"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        font.wrapText(text, static_cast<int>(std::ceil(c.wrap)), Kelvane::WHITE, false);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(FontTest, WrappingMovesLinkAndColourPositions)
{
    std::string text = "[color=255,0,0]ab[/color][link=worldMap@1]cdef[/link]";
    // Without tags the text is "abcdef", with the colour ending at 2 and the link on 2 to 5. The
    // break added at index 3 pushes the link's last position to 6, while positions before it stay.
    font.wrapText(text, static_cast<int>(width("abc")), Kelvane::WHITE, true);
    EXPECT_EQ(text, "abc\ndef");
    ASSERT_EQ(font.links.size(), 1u);
    EXPECT_EQ(font.links[0].first, 2);
    EXPECT_EQ(font.links[0].last, 6);
    EXPECT_EQ(font.colorRanges.at(0), red);
    EXPECT_EQ(font.colorRanges.at(2), Kelvane::WHITE);
}

class FontDrawTest : public FontTest
{
  protected:
    void SetUp() override
    {
        // The override replaces the base version, so it has to call it to get the font ready
        // before its colours are set.
        FontTest::SetUp();
        batch.init();
        batch.begin();
        font.linkColor = linkColor;
        font.hoverLinkColor = hoverColor;
    }

    // The defaults switch the optional limits off: the lower limit lies far below any text used
    // here, and an empty clip rectangle cuts nothing.
    Rect draw(const std::string& text, glm::vec2 at, int alignment = 0, int wrap = 0, float scroll = 0.0f,
              float lower = -1e6f, const Rect& clip = Rect(), glm::vec2 mouse = {-1.0f, -1.0f},
              Color color = Kelvane::WHITE)
    {
        return font.draw(batch, text, at, 5.0f, color, alignment, wrap, scroll, lower, true, clip, mouse);
    }

    std::vector<Kelvane::QueuedQuad> quads() const { return Kelvane::queuedQuads(batch); }

    Kelvane::SpriteBatch batch;
};

TEST_F(FontDrawTest, QueuesOneQuadPerCharacterInItsColour)
{
    draw("[color=255,0,0]red[/color] plain", {10.0f, 100.0f}, 0, 0, 0.0f, -1e6f, Rect(), {-1.0f, -1.0f},
         Color(255, 255, 255, 100));
    const auto q = quads();
    // The space queues a quad too, so the nine characters of "red plain" give nine quads.
    ASSERT_EQ(q.size(), 9u);
    float x = 10.0f;
    const std::string drawn = "red plain";
    for (std::size_t i = 0; i < q.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* glyph = font.glyphFor(std::string(1, drawn[i]));
        EXPECT_TRUE(rectNear(q[i].destination, x, 100.0f, glyph->size.x, glyph->size.y));
        EXPECT_EQ(q[i].texture, font.texture());
        EXPECT_EQ(q[i].depth, 5.0f);
        // The tag names no alpha, so the red letters take 100 from the label's colour.
        EXPECT_EQ(q[i].color, i < 3 ? Color(255, 0, 0, 100) : Color(255, 255, 255, 100));
        x += glyph->size.x;
    }
}

TEST_F(FontDrawTest, HoveredLinkTakesHoverColour)
{
    draw("go [link=worldMap@1*2*3]Oslo[/link]", {0.0f, 50.0f});
    ASSERT_EQ(font.links.size(), 1u);
    ASSERT_EQ(font.links[0].rects.size(), 4u);
    EXPECT_FALSE(font.links[0].hovered);
    EXPECT_EQ(quads()[3].color, linkColor);
    EXPECT_EQ(quads()[0].color, Kelvane::WHITE);

    // The rectangle is copied because the next draw rebuilds the links that hold it.
    const Rect first = font.links[0].rects[0];
    batch.begin();
    // The mouse lies on the first letter only, yet all four letters must change colour.
    draw("go [link=worldMap@1*2*3]Oslo[/link]", {0.0f, 50.0f}, 0, 0, 0.0f, -1e6f, Rect(), first.center());
    EXPECT_TRUE(font.links[0].hovered);
    const auto q = quads();
    for (std::size_t i = 3; i < 7; ++i)
        EXPECT_EQ(q[i].color, hoverColor);
    EXPECT_EQ(q[2].color, Kelvane::WHITE);
}

TEST_F(FontDrawTest, ATextDrawnAgainTakesItsNewColourAndWidth)
{
    const std::string text = "[link=worldMap@1]ab[/link] cd";
    for (int time = 0; time < 2; ++time) {
        batch.begin();
        draw(text, {0.0f, 100.0f});
        ASSERT_EQ(font.links.size(), 1u);
        // Two rectangles after both rounds show that a repeated draw starts the list afresh
        // instead of adding to it.
        EXPECT_EQ(font.links[0].rects.size(), 2u) << time;
        EXPECT_EQ(quads().back().color, Kelvane::WHITE);
    }

    batch.begin();
    // The text is the same but the default colour is new. Only characters outside the link follow
    // it; the link keeps its own colour.
    draw(text, {0.0f, 100.0f}, 0, 0, 0.0f, -1e6f, Rect(), {-1.0f, -1.0f}, red);
    EXPECT_EQ(quads().back().color, red);
    EXPECT_EQ(quads().front().color, linkColor);

    batch.begin();
    // The width has room for "ab c" but not for the "d", so "cd" moves down one line although the
    // same text was drawn unwrapped before.
    draw(text, {0.0f, 100.0f}, 0, static_cast<int>(std::ceil(width("ab c"))));
    EXPECT_FLOAT_EQ(quads().back().destination.y(), 100.0f - static_cast<float>(font.lineHeight()));
}

TEST_F(FontDrawTest, LinkSplitByWrappingCollectsBothLines)
{
    // The word is wider than this limit, so the text breaks at the space and again inside the
    // word. The nine rectangles, one per letter, therefore start on the second line and end on a
    // lower one.
    const int wrap = static_cast<int>(width("go Os"));
    draw("go [link=worldMap@1]Oslofjord[/link]", {0.0f, 100.0f}, 0, wrap);
    ASSERT_EQ(font.links.size(), 1u);
    const auto& rects = font.links[0].rects;
    ASSERT_EQ(rects.size(), 9u);
    EXPECT_EQ(rects.front().y(), 100.0f - font.lineHeight());
    EXPECT_LT(rects.back().y(), rects.front().y());
}

TEST_F(FontDrawTest, ScrollSkipsLinesAndLowerLimitStops)
{
    const float lh = static_cast<float>(font.lineHeight());
    // Scrolling by one and a half lines drops the partly hidden second line whole, and "c" is
    // drawn at the starting position.
    draw("a\nb\nc", {0.0f, 200.0f}, 0, 0, 1.5f * lh);
    auto q = quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(rectNear(q[0].destination, 0.0f, 200.0f, advance("c"), font.glyphFor("c")->size.y));

    batch.begin();
    // The second line would stand at 200 - lh, one pixel under this limit, so drawing stops after
    // "a".
    draw("a\nb\nc", {0.0f, 200.0f}, 0, 0, 0.0f, 200.0f - lh + 1.0f);
    EXPECT_EQ(quads().size(), 1u);
}

TEST_F(FontDrawTest, ReturnsTextRectangleAndAlignsEachLine)
{
    const float lh = static_cast<float>(font.lineHeight());
    const Rect r = draw("ab\nabcd", {100.0f, 300.0f}, 2, 200);
    // Alignment 2 ends each line at x = 100, so the 200 wide rectangle starts at -100. Its y is
    // the bottom line's, and the line break queues no quad.
    EXPECT_TRUE(rectNear(r, -100.0f, 300.0f - lh, 200.0f, 2 * lh));
    const auto q = quads();
    ASSERT_EQ(q.size(), 6u);
    EXPECT_FLOAT_EQ(q[0].destination.x(), 100.0f - width("ab"));
    EXPECT_FLOAT_EQ(q[2].destination.x(), 100.0f - width("abcd"));
    EXPECT_FLOAT_EQ(q[2].destination.y(), 300.0f - lh);

    batch.begin();
    const Rect plain = draw("x", {7.0f, 8.0f});
    // Without a wrap width the returned rectangle has no width, only the height of the line.
    EXPECT_TRUE(rectNear(plain, 7.0f, 8.0f, 0.0f, lh));
}

TEST_F(FontDrawTest, UnknownCharactersDrawNothingAndTakeNoWidth)
{
    draw("a☃b", {0.0f, 0.0f});
    const auto q = quads();
    ASSERT_EQ(q.size(), 2u);
    // Drawing skips the snowman and puts "b" straight after "a", whereas measuring counts its
    // three UTF-8 bytes as three spaces.
    EXPECT_FLOAT_EQ(q[1].destination.x(), advance("a"));
    EXPECT_FLOAT_EQ(width("☃"), 3 * advance(" "));
}

TEST_F(FontDrawTest, ClipCutsGlyphs)
{
    const float w = advance("a");
    // The clip ends at one and a half letters, so the second glyph, which spans w to 2w, keeps
    // half its width. Starting at -10 leaves the glyphs uncut from below.
    draw("aa", {0.0f, 0.0f}, 0, 0, 0.0f, -1e6f, Rect(0.0f, -10.0f, w * 1.5f, 100.0f));
    const auto q = quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[1].destination.width, w * 0.5f);

    batch.begin();
    draw("aa", {0.0f, 0.0f}, 0, 0, 0.0f, -1e6f, Rect(500.0f, 500.0f, 10.0f, 10.0f));
    EXPECT_TRUE(quads().empty());
}

TEST_F(FontDrawTest, MalformedMarkupDrawsAsText)
{
    for (const char* text : {"[color=1,2]x", "[link=a@b]no end", "[color=", "[link=", "[[", "]["}) {
        batch.begin();
        // The wrap width of 30 sends each text through parsing, wrapping and drawing. The check
        // asks for at least one quad, not for particular characters.
        draw(text, {0.0f, 0.0f}, 0, 30);
        EXPECT_FALSE(quads().empty()) << text;
    }
}
