#pragma once
// What a special location's scenario puts into its area: building maps, creatures and rewards.

#include <random>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "data/world/WorldRegion.h"

class Manager;
struct LocationReward;
struct LocationScenario;
struct LocationSpawn;
struct ProceduralMapSettings;
struct SpecialLocation;

// Clearings and simple spawns: their content alone. The area, grown by the buildings placed in it.
LocationRect placeSimpleLocation(std::mt19937_64& engine, Manager& manager, const LocationRect& area,
                                 const SpecialLocation& location, const ProceduralMapSettings& settings,
                                 int regionIndex, const std::string& seaEdges, int level);
// Picks the location's scenario meant for the level and places it inside the area.
void placeLocationContent(std::mt19937_64& engine, LocationRect& area, const SpecialLocation& location,
                          Manager& manager, const ProceduralMapSettings& settings, int level, int regionIndex,
                          const std::string& seaEdges);
// One scenario's buildings, spawns and rewards inside the area, which grows by the buildings.
void placeScenarioContent(std::mt19937_64& engine, LocationRect& area, const SpecialLocation& location,
                          const LocationScenario& scenario, Manager& manager, const ProceduralMapSettings& settings,
                          int level, int regionIndex, const std::string& seaEdges);
void placeSpawn(std::mt19937_64& engine, const LocationSpawn& spawn, Manager& manager, const LocationRect& area,
                int level, const ProceduralMapSettings& settings, int regionIndex, const SpecialLocation& location,
                const LocationScenario& scenario);
void placeReward(std::mt19937_64& engine, const LocationReward& reward, Manager& manager,
                 const ProceduralMapSettings& settings, const LocationRect& area, int level, int regionIndex);
// The new entity, or 0; a terrain name becomes the tile's ground instead.
int spawnAt(Manager& manager, const std::string& name, const Kelvane::GridPosition& position, int regionIndex);
// Tiles inside the area's border, off the map's outer ring, fit for the spawn; shuffled.
std::vector<Kelvane::GridPosition> spawnCandidates(std::mt19937_64& engine, Manager& manager, const LocationSpawn& spawn,
                                                   const LocationRect& area, int level,
                                                   const ProceduralMapSettings& settings);
// The given cells of the level fit for the spawn; shuffled.
std::vector<Kelvane::GridPosition> filterSpawnPositions(std::mt19937_64& engine, Manager& manager,
                                                        const LocationSpawn& spawn,
                                                        const std::vector<Kelvane::GridPosition>& positions, int level,
                                                        const ProceduralMapSettings& settings);
