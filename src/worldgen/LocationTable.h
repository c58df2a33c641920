#pragma once
// The special locations a region's local map will hold, and the sides of the map the sea lies on.

#include <random>
#include <string>
#include <vector>

#include "worldgen/PlacementRecords.h"

class WorldRegions;

// The locations of the biome matching one of the features. With no features the biome's natural
// resources are drawn in their place, and the "river" table too when the map has a river.
ScenarioTable locationTable(std::mt19937_64& engine, int biome, bool settingsNameRiver,
                            std::vector<std::string> features);
// The biome's random locations (difficulty -1), each with one chance in five; entries already in the
// table stay as they are.
void addRandomLocations(std::mt19937_64& engine, int biome, ScenarioTable& table);
// Letters of the region's sides that border water on the world map, in the order w, s, n, e.
std::string waterEdgeLetters(const WorldRegions& world, int regionIndex);
