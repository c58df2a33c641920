#pragma once
// Caverns, dungeons, clearings and the other special places of "locations.json": how each is
// generated, what its scenarios place and spawn, and what it rewards.

#include <climits>
#include <set>
#include <string>
#include <vector>

// The "algorithm" id of a location; any other text is None.
enum class LocationKind {
    None = 0,
    Cavern = 1,
    SimpleSpawn = 2,
    Clearing = 3,
    Settlement = 4,
    Dungeon = 5,
};

struct LocationAlgorithmParameters
{
    int algorithm = 0; // LocationKind
    int size = 1;
    double preFillPercent = 0.5;
    int smoothIterations = 5;
    int clearThreshold = 7;
    int startingZLevel = 0;
    int zLevels = 0;
    std::string entryLevelEntrance;
    std::string stairsDown;
    std::string stairsUp;
    std::string roadIndex;
    int rooms = 5;
    // Each at least 3 once read.
    int roomDimensionMin = 5;
    int roomDimensionMax = 10;
    std::string buildingOnEntrance;
    std::vector<std::string> carvables;
};

// Where and how often a scenario places building maps.
struct MapPlacement
{
    std::vector<std::string> ids;
    double chance = 0.0;
    int placement = 1; // 1 on the background, 2 carved, 0 other
    int mode = 1;      // 1 one of the ids, 2 all of them, 0 other
    int countMin = 0;
    int countMax = 0;
};

struct LocationSpawn
{
    std::vector<std::string> entities;
    int amountMin = 0;
    int amountMax = 0;
    double chance = 0.0;
    std::vector<std::string> spawnOn;
    // 1 random spread, 2 random spread kept close, 3 ring, 4 full circle, 5 near a wall, 0 other.
    int placement = 0;
    int placementRadius = -1;
};

struct LocationReward
{
    double chance = 0.0;
    int value = 0;
    std::string entity;
    std::vector<std::string> spawnOn;
    bool objective = false;
};

// How one scenario of a location is generated: the location's parameters and the scenario's
// "environment".
struct LocationAlgorithm
{
    LocationAlgorithmParameters parameters;
    std::string background;
    std::string wall;
    std::string door;
    std::string stairsDown;
    std::string entryLevelEntrance;
    std::string stairsUp;
    bool insideHill = false;
    bool carve = true;
};

struct LocationScenario
{
    std::vector<MapPlacement> buildingMaps;
    std::vector<LocationSpawn> spawns;
    LocationAlgorithm environment;
    bool huntingSpot = false;
    std::vector<LocationReward> rewards;
    MapPlacement areaBackground;
    std::vector<std::string> centerMaps;
    // The largest value stands for the location's own starting level.
    int zLevel = INT_MAX;
};

struct SpecialLocation
{
    std::string id;
    std::string name;
    int difficulty = 1;
    int image = -1;
    // Biome types; empty means any biome.
    std::set<int> biomes;
    std::string matchesResource;
    std::vector<LocationScenario> scenarios;
    LocationAlgorithmParameters algorithm;
};
