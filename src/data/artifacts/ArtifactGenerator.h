#pragma once
// Rolls a random enchantment onto an item: a prefix and a suffix of tiers 1 to 3, or rarely a named
// artifact, each renaming the item, raising its quality and changing its components.

#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/util/Random.h"

// The engine of the item rules (artifact tiers here, and the crafting rules), apart from the global
// one; seeded with 1 at start. Locked, since the history tasks spawn equipped people too.
Kelvane::GlobalRandomEngine& itemRandomEngine();

// Leaves stackable items, items without Item or Name, items whose prefix and suffix are both set
// and items of types 15 to 21 alone. An entry with malformed values is logged to "errors.log" and
// the roll ends there.
void generateArtifact(Kelvane::Manager& manager, int item, int level);

// The share of the unit interval each tier takes at `level`, rarest tiers served first.
std::vector<double> rarityWeights(int level);

// A random entry of `list` whose "only" and "except" fit the item, in at most 100 attempts; null when
// none is found.
nlohmann::json pickArtifactEntry(Kelvane::Manager& manager, int item, int itemType,
                                 const nlohmann::json& list, int weaponType);
