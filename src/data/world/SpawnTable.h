#pragma once
// Drawing entities from a natural-resource spawn table: groups, each with a "chance" and "entities";
// an entity entry has "id", "chance" and optionally "weight", "rolls" and "extra_ids".

#include <functional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// (entity id as it stands in the table, count); one entry per id.
using SpawnCounts = std::vector<std::pair<nlohmann::json, int>>;

// Appends what the table yields to `output`, adding to the count of an id already there. `draw` gives
// uniform numbers in [0, 1). A malformed group is logged and skipped without drawing.
void rollSpawnTable(SpawnCounts& output, const nlohmann::json& table, const std::function<double()>& draw);
