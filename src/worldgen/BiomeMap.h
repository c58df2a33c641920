#pragma once
// Elevation classes and biomes of the world map, chosen by thresholds that leave set shares of the
// map to each kind.

#include <cstdint>
#include <vector>

#include "worldgen/GridMaths.h"
#include "worldgen/WrappedGrid.h"

class BiomeMap : public WorldStage
{
  public:
    // 0 water, 1 lowland, 2 highland, 3 peak.
    void classifyElevation(const DoubleGrid& heights, const WorldSettings& runSettings, double seaLevel);
    void assignBiomes(const DoubleGrid& heights, const DoubleGrid& temperature, const DoubleGrid& moisture,
                      const WorldSettings& runSettings, double seaLevel);
    void reset();

    std::vector<std::int32_t> elevationClasses;
    std::vector<std::int32_t> biomes;
};

// The thresholds a cell's biome is judged by.
struct BiomeThresholds
{
    double dry = 0.0;
    double grass = 0.0;
    double wet = 0.0;
    double desert = 0.0;
    double jungle = 0.0;
    double savanna = 0.0;
    double boreal = 0.0;
    double tundra = 0.0;
    double peak = 0.0;
    double highMountain = 0.0;
    double mountain = 0.0;
    double hills = 0.0;
};

// The first of the biome rules that holds for a cell of height h, temperature t, moisture m at latitude L.
std::int32_t chooseBiome(double height, double temperature, double moisture, std::int32_t latitude,
                         double seaLevel, const BiomeThresholds& thresholds, const WorldSettings& settings);
