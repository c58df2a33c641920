#pragma once
// The card of an ability amplifier: its name, its slot kind, its bonuses one per line and its
// description. The skills screen shows it for amplifier slots, the effect icons for a running one.

#include <string>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
struct AbilityAmplifier;

// One line per bonus and per non-zero fixed change, named values first, no mark-up, no final line
// break.
std::string describeAmplifier(const AbilityAmplifier& amplifier);

// Beside `anchor`, flipped to its left near the right edge and lifted near the bottom.
void drawAmplifierTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor, const std::string& amplifierName);
