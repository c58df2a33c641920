#pragma once
// The ingredients of a craftable that is spawned rather than crafted: its fixed recipe, the
// ingredients a crafter used, or what the region yields, of better quality near dangerous places.

#include <array>
#include <string>
#include <vector>

#include "data/entities/EntityDatabase.h"

// Resources of one type by quality level 0 to 5, and the cheapest of them (empty when none).
struct QualityPools
{
    std::array<std::vector<std::string>, 6> levels;
    std::string cheapest;
};

// Resources of `resourceType` whose value is 1 to 19999, in the resource templates' (id) order.
QualityPools buildQualityPools(int resourceType);

// The quality level a unit drawn at `draw` comes from at `difficulty` (0 to 5): the highest level whose
// threshold the draw passes and whose pool is not empty, else 0 when its pool is not empty; -1 when no
// pool serves it.
int ingredientLevel(int difficulty, double draw, const QualityPools& pools);
int magicIngredientLevel(int difficulty, double draw, const QualityPools& pools);

// Adds one id drawn uniformly from `candidates` (which must not be empty).
void addRandomIngredient(IngredientMap& ingredients, const std::vector<std::string>& candidates);
