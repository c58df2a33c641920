#pragma once
// The window rules of every card: after its own flips and lifts a card passes fitCardToWindow last,
// so that it never leaves the window, whatever the resolution and wherever its element lies. A card
// taller than the window is cut to the window's height and its details lose what no longer fits;
// texts that do not wrap are cut at the card's inner edge.

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
class TextLabel;
} // namespace Kelvane

struct CardFit
{
    Kelvane::Rect card;
    // How much of the card's height the window could not hold: the details give up that much.
    float cut = 0.0f;
};

// Moves the card inside the window (its left and bottom edges first when it is larger than the
// window) and cuts it to the window's height.
CardFit fitCardToWindow(const Kelvane::Rect& card);

// Draws an unwrapped label with every glyph cut at the card's inner edges `inner`; lines below
// `lowestLine` are left out.
void drawCardText(Kelvane::Renderer& renderer, Kelvane::TextLabel& label, glm::vec2 at, float depth,
                  const Kelvane::Rect& inner, float lowestLine = -100.0f);

// A label's position moved so that the whole measured text stands inside the window.
glm::vec2 keepTextInWindow(const Kelvane::Renderer& renderer, const Kelvane::TextLabel& label, glm::vec2 at);
