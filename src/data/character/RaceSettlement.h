#pragma once
// How a race builds its settlements. World generation also starts its own settlement parameters from
// these defaults.

#include <string>
#include <vector>

struct RaceSettlement
{
    // The race's id once the race gives "settlement".
    std::string raceId;
    std::string centerId;
    std::string areaBackgroundId;
    bool carve = true;
    std::vector<std::string> carvables;
    std::vector<std::string> nonCarvables;
    int zLevelGrowth = 0;
    int zLevelStart = 0;
    bool road = true;
    bool insideHill = false;
    std::string stairsUp;
    std::string stairsDown;
    float startSpawnRate = 0.0f;
    bool singleFamily = false;
    int birthCostResourceType = -1;
    int birthCostAmount = 0;
    int birthMaxPopulation = 100;
    std::string buildingSign;
    int maxRadius = 0;
    int stairs = 1;
    int caravanImage = 0;
};
