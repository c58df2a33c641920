#pragma once
// Special locations that reach over several levels, and the rectangle a location takes.

#include <map>
#include <random>
#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/history/BuildingInstance.h"
#include "data/locations/SpecialLocation.h"
#include "data/world/WorldRegion.h"

class Manager;
struct ProceduralMapSettings;
struct RaceSettlement;

// Level -> the scenario laid out there; only levels with buildings or spawns.
using LevelScenarios = std::map<int, LocationScenario>;

// All zero when the starting level has no scenario or the location finds no room.
LocationRect buildLocationLevels(std::mt19937_64& engine, Manager& manager,
                                 const ProceduralMapSettings& settings, RaceSettlement& race,
                                 const SpecialLocation& location, int regionIndex,
                                 const std::string& riverEdges, const std::string& seaEdges);
LevelScenarios buildScenarioLevels(std::mt19937_64& engine, const SpecialLocation& location);
// A scenario meant for the level; one without a level only serves the starting level.
LocationScenario chooseLevelScenario(std::mt19937_64& engine, const SpecialLocation& location, int level);
// Unplaced instances standing on their scenario's level, by a running key.
std::map<unsigned, BuildingInstance> makeLocationInstances(std::mt19937_64& engine,
                                                           const LevelScenarios& table);
void createScenarioLevels(Manager& manager, const ProceduralMapSettings& settings, int regionIndex,
                          const LevelScenarios& table);
// The location's size class around the point, kept off the map's edges.
LocationRect locationRectAround(std::mt19937_64& engine, const SpecialLocation& location,
                                const Kelvane::GridPosition& centre);
// Only logs what is odd about the location's levels.
void checkLocationLevels(const SpecialLocation& location);
