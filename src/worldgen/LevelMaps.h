#pragma once
// New levels of a region as its caves, dungeons and buildings need them: below ground a level starts
// as solid rock to carve into, at or above ground as open air.

class Manager;
struct ProceduralMapSettings;

// Stored under (0, 0, z) in the region map, replacing a level of that key; square, of the first
// level's side.
void createLevelMap(Manager& manager, const ProceduralMapSettings& settings, int z, int regionIndex);
