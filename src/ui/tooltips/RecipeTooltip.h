#pragma once
// The cards of recipes: the product's picture and name over what making it takes and the product's own
// details. The crafting and knowledge screens show an item's recipe with its weight and value, the
// building menu a construction's recipe with its glyph for picture, and the skills screen a recipe it
// teaches, titled as one and without weight and value.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
struct CrafterEntry;

// Each returns the card's rectangle, kept inside the window; an empty one when a smaller element's hover
// card is shown in this pass (HoverCard). `missingTools`: the tool types the crafter lacks (empty when
// the caller does not check); `craftingTime` in minutes.
Kelvane::Rect drawRecipeTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor,
                                const nlohmann::json& definition, const std::vector<int>& missingTools,
                                float craftingTime, const CrafterEntry& cooldownEnd);
Kelvane::Rect drawCraftTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor,
                               const nlohmann::json& definition, float craftingTime,
                               const std::vector<int>& missingTools);
Kelvane::Rect drawSkillRecipeTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor,
                                     const nlohmann::json& definition, const std::vector<int>& missingTools,
                                     float craftingTime);
