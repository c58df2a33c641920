#pragma once
// What a recipe's slot tells before it is chosen: the frame of a selected or hovered slot, the time a
// recipe still cools down since it was last made, whether its tools are all at hand, and, for a crafter
// who is not the player, that tools are missing.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
class Manager;

// A selected slot's frame wins over a hovered one's.
void drawSelectionFrame(Kelvane::Renderer& renderer, const Kelvane::Rect& slot, const Kelvane::Rect& clip,
                        bool hovered, bool selected);

// `missingTools` are the tool types the crafter lacks for the recipe (the caller searched them once this
// frame). `skipAvailability` leaves out the cooldown and the green tint (a recipe already being made).
void drawRecipeSlotMarks(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& slot,
                         const nlohmann::json& recipe, const Kelvane::Rect& clip, int crafter,
                         bool skipAvailability, const std::vector<int>& missingTools);
