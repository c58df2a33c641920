#pragma once
// Where a settlement's buildings go on its region's map: the anchor, the area background, the centre
// building and the rest around it.

#include <map>
#include <random>
#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/history/BuildingInstance.h"

struct BuildingMap;
struct ProceduralMapSettings;
struct RaceSettlement;

// The race's settlement parameters into `race`; the centre map's name.
std::string centreMapName(const std::string& raceId, RaceSettlement& race);
// The no-position value when the map fits nowhere.
Kelvane::GridPosition chooseSettlementAnchor(std::mt19937_64& engine, const ProceduralMapSettings& settings,
                                             const std::string& riverEdges, const BuildingMap& map,
                                             const RaceSettlement& race);
void placeAreaBackground(std::mt19937_64& engine, const ProceduralMapSettings& settings, const BuildingMap& areaMap,
                         BuildingInstance& area, Kelvane::GridPosition& anchor, int regionIndex, int side,
                         const RaceSettlement& race);
void placeCentreBuilding(std::mt19937_64& engine, const ProceduralMapSettings& settings, const BuildingMap& centreMap,
                         BuildingInstance& centre, const Kelvane::GridPosition& anchor, int regionIndex, int side,
                         const RaceSettlement& race);
void placeSettlementBuildings(std::mt19937_64& engine, const ProceduralMapSettings& settings,
                              std::map<unsigned, BuildingInstance>& instances, const BuildingMap& centreMap,
                              const Kelvane::GridPosition& anchor, BuildingInstance& centre, int regionIndex,
                              const RaceSettlement& race, BuildingInstance& area, const std::string& seaEdges);
// A preview settlement's buildings for the editors, by instance id.
std::map<unsigned, BuildingInstance> makeRaceBuildingSet(std::mt19937_64& engine, const std::string& raceId);
