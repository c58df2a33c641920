/*
 * Keeps cards and loose texts inside the window by clamping their positions. Coordinates grow
 * upwards, so a rectangle's y is its bottom edge.
 */
#include "ui/tooltips/CardWindow.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"

CardFit fitCardToWindow(const Kelvane::Rect& card)
{
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    CardFit fit{card, 0.0f};
    float x = card.x();
    float bottom = card.y();
    float height = card.height;
    // A card 1300 high in a window of 1080 gets a cut of 220 and a height of 1080; the clamp below
    // then leaves 0 as its only possible bottom.
    if (height > window.y) {
        fit.cut = height - window.y;
        height = window.y;
    }
    // max is applied last, so 0 wins when the card is wider than the window.
    x = std::max(0.0f, std::min(x, window.x - card.width));
    bottom = std::max(0.0f, std::min(bottom, window.y - height));
    fit.card = Kelvane::Rect(x, bottom, card.width, height);
    return fit;
}

void drawCardText(Kelvane::Renderer& renderer, Kelvane::TextLabel& label, glm::vec2 at, float depth,
                  const Kelvane::Rect& inner, float lowestLine)
{
    renderer.drawText(label, at, depth, 0.0f, lowestLine, {-1.0f, -1.0f}, inner);
}

glm::vec2 keepTextInWindow(const Kelvane::Renderer& renderer, const Kelvane::TextLabel& label, glm::vec2 at)
{
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    const glm::vec2 size = renderer.measureText(label);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    // Left edge of the text: alignment 1 centres it on at.x and 2 ends it there.
    float left = label.alignment == 1 ? at.x - size.x / 2.0f : (label.alignment == 2 ? at.x - size.x : at.x);
    // Text 100 wide starting at 1900 in a window of 1920 is shifted by -80.
    const float shiftX = std::max(0.0f, std::min(left, window.x - size.x)) - left;
    // `at` is the bottom of the first line; the text reaches one line above it and the rest below.
    const float top = at.y + lineHeight;
    const float bottom = top - size.y;
    float shiftY = 0.0f;
    if (top > window.y)
        shiftY = window.y - top;
    else if (bottom < 0.0f)
        shiftY = -bottom;
    return {std::floor(at.x + shiftX), std::floor(at.y + shiftY)};
}
