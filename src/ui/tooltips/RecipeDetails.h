#pragma once
// What making a thing takes, as its recipe card tells it: the description, the tools (each marked as at
// hand or missing), the materials and kinds of material used up, the biomes and grounds it is bound to,
// the time it takes and its cooldown, then the details of what it makes. The column takes unseen copies of
// the body's lines, so the product's values that follow stand on their lines.

#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Kelvane {
class TextLabel;
}
struct CrafterEntry;

// `craftingTime` in minutes; `cooldownEnd` all zero when the caller has none, which shows the whole
// cooldown instead of the time left.
void buildRecipeDetails(const nlohmann::json& definition, Kelvane::TextLabel& body, Kelvane::TextLabel& column,
                        const std::vector<int>& missingTools, float craftingTime, const CrafterEntry& cooldownEnd);
