#pragma once
// Where a settlement's buildings go on its region's map: the anchor, the area background, the centre
// building and the rest around it.

#include <map>
#include <random>
#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/history/BuildingInstance.h"
#include "data/locations/BuildingMap.h"

class Manager;
struct ProceduralMapSettings;
struct RaceSettlement;

// Whether the settings strew the definition over the ground: such a thing gives way to a building.
bool isScatteredEntity(const ProceduralMapSettings& settings, const std::string& name);
// The map sized by its cells: a map file's own width and height are those of the editor's canvas.
BuildingMap fittedToCells(BuildingMap map);
// The race's settlement parameters into `race`; the centre map's name.
std::string centreMapName(std::mt19937_64& engine, const std::string& raceId, RaceSettlement& race);
// The no-position value when the map fits nowhere; only a caller that meant to build there says so.
Kelvane::GridPosition chooseSettlementAnchor(std::mt19937_64& engine, const ProceduralMapSettings& settings,
                                             const std::string& riverEdges, const BuildingMap& map,
                                             const RaceSettlement& race);
// Whether the map, with a ring of one cell around it, may stand at `topLeft`. An area of no width is no
// area.
bool canPlaceBuildingMap(const ProceduralMapSettings& settings, const RaceSettlement& race,
                         const BuildingMap& map, const Kelvane::GridPosition& topLeft, int side,
                         const BuildingMapRect& area, const std::map<unsigned, BuildingInstance>& placed,
                         const BuildingInstance& centre);
// Whether the ground under the instance's footprint, on the level of `at`, suits an area map.
bool fitsAreaBackground(Manager& manager, const BuildingInstance& instance, const Kelvane::GridPosition& at,
                        const ProceduralMapSettings& settings);
// The anchor moves to the middle of the placed area. Nothing without an anchor.
void placeAreaBackground(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                         const BuildingMap& areaMap, BuildingInstance& area, Kelvane::GridPosition& anchor,
                         int regionIndex, int side, const RaceSettlement& race);
void placeCentreBuilding(Manager& manager, const ProceduralMapSettings& settings,
                         const BuildingMap& centreMap, BuildingInstance& centre,
                         const Kelvane::GridPosition& anchor, int regionIndex, int side,
                         const RaceSettlement& race);
// Every instance not placed yet, in id order; one that finds no room stays unplaced.
void placeSettlementBuildings(std::mt19937_64& engine, Manager& manager,
                              const ProceduralMapSettings& settings,
                              std::map<unsigned, BuildingInstance>& instances, const BuildingMap& centreMap,
                              const Kelvane::GridPosition& anchor, BuildingInstance& centre, int regionIndex,
                              const RaceSettlement& race, BuildingInstance& area,
                              const std::string& seaEdges);
// A preview settlement's buildings for the editors, by instance id; none for a race without maps.
std::map<unsigned, BuildingInstance> makeRaceBuildingSet(std::mt19937_64& engine, const std::string& raceId);
