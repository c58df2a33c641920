#pragma once
// The card the settlement screens show for a person: the full name, a rule, and a grid of the skills the
// person has learnt, each as its icon with its level in a small box at the icon's lower-right corner.

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
class Manager;

// Beside `element`, kept inside the window with every icon and level box inside the card. Returns the
// card's rectangle; an empty one for an entity without a name, or when a smaller element's hover card is
// shown in this pass (HoverCard).
Kelvane::Rect drawSkillsTooltip(Kelvane::Renderer& renderer, Manager& manager, int entity, const Kelvane::Rect& element);
