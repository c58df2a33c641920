#pragma once
// Builds the levels of a region the player has never visited. A generator lives for one call: made
// (which leaves the region map one empty surface level), run, then dropped. Main thread.

class Manager;
struct ProceduralMapSettings;
struct WorldRegion;

class LocalMapGenerator
{
  public:
    LocalMapGenerator();

    // The region's levels into the region map, from the settings its biome offers.
    void generateRegion(Manager& manager, int regionIndex, const WorldRegion& region,
                        const ProceduralMapSettings& settings);
};

// Every level of the region map replaced by one empty square surface level, of the side of the first
// level held (192 when none).
void resetLocalMap();
