/*
 * Turns key, wheel and text events into state that can be asked about during a frame. beginFrame
 * must run before a frame's events, since it ages the presses and clears the typed text; queries
 * then read what the events left, and consumeKey takes a press away from later readers. A key is
 * tracked in three places: currentKeys for what reads as down, held for what the events say is
 * down, and presses for what nobody has answered yet. Outside a capture, codes pass through
 * shiftedCode on the way in, so a comma pressed with shift is stored as '<'.
 */
#include "Kelvane/input/InputManager.h"

#include <algorithm>

#include <SDL2/SDL.h>

namespace Kelvane {

namespace {

constexpr uint32_t TAB = 9;
constexpr uint32_t RETURN = 13;
constexpr uint32_t ESCAPE = 27;
constexpr uint32_t LEFT_SHIFT = 0x400000E1;
constexpr uint32_t RIGHT_SHIFT = 0x400000E5;
constexpr uint32_t KEYPAD_DIVIDE = 0x40000054;
constexpr uint32_t KEYPAD_PLUS = 0x40000057;
constexpr uint32_t KEYPAD_1 = 0x40000059;
constexpr uint32_t KEYPAD_0 = 0x40000062;
constexpr uint32_t KEYPAD_PERIOD = 0x40000063;
constexpr uint32_t KEYPAD_LEFT_BRACE = 0x400000B8;
constexpr uint32_t KEYPAD_RIGHT_BRACE = 0x400000B9;
constexpr char NO_CHAR = 27;
constexpr uint32_t NO_KEY = 999999999;

// The three keys whose shifted character the game binds on its own.
uint32_t shiftedCode(uint32_t key)
{
    switch (key) {
    case ',':
        return '<';
    case '.':
        return '>';
    case '=':
        return '+';
    default:
        return key;
    }
}

// Shifted digits and punctuation follow the US layout. A digit's value indexes the table: '4' with
// shift reads shiftedDigits[4], which is '$'.
char printableChar(uint32_t key, bool shift)
{
    static constexpr char shiftedDigits[] = ")!@#$%^&*(";
    if (key >= 'a' && key <= 'z')
        return static_cast<char>(shift ? key - 'a' + 'A' : key);
    if (key >= '0' && key <= '9')
        return shift ? shiftedDigits[key - '0'] : static_cast<char>(key);
    switch (key) {
    case ' ':
    case '"':
    case '#':
    case '%':
    case '&':
    case '(':
    case ')':
    case '+':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '_':
    case '`':
        return static_cast<char>(key);
    case '\'':
        return shift ? '"' : '\'';
    case ',':
        return shift ? '<' : ',';
    case '-':
        return shift ? '_' : '-';
    case '.':
        return shift ? '>' : '.';
    case '/':
        return shift ? '?' : '/';
    case ';':
        return shift ? ':' : ';';
    case '=':
        return shift ? '+' : '=';
    default:
        return NO_CHAR;
    }
}

char keypadChar(uint32_t key)
{
    if (key >= KEYPAD_DIVIDE && key <= KEYPAD_PLUS)
        return "/*-+"[key - KEYPAD_DIVIDE];
    // The codes run from 1 to 9 and then 0, so 0 needs its own case below. 0x4000005B is 2 past
    // KEYPAD_1 and gives '3'.
    if (key >= KEYPAD_1 && key < KEYPAD_0)
        return static_cast<char>('1' + (key - KEYPAD_1));
    switch (key) {
    case KEYPAD_0:
        return '0';
    case KEYPAD_PERIOD:
        return '.';
    case KEYPAD_LEFT_BRACE:
        return '{';
    case KEYPAD_RIGHT_BRACE:
        return '}';
    default:
        return NO_CHAR;
    }
}

} // namespace

// Two presses of a key with the first consumed leave a count of 1: that one becomes readable now,
// and is dropped by the next call if nobody takes it. Three presses made under both the capture
// and the hold shrink to one, which waits as long as both last.
void InputManager::beginFrame()
{
    for (auto& [key, waiting] : presses) {
        // Only what the hold kept from being read waits for its end: a press the frame before could
        // read, a movement key read and left, would act a second time once the hold is over.
        const bool offered = waiting.offered || !keyboardCaptured;
        if (!waiting.consumed)
            waiting.count = pressesHeld && !offered ? std::min(waiting.count, 1) : 0;
        waiting.consumed = false;
        waiting.offered = offered && waiting.count > 0;
    }
    typedText.clear();
    // Last frame's areas move to coveredBefore; the older list that the swap brings in must be
    // cleared before this frame's panels add theirs.
    coveredBefore.swap(coveredNow);
    coveredNow.clear();
}

void InputManager::scrollWheel(int32_t amount)
{
    if (amount == 0)
        return;
    // Only the sign matters: an amount of 3 is still one press.
    uint32_t key = amount > 0 ? WHEEL_UP : WHEEL_DOWN;
    Presses& step = presses[key];
    ++step.count;
    step.shift = shiftHeld();
    step.offered = false;
    lastTypedChar = keyToChar(key);
}

void InputManager::pressKey(uint32_t key)
{
    // Escape ends the capture before the press is recorded, so isKeyPressed can already report
    // this same press.
    if (key == ESCAPE && keyboardCaptured)
        keyboardCaptured = false;
    const uint32_t plain = key;
    if (!keyboardCaptured && shiftHeld())
        key = shiftedCode(key);
    // The repeats of a key held since before the screen opened.
    if (heldBack.contains(plain) || heldBack.contains(key))
        return;
    held.insert(key);
    // A repeat of a key still down is no new press; one of a consumed key is.
    if (!isDown(key)) {
        Presses& press = presses[key];
        ++press.count;
        press.shift = shiftHeld();
        press.offered = false;
    }
    currentKeys[key] = true;
    lastTypedChar = keyToChar(key);
}

void InputManager::releaseKey(uint32_t key)
{
    currentKeys[key] = false;
    held.erase(key);
    heldBack.erase(key);
    // The key may have gone down under its shifted code; its release event carries the plain one.
    if (uint32_t shifted = shiftedCode(key); shifted != key) {
        if (auto it = currentKeys.find(shifted); it != currentKeys.end())
            it->second = false;
        held.erase(shifted);
        heldBack.erase(shifted);
    }
    if (key == LEFT_MOUSE_BUTTON)
        return;
    char c = keyToChar(key);
    // A keypad digit has the same character as the number row, so it takes SDL's key name to stay
    // distinguishable.
    if (c == NO_CHAR || (key >= KEYPAD_1 && key <= KEYPAD_0))
        releasedKeyName = SDL_GetKeyName(static_cast<SDL_Keycode>(key));
    else
        releasedKeyName = std::string(1, c);
}

void InputManager::typeText(const std::string& text)
{
    typedText += text;
}

// Works from held, not currentKeys, because consumeKey marks a key as up there while it is still
// physically down. Both codes go in: a held comma blocks ',' and '<', so pressing shift later does
// not turn its repeats into a new press.
void InputManager::holdBackDownKeys()
{
    for (uint32_t key : held) {
        heldBack.insert(key);
        heldBack.insert(shiftedCode(key));
    }
    for (auto& [key, waiting] : presses)
        waiting = Presses{};
    typedText.clear();
    lastTypedChar = NO_CHAR;
}

bool InputManager::isKeyDown(uint32_t key, bool ignoreCapture, bool withShift) const
{
    if (keyboardCaptured && !ignoreCapture)
        return false;
    // The shift test honours the capture even when the caller ignores it.
    if (withShift && !isKeyDown(RIGHT_SHIFT) && !isKeyDown(LEFT_SHIFT))
        return false;
    return isDown(key) || hasPress(key);
}

bool InputManager::isKeyPressed(uint32_t key, bool wantShift) const
{
    if (keyboardCaptured || !hasPress(key))
        return false;
    // These are recorded under their shifted codes and so match either way.
    if (key == '<' || key == '>' || key == '+')
        return true;
    return wantShift == presses.at(key).shift || key == TAB || key == WHEEL_UP || key == WHEEL_DOWN;
}

// Marking the key as up makes its next repeat count as a new press, and the consumed flag hides
// any further presses until beginFrame. Under a capture the press itself is left in place; only
// the last typed character and the released name are forgotten.
void InputManager::consumeKey(uint32_t key)
{
    if (!keyboardCaptured) {
        currentKeys[key] = false;
        if (auto it = presses.find(key); it != presses.end() && it->second.count > 0 && !it->second.consumed) {
            --it->second.count;
            it->second.consumed = true;
        }
    }
    // Compared as keys, so consuming 'a' also clears a typed 'A'.
    if (charToKey(lastTypedChar) == key)
        lastTypedChar = NO_CHAR;
    if (static_cast<uint32_t>(SDL_GetKeyFromName(releasedKeyName.c_str())) == key)
        releasedKeyName.clear();
}

std::string InputManager::takeTypedText()
{
    std::string text;
    text.swap(typedText);
    return text;
}

char InputManager::keyToChar(uint32_t key) const
{
    if (key == RETURN)
        return '\n';
    char c = printableChar(key, shiftHeld());
    return c != NO_CHAR ? c : keypadChar(key);
}

void InputManager::coverArea(const Rect& area)
{
    coveredNow.push_back(area);
}

// Panels claim their areas in the course of a frame, so a question asked before they do finds them
// only in coveredBefore.
bool InputManager::isCovered(glm::vec2 interfacePoint) const
{
    const auto under = [&](const Rect& area) { return area.contains(interfacePoint); };
    return std::any_of(coveredNow.begin(), coveredNow.end(), under) ||
           std::any_of(coveredBefore.begin(), coveredBefore.end(), under);
}

bool InputManager::shiftHeld() const
{
    return isDown(RIGHT_SHIFT) || isDown(LEFT_SHIFT);
}

bool InputManager::isDown(uint32_t key) const
{
    if (heldBack.contains(key))
        return false;
    auto it = currentKeys.find(key);
    return it != currentKeys.end() && it->second;
}

bool InputManager::hasPress(uint32_t key) const
{
    auto it = presses.find(key);
    return it != presses.end() && it->second.count > 0 && !it->second.consumed;
}

uint32_t charToKey(char c)
{
    // As signed char, bytes from 0x80 up are negative whatever the platform's char is, and fall
    // through to NO_KEY.
    auto value = static_cast<signed char>(c);
    if (value == '\n')
        return RETURN;
    if (value >= 'A' && value <= 'Z')
        return static_cast<uint32_t>(value - 'A' + 'a');
    if (value >= 'a' && value <= 'z')
        return static_cast<uint32_t>(value);
    // The one shifted symbol that maps back to its digit key.
    if (value == '$')
        return '4';
    // The remaining characters up to '`' stand for themselves, even '!'; those from '{' on have no
    // key.
    if (value >= ' ' && value <= '`')
        return static_cast<uint32_t>(value);
    return NO_KEY;
}

// For '!' with shift, the search walks up from space until '1' is found to type it. For '<' it
// finds nothing, because ',' is skipped as a key recorded under its shifted code, so '<' comes
// back unchanged.
uint32_t recordedKeyCode(uint32_t key, bool shift)
{
    if (key == '\n')
        return RETURN;
    if (!shift)
        return key;
    if (uint32_t shifted = shiftedCode(key); shifted != key)
        return shifted;
    // Cutting a larger code down to a char below could make it match an unrelated key.
    if (key >= 0x80)
        return key;
    // A shifted character: the plain key that types it, unless that key is recorded shifted itself.
    for (uint32_t plain = ' '; plain < 0x80; ++plain)
        if (plain != key && shiftedCode(plain) == plain &&
            printableChar(plain, true) == static_cast<char>(key))
            return plain;
    return key;
}

} // namespace Kelvane
