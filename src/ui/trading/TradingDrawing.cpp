/*
 * Draws the small pieces a trading list or deal is made of and, for the buttons, handles the press
 * in the same call that draws them. Nothing is kept between calls: the caller passes position and
 * clip each time, while scale, colours and sheets are read again from the shared settings and
 * registry. A button tests the pointer, draws the face that fits, and only then consumes the
 * press, plays the click and returns true, so the caller must act on that return value at once.
 * Coordinates grow upwards: a rectangle's top is its y plus its height.
 */
#include "ui/trading/TradingDrawing.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "ui/menu/MenuSound.h"

namespace {

constexpr int kTradeClickSound = 33;
constexpr int kTradeNameTitle = 282;
constexpr int kTradePriceTitle = 528;
constexpr int kTradeAmountTitle = 529;
constexpr int kTradeRemoveIconTile = 4;
constexpr std::uint32_t kTradeLeftMouse = 1;

} // namespace

// Takes the larger of the two lower edges and the smaller of the two upper edges on each axis.
// Clips (0, 0, 100, 50) and (80, 20, 60, 60) give left 80, bottom 20, right 100 and top 50, so the
// result is (80, 20, 20, 30). Clips that merely touch count as not meeting.
Kelvane::Rect tradeClipIntersection(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    const float left = std::max(a.x(), b.x());
    const float bottom = std::max(a.y(), b.y());
    const float right = std::min(a.x() + a.width, b.x() + b.width);
    const float top = std::min(a.y() + a.height, b.y() + b.height);
    if (right <= left || top <= bottom)
        return Kelvane::Rect(-10.0f, -10.0f, 1.0f, 1.0f); // a clip too small clips nothing: this one hides all
    return Kelvane::Rect(left, bottom, right - left, top - bottom);
}

void playTradeClick()
{
    playMenuSound(kTradeClickSound);
}

// Only the x of the anchor is used; coin and text are centred vertically in the row. Any alignment
// other than 0 takes the layout with the coin last.
void drawTradePriceLabel(Kelvane::Renderer& renderer, glm::vec2 anchor, const Kelvane::Rect& row,
                         const Kelvane::Rect& clip, double amount, bool twoDecimals, int alignment)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float c = std::floor(10.0f * s);
    const float fh = static_cast<float>(renderer.getFontHeight());
    Kelvane::TextLabel label(twoDecimals ? fmt::format("{:.2f}", amount) : fmt::format("{:.0f}", amount),
                             assets.getColor(kTradeBasicColour), 0);
    const float width = renderer.measureText(label).x;
    const float textY = std::floor(row.y() + row.height / 2.0f - fh / 2.0f);
    // With scale 3, anchor 200 and a text 40 wide, the coin is 30 wide and starts at 170, and the
    // text runs from 127 to 167. With alignment 0 the text starts at 200 and the coin at 243.
    float coinX = std::floor(anchor.x - c);
    float textX = std::floor(coinX - s) - width;
    if (alignment == 0) {
        textX = std::floor(anchor.x);
        coinX = std::floor(s + anchor.x + width);
    }
    renderer.drawTile(Kelvane::Rect(coinX, std::floor(row.y() + row.height / 2.0f - c / 2.0f), c, c),
                      assets.getTileSheet(kTradeCoinSheet), kTradeCoinTile, 23.1f, s, Kelvane::WHITE, clip);
    renderer.drawTextAt(label, {textX, textY}, clip, 23.1f);
}

// The lists pass their scroll offset as yOffset, so the titles move with the rows and are cut off
// at the list's edge.
void drawTradeColumnHeaders(Kelvane::Renderer& renderer, const Kelvane::Rect& list, float xOffset,
                            float rightColumnsWidth, float yOffset)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    const float y = std::floor(list.y() + list.height - fh - 2.0f * s) + yOffset;
    const float right = list.x() + list.width;
    Kelvane::TextLabel name(messages.getMessage(kTradeNameTitle).text, assets.getColor(kTradeBasicColour), 0);
    renderer.drawTextAt(name, {std::floor(list.x() + 5.0f * s) + std::floor(18.0f * s + xOffset), y}, list, 23.0f);
    for (const auto& [message, x] : {std::pair{kTradePriceTitle, right - rightColumnsWidth - 40.0f * s},
                                     std::pair{kTradeAmountTitle, right - rightColumnsWidth}}) {
        Kelvane::TextLabel title(messages.getMessage(message).text, assets.getColor(kTradeBasicColour), 0);
        const float width = renderer.measureText(title).x;
        renderer.drawTextAt(title, {std::floor(std::floor(x) - width / 2.0f), std::floor(y)}, list, 23.0f);
    }
}

bool drawTradeArrowButton(Kelvane::Renderer& renderer, Kelvane::InputManager& keys, glm::vec2 pointer,
                          const Kelvane::Rect& button, bool enabled, const int (&arrowTiles)[3], const float* arrowXs,
                          int arrowCount, const Kelvane::Rect& clip, float depth)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    // A clip without width counts as no clip. Otherwise the pointer must be inside both
    // rectangles, or the part of a button scrolled out of the list would still react.
    const bool over = button.contains(pointer) && (clip.width <= 0.0f || clip.contains(pointer));
    const bool pressed = enabled && over && keys.isKeyPressed(kTradeLeftMouse);
    int face = 11;
    int arrow = arrowTiles[2];
    // A disabled button can't be pressed, so it returns false below and leaves the press
    // unconsumed.
    if (!enabled) {
        face = 17;
        arrow = arrowTiles[0];
    } else if (over) {
        face = pressed ? 12 : 10;
        arrow = arrowTiles[1];
    }
    renderer.drawTile(button, assets.getTileSheet(kTradeButtonSheet), face, depth, s, Kelvane::WHITE, clip);
    const float arrowY = std::floor(button.y() + button.height / 2.0f - 3.5f * s);
    for (int i = 0; i < arrowCount; ++i)
        renderer.drawTile(Kelvane::Rect(arrowXs[i], arrowY, std::floor(4.0f * s), std::floor(7.0f * s)),
                          assets.getTileSheet(kTradeArrowSheet), arrow, depth + 0.05f, s, Kelvane::WHITE, clip);
    if (!pressed)
        return false;
    keys.consumeKey(kTradeLeftMouse);
    playTradeClick();
    return true;
}

bool drawTradeRemoveButton(Kelvane::Renderer& renderer, Kelvane::InputManager& keys, glm::vec2 pointer,
                           const Kelvane::Rect& button, const Kelvane::Rect& clip)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const bool over = button.contains(pointer) && (clip.width <= 0.0f || clip.contains(pointer));
    const bool pressed = over && keys.isKeyPressed(kTradeLeftMouse);
    renderer.drawTile(button, assets.getTileSheet(kTradeButtonSheet), pressed ? 12 : (over ? 10 : 11), 23.2f, s,
                      Kelvane::WHITE, clip);
    // The icon grows in whole steps of 10 pixels: 10 up to scale 2, 20 at scale 3.
    const float d = std::floor(10.0f * std::ceil(s / 2.0f));
    renderer.drawTile(Kelvane::Rect(std::floor(button.x() + button.width / 2.0f - d / 2.0f),
                                    std::floor(button.y() + button.height / 2.0f - d / 2.0f), d, d),
                      assets.getTileSheet(kTradeCoinSheet), kTradeRemoveIconTile, 23.3f, s, Kelvane::WHITE, clip);
    if (!pressed)
        return false;
    keys.consumeKey(kTradeLeftMouse);
    playTradeClick();
    return true;
}
