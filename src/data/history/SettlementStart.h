#pragma once
// What a settlement starts with in its region: natural resources rolled from its definition, and its
// starting buildings, which claim the resources they gather. The caller holds the region list's lock,
// the faction and the building registry locks, all exclusively; the regions are the world record's.

#include <map>
#include <string>
#include <vector>

#include "data/history/BuildingDefinition.h"
#include "data/history/Faction.h"
#include "data/locations/SettlementDefinition.h"

struct BuildingMap;
#include "data/world/WorldRegion.h"

// Each natural resource of the definition, at its chance, adds one to the region's limit of it.
void rollNaturalResources(const SettlementDefinition& definition, std::vector<WorldRegion>& regions, int region);
// A gathering entry whose every product the region still has counts one more use of each.
void claimRegionSlots(const BuildingDefinition& building, std::vector<WorldRegion>& regions, int region);
// One building of each listed type that has a map, paid with the settlement's stock, or else with
// the region's resources of the needed kind.
void placeStartingBuildings(const SettlementDefinition& definition, Faction& settlement,
                            std::vector<WorldRegion>& regions);
// The material of each resource type the map costs: of the stock entries holding enough of that type,
// the last in stock order. The stock is not touched.
std::map<int, std::string> mapMaterials(const BuildingMap& map, const Faction& settlement);
