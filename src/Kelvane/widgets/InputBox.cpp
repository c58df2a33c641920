#include "Kelvane/widgets/InputBox.h"

#include "Kelvane/input/Clipboard.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace Kelvane {

namespace {

const glm::vec2 noClick(-1.0f, -1.0f);

bool ctrlDown(const InputManager& input)
{
    return input.isKeyDown(SDLK_LCTRL, true) || input.isKeyDown(SDLK_RCTRL, true);
}

// The bytes of the UTF-8 sequence starting at `at`; 1 for a byte that starts none.
std::size_t utf8SequenceLength(const std::string& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if ((lead >> 5) == 0x6)
        length = 2;
    else if ((lead >> 4) == 0xE)
        length = 3;
    else if ((lead >> 3) == 0x1E)
        length = 4;
    return std::min(length, text.size() - at);
}

// Cuts to at most `length` bytes without splitting a UTF-8 sequence.
void truncateText(std::string& text, int length)
{
    if (length < 0 || text.size() <= static_cast<std::size_t>(length))
        return;
    std::size_t end = static_cast<std::size_t>(length);
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

} // namespace

InputBox::InputBox() : cursorLabel("|", Color(255, 255, 255, 255), 0)
{
    cursorLabel.pulseAmplitude = 127.0;
}

InputBox::InputBox(const Rect& rect, const Texture& frame, Color frameTint)
    : Entity2D(rect), frameTexture(frame), frameColor(frameTint), scroll(rect, true),
      cursorLabel("|", Color(255, 255, 255, 255), 0)
{
    cursorLabel.pulseAmplitude = 127.0;
}

void InputBox::setPosition(glm::vec2 point)
{
    Entity2D::setPosition(point);
    scroll.setPosition({bounds.corners[3].x - scroll.bounds.width - 1.0f, bounds.corners[2].y + 2.0f});
}

void InputBox::setTileSheet(const TileSheet& sheet)
{
    tileSheet = sheet;
    normalTile = 2;
    hoverTile = 1;
    focusedTile = 0;
}

void InputBox::handleInputNoCallback(glm::vec2 pointer)
{
    handleInput(pointer, [](std::string) {});
}

bool InputBox::takeFocus(glm::vec2 pointer)
{
    InputManager& input = *inputManager;
    const bool inside = bounds.contains(pointer);
    hovered = inside;
    const bool clicked = input.isKeyPressed(LEFT_MOUSE_BUTTON);
    const bool onScroll = scroll.bounds.contains(pointer);
    if (inside && clicked && (singleLine || !onScroll)) {
        focused = true;
        clickPosition = pointer;
        textChanged = true;
        input.consumeKey(LEFT_MOUSE_BUTTON);
        input.textEntryActive = true;
        return true;
    }
    // A click on the scroll bar focuses without moving the caret, and is left to the bar.
    if (clicked && !singleLine && onScroll) {
        textChanged = true;
        focused = true;
        input.textEntryActive = true;
    }
    return false;
}

void InputBox::handleInput(glm::vec2 pointer, const TextCallback& onText)
{
    if (!inputManager)
        return;
    InputManager& input = *inputManager;
    const bool wasCaptured = input.keyboardCaptured;
    if (focused)
        input.keyboardCaptured = false;
    takeFocus(pointer);
    if (wasCaptured)
        input.keyboardCaptured = true;
    if (!focused)
        return;

    input.keyboardCaptured = false;
    handlePaste(onText);
    scroll.handleInput(input, pointer, [] {});

    handleCaretKeys(onText);
    handleDelete(onText);

    typeText(input.takeTypedText(), onText);
    const bool lineBreak = input.isKeyPressed(SDLK_RETURN);
    if (lineBreak && !singleLine) {
        input.consumeKey(SDLK_RETURN);
        typeText("\n", onText);
    }

    const bool escape = input.isKeyPressed(SDLK_ESCAPE);
    const bool ends = escape || (input.isKeyPressed(LEFT_MOUSE_BUTTON) && !bounds.contains(pointer)) ||
                      (lineBreak && singleLine);
    if (!ends) {
        input.keyboardCaptured = true;
        return;
    }
    // The key that ended the edit did that one thing; a click outside is left to what it landed on.
    if (escape)
        input.consumeKey(SDLK_ESCAPE);
    else if (lineBreak)
        input.consumeKey(SDLK_RETURN);
    applyFilter();
    endEdit();
}

namespace {

// The start of the character before `at`, stepping back over UTF-8 continuation bytes.
int previousCharacter(const std::string& text, int at)
{
    int before = std::clamp(at, 0, static_cast<int>(text.size())) - 1;
    while (before > 0 && (static_cast<unsigned char>(text[static_cast<std::size_t>(before)]) & 0xC0) == 0x80)
        --before;
    return std::max(before, 0);
}

} // namespace

void InputBox::moveTextIndex(int to)
{
    textIndex = std::clamp(to, 0, static_cast<int>(text.size()));
    caretFollowsText = true;
}

// Edits and moves work on the text itself, never on its wrapped form: a line break the wrapping inserts
// moves with every letter typed, so a step counted in the wrapped text lands elsewhere once it wraps
// anew, and a byte step could split a letter of another alphabet.
void InputBox::handleCaretKeys(const TextCallback& onText)
{
    InputManager& input = *inputManager;
    const int length = static_cast<int>(text.size());
    if (input.isKeyPressed(SDLK_BACKSPACE) && !text.empty()) {
        if (textIndex >= 1 && textIndex <= length) {
            const int start = previousCharacter(text, textIndex);
            text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(textIndex - start));
            moveTextIndex(start);
        }
        input.consumeKey(SDLK_BACKSPACE);
        textEdited();
        onText(text);
    }
    if (input.isKeyPressed(SDLK_LEFT) && textIndex > 0)
        moveTextIndex(previousCharacter(text, textIndex));
    else if (input.isKeyPressed(SDLK_RIGHT) && textIndex >= 0 && textIndex < static_cast<int>(text.size()))
        moveTextIndex(textIndex + static_cast<int>(utf8SequenceLength(text, static_cast<std::size_t>(textIndex))));
    if (input.isKeyPressed(SDLK_HOME))
        moveTextIndex(0);
    else if (input.isKeyPressed(SDLK_END))
        moveTextIndex(static_cast<int>(text.size()));
}

void InputBox::typeText(const std::string& typed, const TextCallback& onText)
{
    std::size_t at = 0;
    while (at < typed.size()) {
        const std::size_t length = utf8SequenceLength(typed, at);
        const std::string character = typed.substr(at, length);
        at += length;
        const auto first = static_cast<unsigned char>(character[0]);
        const bool control = length == 1 && (first < 0x20 || first == 0x7F) && character != "\n";
        if (control || (character == "\n" && singleLine))
            continue;
        // Further characters are neither inserted nor taken from anyone else.
        if (maxLength != -1 && text.size() + character.size() > static_cast<std::size_t>(maxLength))
            return;
        if (textIndex < 0 || textIndex > static_cast<int>(text.size()))
            textIndex = 0;
        // A box focused through its scroll bar has no caret yet; it starts where the text index is.
        if (caret < 0)
            caret = 0;
        text.insert(static_cast<std::size_t>(textIndex), character);
        moveTextIndex(textIndex + static_cast<int>(character.size()));
        if (character == "\n")
            textChanged = true;
        textEdited();
        onText(text);
    }
}

void InputBox::endEdit()
{
    focused = false;
    clickPosition = noClick;
    caret = -1;
    textIndex = 0;
    caretFollowsText = false;
    if (inputManager)
        inputManager->textEntryActive = false;
}

void InputBox::clampCaret(int laidOutLength)
{
    textIndex = std::clamp(textIndex, 0, static_cast<int>(text.size()));
    caret = std::clamp(caret, -1, laidOutLength);
}

void InputBox::handlePaste(const TextCallback& onText)
{
    InputManager& input = *inputManager;
    if (!ctrlDown(input) || !input.isKeyPressed('v'))
        return;
    std::optional<std::string> pasted = clipboardText();
    if (!pasted)
        return;
    input.consumeKey('v');
    // A paste obeys what typing obeys: no control characters, and no line breaks in a single line.
    text.clear();
    for (const char c : *pasted) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte == 0x7F) && (c != '\n' || singleLine))
            continue;
        text += c;
    }
    truncateText(text, maxLength);
    // Wrapping only adds line breaks, so the text's own length is a safe bound until the next draw.
    clampCaret(static_cast<int>(text.size()));
    moveTextIndex(textIndex);
    textEdited();
    onText(text);
}

void InputBox::handleDelete(const TextCallback& onText)
{
    InputManager& input = *inputManager;
    if (!input.isKeyPressed(SDLK_DELETE))
        return;
    text.clear();
    textEdited();
    onText(text);
    caret = 0;
    textIndex = 0;
    caretFollowsText = false;
    input.consumeKey(SDLK_DELETE);
}

int InputBox::wrapWidthFor(float width, float scale) const
{
    const float margin = singleLine ? 3.0f : 10.0f;
    return std::max(0, static_cast<int>(width - margin * scale));
}

float InputBox::fittedHeight(const Renderer& renderer, float width, float scale) const
{
    TextLabel label(text, Color(255, 255, 255, 255), 0);
    label.wrapWidth = wrapWidthFor(width, scale);
    label.parseMarkup = false;
    return std::max(static_cast<float>(renderer.getFontHeight()), renderer.measureText(label).y) + 2.0f * scale;
}

void InputBox::placeClickedCaret(Renderer& renderer, TextLabel label, float scale)
{
    const float offset = singleLine ? 0.0f : scroll.getOffset();
    const glm::vec2 point(std::floor(clickPosition.x - 2.0f * scale - bounds.x()),
                          std::floor(std::floor(offset) + bounds.corners[0].y - scale - clickPosition.y));
    caret = static_cast<int>(renderer.hitTestText(label, point).z);
    caretFollowsText = false;
    clickPosition = noClick;
}

void InputBox::fitHeight(const Renderer& renderer, float scale)
{
    const float height = fittedHeight(renderer, bounds.width, scale);
    const float top = bounds.corners[0].y;
    bounds = Rect(bounds.x(), std::floor(top - height), bounds.width, height);
}

void InputBox::updateScrollRange(Renderer& renderer, const TextLabel& label, float scale)
{
    const float newRange = 4.0f * scale + renderer.measureText(label).y - bounds.height;
    if (newRange != scroll.range) {
        const float oldRange = scroll.range;
        scroll.range = std::max(0.0f, newRange);
        if (!scroll.startsAtTop)
            scroll.offset = 0.0f;
        else if (scroll.offset == oldRange)
            scroll.offset = scroll.range;
        // A shrunken range must not leave the view scrolled past the text.
        scroll.offset = std::clamp(scroll.offset, 0.0f, scroll.range);
    }
    textChanged = false;
}

void InputBox::drawFrame(Renderer& renderer, float depth, float scale, const Rect& clip)
{
    const int tile = focused ? focusedTile : hovered ? hoverTile : normalTile;
    if (tileSheet.tileWidth > 0) {
        renderer.drawTile(bounds, tileSheet, tile, depth, scale, Color(255, 255, 255, 255), clip);
        return;
    }
    Color tint = frameColor;
    if (focused && tint.a != 0) {
        tint = Color(std::min(255, tint.r + 20), std::min(255, tint.g + 20), std::min(255, tint.b + 20),
                     std::min(255, tint.a + 20));
    }
    renderer.drawTexture(bounds, frameTexture, depth, tint, Rect(0.0f, 0.0f, 1.0f, 1.0f), scale, clip);
}

// A full box says so while edited: its length over its limit at its right end, where typing stopped
// silently before.
void InputBox::drawLengthLimit(Renderer& renderer, glm::vec2 textPosition, float depth, float scale, const Rect& clip)
{
    if (maxLength <= 0 || text.size() < static_cast<std::size_t>(maxLength))
        return;
    TextLabel full(std::to_string(text.size()) + "/" + std::to_string(maxLength), Color(255, 140, 90, 255), 2);
    full.parseMarkup = false;
    renderer.drawTextAt(full, {std::round(bounds.x() + bounds.width - 3.0f * scale), textPosition.y}, clip,
                        depth + 0.09f);
}

void InputBox::draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip)
{
    const float fontHeight = static_cast<float>(renderer.getFontHeight());
    // Typed brackets show as typed, so the mark-up is off for drawing and for every measurement.
    TextLabel label(text, color, 0);
    label.wrapWidth = wrapWidth(scale);
    label.parseMarkup = false;

    std::string laidOut = text;
    renderer.getCurrentFont().wrapText(laidOut, label.wrapWidth, color, false);
    clampCaret(static_cast<int>(laidOut.size()));
    if (clickPosition != noClick)
        placeClickedCaret(renderer, label, scale);

    const glm::vec2 textPosition(std::round(2.0f * scale + bounds.x()),
                                 std::round(bounds.corners[0].y - fontHeight - scale));
    const float offset = singleLine ? 0.0f : std::floor(scroll.getOffset());
    if (singleLine) {
        fitHeight(renderer, scale);
        renderer.drawTextAt(label, textPosition, clip, depth + 0.01f);
    } else {
        // Lines scrolled out above are skipped and lines below the box are not drawn, matching the caret.
        renderer.drawText(label, textPosition, depth + 0.01f, offset, bounds.y(), {-1.0f, -1.0f}, clip);
    }
    drawFrame(renderer, depth, scale, clip);

    if (!singleLine) {
        if (textChanged)
            updateScrollRange(renderer, label, scale);
        // Cut with the box: a box scrolled out of a panel takes its bar along.
        scroll.draw(renderer, depth + 0.1f, scale, color, clip);
    }

    if (focused)
        drawLengthLimit(renderer, textPosition, depth, scale, clip);
    if (caret < 0)
        return;
    if (caretFollowsText)
        caret = renderer.wrappedIndex(label, textIndex);
    else
        textIndex = renderer.unwrappedIndex(label, caret);
    caretFollowsText = false;
    const int hiddenLines = fontHeight > 0.0f ? static_cast<int>(std::ceil(offset / fontHeight)) : 0;
    const glm::vec2 at = renderer.caretPosition(label, caret);
    renderer.drawTextAt(cursorLabel,
                        {textPosition.x + at.x - 2.0f, textPosition.y + at.y + hiddenLines * fontHeight},
                        clip, depth + 0.1f);
}

} // namespace Kelvane
