#pragma once
// Dungeons of rectangular rooms dug into a level, with their doors and the stairs up out of them.

#include <random>
#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/world/WorldRegion.h"
#include "worldgen/CaveGenerator.h"

class Manager;
struct LocationScenario;
struct ProceduralMapSettings;
struct SpecialLocation;

// The rectangle of its floor; all zero when nothing was dug, so the generator tries again.
LocationRect buildDungeon(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                          const SpecialLocation& location, int regionIndex, const std::string& seaEdges, int z);
// Grid door cells moved by the offset; none off the level.
void placeDungeonDoors(Manager& manager, int regionIndex, int z, const CellList& doors, std::pair<int, int> offset,
                       const LocationScenario& scenario);
// Tries the floor from its back; the upper stair's place, or the no-position value.
Kelvane::GridPosition placeDungeonStairs(Manager& manager, const ProceduralMapSettings& settings,
                                         const SpecialLocation& location, const LocationScenario& scenario,
                                         int regionIndex, int z, std::vector<Kelvane::GridPosition>& floor);
