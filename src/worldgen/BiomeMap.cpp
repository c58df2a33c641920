/*
 * Turns height, temperature and moisture grids into one small integer per cell. Each pass first
 * derives thresholds from how the grids' own values are spread, then compares every cell with
 * them, so the same height can fall into different kinds on different maps. Neither pass reads the
 * other's result; each copies the settings it is given and fills its own vector.
 */
#include "worldgen/BiomeMap.h"

void BiomeMap::classifyElevation(const DoubleGrid& heights, const WorldSettings& runSettings, double seaLevel)
{
    settings = runSettings;
    const ShareThresholds heightShares(heights);
    // The height shares are parts of the land, so landShare turns them into parts of the whole
    // map: 0.1 of a land share of 0.3 asks for 0.03 of all cells.
    const double peak = heightShares.find(settings.peakShare * settings.landShare, 0.01, true);
    const double high = heightShares.find(settings.highlandShare * settings.landShare, 0.01, true);
    elevationClasses.resize(heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double h = heights[i];
        // With sea level 0.5, high 0.7 and peak 0.9, a height of 0.5 gives 0, 0.6 gives 1, 0.7
        // gives 2 and 0.9 gives 3.
        elevationClasses[i] = h <= seaLevel ? 0 : h < high ? 1 : h < peak ? 2 : 3;
    }
}

void BiomeMap::assignBiomes(const DoubleGrid& heights, const DoubleGrid& temperature,
                            const DoubleGrid& moisture, const WorldSettings& runSettings, double seaLevel)
{
    settings = runSettings;
    const ShareThresholds moistureShares(moisture);
    const ShareThresholds heatShares(temperature);
    const ShareThresholds heightShares(heights);
    BiomeThresholds t;
    t.dry = moistureShares.find(settings.dryShare, 0.001, false);
    t.grass = moistureShares.find(settings.grasslandMoistureShare, 0.001, false);
    t.wet = moistureShares.find(settings.wetShare, 0.001, true);
    t.desert = heatShares.find(settings.desertHeatShare, 0.001, false);
    t.jungle = heatShares.find(settings.jungleHeatShare, 0.001, false);
    t.savanna = heatShares.find(settings.savannaHeatShare, 0.001, false);
    t.boreal = heatShares.find(settings.borealHeatShare, 0.001, false);
    t.tundra = heatShares.find(settings.tundraHeatShare, 0.001, false);
    const double land = settings.landShare;
    t.peak = heightShares.find(settings.peakShare * land, 0.01, true);
    t.highMountain = heightShares.find(settings.highMountainShare * land, 0.01, true);
    t.mountain = heightShares.find(settings.mountainShare * land, 0.01, true);
    t.hills = heightShares.find(settings.hillsShare * land, 0.01, true);

    biomes.resize(heights.size());
    for (std::int32_t i = 0; i < grid.cells(); ++i) {
        const std::int32_t latitude = rowLatitude(i / size, size, settings);
        biomes[i] = chooseBiome(heights[i], temperature[i], moisture[i], latitude, seaLevel, t, settings);
    }
}

void BiomeMap::reset()
{
    elevationClasses.clear();
    biomes.clear();
}

std::int32_t chooseBiome(double height, double temperature, double moisture, std::int32_t latitude,
                         double seaLevel, const BiomeThresholds& t, const WorldSettings& settings)
{
    // Water is split by depth relative to sea level: at 0.5 the bounds are 0.3, 0.465 and 0.5.
    if (height <= seaLevel * 0.6)
        return 3;
    if (height <= seaLevel * 0.93)
        return 2;
    if (height <= seaLevel)
        return 1;
    // Tested before the belt, so peaks appear at every latitude.
    if (height >= t.peak)
        return 15;
    // One degree narrower in the north.
    const bool mountainBelt = latitude >= -75 && latitude <= 74;
    if (mountainBelt && height >= t.highMountain)
        return 14;
    if (mountainBelt && height >= t.mountain)
        return 13;
    if (mountainBelt && height >= t.hills)
        return 12;
    if (temperature < 0.1)
        return 18;
    if (temperature < t.tundra && (latitude < -70 || latitude > 70))
        return 17;
    if (temperature < t.boreal && (latitude < -49 || latitude > 49))
        return 16;
    // A dry cell too cool for this rule falls through to the grass test.
    if (moisture < t.dry && temperature >= t.desert)
        return 4;
    if (moisture < t.grass)
        return temperature >= t.savanna ? 6 : 8;
    // The height test matters only outside the mountain belt; inside it, such heights have already
    // returned.
    if (moisture >= t.wet && height < t.hills)
        return 10;
    if (moisture >= t.grass * settings.forestMoistureFactor)
        return temperature >= t.jungle ? 7 : 9;
    return 8;
}
