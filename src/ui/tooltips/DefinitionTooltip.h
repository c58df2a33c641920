#pragma once
// The card of an entity definition, the item card of every screen that lists things not yet made (the
// building menu, crafting, trading, the world and settlement maps, the new character's gear, the data
// tables): the definition's picture in a slot frame, its name in the colour of its quality, a rule, its
// description and details, and its weight and value. Drawn afresh each frame from the definition.

#include <nlohmann/json_fwd.hpp>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "ui/tooltips/DefinitionDetails.h"

namespace Kelvane {
class Renderer;
}

// Beside `anchor`, flipped to its left at the window's right edge and lifted at its bottom, kept inside
// the window. Returns the card's rectangle; an empty one for a definition without a name, or when a
// smaller element's hover card is shown in this pass (HoverCard).
Kelvane::Rect drawDefinitionTooltip(const nlohmann::json& definition, const Kelvane::Rect& anchor,
                                    Kelvane::Renderer& renderer, const ExtraItems& extraItems);

// The definition's weight from `leftPoint` and its value, with the extra items' values, ending at
// `rightPoint`; nothing of what the definition lacks.
void drawWeightValueRow(Kelvane::Renderer& renderer, const nlohmann::json& definition, glm::vec2 leftPoint,
                        glm::vec2 rightPoint, float depth, const ExtraItems& extraItems);

// The room the row needs under the details; 0 for a definition with neither weight nor value.
float definitionRowHeight(const nlohmann::json& definition, float scale, float lineHeight);
