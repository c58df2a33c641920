#pragma once
// The two buttons every popup of the item screens has: a captioned confirm button, taken by a click or
// by Return while the pointer is on it, and the small close button in the box's top-right corner.

#include <glm/vec2.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

namespace Kelvane {
class InputManager;
class Renderer;
} // namespace Kelvane

struct PopupButton
{
    Kelvane::Rect rect;
    int sheet = 0;
    // Depth of the button; its caption lies 0.1 above.
    float depth = 0.0f;
    int captionMessage = 0;
    Kelvane::Color captionColour;
    // Heard when the button is taken.
    int sound = 33;
};

// Draws the button (tile 1 of its sheet under the pointer, else 0) with its caption centred on it.
// True when a left click or Return went down on it this frame (Shift not held); the keys that did are
// consumed.
bool drawPopupConfirmButton(Kelvane::Renderer& renderer, Kelvane::InputManager& input, glm::vec2 pointer,
                            const PopupButton& button);

// The close square of `side` pixels inside the box's top-right corner. True when a left click (Shift
// not held) went down on it this frame; the click is consumed.
bool drawPopupCloseButton(Kelvane::Renderer& renderer, Kelvane::InputManager& input, glm::vec2 pointer,
                          const Kelvane::Rect& box, float side, float depth);
