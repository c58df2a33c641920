// The renderer's text operations: fonts by index, drawing labels and measuring them.

#include "Kelvane/io/Files.h"
#include "Kelvane/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Kelvane {

namespace {

// A single observer is shared by all renderers, because it lives in a function-local static.
// Callers read or replace it through the returned reference.
Renderer::TextObserver& rendererTextObserver()
{
    static Renderer::TextObserver observer;
    return observer;
}

Rect observedText(const std::string& text, const Rect& area)
{
    // An unset observer tests false and the area passes straight through. The area is the result
    // of SpriteFont::draw, so the quads are already queued when the observer hears of the text.
    if (const Renderer::TextObserver& observer = rendererTextObserver())
        observer(text, area);
    return area;
}

} // namespace

void Renderer::observeTexts(TextObserver observer)
{
    rendererTextObserver() = std::move(observer);
}

// The position is floored to whole pixels, 10.7 becoming 10, so that glyph texels line up with
// screen pixels instead of being blended between two.
Rect Renderer::drawText(TextLabel& label, glm::vec2 position, float depth, float scrollOffset,
                        float lowestLine, glm::vec2 pointer, const Rect& clip)
{
    SpriteFont& font = *fonts.at(currentFont);
    const Color color = label.pulseColor();
    return observedText(label.text, font.draw(batch(), label.text, glm::floor(position), depth, color,
                                              label.alignment, label.wrapWidth, scrollOffset, lowestLine,
                                              label.parseMarkup, clip, pointer));
}

// The two zeros are the scroll offset and the lowest line: the text starts at its first line, and
// lines whose pen position falls below y = 0 are not drawn.
Rect Renderer::drawTextAt(TextLabel& label, glm::vec2 position, const Rect& clip, float depth,
                          glm::vec2 pointer)
{
    SpriteFont& font = *fonts.at(currentFont);
    const Color color = label.pulseColor();
    return observedText(label.text, font.draw(batch(), label.text, glm::floor(position), depth, color,
                                              label.alignment, label.wrapWidth, 0.0f, 0.0f, label.parseMarkup,
                                              clip, pointer));
}

void Renderer::drawFontAtlas()
{
    const SpriteFont& font = getCurrentFont();
    SpriteBatch& quads = batch();
    // The texture rectangle 0 to 1 takes in the whole atlas, which is stretched to 512 by 128
    // whatever its real size.
    quads.addQuad(Rect(300.0f, 0.0f, 512.0f, 128.0f), Rect(0.0f, 0.0f, 1.0f, 1.0f), font.texture(),
                  quads.defaultMask, 10000.0f, Color(255, 255, 255, 255));
}

// Measuring, hit testing, the caret and both index conversions start from this text, so their byte
// positions and line breaks agree with one another.
std::string Renderer::wrappedText(const TextLabel& label) const
{
    SpriteFont& font = getCurrentFont();
    std::string text = label.text;
    // Measured as drawn: the tags of a marked-up label take no room, also when it does not wrap, and a
    // label whose mark-up is off keeps them as characters.
    if (label.wrapWidth == 0 && label.parseMarkup) {
        // The ranges and links are thrown away. Locals are used so that the font's own lists,
        // which draw fills, stay as they are.
        ColorRanges ranges;
        std::vector<TextLink> links;
        Kelvane::parseMarkup(text, label.color, ranges, links);
        return text;
    }
    font.wrapText(text, label.wrapWidth, label.color, label.parseMarkup);
    return text;
}

// With advances of 10 and a line height of 20, "ab\nc" measures 20 by 40. A trailing line break
// counts as one more line.
glm::vec2 Renderer::measureText(const TextLabel& label) const
{
    const SpriteFont& font = getCurrentFont();
    const std::string text = wrappedText(label);
    if (text.empty())
        return {0.0f, 0.0f};
    float widest = 0.0f;
    float line = 0.0f;
    int breaks = 0;
    for (char c : text) {
        if (c == '\n') {
            ++breaks;
            line = 0.0f;
            continue;
        }
        line += font.byteAdvance(c);
        widest = std::max(widest, line);
    }
    return {widest, static_cast<float>(font.lineHeight() * (1 + breaks))};
}

// The point is measured from the text's top left corner with y growing downwards. The result holds
// the left edge of the character hit, the bottom of its row and its byte index in the wrapped
// text.
glm::vec3 Renderer::hitTestText(const TextLabel& label, glm::vec2 point) const
{
    const SpriteFont& font = getCurrentFont();
    const std::string text = wrappedText(label);
    const int lineHeight = font.lineHeight();
    const int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    int row = 0;
    // A zero line height would divide by zero, and a NaN or infinite y has no row to convert to,
    // so both stay on row 0. Points above or below the text go to the first or last row.
    if (lineHeight > 0 && std::isfinite(point.y))
        row =
            static_cast<int>(std::clamp(std::floor(point.y / lineHeight), 0.0f, static_cast<float>(breaks)));
    float x = 0.0f;
    float sum = 0.0f;
    int index = 0;
    int currentRow = 0;
    for (char c : text) {
        // Rows above the hit one are only counted through, line breaks included, so that the index
        // stays a position in the whole text.
        if (currentRow < row) {
            ++index;
            if (c == '\n')
                ++currentRow;
            continue;
        }
        if (c == '\n')
            break;
        sum += font.byteAdvance(c);
        // With advances of 10, x = 25 passes the sums 10 and 20 and stops at 30, giving index 2
        // and left edge 20. Written as a negation, the test also stops at the first character when
        // x is NaN.
        if (!(point.x > sum))
            break;
        ++index;
        x = sum;
    }
    return {x, static_cast<float>((row + 1) * lineHeight), static_cast<float>(index)};
}

// The caret is an offset from the start of the first line with y growing upwards, so each break
// before the index lowers it by one line height.
glm::vec2 Renderer::caretPosition(const TextLabel& label, int index) const
{
    const SpriteFont& font = getCurrentFont();
    const std::string text = wrappedText(label);
    const std::size_t end = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(text.size())));
    glm::vec2 caret(0.0f, 0.0f);
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n')
            caret = {0.0f, caret.y - static_cast<float>(font.lineHeight())};
        else
            caret.x += font.byteAdvance(text[i]);
    }
    return caret;
}

namespace {

// Whether the wrapped text's byte at j is a line break the wrapping inserted, given `inserted` such
// breaks before it; a space the wrapping turned into a break stands for the space.
bool insertedByWrap(const std::string& wrapped, const std::string& original, int j, int inserted)
{
    // Taking away the breaks already found gives the matching byte of the original. For "abcd"
    // wrapped to "ab\ncd", byte 2 is compared with 'c' and counts as inserted; byte 3 is then
    // compared with 'c' too and matches.
    const int k = j - inserted;
    if (k < 0 || k >= static_cast<int>(original.size()))
        return true;
    const char w = wrapped[static_cast<std::size_t>(j)];
    const char o = original[static_cast<std::size_t>(k)];
    return !(w == o || (w == '\n' && o == ' ') || (w == ' ' && o == '\n'));
}

} // namespace

// Index 4 in "ab\ncd" has one inserted break before it and becomes 3 in "abcd".
int Renderer::unwrappedIndex(const TextLabel& label, int index) const
{
    const std::string wrapped = wrappedText(label);
    const int end = std::clamp(index, 0, static_cast<int>(wrapped.size()));
    int inserted = 0;
    for (int j = 0; j < end; ++j)
        if (insertedByWrap(wrapped, label.text, j, inserted))
            ++inserted;
    return end - inserted;
}

// The inverse walk skips inserted breaks before comparing, so index 2 of "abcd" gives 3 in
// "ab\ncd", the start of the new line and not the end of the old one.
int Renderer::wrappedIndex(const TextLabel& label, int index) const
{
    const std::string wrapped = wrappedText(label);
    const int target = std::clamp(index, 0, static_cast<int>(label.text.size()));
    int inserted = 0;
    for (int j = 0; j < static_cast<int>(wrapped.size()); ++j) {
        if (insertedByWrap(wrapped, label.text, j, inserted)) {
            ++inserted;
            continue;
        }
        if (j - inserted == target)
            return j;
    }
    // Reached when the target is the end of the original text, which no byte of the wrapped text
    // stands for.
    return static_cast<int>(wrapped.size());
}

namespace {

std::string& fallbackFontPath()
{
    static std::string path;
    return path;
}

} // namespace

// The path is only stored here and first opened when loadFont needs it, so it has to be set before
// a load that may fail.
void Renderer::setFallbackFont(const std::string& path)
{
    fallbackFontPath() = path;
}

void Renderer::loadFont(int index, const std::string& fileName, int pointSize)
{
    const auto found = fonts.find(index);
    // The size compared is the one asked for, so a font whose atlas had to be halved still matches
    // and is not loaded again.
    if (found != fonts.end() && found->second->path() == fileName && found->second->pointSize() == pointSize)
        return;
    auto font = std::make_unique<SpriteFont>();
    if (!font->init(fileName, pointSize)) {
        // A font named by a mod or the settings that does not open: the slot keeps what it had, or
        // takes the first font that did open, at the size asked for.
        if (found != fonts.end())
            return;
        const std::string& fallback = fallbackFontPath();
        // A fallback equal to the file that has just failed is not tried a second time.
        if (fallback.empty() || fallback == fileName || !font->init(fallback, pointSize))
            fatalError(fmt::format("No font can be opened: {} at size {}", fileName, pointSize));
    }
    if (found != fonts.end())
        fonts.erase(found);
    fonts[index] = std::move(font);
    // The first font loaded becomes the current one, so drawing works without a call to
    // setCurrentFont.
    if (currentFont == -1)
        currentFont = index;
}

void Renderer::setCurrentFont(int index)
{
    // An unknown index leaves the current font in place, because getCurrentFont looks it up with
    // at(), which throws for a missing slot.
    if (fonts.count(index) == 0) {
        logError(fmt::format("Unable to find font for index {}", index));
        return;
    }
    currentFont = index;
}

SpriteFont& Renderer::getCurrentFont() const
{
    return *fonts.at(currentFont);
}

int Renderer::getFontHeight() const
{
    return getCurrentFont().lineHeight();
}

void Renderer::setFontColors(Color linkColor, Color hoverColor)
{
    // Only fonts loaded by now get the colours. loadFont puts a new SpriteFont into the slot, so
    // the colours have to be set again after it.
    for (auto& [index, font] : fonts) {
        font->linkColor = linkColor;
        font->hoverLinkColor = hoverColor;
    }
}

} // namespace Kelvane
