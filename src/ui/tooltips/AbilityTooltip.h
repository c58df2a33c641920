#pragma once
// The card of one ability beside the thing the pointer rests on: icon, name with the uses left, and the
// two detail columns. Rebuilt on every frame it is shown.

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
struct Ability;
class Manager;

// `entity` feeds the figures (the player on the action bar). A null ability draws nothing.
void drawAbilityTooltip(Manager& manager, int entity, Kelvane::Renderer& renderer, const Ability* ability,
                        const Kelvane::Rect& anchor);
