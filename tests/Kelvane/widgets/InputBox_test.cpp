/*
 * Checks the text box and its integer and float variants by playing a user's input frame by frame.
 * The fixture presses keys or feeds typed text into the shared input manager, passes it to the box
 * through handleInput and collects the texts the box reports. Drawing matters as much as input: it
 * wraps the text and pulls a stray caret back inside, so several tests draw between keys before
 * checking the text, the caret and the queued glyphs. Tests with several cases start each one from
 * a new input manager.
 */
#include "Kelvane/widgets/InputBox.h"

#include "Kelvane/input/Clipboard.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Kelvane::InputBox;
using Kelvane::Rect;

namespace {

// Counts the calls to applyFilter, so a test can tell the end of an edit, which runs it once, from
// a line break, which does not run it.
class CountingBox : public InputBox
{
  public:
    using InputBox::InputBox;
    void applyFilter() override { ++filtered; }
    int filtered = 0;
};

class InputBoxTest : public WidgetTest
{
  protected:
    // The paste test installs a source that refers to its own local cases, so it is removed here
    // before it could be called after they are gone.
    void TearDown() override { Kelvane::setClipboardSource({}); }

    void handle(InputBox& box, glm::vec2 pointer)
    {
        box.inputManager = &input;
        // Reports are kept in order, so a test can count them as well as read the last one.
        box.handleInput(pointer, [this](std::string text) { reported.push_back(std::move(text)); });
    }
    void handle(InputBox& box) { handle(box, box.bounds.center()); }

    // A left click at the point, as one frame, then the button goes up.
    void click(InputBox& box, glm::vec2 pointer)
    {
        press(leftButton);
        handle(box, pointer);
        release(leftButton);
    }
    void focus(InputBox& box)
    {
        // The click is followed by a draw so that the box has laid out its text before the test
        // goes on; the scrolling test, for one, reads the scroll range straight after this.
        click(box, box.bounds.center());
        draw(box);
    }
    // One key as one frame, then an idle frame, as a player types.
    void key(InputBox& box, std::uint32_t code)
    {
        press(code);
        handle(box);
        release(code);
        frame();
        handle(box);
    }
    // Each character as its key goes down with the text event the window sends for it, then an idle frame.
    void type(InputBox& box, const std::string& text)
    {
        // Goes byte by byte, so it suits ASCII text. Tests with two-byte letters hand the whole
        // letter to typeText themselves.
        for (char c : text) {
            press(Kelvane::charToKey(c));
            input.typeText(std::string(1, c));
            handle(box);
            release(Kelvane::charToKey(c));
            frame();
            handle(box);
        }
    }
    void draw(InputBox& box, float scale = 1.0f)
    {
        // Emptied first, so the glyph helpers see just the latest draw.
        clearQueue();
        box.draw(renderer, 1.0f, scale, white, noClip);
    }
    // Glyphs of the text (the caret is drawn higher, at depth + 0.1).
    std::vector<Kelvane::QueuedQuad> textGlyphs()
    {
        std::vector<Kelvane::QueuedQuad> found;
        // With the box drawn at depth 1.0, the text sits at 1.01, the length counter at 1.09 and
        // the caret at 1.1; a tolerance of 0.0001 keeps the three apart.
        for (const auto& q : glyphQuads())
            if (std::fabs(q.depth - 1.01f) < 1e-4f)
                found.push_back(q);
        return found;
    }
    std::vector<Kelvane::QueuedQuad> caretGlyphs()
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const auto& q : glyphQuads())
            if (std::fabs(q.depth - 1.1f) < 1e-4f)
                found.push_back(q);
        return found;
    }

    InputBox singleLineBox(float width = 200.0f)
    {
        InputBox box(Rect(10, 10, width, 30), picture(150), Kelvane::Color(220, 220, 220, 255));
        box.singleLine = true;
        return box;
    }

    std::vector<std::string> reported;
};

} // namespace

// Nine digits give nine reports, so the idle frames in type() report nothing. The tenth digit is
// refused, and its key is left down for other code to read.
TEST_F(InputBoxTest, TypingStopsAtMaxLengthWithoutConsumingTheRest)
{
    InputBox box = singleLineBox();
    box.maxLength = 9;
    focus(box);
    EXPECT_TRUE(box.focused);
    type(box, "123456789");
    EXPECT_EQ(box.text, "123456789");
    EXPECT_EQ(reported.size(), 9u);

    press('0');
    input.typeText("0");
    handle(box);
    EXPECT_EQ(box.text, "123456789");
    // Capture is lifted so that the query tells whether the key was consumed, not whether the box
    // holds the keyboard.
    input.keyboardCaptured = false;
    EXPECT_TRUE(input.isKeyDown('0'));
}

// However fast the hand: a whole word in one frame, or a letter each frame with no frame between, repeated
// letters included.
TEST_F(InputBoxTest, EveryTypedCharacterArrives)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> frames;
        std::string expected;
    };
    const Case cases[] = {
        {"a word in one frame", {"Ashfall"}, "Ashfall"},
        {"a letter a frame", {"A", "s", "h", "f", "a", "l", "l"}, "Ashfall"},
        {"letters of other alphabets", {"\xc3\x89", "ire"}, "\xc3\x89ire"},
        {"control characters are left out", {"a\tb\x7f"}, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves its box focused, so a new input manager is needed to drop its
        // keyboard capture and typed text.
        input = Kelvane::InputManager();
        InputBox box = singleLineBox();
        focus(box);
        for (const std::string& text : c.frames) {
            frame();
            input.typeText(text);
            handle(box);
        }
        EXPECT_EQ(box.text, c.expected);
        // textIndex counts bytes, not letters: the É of the third case takes two bytes in UTF-8,
        // so its four letters end at 5.
        EXPECT_EQ(box.textIndex, static_cast<int>(c.expected.size()));
    }
}

// Return ends the edit in a single-line box, which filters the text once, sets the caret to -1 and
// gives the keyboard back. In a multi-line box it inserts a line break, reports the text and goes
// on editing without filtering.
TEST_F(InputBoxTest, EnterBreaksTheLineOrEndsTheEdit)
{
    for (bool singleLine : {false, true}) {
        SCOPED_TRACE(singleLine ? "single line" : "multi-line");
        input = Kelvane::InputManager();
        reported.clear();
        CountingBox box(Rect(10, 10, 200, 60), picture(150), white);
        box.singleLine = singleLine;
        // The bar must stay clear of the box's centre, where focus() clicks; a bar covering the
        // box would leave the caret unplaced.
        box.setScroll(Kelvane::Scroll(Rect(200, 12, 8, 56), true)); // the bar along the right edge
        focus(box);
        type(box, "ab");
        press(SDLK_RETURN);
        handle(box);
        input.keyboardCaptured = false;
        EXPECT_FALSE(input.isKeyPressed(SDLK_RETURN)) << "the box took the Return: nothing else acts on it";
        input.keyboardCaptured = box.focused;
        release(SDLK_RETURN);
        if (singleLine) {
            EXPECT_EQ(box.text, "ab");
            EXPECT_FALSE(box.focused);
            EXPECT_EQ(box.filtered, 1);
            EXPECT_EQ(box.caret, -1);
            EXPECT_FALSE(input.keyboardCaptured);
            EXPECT_FALSE(input.textEntryActive);
        } else {
            EXPECT_EQ(box.text, "ab\n");
            EXPECT_EQ(reported.back(), "ab\n");
            EXPECT_TRUE(box.focused);
            EXPECT_TRUE(box.textChanged);
            EXPECT_EQ(box.filtered, 0);
        }
    }
}

// Backspace at the start of a text erases nothing yet is still consumed and reported, while in an
// empty text the key is left to others. Delete erases the whole text, not one letter: "abc" with
// the index at 1 becomes empty and the index goes to 0.
TEST_F(InputBoxTest, BackspaceAndDelete)
{
    struct Case
    {
        const char* name;
        std::uint32_t key;
        std::string text;
        int index;
        std::string after;
        int reports;
        bool consumed;
        int caretAfter;
    };
    const Case cases[] = {
        {"backspace erases before the index", SDLK_BACKSPACE, "abc", 2, "ac", 1, true, 1},
        {"backspace at the start still reports", SDLK_BACKSPACE, "abc", 0, "abc", 1, true, 0},
        {"backspace in an empty text does nothing", SDLK_BACKSPACE, "", 0, "", 0, false, 0},
        {"delete clears whatever the caret", SDLK_DELETE, "abc", 1, "", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input = Kelvane::InputManager();
        reported.clear();
        InputBox box = singleLineBox();
        box.text = c.text;
        focus(box);
        // Set after focus(), because its click in the box places the caret too.
        box.caret = box.textIndex = c.index;
        press(c.key);
        handle(box);
        EXPECT_EQ(box.text, c.after);
        EXPECT_EQ(static_cast<int>(reported.size()), c.reports);
        if (c.reports > 0) {
            EXPECT_EQ(reported.back(), c.after);
        }
        EXPECT_EQ(box.textIndex, c.caretAfter);
        input.keyboardCaptured = false;
        EXPECT_EQ(input.isKeyDown(c.key), !c.consumed);
    }
}

TEST_F(InputBoxTest, PasteReplacesTheTextWithinMaxLengthAndKeepsTheCaretInside)
{
    struct Case
    {
        const char* name;
        std::string clipboard;
        int maxLength;
        std::string after;
    };
    // The limit counts bytes and -1 means no limit. The third text is three bytes long, and a cut
    // at two would leave half of its last letter, so that letter goes as a whole. The fourth is
    // built with its length, 7, because it holds a zero byte, which would end a plain literal.
    const Case cases[] = {
        {"replaces, not inserts", "abc", -1, "abc"},
        {"cut to the length limit", "0123456789abc", 9, "012345678"},
        {"never splits a character", "a\xc3\xa9", 2, "a"},
        {"control characters and line breaks dropped", std::string("a\0b\x1b\nc\x7f", 7), -1, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input = Kelvane::InputManager();
        reported.clear();
        Kelvane::setClipboardSource([&] { return std::optional<std::string>(c.clipboard); });
        InputBox box = singleLineBox();
        box.maxLength = c.maxLength;
        box.text = "hello world";
        focus(box);
        // 11 is the end of the old text and lies past the end of what is pasted, at most 9 bytes,
        // so the paste has to pull both back.
        box.caret = box.textIndex = 11;
        press(SDLK_LCTRL);
        press('v');
        handle(box);
        EXPECT_EQ(box.text, c.after);
        // The whole paste makes a single report, whatever was cut or dropped.
        EXPECT_EQ(reported, std::vector<std::string>{c.after});
        EXPECT_LE(box.caret, static_cast<int>(c.after.size()));
        EXPECT_LE(box.textIndex, static_cast<int>(c.after.size()));
        release('v');
        release(SDLK_LCTRL);
    }
}

// The owner may assign a shorter text in the middle of an edit. The next draw brings both
// positions from 11 to 2, so the following step left goes to 1 and not from 11 to 10.
TEST_F(InputBoxTest, OwnerShorteningTheTextPullsTheCaretBackInside)
{
    InputBox box = singleLineBox();
    box.text = "hello world";
    focus(box);
    box.caret = box.textIndex = 11;
    box.text = "ab";
    draw(box);
    EXPECT_EQ(box.caret, 2);
    EXPECT_EQ(box.textIndex, 2);
    ASSERT_EQ(caretGlyphs().size(), 1u);

    key(box, SDLK_LEFT); // one step left is one character left, not a step inside the old text
    draw(box);
    EXPECT_EQ(box.caret, 1);
    EXPECT_EQ(box.textIndex, 1);
}

// A caret of -1 is one not yet placed. Letters typed in that state must still be appended, and the
// draw between "ab" and "cd" must not send the insert position back to the start, which would give
// "cdab".
TEST_F(InputBoxTest, CharactersTypedBeforeTheCaretIsPlacedStayInOrder)
{
    // A multi-line box whose scroll bar still covers it takes the focus without placing the caret.
    InputBox box(Rect(10, 10, 200, 60), picture(150), white);
    click(box, box.bounds.center());
    EXPECT_TRUE(box.focused);
    EXPECT_EQ(box.caret, -1);
    type(box, "ab");
    draw(box);
    type(box, "cd");
    EXPECT_EQ(box.text, "abcd");
}

TEST_F(InputBoxTest, ClicksPlaceTheCaretInsideAndEndTheEditOutside)
{
    InputBox box = singleLineBox();
    box.text = "abcd";
    focus(box);
    // The text starts 2 inside the box, rounded to a whole pixel. A point 1.5 past the width of
    // "ab" lies just right of the gap between b and c, so the click means index 2.
    const float x = std::round(2.0f + box.bounds.x()) + width("ab") + 1.5f;
    press(leftButton);
    // y grows upward here and corners[0] lies on the upper edge, so 5 less is a point inside the
    // box.
    handle(box, {x, box.bounds.corners[0].y - 5.0f});
    EXPECT_FALSE(input.isKeyDown(leftButton, true)); // consumed
    release(leftButton);
    draw(box);
    EXPECT_EQ(box.caret, 2);
    EXPECT_EQ(box.textIndex, 2);
    EXPECT_TRUE(input.keyboardCaptured); // held between frames
    EXPECT_TRUE(input.textEntryActive);

    press(leftButton);
    handle(box, {500, 500});
    EXPECT_FALSE(box.focused);
    EXPECT_FALSE(input.keyboardCaptured);
    EXPECT_FALSE(input.textEntryActive);
    EXPECT_TRUE(input.isKeyPressed(leftButton)); // left for whatever was clicked
}

// Focus adds 20 to the red, green and blue of the tint with a ceiling of 255, so 250, 100, 0
// becomes 255, 120, 20. Once a sheet is set its tiles replace the picture, and focused wins over
// hovered.
TEST_F(InputBoxTest, FrameTintAndTiles)
{
    InputBox box(Rect(0, 0, 100, 30), picture(150), Kelvane::Color(250, 100, 0, 255));
    box.singleLine = true;
    draw(box);
    ASSERT_EQ(quadsOf(150).size(), 1u);
    EXPECT_EQ(quadsOf(150)[0].color, Kelvane::Color(250, 100, 0, 255));
    box.focused = true;
    draw(box);
    EXPECT_EQ(quadsOf(150)[0].color, Kelvane::Color(255, 120, 20, 255));

    box.setTileSheet(Kelvane::TileSheet(picture(160, 30, 10), 3, 1));
    struct State
    {
        bool focused, hovered;
        int column;
    };
    for (const State& state : {State{true, true, 0}, State{false, true, 1}, State{false, false, 2}}) {
        box.focused = state.focused;
        box.hovered = state.hovered;
        draw(box);
        ASSERT_EQ(quadsOf(160).size(), 1u);
        EXPECT_NEAR(quadsOf(160)[0].uv.x(), state.column / 3.0f, 1e-5f);
        EXPECT_TRUE(quadsOf(150).empty());
    }
}

TEST_F(InputBoxTest, SingleLineBoxGrowsDownwardToItsWrappedText)
{
    // Each word fits alone on a line, two do not.
    const float wrap = std::ceil(width("aaa ")) + 1.0f;
    InputBox box = singleLineBox(wrap + 3.0f);
    box.text = "aaa bbb ccc";
    // This upper edge is the one that stays put. As y grows upward, the box makes room for three
    // lines by lowering y(), not by raising its top.
    const float top = box.bounds.corners[0].y;
    draw(box);
    EXPECT_FLOAT_EQ(box.bounds.height, 3 * lineHeight() + 2.0f);
    EXPECT_FLOAT_EQ(box.bounds.y(), std::floor(top - box.bounds.height));
}

TEST_F(InputBoxTest, TypedMarkupShowsAsTypedAndTheCaretFollowsIt)
{
    InputBox box = singleLineBox(400.0f);
    box.text = "[color=255,0,0]x";
    focus(box);
    box.caret = static_cast<int>(box.text.size());
    draw(box);
    // The text is 16 ASCII characters without a space, so a glyph for each of them, all white,
    // shows that the colour tag is not acted on.
    EXPECT_EQ(textGlyphs().size(), box.text.size());
    for (const auto& q : textGlyphs())
        EXPECT_EQ(q.color, white);
    ASSERT_EQ(caretGlyphs().size(), 1u);
    const float textX = std::round(2.0f + box.bounds.x());
    EXPECT_NEAR(caretGlyphs()[0].destination.x(), std::floor(textX + width(box.text) - 2.0f), 1.0f);
}

TEST_F(InputBoxTest, MultiLineTextScrollsWithItsCaret)
{
    InputBox box(Rect(0, 0, 200, 50), picture(150), white);
    box.setScroll(Kelvane::Scroll(Rect(190, 2, 8, 46), true));
    box.text = "a\nb\nc\nd\ne";
    focus(box);
    const float fh = lineHeight();
    // Five lines plus a margin of 4, less the box's height of 50, is how far the text can scroll.
    // An offset equal to the range shows the first line, and a smaller offset shows later ones.
    EXPECT_FLOAT_EQ(box.scroll.range, 4.0f + 5 * fh - 50.0f);
    EXPECT_EQ(box.scroll.offset, box.scroll.range); // showing its start, it keeps showing it

    box.scroll.offset = box.scroll.range - fh; // one line scrolled out above
    box.caret = 4;                             // before "c"
    draw(box);
    // The height of the first row in view, one line and 1 below the upper edge at 50. With "a"
    // scrolled out, "b" takes this row and "c" the next, one line height lower.
    const float textY = std::round(50.0f - fh - 1.0f);
    std::vector<float> rows;
    for (const auto& q : textGlyphs())
        rows.push_back(q.destination.y());
    // "a" is scrolled out; "b" takes the first line; lines below the box are not drawn.
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(*std::min_element(rows.begin(), rows.end()), 0.0f);
    const float rowOfC = textY - fh;
    ASSERT_EQ(caretGlyphs().size(), 1u);
    EXPECT_NEAR(caretGlyphs()[0].destination.y(), rowOfC, 0.5f);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](float y) { return std::fabs(y - rowOfC) < 0.5f; }));

    // A shorter text cannot leave the view scrolled past its end.
    box.text = "a";
    // The text was assigned directly, so the flag that a typed edit sets is set by hand. A single
    // line leaves nothing to scroll, so range and offset must both stop at 0 and not go negative.
    box.textChanged = true;
    draw(box);
    EXPECT_EQ(box.scroll.range, 0.0f);
    EXPECT_EQ(box.scroll.offset, 0.0f);
}

// The minimum holds once Escape has ended the edit: the typed 0 has become 1.
TEST_F(InputBoxTest, IntegerBoxCommitsWhenTheEditEnds)
{
    Kelvane::IntegerInputBox box(Rect(10, 10, 100, 30), picture(150), white);
    box.minimum = 1;
    focus(box);
    type(box, "0");
    key(box, SDLK_ESCAPE);
    EXPECT_FALSE(box.focused);
    EXPECT_EQ(box.text, "1");
}

// As in the game, the box is drawn between every two keys, so the caret is placed from the wrapped
// text each time: where the wrapping puts a new line break in the middle of a word, a caret counted in
// the wrapped text sent the next letter in before the last one.
TEST_F(InputBoxTest, TextTypedAcrossItsWrapStaysAsTyped)
{
    const std::string texts[] = {
        "abcdefghijklmnopqrstuvwxyz0123456789",
        "the quick brown fox jumps over the lazy dog",
        "\xc3\x89ire \xc3\xa9t\xc3\xa9 na\xc3\xafve caf\xc3\xa9 r\xc3\xa9sum\xc3\xa9",
    };
    for (bool singleLine : {true, false}) {
        // Different widths put the line breaks at different places in the same text, some inside a
        // word.
        for (float boxWidth : {40.0f, 75.0f, 400.0f}) {
            for (const std::string& typed : texts) {
                SCOPED_TRACE(typed + (singleLine ? " in a single line " : " in a text area ") +
                             std::to_string(boxWidth));
                input = Kelvane::InputManager();
                InputBox box(Rect(10, 10, boxWidth, 30), picture(150), white);
                box.singleLine = singleLine;
                // The bar stands just right of the box, so the click at the centre can place the
                // caret in the text area too.
                box.setScroll(Kelvane::Scroll(Rect(10 + boxWidth, 10, 8, 30), true));
                focus(box);
                std::size_t at = 0;
                while (at < typed.size()) {
                    // A first byte of the form 110xxxxx starts a two-byte UTF-8 letter: 0xC3 &
                    // 0xE0 is 0xC0. The sample texts hold no longer letters, and the two bytes
                    // must go in together to arrive as one letter.
                    const std::size_t length = (static_cast<unsigned char>(typed[at]) & 0xE0) == 0xC0 ? 2 : 1;
                    frame();
                    input.typeText(typed.substr(at, length));
                    handle(box);
                    draw(box);
                    at += length;
                }
                EXPECT_EQ(box.text, typed);
                EXPECT_EQ(box.textIndex, static_cast<int>(typed.size()));
            }
        }
    }
}

// The X typed at the end marks where the keys left the insert position. Three steps left in the 26
// letters lead to index 23, between w and x. In the four bytes of the third case, two steps left
// go from 4 to 3 and then to 1, past both bytes of the middle letter.
TEST_F(InputBoxTest, CaretKeysStepOverWholeLettersWrappedOrNot)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::uint32_t> keys;
        std::string after; // once "X" is typed
    };
    // Some literals are split before "b" because b is a hex digit and would otherwise be read as
    // part of the \x89 escape.
    const Case cases[] = {
        {"End goes to the end", "abc", {SDLK_HOME, SDLK_END}, "abcX"},
        {"Home goes to the start", "abc", {SDLK_HOME}, "Xabc"},
        {"left over a two-byte letter", "a\xc3\x89" "b", {SDLK_LEFT, SDLK_LEFT}, "aX\xc3\x89" "b"},
        {"right over a two-byte letter", "a\xc3\x89" "b", {SDLK_HOME, SDLK_RIGHT, SDLK_RIGHT}, "a\xc3\x89X" "b"},
        {"backspace takes the whole letter", "a\xc3\x89", {SDLK_BACKSPACE}, "aX"},
        {"left inside a wrapped word", "abcdefghijklmnopqrstuvwxyz", {SDLK_LEFT, SDLK_LEFT, SDLK_LEFT},
         "abcdefghijklmnopqrstuvwXxyz"},
        {"backspace across the wrap", "abcdefghijklmnopqrstuvwxyz", {SDLK_LEFT, SDLK_LEFT, SDLK_BACKSPACE, SDLK_BACKSPACE},
         "abcdefghijklmnopqrstuvXyz"},
    };
    for (float boxWidth : {45.0f, 400.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(boxWidth));
            input = Kelvane::InputManager();
            InputBox box = singleLineBox(boxWidth);
            focus(box);
            frame();
            input.typeText(c.text);
            handle(box);
            draw(box);
            for (std::uint32_t code : c.keys) {
                key(box, code);
                // Each draw wraps the text again, so an insert position mixed up with the wrap's
                // own line breaks would show in the final text.
                draw(box);
            }
            frame();
            input.typeText("X");
            handle(box);
            draw(box);
            EXPECT_EQ(box.text, c.after);
        }
    }
}

// The counter shows only while a full box is being edited. Four of five letters show none; "ef"
// then adds the e, has the f refused and brings up the counter, and Escape takes it away again.
TEST_F(InputBoxTest, AFullBoxShowsItsLimitWhileEdited)
{
    const auto limitGlyphs = [this] {
        std::size_t count = 0;
        for (const auto& q : glyphQuads())
            count += std::fabs(q.depth - 1.09f) < 1e-4f ? 1 : 0;
        return count;
    };
    InputBox box = singleLineBox();
    box.maxLength = 5;
    focus(box);
    type(box, "abcd");
    draw(box);
    EXPECT_EQ(limitGlyphs(), 0u);
    type(box, "ef");
    draw(box);
    EXPECT_EQ(box.text, "abcde");
    EXPECT_EQ(limitGlyphs(), 3u); // "5/5"
    key(box, SDLK_ESCAPE);
    draw(box);
    EXPECT_EQ(limitGlyphs(), 0u);
}

// A value a file holds outside a box's limits (or finer than its decimals) is shown and kept as it
// is until someone types over it; what is typed is held to the limits, the same text typed too.
TEST_F(InputBoxTest, ANumberSetOutsideItsLimitsIsShownAndKeptUntilTypedOver)
{
    // The value set goes in through setValue, shown is the text it gives, typed is entered over
    // it, and committed is the text left when that edit ends.
    struct Case
    {
        const char* what;
        bool decimal;
        double set;
        std::string shown;
        std::string typed;
        std::string committed;
    };
    const Case cases[] = {
        {"a whole number above the most", false, 500, "500", "500", "100"},
        {"a whole number below the least", false, -7, "-7", "-70", "1"},
        {"a decimal above the most", true, 60.0, "60.00", "60.00", "10.00"},
        {"a decimal below the least", true, -2.5, "-2.50", "-3", "0.50"},
        {"a decimal finer than the box shows", true, 7.126, "7.13", "7.126", "7.13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect rect(10, 10, 200, 30);
        Kelvane::IntegerInputBox whole(rect, picture(150), Kelvane::Color(220, 220, 220, 255));
        whole.minimum = 1;
        whole.maximum = 100;
        Kelvane::FloatInputBox decimal(rect, picture(150), Kelvane::Color(220, 220, 220, 255));
        decimal.minimum = 0.5f;
        decimal.maximum = 10.0f;
        // The cast gives both branches one type, the common base, so the steps below drive either
        // box alike.
        InputBox& box = c.decimal ? static_cast<InputBox&>(decimal) : whole;
        const auto value = [&] { return c.decimal ? double(decimal.getValue()) : double(whole.getValue()); };
        if (c.decimal)
            decimal.setValue(float(c.set));
        else
            whole.setValue(int(c.set));
        EXPECT_EQ(box.text, c.shown);
        focus(box);
        key(box, SDLK_RETURN); // an edit ended without typing
        EXPECT_FALSE(box.focused);
        EXPECT_EQ(box.text, c.shown);
        // The expected number goes through float because that is what the decimal box was given:
        // 7.126 as a double is not equal to its nearest float. Reading back 7.13 here would mean
        // that the rounded text had replaced the value.
        EXPECT_DOUBLE_EQ(value(), double(float(c.set))) << "what the file held, not what the box shows";

        focus(box);
        // Delete empties the box first, so the typed number replaces the shown one and is not
        // added to it.
        key(box, SDLK_DELETE);
        type(box, c.typed);
        key(box, SDLK_RETURN);
        EXPECT_EQ(box.text, c.committed) << "typed over, the limits hold";
    }
}
