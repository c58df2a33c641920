#pragma once
// The numbers that steer world-map generation. One copy lives in the world data registry, changed
// only by the mods' "worldgen.json"; every run of the generator works on a copy of its own.

#include <map>
#include <string>

struct WorldSettings
{
    bool horizontalWrap = true;
    bool verticalWrap = false;
    double landShare = 0.45;
    double roughness = 0.6;
    // Set by each run from the world size.
    int plateCount = 0;
    int plateMinimumDistance = 15;
    int plateSeedMargin = 5;
    double horizontalGrowthChance = 0.5;
    double verticalGrowthChance = 0.5;
    double plateHeightStep = 0.1;
    double plateHeightRange = 1.0;
    double waterOnEdgesChance = 0.1;
    double stressFrequency = 0.5;
    double stressFactor = 0.75;
    double upliftJitter = 0.3;
    double upliftFactor = 1.1;
    int smoothingWindow = 15;
    int smallWaterLimit = 100;
    bool flag1 = false;
    bool flag2 = false;
    bool fadeHighEdges = true;
    bool fadeLowEdges = true;
    double fadeFloor = 0.6;
    // 0 none, 1 rows, 2 columns.
    int fadeMode = 0;
    int northLimit = 90;
    int southLimit = -90;
    int value1 = 30;
    int value2 = 40;
    int polarLatitude = 60;
    int sunTilt = 23;
    double waterHeatDamping = 0.1;
    double heatWindow = 5.0;
    double heightColdExponent = 1.3;
    double heatScale = 1.0;
    double number1 = 200.0;
    double number2 = 0.003;
    double number3 = 0.45;
    double riverFactor = 10.0;
    double peakShare = 0.02;
    double highMountainShare = 0.08;
    double mountainShare = 0.12;
    double hillsShare = 0.16;
    double highlandShare = 0.25;
    double dryShare = 0.3;
    double grasslandMoistureShare = 0.41;
    double wetShare = 0.03;
    double forestMoistureFactor = 1.5;
    double tundraHeatShare = 0.2;
    double borealHeatShare = 0.33;
    double desertHeatShare = 0.55;
    double jungleHeatShare = 0.7;
    double savannaHeatShare = 0.6;
    // Biome type to the name of its seaport location.
    std::map<int, std::string> seaports;
};
