/*
 * Works in two phases: under shared locks it scans the active families of settlements whose race
 * pays for births and notes at most one move for each, then under exclusive locks it carries the
 * moves out. The exclusive locks, the manager's among them, are taken only if something was
 * planned. Since the locks are released in between, the plan holds ids rather than references.
 */
#include "history/simulators/SettlementBirthResourcePriority.h"

#include <vector>

#include "data/character/Race.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "history/HistoryContent.h"
#include "history/simulators/FamilyMoves.h"

namespace {

// An id of 0 in source or destination means that no such building has been found yet.
struct PlannedMove
{
    int settlementId = 0;
    int familyId = 0;
    unsigned source = 0;
    unsigned destination = 0;
};

bool makesResourceType(const BuildingDefinition& building, int resourceType)
{
    const EntityDatabase& database = EntityDatabase::instance();
    for (const ProductionEntry& entry : building.productions)
        for (const ProductOutput& product : entry.products)
            if (database.getResourceType(product.id) == resourceType)
                return true;
    return false;
}

// A building with room that makes the resource, and the last other building with room and workers seen
// before the scan found both; food buildings are neither.
std::optional<PlannedMove> planMove(const Faction& family, int resourceType)
{
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    PlannedMove planned;
    for (const unsigned id : family.buildings) {
        const auto record = buildings.buildings.find(id);
        if (record == buildings.buildings.end()) {
            reportHistoryGap("building " + std::to_string(id), "Building " + std::to_string(id) +
                                                                   " of family " + std::to_string(family.id) +
                                                                   " has no record: it is passed over");
            continue;
        }
        const BuildingDefinition& building = record->second;
        // Full buildings and food buildings drop out before either role is tried, so neither can
        // receive or give workers.
        if (static_cast<int>(building.workerIds.size()) >= building.workers[1] ||
            building.kinds.count(static_cast<int>(BuildingKind::Food)) != 0)
            continue;
        // The first maker with room becomes the destination. In the order A, B, maker, where A and
        // B have workers, B replaces A as the source before the scan stops; in the order maker, A,
        // B it stops at A.
        if (planned.destination == 0 && makesResourceType(building, resourceType))
            planned.destination = id;
        else if (!building.workerIds.empty())
            planned.source = id;
        if (planned.destination != 0 && planned.source != 0)
            break;
    }
    // The lookups run only once both ids are set, and the scan has found both in the registry
    // under the lock the caller still holds, so at() finds them. Equal record ids would mean a
    // move from a building into itself.
    if (planned.destination == 0 || planned.source == 0 ||
        buildings.buildings.at(planned.destination).id == buildings.buildings.at(planned.source).id)
        return std::nullopt;
    planned.familyId = family.id;
    planned.settlementId = family.parentId;
    return planned;
}

} // namespace

void SettlementBirthResourcePriority::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    std::vector<PlannedMove> planned;
    {
        WorldLockSet locks{{factions.lock, LockMode::Shared},
                           {BuildingRegistry::instance().lock, LockMode::Shared}};
        const FactionRegistry& reading = factions;
        for (const auto& [id, settlement] : reading.settlements) {
            if (settlement.level == 0 || settlement.race == reading.playerFactionName)
                continue;
            const Race* race = findRace(settlement.race);
            // A race that pays nothing for its births has no resource to give priority to.
            if (!race || race->settlement.birthCostAmount == 0)
                continue;
            for (const int familyId : reading.getSettlementFamilyIds(id)) {
                const auto family = reading.families.find(familyId);
                if (family == reading.families.end() || !isActiveFamily(reading, family->second) ||
                    family->second.parentId == 0)
                    continue;
                if (const std::optional<PlannedMove> move =
                        planMove(family->second, race->settlement.birthCostResourceType))
                    planned.push_back(*move);
            }
        }
    }
    if (planned.empty())
        return;
    // The same order as in the first phase, factions before buildings, with the manager in
    // between.
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    for (const PlannedMove& move : planned) {
        // The settlement is looked up again because the registry was unlocked after the planning;
        // one that has gone since is passed over with its move.
        const auto settlement = factions.settlements.find(move.settlementId);
        if (settlement != factions.settlements.end())
            moveWorkersWhileRoom(manager, settlement->second, move.familyId, move.source, move.destination,
                                 days, locks);
    }
}
