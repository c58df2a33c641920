#pragma once
// The picture of a keyboard key, as the interface shows which key does what.

#include <cstdint>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}

// The cap of the key `keyCode` (an SDL key code) from the "keyboard_small" sheet; a key the sheet has
// no cap for gets a blank cap with its short name. The pressed look needs the pointer over the cap.
void drawKeyCap(Kelvane::Renderer& renderer, const Kelvane::Rect& rect, std::uint32_t keyCode, float depth,
                bool hovered, bool pressed);

// The cell of the key's cap in the "keyboard_small" sheet; -1 for a key it has no cap for.
int keyCapTile(std::uint32_t keyCode);
