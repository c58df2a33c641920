#pragma once
// Hills with their caverns on the ground level, and caverns that start below ground.

#include <string>
#include <utility>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "worldgen/PlacementRecords.h"

class LocalMapGenerator;
class Manager;
struct ProceduralMapSettings;
struct SpecialLocation;

// One tile of hill: its wall over the underground ground, and walkable ground on the hill's top one level
// up. False, with nothing changed, off the map or where the plain ground is not the tile's top.
bool raiseHillTile(Manager& manager, const ProceduralMapSettings& settings, const Kelvane::GridPosition& at,
                   int side, int regionIndex);
void generateHills(LocalMapGenerator& generator, Manager& manager, const ProceduralMapSettings& settings,
                   ScenarioTable& table, int regionIndex, const std::string& seaEdges);
// All zero unless the location is a cavern starting below ground.
LocationRect generateDeepCavern(LocalMapGenerator& generator, Manager& manager, const ProceduralMapSettings& settings,
                                const SpecialLocation& location, int regionIndex, const std::string& seaEdges);
// Dug only where `wallName` stands on level z; all zero when nothing was. Ranges are (low, high).
LocationRect carveCavern(LocalMapGenerator& generator, Manager& manager, const SpecialLocation& location,
                         const ProceduralMapSettings& settings, std::pair<int, int> xRange, std::pair<int, int> yRange,
                         int regionIndex, const std::string& wallName, const std::string& seaEdges, int z);
// Stairs up at the position, their other end on the level above. Unless forced, a tile holding a live
// entity, or water above, is refused.
bool placeCavernStairs(Manager& manager, const SpecialLocation& location, const ProceduralMapSettings& settings,
                       const Kelvane::GridPosition& position, bool forced, int regionIndex);
