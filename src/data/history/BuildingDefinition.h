#pragma once
// A building type of a mod's "buildings" folder. The same record, copied, is a building of the world,
// which then carries its given name and workers.

#include <array>
#include <set>
#include <string>
#include <vector>

#include "data/history/IdSet.h"

enum class BuildingKind {
    Food = 1,
    Wealth = 2,
    Military = 3,
};

// One thing a production entry yields: an entity definition id and how many a day.
struct ProductOutput
{
    std::string id;
    double daily = 0.0;
};

// One thing a production entry takes: an entity definition id, or a resource type when the id is empty.
struct ProductInput
{
    std::string id;
    int type = -1;
    int amount = 0;
};

// An entry without inputs gathers its products from nothing.
struct ProductionEntry
{
    std::vector<ProductOutput> products;
    std::vector<ProductInput> inputs;
};

// `count` entities of the listed definitions, or having the component type (0: any), around the building.
struct BuildingRequirement
{
    std::vector<std::string> entities;
    int component = 0;
    int count = 0;
};

struct BuildingDefinition
{
    std::string id;
    std::string name;
    std::string givenName;
    // BuildingKind values.
    std::set<int> kinds;
    // The second is the most workers one building takes.
    std::array<int, 2> workers{0, 0};
    // The entity definition a worker becomes.
    std::string occupation;
    IdSet<unsigned> workerIds;
    std::vector<ProductionEntry> productions;
    std::vector<std::string> enables;
    int image = -1;
    // The lowest settlement level that may build it.
    int tier = 0;
    // Per owner; -1 none.
    int max = -1;
    // Empty: every race.
    std::string race;
    bool allowPlayer = false;
    std::vector<BuildingRequirement> requirements;
    int minArea = 0;
    std::string group;
};
