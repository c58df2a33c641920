#pragma once
// Two passes over a new world's installed regions: one name per connected area of a biome, and the
// transition tiles that let a neighbouring biome bleed over a region's edges on the world map. Both
// draw from the global engine in region order. The forms without arguments work on the region map.

#include "core/maps/WorldRegions.h"

class WorldDatabase;

void nameBiomeAreas(WorldRegions& world, const WorldDatabase& database);
void nameBiomeAreas();

// Walks column by column. Neighbour biomes are taken in ascending id, and no neighbour is looked for
// across an edge, even one the grid wraps at.
void computeRegionTransitions(WorldRegions& world, const WorldDatabase& database);
void computeRegionTransitions();

// The base transition tile for the sides (west, north, east, south) a neighbour biome borders; -1
// for none. The two other variants of a tile are 15 and 30 further on.
int transitionBaseTile(bool west, bool north, bool east, bool south);
