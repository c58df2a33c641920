#pragma once
// The card of a passive on the skills screen: its name, the word for a passive at the end of the title
// line, a rule, one line per effect it gives, then what it is bound to (weapon types, a shield, the party,
// tags).

#include "Kelvane/render/Rect.h"
#include "Kelvane/text/TextLabel.h"

namespace Kelvane {
class Renderer;
}
struct Passive;
struct PassiveProperty;

// The effect's line: the "passive_effects" text of its type with "::value" and "::secondary_value"
// filled in the form their kinds say, as a percentage where the placeholder is followed by "%".
Kelvane::TextLabel describePassiveEffect(const PassiveProperty& property);

// Beside `icon`, flipped to its left at the window's right edge and kept inside the window. Returns the
// card's rectangle; an empty one when a smaller element's hover card is shown in this pass (HoverCard).
Kelvane::Rect drawPassiveTooltip(Kelvane::Renderer& renderer, const Passive& passive, const Kelvane::Rect& icon);
