#pragma once
// Passages carved between a settlement's buildings where it lies in rock or on an area map.

#include <map>
#include <random>
#include <string>
#include <vector>

#include "Kelvane/map/MapForCarving.h"
#include "data/history/BuildingInstance.h"

class Manager;
struct LocationAlgorithm;
struct ProceduralMapSettings;
struct RaceSettlement;
struct TileLayer;

// Level z's cells a corridor may run through: open floor, doors, rock and what the race may dig.
Kelvane::MapForCarving initCarvingGrid(Manager& manager, int z, const BuildingInstance& centre,
                                       const ProceduralMapSettings& settings, const RaceSettlement& race);
// Whether digging the cell would open nothing but rock, doors or open ground around it.
bool judgeCarvable(Manager& manager, const ProceduralMapSettings& settings,
                   const Kelvane::GridPosition& position, const TileLayer& top);
// The building's doors; without any, one cell of floor at a wall, or any floor; the no-position value
// alone when the building has no floor at all.
std::vector<Kelvane::GridPosition> findBuildingDoors(std::mt19937_64& engine, Manager& manager,
                                                     const BuildingInstance& building);
Kelvane::GridPosition findCarveStart(std::mt19937_64& engine, Manager& manager,
                                     const BuildingInstance& centre, const BuildingMapRect& rect,
                                     const std::map<int, Kelvane::MapForCarving>& grids, int z);
// A door between a floor and something solid gets its far side cleared.
void openDoorway(Manager& manager, const Kelvane::GridPosition& position);
// An empty floor name only takes entities off the way; an empty wall name puts no walls beside it.
void carveCorridor(Manager& manager, const Kelvane::MapForCarving& grid, const Kelvane::GridPosition& start,
                   const Kelvane::GridPosition& goal, const ProceduralMapSettings& settings,
                   const std::string& floorName, const std::string& wallName, int regionIndex);
void connectToMapEdge(std::mt19937_64& engine, Manager& manager, const BuildingInstance& centre,
                      const std::map<int, Kelvane::MapForCarving>& grids);
void carvePassages(std::mt19937_64& engine, Manager& manager, const RaceSettlement& race,
                   std::map<unsigned, BuildingInstance>& instances, const BuildingInstance& centre,
                   const ProceduralMapSettings& settings, int regionIndex,
                   const LocationAlgorithm& algorithm);
