#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/StrictLookup.h"

bool familyNeedsBuilding(const Faction& family)
{
    const FactionRegistry& factions = FactionRegistry::instance();
    if (strictAt(factions.familyStatistics, family.id).unemployed == 0)
        return false;
    BuildingRegistry& buildings = BuildingRegistry::instance();
    for (unsigned building : family.buildings) {
        const BuildingDefinition& record = strictAt(buildings.buildings, building);
        if (static_cast<int>(record.workerIds.size()) < record.workers[1])
            return false;
    }
    return true;
}
