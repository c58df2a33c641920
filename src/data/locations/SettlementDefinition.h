#pragma once
// What a settlement of one culture looks like at one level ("settlements" of "locations.json").

#include <map>
#include <string>
#include <vector>

struct SettlementDefinition
{
    std::string culture;
    std::string fullName;
    std::string name;
    int level = 1;
    std::vector<std::string> buildings;
    int cost = 0;
    int minPopulation = 0;
    // Biome types.
    std::vector<int> biomes;
    double startingWeight = 0.0;
    // Entity definition id to the chance it grows around the settlement.
    std::map<std::string, double> naturalResources;
};
