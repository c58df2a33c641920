/*
 * Paints the animator's small shared widgets, and lets a button report its click in the same call
 * that draws it, so no widget state is kept between calls. Text is centred vertically from the
 * height of the current font, with y growing upward. That font is one setting of the renderer
 * shared by its callers, so the title and save button functions switch to the second font and set
 * font 0 again before they return. The number helpers cut a value to a box's limits and work out
 * the room that a label or a number needs.
 */
#include "editors/animator/AnimatorWidgets.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "editors/inputs/RowLayout.h"

namespace {

constexpr int animatorClickSound = 33;
constexpr int animatorBlankImage = 1;
constexpr int animatorSaveSheet = 54;
constexpr int animatorSaveCaption = 179;
constexpr int animatorTitleFont = 1;
const Kelvane::Color animatorButtonColour{60, 60, 70, 255};
const Kelvane::Color animatorButtonHover{90, 90, 110, 255};

// Draws in the second font and goes back to the first, which every other text of the screen uses.
void drawInAnimatorTitleFont(Kelvane::Renderer& renderer, Kelvane::TextLabel& label, glm::vec2 at, float depth)
{
    renderer.setCurrentFont(animatorTitleFont);
    const auto half = static_cast<float>(renderer.getFontHeight()) * 0.5f;
    renderer.drawText(label, glm::floor(glm::vec2(at.x, at.y - half)), depth, 0.0f, -100.0f, {-1.0f, -1.0f});
    renderer.setCurrentFont(0);
}

} // namespace

void playAnimatorClick()
{
    // A volume setting outside 0 to 128 is cut to that range first, so 200 plays as 128.
    AssetRegistry::instance().playSoundAtVolume(animatorClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

bool animatorButton(Kelvane::Renderer& renderer, const Kelvane::Rect& rect, const std::string& caption,
                    Kelvane::InputManager& input, glm::vec2 pointer, float depth)
{
    const bool hovered = rect.contains(pointer);
    renderer.drawTexture(rect, AssetRegistry::instance().getUiImage(animatorBlankImage), depth,
                         hovered ? animatorButtonHover : animatorButtonColour);
    Kelvane::TextLabel label(caption, editorTextColor, 1);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(label, glm::floor(glm::vec2(rect.x() + rect.width / 2.0f, rect.y() + (rect.height - lineHeight) / 2.0f)),
                      depth + 0.1f, 0.0f, 0.0f, {-1.0f, -1.0f}, rect);
    // A press elsewhere is left for other widgets. One that counts is consumed, so a widget asked
    // later in the same pass does not act on it too.
    if (!hovered || !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return false;
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    playAnimatorClick();
    return true;
}

void animatorLabel(Kelvane::Renderer& renderer, const std::string& text, glm::vec2 at, float depth,
                   const Kelvane::Rect& clip)
{
    Kelvane::TextLabel label(text, editorTextColor, 0);
    // Off, so that the text is drawn character for character even if it holds something that reads
    // as markup.
    label.parseMarkup = false;
    renderer.drawText(label, glm::floor(at), depth, 0.0f, 0.0f, {-1.0f, -1.0f}, clip);
}

void animatorTitle(Kelvane::Renderer& renderer, const std::string& text, const Kelvane::Rect& band, float depth)
{
    Kelvane::TextLabel label(text, Kelvane::WHITE, 1);
    label.parseMarkup = false;
    drawInAnimatorTitleFont(renderer, label, {band.x() + band.width * 0.5f, band.y() + band.height * 0.5f}, depth);
}

void animatorTitle(Kelvane::Renderer& renderer, const std::string& prefix, const std::string& id,
                   const Kelvane::Rect& band, float depth)
{
    Kelvane::TextLabel label("", Kelvane::WHITE, 1);
    label.parseMarkup = false;
    // Text width depends on the current font, so the title font has to be set while the id is
    // shortened and not only while it is drawn.
    renderer.setCurrentFont(animatorTitleFont);
    keepTailWithin(renderer, label, prefix, id, band.width);
    renderer.setCurrentFont(0);
    drawInAnimatorTitleFont(renderer, label, {band.x() + band.width * 0.5f, band.y() + band.height * 0.5f}, depth);
}

void animatorSaveButton(Kelvane::Renderer& renderer, const Kelvane::Rect& rect, bool hovered, float depth)
{
    renderer.drawTile(rect, AssetRegistry::instance().getTileSheet(animatorSaveSheet), hovered ? 1 : 0, depth,
                      editorScale(), Kelvane::WHITE);
    Kelvane::TextLabel caption = MessageDatabase::instance().getMessage(animatorSaveCaption);
    // Anchored at the button's middle, so drawn centred whatever the message asks.
    caption.alignment = 1;
    renderer.setCurrentFont(animatorTitleFont);
    // A font 15 high gives round(7.5) = 8, so the caption starts 9 below the button's middle.
    const float half = std::round(static_cast<float>(renderer.getFontHeight()) * 0.5f);
    renderer.drawText(caption,
                      glm::floor(glm::vec2(rect.x() + rect.width * 0.5f, rect.y() + rect.height * 0.5f - (half + 1.0f))),
                      depth, 0.0f, -100.0f, {-1.0f, -1.0f});
    renderer.setCurrentFont(0);
}

void showWhole(Kelvane::IntegerInputBox& box, double value)
{
    // Clamp would let NaN through to the cast below, which has no defined result for it.
    if (!std::isfinite(value))
        value = 0.0;
    // The limits are applied while the value is still a double, since casting one beyond int's
    // range is undefined. With limits 0 and 999, 1e12 becomes 999, and -5.7 is cut to -5 and then
    // raised to 0.
    const double held = std::clamp(std::trunc(value), static_cast<double>(box.minimum), static_cast<double>(box.maximum));
    box.setValue(static_cast<int>(held));
    box.textChanged = true;
}

float labelSpill(Kelvane::Renderer& renderer, float widgetHeight)
{
    // A font 15 high on a widget 10 high gives 2.5, rounded up to 3. A widget taller than the text
    // gives 0.
    return std::max(0.0f, std::ceil((static_cast<float>(renderer.getFontHeight()) - widgetHeight) * 0.5f));
}

float numberBoxWidth(Kelvane::Renderer& renderer, const char* sample, float least)
{
    const float s = editorScale();
    // At scale 2 a sample 41 pixels wide needs 41 + 12 = 53, which wins over a least of 34.
    return std::max(least, std::ceil(renderer.measureText(Kelvane::TextLabel(sample, editorTextColor, 0)).x + 6.0f * s));
}
