#pragma once
// The world map of a new world from a size and the settings: a fixed chain of stages, each keeping its
// grids until the next run or `reset`. Every random number comes from the global engine in the order of
// the stages, so the caller's seed and the settings decide the world.

#include <array>
#include <cstdint>
#include <vector>

#include "data/world/WorldRegion.h"
#include "worldgen/BiomeMap.h"
#include "worldgen/ClimateMap.h"
#include "worldgen/HeightMap.h"
#include "worldgen/RegionBuilder.h"
#include "worldgen/RiverMap.h"
#include "worldgen/TectonicPlates.h"
#include "worldgen/WaterBodies.h"

// The plates a map of `size` cells per side is cut into: size * size * 0.0032, rounded.
std::int32_t plateCountFor(std::int32_t size);

class WorldGenerator
{
  public:
    // Where the time of a run goes, in the order the stages run.
    enum class Stage {
        diamondSquare,
        plateSeeding,
        plateGrowth,
        smoothing,
        stress,
        seaLevel,
        smallWaters,
        climate,
        rain,
        rivers,
        biomes,
        regions,
        count,
    };
    static constexpr std::size_t stageCount = static_cast<std::size_t>(Stage::count);
    // A run without a desert is made again, up to this many runs in all.
    static constexpr std::int32_t maxRuns = 11;
    static constexpr std::int32_t maxPower = 10;

    // Seeds the global engine with 1.
    WorldGenerator();

    // A world of 2^power + 1 cells per side; callers pass attempt 0. Throws std::invalid_argument for
    // a power outside 0..maxPower.
    void run(std::int32_t power, WorldSettings settings, std::int32_t attempt);
    void reset();

    bool generated = false;
    // 1 after construction, -1 after reset.
    std::int32_t size = 1;
    std::vector<WorldRegion> regions;

    HeightMap heightMap;
    TectonicPlates tectonicPlates;
    WaterBodies waterBodies;
    CoastMap coast;
    ClimateMap climate;
    RiverMap rivers;
    BiomeMap biomeMap;
    RegionBuilder regionBuilder;

    // Runs made by the last call of `run`, and milliseconds per stage summed over them.
    std::int32_t runs = 0;
    std::array<double, stageCount> stageTimes{};

  private:
    void runOnce(std::int32_t power, WorldSettings settings);
    bool hasDesert() const;
};
