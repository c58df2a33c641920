#pragma once
// The thin bars along the top of a tile: a creature's health with the damage still to come from its
// lasting wounds, or an unfinished construction's progress. The bar system draws them for creatures
// that stand still and the move animation for those gliding between tiles.

#include <map>
#include <string>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Manager;
class Renderer;
} // namespace Kelvane

// Damage group (0 physical, 1 fire, 2 frost, 5 poison, 8 the rest) -> damage the entity's lasting
// wounds still deal. A wound without a tick interval deals nothing more.
std::map<int, int> damageByType(const Kelvane::Manager& manager, int entity);

// True for the player while an effect keeps its health from showing.
bool healthHidden(const Kelvane::Manager& manager, int entity);

// The health bar of a wounded entity over `tile`; returns the bar's rectangle, empty when nothing was
// drawn (full health).
Kelvane::Rect drawEntityBars(Kelvane::Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& tile,
                             int entity, float depth);

// The progress bar of an unfinished construction; empty when it is finished.
Kelvane::Rect drawConstructionBar(Kelvane::Manager& manager, Kelvane::Renderer& renderer,
                                  const Kelvane::Rect& tile, int entity, float depth);

// "13/40" for a hovered wounded creature, question marks for the current health when its health is hidden.
std::string healthBarText(const Kelvane::Manager& manager, int entity);
