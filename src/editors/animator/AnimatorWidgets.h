#pragma once
// The small pieces the animator's screen, makers and panels share: the click, a captioned button that
// acts while drawn, labels and titles, and a number shown in a box within the box's limits.

#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "editors/inputs/RowLayout.h"

namespace Kelvane {
class InputManager;
class IntegerInputBox;
class Renderer;
} // namespace Kelvane

void playAnimatorClick();

// Draws the button; true, with the click taken and the sound played, when it was clicked.
bool animatorButton(Kelvane::Renderer& renderer, const Kelvane::Rect& rect, const std::string& caption,
                    Kelvane::InputManager& input, glm::vec2 pointer, float depth);

void animatorLabel(Kelvane::Renderer& renderer, const std::string& text, glm::vec2 at, float depth,
                   const Kelvane::Rect& clip = Kelvane::Rect());

// A maker's title in the second font, white, centred in the band.
void animatorTitle(Kelvane::Renderer& renderer, const std::string& text, const Kelvane::Rect& band, float depth);
// "<prefix><id>" as a title, the id losing its front behind "..." where the band is too narrow for it.
void animatorTitle(Kelvane::Renderer& renderer, const std::string& prefix, const std::string& id,
                   const Kelvane::Rect& band, float depth);

// A maker's Save button: tile 1 of the menu button sheet while hovered, else tile 0, and the message's
// caption in the second font at its middle.
void animatorSaveButton(Kelvane::Renderer& renderer, const Kelvane::Rect& rect, bool hovered, float depth);

// The whole number as the box's text, held within the box's limits (a file may hold 1e12 or -5).
void showWhole(Kelvane::IntegerInputBox& box, double value);

namespace Kelvane {
class InputBox;
} // namespace Kelvane

// How far a row's label, centred on a widget lower than a line of text, reaches above (and below) it.
float labelSpill(Kelvane::Renderer& renderer, float widgetHeight);

// The width a number box needs to show `sample` in the current font, at least `least` pixels.
float numberBoxWidth(Kelvane::Renderer& renderer, const char* sample, float least);
