#pragma once
// Titles of the item screens' panels and the item icon of a list row.

#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
class Manager;

// The message of `messageId` in its own colour and alignment, in the title font, at the panel's title
// line; the current font is kept.
void drawPanelTitle(Kelvane::Renderer& renderer, int messageId, const Kelvane::Rect& panel);

// A list panel's title in the header colour (the basic colour when the assets give none); the text is
// drawn as given, so names in it must come escaped. The current font is kept.
void drawPanelTitleText(Kelvane::Renderer& renderer, const std::string& text, const Kelvane::Rect& panel);

// The stripe under every other row of the item lists (stash, trade): dark enough that the pale texts of
// the lists read on it.
inline constexpr Kelvane::Color kListRowStripeTint(36, 30, 26, 255);

// An item's slot and picture in a list row, its card beside the slot while the pointer (interface
// coordinates) is over it; a stolen item's slot shows so.
void drawListItemIcon(Manager& manager, Kelvane::Renderer& renderer, float depth, glm::vec2 pointer,
                      const Kelvane::Rect& clip, int item, const Kelvane::Rect& slot);
