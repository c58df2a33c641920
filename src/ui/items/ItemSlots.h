#pragma once
// How every screen that shows items draws them: a slot's frame and rarity border, an item entity in a
// slot with its count, wear and production, and a definition's picture. Each layer lies a fixed step
// above the depth given.

#include <nlohmann/json_fwd.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
class Manager;

// The definition's item picture, or the unknown picture for a definition that is no item.
void drawItemImage(const nlohmann::json& definition, Kelvane::Renderer& renderer,
                   const Kelvane::Rect& destination, float depth, Kelvane::Color colour,
                   const Kelvane::Rect& clip);
// Nothing for entity 0 or one without Item. `countOffset` is taken off the stack count shown.
void drawItemInSlot(Manager& manager, int item, Kelvane::Renderer& renderer, const Kelvane::Rect& slot,
                    const Kelvane::Rect& clip, float depth, bool dimmed, int countOffset, bool hideCount);
// Rarities 0 to 4 have borders of their own; any other draws the empty border.
void drawItemSlot(Kelvane::Renderer& renderer, const Kelvane::Rect& slot, const Kelvane::Rect& clip,
                  float depth, bool hovered, bool lightFrame, int rarity, bool stolen);
