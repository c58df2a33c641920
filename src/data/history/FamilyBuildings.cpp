/*
 * Decides whether a family needs another building: someone in it must be unemployed, and none of
 * its recorded buildings may have fewer workers than its workers[1]. A family without buildings
 * passes the second test.
 */
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/StrictLookup.h"

bool familyNeedsBuilding(const Faction& family)
{
    const FactionRegistry& factions = FactionRegistry::instance();
    if (strictAt(factions.familyStatistics, family.id).unemployed == 0)
        return false;
    BuildingRegistry& buildings = BuildingRegistry::instance();
    for (unsigned building : family.buildings) {
        const auto record = buildings.buildings.find(building);
        if (record == buildings.buildings.end()) {
            reportHistoryGap("building " + std::to_string(building),
                             "Building " + std::to_string(building) + " of family " + std::to_string(family.id) +
                                 " has no record: it is passed over");
            continue;
        }
        // With workers[1] at 3, two worker ids mean there is still room and the answer is no; with
        // three the search goes on.
        if (static_cast<int>(record->second.workerIds.size()) < record->second.workers[1])
            return false;
    }
    return true;
}
