/*
 * Feeds an InputManager made-up key, mouse, wheel and text events and checks what its queries
 * answer, with no window or event loop behind it. The tests follow the rhythm of a frame:
 * beginFrame, then the events, then the queries, then consumeKey for a press that was acted on.
 * Unless it is queued or held back, a press lasts for the frame it arrived in, so where beginFrame
 * stands in a test decides its result. Tables that send events build a fresh manager for each
 * case, so nothing carries over between cases.
 */
#include "Kelvane/input/InputManager.h"

#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using Kelvane::InputManager;
using Kelvane::WHEEL_DOWN;
using Kelvane::WHEEL_UP;

namespace {

// These are SDL key codes: a printing key has its ASCII value, and other keys have their scancode
// with bit 0x40000000 set, as F1 is scancode 0x3A.
constexpr uint32_t TAB = 9;
constexpr uint32_t RETURN = 13;
constexpr uint32_t ESCAPE = 27;
constexpr uint32_t LEFT_SHIFT = 0x400000E1;
constexpr uint32_t RIGHT_SHIFT = 0x400000E5;
constexpr uint32_t LEFT_CTRL = 0x400000E0;
constexpr uint32_t LEFT_MOUSE = 1;
constexpr uint32_t RIGHT_MOUSE = 3;
constexpr uint32_t KEYPAD_DIVIDE = 0x40000054;
constexpr uint32_t KEYPAD_PLUS = 0x40000057;
constexpr uint32_t KEYPAD_ENTER = 0x40000058;
constexpr uint32_t KEYPAD_1 = 0x40000059;
constexpr uint32_t KEYPAD_5 = 0x4000005D;
constexpr uint32_t KEYPAD_0 = 0x40000062;
constexpr uint32_t KEYPAD_PERIOD = 0x40000063;
constexpr uint32_t KEYPAD_LEFT_BRACE = 0x400000B8;
constexpr uint32_t KEYPAD_RIGHT_BRACE = 0x400000B9;
constexpr uint32_t F1 = 0x4000003A;

// Shift goes down on a frame of its own, as a player's fingers do.
InputManager withShiftHeld(uint32_t shiftKey = LEFT_SHIFT)
{
    InputManager input;
    input.pressKey(shiftKey);
    // Without the new frame shift would still count as pressed in this frame, and a release would
    // leave it reading as down until the next one.
    input.beginFrame();
    return input;
}

} // namespace

TEST(InputManager, KeyToCharFollowsShift)
{
    struct Case
    {
        uint32_t key;
        char plain;
        char shifted;
    };
    // 27 stands for a key that types no character. The codes '!', '$', '*' and 'A' give it too,
    // since those characters come from the plain key plus shift and not from a code of their own.
    const Case cases[] = {
        {RETURN, '\n', '\n'},
        {' ', ' ', ' '},
        {'"', '"', '"'},
        {'`', '`', '`'},
        {'\\', '\\', '\\'},
        {'\'', '\'', '"'},
        {',', ',', '<'},
        {'-', '-', '_'},
        {'.', '.', '>'},
        {'/', '/', '?'},
        {'0', '0', ')'},
        {'1', '1', '!'},
        {'4', '4', '$'},
        {'9', '9', '('},
        {';', ';', ':'},
        {'=', '=', '+'},
        {'a', 'a', 'A'},
        {'z', 'z', 'Z'},
        {KEYPAD_DIVIDE, '/', '/'},
        {KEYPAD_PLUS, '+', '+'},
        {KEYPAD_1, '1', '1'},
        {KEYPAD_5, '5', '5'},
        {KEYPAD_0, '0', '0'},
        {KEYPAD_PERIOD, '.', '.'},
        {KEYPAD_LEFT_BRACE, '{', '{'},
        {KEYPAD_RIGHT_BRACE, '}', '}'},
        {'!', 27, 27},
        {'$', 27, 27},
        {'*', 27, 27},
        {'A', 27, 27},
        {8, 27, 27},
        {TAB, 27, 27},
        {ESCAPE, 27, 27},
        {127, 27, 27},
        {KEYPAD_ENTER, 27, 27},
        {LEFT_MOUSE, 27, 27},
        {WHEEL_UP, 27, 27},
        {'{', 27, 27},
        {0xFFFFFFFF, 27, 27},
    };
    // Nothing is pressed in the loop, so one manager of each kind serves all cases. The right
    // shift is used here and the left one elsewhere, so both are covered.
    InputManager plain;
    InputManager shifted = withShiftHeld(RIGHT_SHIFT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(plain.keyToChar(c.key), c.plain);
        EXPECT_EQ(shifted.keyToChar(c.key), c.shifted);
    }
}

TEST(InputManager, CharToKeyFindsTheTypingKey)
{
    struct Case
    {
        char c;
        uint32_t key;
    };
    // 999999999 is the answer for a character no key is found for. Capital letters and '$' lead to
    // the unshifted key that types them.
    const Case cases[] = {
        {'\n', RETURN},  {'a', 'a'},        {'A', 'a'},          {'Z', 'z'},          {'$', '4'},
        {'!', '!'},      {' ', ' '},        {'`', '`'},          {'0', '0'},          {'{', 999999999},
        {27, 999999999}, {'\t', 999999999}, {'\x7f', 999999999}, {'\xe9', 999999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(Kelvane::charToKey(c.c), c.key);
    }
}

TEST(InputManager, KeyIsPressedOnlyOnTheFrameItWentDown)
{
    InputManager input;
    input.pressKey('a');
    EXPECT_TRUE(input.isKeyPressed('a'));
    EXPECT_TRUE(input.isKeyDown('a'));
    EXPECT_EQ(input.lastTypedChar, 'a');

    // The key is still down, and SDL sends repeats as more key-down events; they must not look
    // like new presses.
    input.beginFrame();
    input.pressKey('a'); // a repeat event of the held key
    EXPECT_FALSE(input.isKeyPressed('a'));
    EXPECT_TRUE(input.isKeyDown('a'));

    // Consuming makes the key read as up although it was not released, and resets the typed
    // character to 27, the value for none.
    input.consumeKey('a');
    EXPECT_FALSE(input.isKeyDown('a'));
    EXPECT_EQ(input.lastTypedChar, 27);

    input.beginFrame();
    EXPECT_FALSE(input.isKeyPressed('a'));
    input.pressKey('a'); // the next repeat fires again after a consume
    EXPECT_TRUE(input.isKeyPressed('a'));

    // The press belongs to an earlier frame, so the release takes effect at once. A release in the
    // press's own frame would leave the key down until the next one.
    input.beginFrame();
    input.releaseKey('a');
    EXPECT_FALSE(input.isKeyDown('a'));
    EXPECT_FALSE(input.isKeyDown('b')); // never seen
}

// What one key does over a few frames, the events of each frame handled before the queries, as the
// window's events arrive: a reader that acts on a press consumes it when `consume` is set.
TEST(InputManager, EveryPressOfAFrameCounts)
{
    enum Step { Down, Up, ShiftDown, ShiftUp, Switch };
    struct Case
    {
        const char* name;
        // One inner list per frame; pressed and down are read with the same index, so they need as
        // many entries as there are frames.
        std::vector<std::vector<Step>> frames;
        bool consume;
        std::vector<bool> pressed;
        std::vector<bool> down;
    };
    // Two taps with consuming: frame 0 takes the first, frame 1 finds the second waiting, frame 2
    // finds nothing. Without consuming, the next beginFrame drops both. Held across a switch: the
    // repeat in frame 1 stays silent because the key has not come up since, the release in frame 2
    // ends that, and the press in frame 3 counts.
    const Case cases[] = {
        {"press and release in one frame", {{Down, Up}, {}}, false, {true, false}, {true, false}},
        {"press and release in one frame, consumed", {{Down, Up}, {}}, true, {true, false}, {false, false}},
        {"held over frames", {{Down}, {}, {Up}}, false, {true, false, false}, {true, true, false}},
        {"two presses in one frame, one a frame", {{Down, Up, Down, Up}, {}, {}}, true, {true, true, false},
         {false, false, false}},
        {"two presses nobody takes", {{Down, Up, Down, Up}, {}}, false, {true, false}, {true, false}},
        {"a repeat of a consumed key presses again", {{Down}, {Down}, {Down}}, true, {true, true, true},
         {false, false, false}},
        {"a repeat of a held key does not", {{Down}, {Down}, {Up}}, false, {true, false, false},
         {true, true, false}},
        {"held across a screen switch", {{Down, Switch}, {Down}, {Up}, {Down}}, false,
         {false, false, false, true}, {false, false, false, true}},
        {"consumed, then a switch while held", {{Down}, {Switch, Down}, {Up, Down}}, true, {true, false, true},
         {false, false, false}},
        {"tapped before a switch", {{Down, Up, Switch}, {}}, false, {false, false}, {false, false}},
        {"shift comes up inside the frame", {{ShiftDown, Down, Up, ShiftUp}}, false, {false}, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputManager input;
        for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            // Comes before the frame's events, or it would age the presses before they were
            // queried.
            input.beginFrame();
            for (Step step : c.frames[frame]) {
                switch (step) {
                case Down:
                    input.pressKey('k');
                    break;
                case Up:
                    input.releaseKey('k');
                    break;
                case ShiftDown:
                    input.pressKey(LEFT_SHIFT);
                    break;
                case ShiftUp:
                    input.releaseKey(LEFT_SHIFT);
                    break;
                case Switch:
                    input.holdBackDownKeys();
                    break;
                }
            }
            // Asks for a press without shift, so in the last case the answer is false although 'k'
            // reads as down.
            const bool pressed = input.isKeyPressed('k');
            EXPECT_EQ(pressed, c.pressed[frame]);
            if (pressed && c.consume) {
                input.consumeKey('k');
                EXPECT_FALSE(input.isKeyPressed('k')) << "a consumed press is answered once";
            }
            // Read after the consume, so a consumed press is already gone: that is why down is
            // false beside a pressed of true.
            EXPECT_EQ(input.isKeyDown('k'), c.down[frame]);
        }
    }
}

TEST(InputManager, ShiftIsTheOneOfThePressNotOfTheQuery)
{
    InputManager input;
    input.pressKey(LEFT_SHIFT);
    input.pressKey('a');
    input.releaseKey('a');
    input.releaseKey(LEFT_SHIFT);
    // Shift is up again by now; the answer rests on what was held when 'a' went down.
    EXPECT_TRUE(input.isKeyPressed('a', true));
    EXPECT_FALSE(input.isKeyPressed('a', false));
    EXPECT_TRUE(input.isKeyDown(LEFT_SHIFT)); // pressed this frame
}

TEST(InputManager, TextComesFromTextEventsAndIsTakenOnce)
{
    InputManager input;
    for (const char* piece : {"As", "h", "fall"})
        input.typeText(piece);
    input.pressKey('l');
    input.releaseKey('l');
    EXPECT_EQ(input.takeTypedText(), "Ashfall");
    EXPECT_EQ(input.takeTypedText(), "");

    input.typeText("x");
    input.beginFrame();
    EXPECT_EQ(input.typedText, "") << "text nobody took is not carried into the next frame";
    input.typeText("\xc3\xa9");
    input.holdBackDownKeys();
    EXPECT_EQ(input.typedText, "") << "a new screen does not get the old one's text";
}

TEST(InputManager, PanelsCoverThePointerForTwoFrames)
{
    InputManager input;
    const Kelvane::Rect bar(100.0f, 0.0f, 200.0f, 50.0f);
    EXPECT_FALSE(input.isCovered({150.0f, 25.0f}));
    input.coverArea(bar);
    EXPECT_TRUE(input.isCovered({150.0f, 25.0f}));
    EXPECT_FALSE(input.isCovered({150.0f, 60.0f}));
    // The world reads the pointer before the panels of its frame are drawn.
    input.beginFrame();
    // The point lies on the bar's left and bottom edges, so edges count as covered.
    EXPECT_TRUE(input.isCovered({100.0f, 50.0f}));
    // The bar was not registered again since, so its cover ends with this new frame.
    input.beginFrame();
    EXPECT_FALSE(input.isCovered({150.0f, 25.0f}));
}

TEST(InputManager, ShiftDecidesWhichPressesMatch)
{
    struct Case
    {
        uint32_t pressed;
        bool shift;
        uint32_t queried;
        bool wantShift;
        bool expected;
    };
    // Three kinds of key: a letter or a mouse button matches only the shift state it was pressed
    // with, Tab matches either, and a key with a shifted code of its own, such as ',' with '<', is
    // recorded under that code, which then matches whether or not shift is asked for.
    const Case cases[] = {
        {'a', true, 'a', false, false},
        {'a', true, 'a', true, true},
        {'a', false, 'a', false, true},
        {'a', false, 'a', true, false},
        {TAB, true, TAB, false, true},
        {TAB, false, TAB, true, true},
        {',', true, '<', false, true},
        {',', true, '<', true, true},
        {',', true, ',', true, false}, // recorded as '<' only
        {'.', true, '>', false, true},
        {'=', true, '+', false, true},
        {'=', false, '=', false, true},
        {'=', false, '+', false, false},
        {LEFT_MOUSE, true, LEFT_MOUSE, false, false},
        {RIGHT_MOUSE, false, RIGHT_MOUSE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressed << (c.shift ? " with shift, query " : ", query ")
                                        << c.queried << " wantShift " << c.wantShift);
        InputManager input = c.shift ? withShiftHeld() : InputManager{};
        input.pressKey(c.pressed);
        EXPECT_EQ(input.isKeyPressed(c.queried, c.wantShift), c.expected);
    }
}

TEST(InputManager, ShiftedCodeIsTypedAndDown)
{
    InputManager input = withShiftHeld();
    input.pressKey(',');
    EXPECT_TRUE(input.isKeyDown('<'));
    EXPECT_FALSE(input.isKeyDown(','));
    EXPECT_EQ(input.lastTypedChar, '<');
    // The second argument would look past a keyboard capture; the third asks for shift to be held
    // as well.
    EXPECT_TRUE(input.isKeyDown('<', false, true));
}

TEST(InputManager, ReleaseOfThePlainCodeReleasesTheShiftedOne)
{
    struct Case
    {
        uint32_t key;
        uint32_t shifted;
    };
    const Case cases[] = {{',', '<'}, {'.', '>'}, {'=', '+'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        InputManager input = withShiftHeld();
        input.pressKey(c.key);
        input.releaseKey(
            LEFT_SHIFT); // shift may come up first; the key's release still carries the plain code
        // A key released in the frame of its press reads as down until that frame ends, so the
        // release is given a frame of its own.
        input.beginFrame();
        input.releaseKey(c.key);
        EXPECT_FALSE(input.isKeyDown(c.shifted));
        EXPECT_FALSE(input.isKeyDown(c.key));

        // Pressed again without shift, the key is down under its plain code only.
        input.beginFrame();
        input.pressKey(c.key);
        EXPECT_TRUE(input.isKeyPressed(c.key));
        EXPECT_FALSE(input.isKeyDown(c.shifted));
    }
}

TEST(InputManager, CaptureHidesTheKeyboardFromQueries)
{
    InputManager input = withShiftHeld();
    input.pressKey('a');
    input.pressKey(LEFT_MOUSE);
    input.keyboardCaptured = true;

    EXPECT_FALSE(input.isKeyPressed('a', true));
    EXPECT_FALSE(input.isKeyPressed(LEFT_MOUSE));
    EXPECT_FALSE(input.isKeyDown('a'));
    EXPECT_TRUE(input.isKeyDown('a', true));
    EXPECT_FALSE(input.isKeyDown('a', true, true)); // the shift test honours the capture

    // Under the capture a key is recorded as typed, unshifted.
    input.pressKey(',');
    EXPECT_TRUE(input.isKeyDown(',', true));
    EXPECT_FALSE(input.isKeyDown('<', true));
}

// While the game holds still, a click and a tap are not lost: they wait, once each, for the first frame
// after the hold, and are gone the frame after that. Under a plain capture presses go as before.
TEST(InputManager, HeldPressesWaitForTheFrameAfterTheHold)
{
    InputManager input;
    input.keyboardCaptured = true;
    // The two flags do different work: the capture hides presses from queries, and pressesHeld
    // keeps them from being dropped at beginFrame.
    input.pressesHeld = true;
    input.pressKey(LEFT_MOUSE);
    input.releaseKey(LEFT_MOUSE);
    input.pressKey('w');
    input.releaseKey('w');
    input.pressKey('w');
    input.releaseKey('w');
    EXPECT_FALSE(input.isKeyPressed(LEFT_MOUSE));
    input.beginFrame();
    EXPECT_FALSE(input.isKeyPressed(LEFT_MOUSE)) << "still held";

    // The flags fall after beginFrame, so this frame has already been handed the stored presses
    // and is the first that can see them.
    input.beginFrame();
    input.keyboardCaptured = false;
    input.pressesHeld = false;
    EXPECT_TRUE(input.isKeyPressed(LEFT_MOUSE));
    EXPECT_TRUE(input.isKeyDown('w')) << "a tap made during the hold walks once after it";
    // Takes the single stored tap; a second one kept in the queue would show up after the next
    // beginFrame.
    input.consumeKey('w');
    input.beginFrame();
    EXPECT_FALSE(input.isKeyPressed(LEFT_MOUSE));
    EXPECT_FALSE(input.isKeyPressed('w')) << "two taps during the hold count once";

    input.keyboardCaptured = true;
    input.pressKey('a');
    input.releaseKey('a');
    input.beginFrame();
    input.keyboardCaptured = false;
    EXPECT_FALSE(input.isKeyPressed('a')) << "a text box's capture lets presses go";
}

// A hold that begins in the frame of a press: that frame's input read it (the movement keys read a
// press without taking it), so after the hold it is gone, not walked or clicked a second time.
TEST(InputManager, APressReadBeforeAHoldIsNotReportedAgainAfterIt)
{
    InputManager input;
    // Held without a capture: queries still answer, so this frame gets to read the presses and
    // beginFrame must not store them.
    input.pressesHeld = true;
    input.pressKey('w');
    input.releaseKey('w');
    input.pressKey(LEFT_MOUSE);
    input.releaseKey(LEFT_MOUSE);
    EXPECT_TRUE(input.isKeyDown('w')) << "the frame's own input reads the tap";
    EXPECT_TRUE(input.isKeyPressed(LEFT_MOUSE));
    input.beginFrame();
    input.keyboardCaptured = true;
    // A held frame passes with the capture on, which is where an unread press would have been kept
    // for later.
    input.beginFrame();
    input.keyboardCaptured = false;
    input.pressesHeld = false;
    EXPECT_FALSE(input.isKeyDown('w')) << "the tap walked a second time after the hold";
    EXPECT_FALSE(input.isKeyPressed(LEFT_MOUSE)) << "the click was taken a second time after the hold";
}

TEST(InputManager, EscapeEndsTheCaptureAndCountsAsPressed)
{
    InputManager input;
    input.keyboardCaptured = true;
    input.pressKey('x');
    // Escape lifts the capture, and its own press is visible to queries in the same frame, so a
    // reader can act on the very keystroke that ended the typing.
    input.pressKey(ESCAPE);
    EXPECT_FALSE(input.keyboardCaptured);
    EXPECT_EQ(input.lastTypedChar, 27);
    EXPECT_TRUE(input.isKeyPressed(ESCAPE));
}

TEST(InputManager, ConsumeForgetsTheKeyAndItsTexts)
{
    InputManager input;
    input.pressKey('b');
    input.consumeKey('b');
    // The map's at throws for a key without an entry, so the consume has to leave the entry in
    // place, set to false.
    EXPECT_FALSE(input.currentKeys.at('b'));
    EXPECT_FALSE(input.isKeyDown('b'));

    // A consumed letter clears the character and the released name, whatever their case.
    input = withShiftHeld();
    input.pressKey('c');
    input.releaseKey('c');
    ASSERT_EQ(input.releasedKeyName, "C");
    ASSERT_EQ(input.lastTypedChar, 'C');
    input.consumeKey('c');
    EXPECT_EQ(input.releasedKeyName, "");
    EXPECT_EQ(input.lastTypedChar, 27);

    // Another key leaves both texts alone.
    input.pressKey('d');
    input.releaseKey('d');
    input.consumeKey('e');
    EXPECT_EQ(input.releasedKeyName, "D");
    EXPECT_EQ(input.lastTypedChar, 'D');
}

TEST(InputManager, ConsumeUnderCaptureKeepsTheMapsButClearsTheTexts)
{
    InputManager input;
    input.releaseKey(F1);
    input.pressKey('f');
    input.keyboardCaptured = true;

    input.consumeKey('f');
    input.consumeKey(F1);
    // Under the capture the consume must not change the key's own state, so the key still reads as
    // held in the map.
    EXPECT_TRUE(input.currentKeys.at('f'));
    EXPECT_EQ(input.lastTypedChar, 27);
    EXPECT_EQ(input.releasedKeyName, "");
}

TEST(InputManager, ReleaseNamesTheKey)
{
    struct Case
    {
        uint32_t key;
        bool shift;
        std::string name;
    };
    // Keys that type a character are named by it, with shift applied, and the others by their SDL
    // name. Keypad digits keep the SDL name, which tells them apart from the digit row, while the
    // keypad's plus and period use the character.
    const Case cases[] = {
        {LEFT_MOUSE, false, "before"}, // the left button leaves the name alone
        {'a', false, "a"},
        {'a', true, "A"},
        {'1', true, "!"},
        {KEYPAD_5, false, "Keypad 5"},
        {KEYPAD_0, false, "Keypad 0"},
        {KEYPAD_PLUS, false, "+"},
        {KEYPAD_PERIOD, false, "."},
        {ESCAPE, false, "Escape"},
        {TAB, false, "Tab"},
        {F1, false, "F1"},
        {RETURN, false, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        InputManager input = c.shift ? withShiftHeld() : InputManager{};
        // A marker, so that a release that leaves the name alone can be told from one that clears
        // it.
        input.releasedKeyName = "before";
        input.releaseKey(c.key);
        EXPECT_EQ(input.releasedKeyName, c.name);
    }
}

TEST(InputManager, ConsumeClearsANamedKeyByItsSdlName)
{
    const uint32_t keys[] = {KEYPAD_5, ESCAPE, F1, 'x'};
    for (uint32_t key : keys) {
        SCOPED_TRACE(key);
        InputManager input;
        input.releaseKey(key);
        input.consumeKey(key);
        EXPECT_EQ(input.releasedKeyName, "");
    }
}

TEST(InputManager, WheelStepsArePressesThatAreNeverHeld)
{
    InputManager input;
    input.lastTypedChar = 'k';
    input.scrollWheel(2);
    EXPECT_TRUE(input.isKeyPressed(WHEEL_UP));
    EXPECT_TRUE(input.isKeyPressed(WHEEL_UP, true)); // shift does not matter to the wheel
    EXPECT_EQ(input.lastTypedChar, 27);

    input.beginFrame();
    EXPECT_FALSE(input.isKeyDown(WHEEL_UP)) << "a step nobody took is gone";
    input.scrollWheel(1);
    input.scrollWheel(1);
    EXPECT_TRUE(input.isKeyPressed(WHEEL_UP));
    input.consumeKey(WHEEL_UP);
    // Nothing is waiting on this code; consuming it must leave the second step up in place.
    input.consumeKey(WHEEL_DOWN);
    input.beginFrame();
    EXPECT_TRUE(input.isKeyPressed(WHEEL_UP)) << "the second step of the frame waits for the next";
    input.consumeKey(WHEEL_UP);
    input.beginFrame();
    input.scrollWheel(0);
    EXPECT_FALSE(input.isKeyDown(WHEEL_UP));
    EXPECT_FALSE(input.isKeyDown(WHEEL_DOWN));
    input.scrollWheel(-3);
    EXPECT_TRUE(input.isKeyPressed(WHEEL_DOWN));
    EXPECT_FALSE(input.isKeyDown(WHEEL_UP));
}

TEST(InputManager, AnyCodeIsAKey)
{
    // The ends of the range and values around its borders: the last Unicode code point, the bit
    // SDL sets for scancode keys, and the sign bit. A code must not be refused for being large or
    // for looking negative.
    const uint32_t codes[] = {0,          0x7F,       0x10FFFF,   0x110000,  0x3FFFFFFF,
                              0x40000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (uint32_t code : codes) {
        SCOPED_TRACE(code);
        InputManager input;
        input.pressKey(code);
        EXPECT_TRUE(input.isKeyPressed(code));
        input.releaseKey(code);
        EXPECT_TRUE(input.isKeyDown(code)); // down during this frame
        input.consumeKey(code);
        EXPECT_FALSE(input.isKeyDown(code));
    }
}

// A binding learns its key from the released key's name, the way the controls panel rebinds: the code
// SDL gives for that name must find the key again on its next press, shifted symbols included.
TEST(InputManager, EveryReleasedNameFindsItsKeyAgain)
{
    struct Case
    {
        uint32_t key;
        bool shift;
    };
    const Case cases[] = {
        {'a', false}, {'a', true},     {'1', true}, {'4', true},       {'0', false},     {'.', false},
        {'.', true},  {',', true},     {'=', true}, {'=', false},      {'-', true},      {'/', true},
        {';', true},  {'\'', true},    {'`', true}, {'[', true},       {' ', false},     {RETURN, false},
        {TAB, false}, {ESCAPE, false}, {F1, true},  {KEYPAD_5, false}, {KEYPAD_0, true}, {LEFT_CTRL, false},
    };
    for (const Case& c : cases) {
        InputManager input = c.shift ? withShiftHeld() : InputManager{};
        input.pressKey(c.key);
        input.releaseKey(c.key);
        const std::string name = input.releasedKeyName;
        SCOPED_TRACE(testing::Message() << c.key << (c.shift ? " with shift, named " : ", named ") << name);
        // For shift and 'a' the name is A, SDL gives back the code of 'a', and recordedKeyCode
        // turns what SDL gives into the code under which a press is filed. For shift and ',' that
        // must be '<', because the press is not found under ','.
        const uint32_t bound =
            Kelvane::recordedKeyCode(static_cast<uint32_t>(SDL_GetKeyFromName(name.c_str())), c.shift);

        // Ends the first press, so a true answer below can come only from the second one.
        input.beginFrame();
        input.pressKey(c.key);
        EXPECT_TRUE(input.isKeyPressed(bound, c.shift));
        EXPECT_TRUE(input.isKeyDown(bound, false, c.shift));
    }
}
