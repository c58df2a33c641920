#pragma once
// The small pieces the animator's screen, makers and panels share: the click, a captioned button that
// acts while drawn, and a label.

#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class InputManager;
class Renderer;
} // namespace Kelvane

void playAnimatorClick();

// Draws the button; true, with the click taken and the sound played, when it was clicked.
bool animatorButton(Kelvane::Renderer& renderer, const Kelvane::Rect& rect, const std::string& caption,
                    Kelvane::InputManager& input, glm::vec2 pointer, float depth);

void animatorLabel(Kelvane::Renderer& renderer, const std::string& text, glm::vec2 at, float depth);
