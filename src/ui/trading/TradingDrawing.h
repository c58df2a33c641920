#pragma once
// Drawing pieces the trading overlay's three panels share: price labels, column titles, the arrow
// buttons of the lists and the remove button of the deal.

#include <glm/vec2.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "ui/items/PanelTitles.h"

namespace Kelvane {
class Renderer;
class InputManager;
} // namespace Kelvane

// Interface pictures and sheets of the overlay.
inline constexpr int kTradeBackgroundImage = 142;
inline constexpr int kTradePanelImage = 143;
inline constexpr int kTradeStripeImage = 1;
inline constexpr int kTradeInputImage = 102;
inline constexpr int kTradeButtonSheet = 30;
inline constexpr int kTradeArrowSheet = 40;
inline constexpr int kTradeCoinSheet = 25;
inline constexpr int kTradeCoinTile = 2;
inline constexpr int kTradeBasicColour = 1;
// The light green: the dark one does not read on the overlay's dark rows.
inline constexpr int kTradeGoodColour = 2;
inline constexpr int kTradeBadColour = 4;
// The stripe under every other row of the lists and under the deal's lines.
inline constexpr Kelvane::Color kTradeRowTint = kListRowStripeTint;

// A coin and a gold amount in a row; alignment 2 ends the text before the coin at the anchor, 0 starts
// it at the anchor with the coin after it.
void drawTradePriceLabel(Kelvane::Renderer& renderer, glm::vec2 anchor, const Kelvane::Rect& row,
                         const Kelvane::Rect& clip, double amount, bool twoDecimals, int alignment);

// The name, amount and price titles over a list.
void drawTradeColumnHeaders(Kelvane::Renderer& renderer, const Kelvane::Rect& list, float xOffset,
                            float rightColumnsWidth, float yOffset);

// A list's arrow button; true when it was pressed this frame (the press is consumed, the click heard).
// `arrowTiles` holds the arrow of the disabled, hovered and normal faces; `arrowXs` the arrows' x.
bool drawTradeArrowButton(Kelvane::Renderer& renderer, Kelvane::InputManager& keys, glm::vec2 pointer,
                          const Kelvane::Rect& button, bool enabled, const int (&arrowTiles)[3], const float* arrowXs,
                          int arrowCount, const Kelvane::Rect& clip, float depth);

// The deal's remove button; true when it was pressed this frame (consumed, heard).
bool drawTradeRemoveButton(Kelvane::Renderer& renderer, Kelvane::InputManager& keys, glm::vec2 pointer,
                           const Kelvane::Rect& button, const Kelvane::Rect& clip);

// The part two clips share (one that hides everything when they do not meet).
Kelvane::Rect tradeClipIntersection(const Kelvane::Rect& a, const Kelvane::Rect& b);

// Plays the click of the overlay's buttons.
void playTradeClick();
