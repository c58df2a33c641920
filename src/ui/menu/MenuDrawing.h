#pragma once
// Drawing routines the in-game menu's tabs share with other screens: the separator across a panel and
// the small sun dial naming the part of the day with the date beside it. They return what they drew, so
// callers can place further items against it.

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class InputManager;
class Renderer;
} // namespace Kelvane

// The separator image across 80 % of `panel`, centred, its top edge at `point`.y; clipped to the panel.
Kelvane::Rect drawDivider(Kelvane::Renderer& renderer, glm::vec2 point, const Kelvane::Rect& panel,
                          float depthOffset);

// The dial of the clock's day phase in the top-right corner of `anchor`, named in a tooltip while the
// pointer is on the dial itself. Returns the dial's frame. `depthOffset` lifts it over a panel drawn
// deeper in the same corner.
Kelvane::Rect drawDayPhaseDial(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor,
                               const Kelvane::InputManager& input, float depthOffset = 0.0f);

// The date (message 338 with the year and the day) in font 2, ending just left of the dial's frame and
// centred on its height. Returns the text's rectangle.
Kelvane::Rect drawMenuDate(Kelvane::Renderer& renderer, const Kelvane::Rect& dial, int year, int day,
                           float depthOffset = 0.0f);
