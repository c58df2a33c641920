#pragma once
// The row that closes an item's card: the weight from the left point behind the scales, the value
// ending at the right point behind the coin.

#include <optional>
#include <string>

#include <glm/vec2.hpp>

namespace Kelvane {
class Renderer;
}

// Each text is left out, with its icon, when absent; both are drawn one depth step above `depth`.
void drawWeightValueTexts(Kelvane::Renderer& renderer, const std::optional<std::string>& weight,
                          const std::optional<std::string>& value, glm::vec2 leftPoint, glm::vec2 rightPoint,
                          float depth);

// The room the row needs under a card's details.
float weightValueRowHeight(float scale, float lineHeight);
