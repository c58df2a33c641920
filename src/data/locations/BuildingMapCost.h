#pragma once
// The construction cost of a building map: what the craftable entities placed in it take to build.

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

struct BuildingMap;

// The entity definition JSON of an id, or null when there is none.
using EntityDefinitionLookup = std::function<const nlohmann::json*(const std::string& id)>;

// Replaces the map's two cost tables. Each placed entity adds its "craftable" "resources" amounts to
// the cost by entity and its "resource_types" amounts to the cost by resource type, once per cell it
// stands in. Names without a definition add nothing; a definition whose craftable data is malformed
// is logged and adds nothing.
void computeBuildingMapCost(BuildingMap& map, const EntityDefinitionLookup& definitionOf);
void computeBuildingMapCost(BuildingMap& map, const std::map<std::string, nlohmann::json>& definitions);
