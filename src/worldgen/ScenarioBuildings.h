#pragma once
// Ready-made building maps set into a special location's area: ruins, camps, a tower over a cave mouth.

#include <random>
#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/history/BuildingInstance.h"
#include "data/world/WorldRegion.h"

class Manager;
struct BuildingMap;
struct ProceduralMapSettings;

// How a map may stand: on open ground, cut into walls, or anywhere with ground.
enum class ScenarioPlacement {
    OnBackground = 1,
    Carve = 2,
    Anywhere = 3,
};

// The instance comes back unplaced (no position, no size) when the map fitted nowhere.
BuildingInstance placeBuildingMap(std::mt19937_64& engine, const std::string& mapName, Manager& manager,
                                  const LocationRect& area, int z, const ProceduralMapSettings& settings,
                                  int regionIndex, const std::string& seaEdges, int placement);
bool fitsBuildingMap(Manager& manager, const BuildingMap& map, const Kelvane::GridPosition& at,
                     const ProceduralMapSettings& settings, int placement);
void stampScenarioBuildingMap(Manager& manager, const ProceduralMapSettings& settings,
                              const Kelvane::GridPosition& at, const BuildingMap& map, int regionIndex);
