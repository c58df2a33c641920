#include "core/maps/WorldChanges.h"

#include <algorithm>

bool WorldChanges::hasUniqueEntity(const std::string& definitionId)
{
    const std::lock_guard<std::mutex> hold(uniqueLock);
    return std::find(uniqueEntities.begin(), uniqueEntities.end(), definitionId) != uniqueEntities.end();
}

void WorldChanges::addUniqueEntity(const std::string& definitionId)
{
    const std::lock_guard<std::mutex> hold(uniqueLock);
    if (std::find(uniqueEntities.begin(), uniqueEntities.end(), definitionId) == uniqueEntities.end())
        uniqueEntities.push_back(definitionId);
}

void WorldChanges::clear()
{
    destroyedEverywhere.clear();
    replacedEverywhere.clear();
    fatigueDisabled = false;
    hearingDisabled = false;
    bloodDrinkable = false;
    craftingDurabilityInfinite = false;
    teleportEnabled = false;
    durabilityReduction = 0;
    uniqueEntities.clear();
}
