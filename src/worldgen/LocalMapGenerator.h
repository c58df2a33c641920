#pragma once
// Builds the levels of a region the player has never visited, and the editors' previews. A generator
// lives for one call: made (which leaves the region map one empty surface level), run, then dropped.
// Main thread.
//
// Every draw of one generation comes from the generator's own engine, seeded from the world's seed
// and the region alone, so a region's map is the same whatever was played before it.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/history/BuildingInstance.h"
#include "worldgen/CaveGenerator.h"
#include "worldgen/PlacementRecords.h"

class Manager;
struct ProceduralMapSettings;
struct WorldRegion;

// The engine's seed for one region of one world.
std::uint64_t localMapSeed(std::uint64_t worldSeed, int regionIndex);

class LocalMapGenerator
{
  public:
    explicit LocalMapGenerator(std::uint64_t worldSeed = 1, int regionIndex = 0);

    // The editors' preview: a fresh manager, a made-up region of the settings' biome. Nothing at all
    // without a biome or a ground.
    void generate(Manager& manager, const ProceduralMapSettings& settings, const std::string& specialLocation,
                  std::string settlementRace);
    // The region's levels into the region map, from the settings its biome offers.
    void generateRegion(Manager& manager, int regionIndex, const WorldRegion& region,
                        const ProceduralMapSettings& settings);
    // The seventeen steps; a region whose special location did not come out is made again, at most
    // twice, each time from the same inputs.
    void runScenario(Manager& manager, const ProceduralMapSettings& settings, ScenarioTable& table, int regionIndex,
                     WorldRegion& region, std::map<unsigned, BuildingInstance>& buildings, const std::string& seaEdges,
                     const std::string& settlementRace, int depth);

    std::mt19937_64 engine;
    // The cave grid's cells [x][y] and rooms, lent to the hill and cavern steps, which empty them again.
    std::vector<std::vector<int>> grid;
    RoomList rooms;
};

// Every level of the region map replaced by one empty square surface level, of the side of the first
// level held (192 when none).
void resetLocalMap();
