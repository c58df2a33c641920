#pragma once
// Special locations sown into the free regions around a settlement. The caller holds the faction lock
// (shared at least) and keeps the world record from changing meanwhile.

#include <vector>

#include "Kelvane/render/Color.h"
#include "core/maps/WorldRegions.h"

// Up to two, each of difficulty 2 three times in ten, else 1. A location whose difficulty has no image
// in the locations' unknown-location list is not placed, told once in "errors.log".
void seedSpecialLocationsNear(int settlementId, WorldRegions& world);

// How far around a settlement sites are sown on a world `size` regions a side: a tenth of it, 1 to 10.
int specialLocationRadius(int size);

// The colour that marks a site of that difficulty on the world map: green for 1 through brown for 5,
// black for any other.
Kelvane::Color specialLocationDifficultyColour(int difficulty);

// The regions within `radius` of the region that hold neither a settlement nor a special location, in
// this module's shuffled order; cells past an edge the grid does not wrap at are left out.
std::vector<int> specialLocationCandidates(int region, int radius, const WorldRegions& world);

// The index of the cell (x, y), wrapped at the edges the world wraps at; -1 past any other edge.
int wrappedRegionIndex(const WorldRegions& world, int x, int y);
