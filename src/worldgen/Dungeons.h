#pragma once
// Dungeons of rectangular rooms dug into a level below ground.

#include <random>
#include <string>

#include "data/world/WorldRegion.h"

class Manager;
struct ProceduralMapSettings;
struct SpecialLocation;

LocationRect buildDungeon(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                          const SpecialLocation& location, int regionIndex, const std::string& seaEdges, int z);
