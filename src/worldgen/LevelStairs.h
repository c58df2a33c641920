#pragma once
// Stairs between the levels of a region's map, so that every level made can be reached.

#include <map>
#include <random>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "data/history/BuildingInstance.h"
#include "data/world/WorldRegion.h"

class Manager;
struct ProceduralMapSettings;
struct RaceSettlement;
struct SpecialLocation;

// Cells of the area on level z (x0 <= x < x1, y0 <= y < y1) fit for a staircase to z + 1, x outer.
std::vector<Kelvane::GridPosition> linkCandidates(Manager& manager, const LocationRect& area, int z,
                                                  const std::vector<std::string>& carvables);
// The race's stairs up at the position and down on the cell above; false when nothing was placed.
bool placeLevelStairs(Manager& manager, const RaceSettlement& race, const ProceduralMapSettings& settings,
                      int regionIndex, const Kelvane::GridPosition& position);
void linkSettlementLevels(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                          const RaceSettlement& race, int regionIndex,
                          const std::map<unsigned, BuildingInstance>& instances,
                          const BuildingMapRect& areaRect, const BuildingMapRect& centreRect);
void linkLocationLevels(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                        const SpecialLocation& location, int regionIndex,
                        const std::map<unsigned, BuildingInstance>& instances, const LocationRect& rect);
