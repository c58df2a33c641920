#pragma once
// Hills with their caverns on the ground level, and caverns that start below ground.

#include <string>

#include "worldgen/PlacementRecords.h"

class LocalMapGenerator;
class Manager;
struct ProceduralMapSettings;
struct SpecialLocation;

void generateHills(LocalMapGenerator& generator, Manager& manager, const ProceduralMapSettings& settings,
                   ScenarioTable& table, int regionIndex, const std::string& seaEdges);
// All zero unless the location is a cavern starting below ground.
LocationRect generateDeepCavern(LocalMapGenerator& generator, Manager& manager, const ProceduralMapSettings& settings,
                                const SpecialLocation& location, int regionIndex, const std::string& seaEdges);
