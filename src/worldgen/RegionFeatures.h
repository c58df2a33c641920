#pragma once
// What a new world's regions hold before anyone settles them: the natural features drawn from each
// biome's spawn table, and seaports on a few coasts of every landmass. Both draw from the global
// engine in region order. The forms without arguments work on the region map and the mods' data.

#include <vector>

#include "core/maps/WorldRegions.h"

class WorldDatabase;
struct WorldSettings;

// Regions of a biome without a table keep their features. Throws std::out_of_range naming the file
// and the key when a region has a river and no mod gave the "river" table.
void rollRegionFeatures(WorldRegions& world, const WorldDatabase& database);
void rollRegionFeatures();

// The draws of a coast list of `entries` entries: one, and one more past each of 100, 200, 400, 800.
int seaportDraws(std::size_t entries);

// `settings` gives the seaport location of each biome, `locationImages` the world-map tiles of
// unknown locations (a seaport shows the second). Throws std::runtime_error naming the file and the
// key when a seaport is placed and there is no second image.
void placeSeaports(WorldRegions& world, const WorldSettings& settings,
                   const std::vector<int>& locationImages);
void placeSeaports();
