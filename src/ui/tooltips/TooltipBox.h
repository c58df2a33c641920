#pragma once
// The tooltip card: a framed background with wrapped, coloured text beside the hovered element. Drawers
// keep no state; callers call them every frame while the element is hovered. Texts are drawn in the
// renderer's current font, which the caller chooses.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}

// Card metrics at interface scale s.
struct TooltipMetrics
{
    float paddingV; // above and below the text
    float paddingH; // left and right of the text
    float paddingW; // left margin of the equipment statistics cards
    float cap;      // widest text of a card
    float gap;      // between the anchor and the card
};

TooltipMetrics tooltipMetrics(float scale);

// The HUD area (InterfaceClick.h) under which the hover card shown in the last frame lies.
inline constexpr const char* kHoverCardArea = "hover_card";

// One hover card at a time: of the cards asked for while the renderer draws one pass, the card of the
// smallest element, the innermost one under the pointer, is shown. Made before a card's quads are
// queued: when shown() is false the card is not drawn; otherwise what is queued during its life takes
// the place of the card shown before in this pass.
class HoverCard
{
  public:
    HoverCard(Kelvane::Renderer& renderer, const Kelvane::Rect& element);
    ~HoverCard();
    HoverCard(const HoverCard&) = delete;
    HoverCard& operator=(const HoverCard&) = delete;

    bool shown() const { return show; }

  private:
    Kelvane::Renderer& renderer;
    float area;
    std::size_t first = 0;
    bool show = true;
};

// A card holding `text` (colour mark-up allowed) beside `element`, kept inside the window.
void drawTooltipBox(Kelvane::Renderer& renderer, const Kelvane::Rect& element, const std::string& text);
// A card as wide as the cap holding message `messageId`, flipped to the element's left when it would
// leave the window on the right.
void drawMessageTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& element, int messageId);
