#pragma once
// World-wide consequences of deaths (definitions destroyed or replaced everywhere, rules switched on or
// off) and the unique entities created so far. Set on the main thread by death handling; the entity
// factory appends unique entities from pool threads too, under uniqueLock.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct WorldChanges
{
    // Both take uniqueLock.
    bool hasUniqueEntity(const std::string& definitionId);
    // Each id once.
    void addUniqueEntity(const std::string& definitionId);
    // Everything but the lock; only while no task can spawn.
    void clear();

    std::set<std::string> destroyedEverywhere;
    // An id keeps the first list it was given.
    std::map<std::string, std::vector<std::string>> replacedEverywhere;
    bool fatigueDisabled = false;
    bool hearingDisabled = false;
    bool bloodDrinkable = false;
    bool craftingDurabilityInfinite = false;
    bool teleportEnabled = false;
    // The first positive value stays.
    int durabilityReduction = 0;
    std::vector<std::string> uniqueEntities;
    std::mutex uniqueLock;
};
