/*
 * Moves workers, buildings and money between families and their settlements, one family at a time,
 * in one pass that locks factions, entities and buildings exclusively. run picks the families and
 * calls three steps whose order matters: workers are drawn together first, so that a building
 * emptied by this can be sold in the same pass, and what was sold already belongs to the
 * settlement when it looks for a building to give away. The steps change the shared registries
 * directly, so a later family meets the wealth and buildings left by those before it.
 */
#include "history/simulators/BuildingPurchaseSimulator.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

namespace {

constexpr int militaryKind = static_cast<int>(BuildingKind::Military);
// A family this poor is handed a building for nothing.
constexpr std::int64_t freeBuildingWealth = 20;
// A building this crowded is never the one emptied.
constexpr std::size_t neverEmptiedFrom = 1000;

// workers[1] is the most a building employs: with 5 there, a building of 4 workers still takes one
// and a building of 5 is full. A building with no work places counts as full even when nobody
// works in it.
bool isFull(const BuildingDefinition& building)
{
    return static_cast<int>(building.workerIds.size()) >= building.workers[1];
}

// What the building's map is worth; nothing when it was never placed, told once in "errors.log".
std::optional<std::int64_t> placedPrice(unsigned buildingId, const std::map<std::string, int>& values)
{
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    if (buildings.instances.count(buildingId) == 0) {
        reportHistoryGap("placement of building " + std::to_string(buildingId),
                         "Building " + std::to_string(buildingId) + " has no placement: it is not traded");
        // An empty result means no trade at all, while a price of 0 still lets the building change
        // hands for nothing, so callers test for a value first.
        return std::nullopt;
    }
    // A negative price is raised to 0, or the buyer would gain money by the trade.
    return std::max(0, buildings.buildingPrice(buildingId, values));
}

} // namespace

void BuildingPurchaseSimulator::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    const std::map<std::string, int>& values = EntityDatabase::instance().getValueTable();
    for (auto& [id, family] : factions.families) {
        if (!isActiveFamily(factions, family))
            continue;
        const auto settlement = factions.settlements.find(family.parentId);
        if (settlement == factions.settlements.end() || settlement->second.level == 0 ||
            settlement->second.race == factions.playerFactionName)
            continue;
        consolidateWorkers(family, settlement->second, days, locks);
        sellIdleBuildings(family, settlement->second, values);
        takeSettlementBuilding(family, settlement->second, values);
    }
}

void BuildingPurchaseSimulator::consolidateWorkers(const Faction& family, const Faction& settlement, int days,
                                                   WorldLockSet& locks)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    partlyStaffed.clear();
    unsigned source = 0;
    std::size_t fewest = 0;
    for (const unsigned id : family.buildings) {
        const BuildingDefinition* building = ownedBuildingRecord(id, "family", family.id);
        if (!building || building->workerIds.empty() || isFull(*building))
            continue;
        partlyStaffed.push_back(id);
        const std::size_t staff = building->workerIds.size();
        // Source 0 means none chosen yet. On a tie the building met first stays the source.
        if (staff < neverEmptiedFrom && (source == 0 || staff < fewest)) {
            source = id;
            fewest = staff;
        }
    }
    // With three, at least two others can take the source's workers. Buildings 4, 7 and 9 with 2,
    // 1 and 3 workers out of 5: 7 is the source, its one worker goes to 9, and the next pass ends
    // because 7 has nobody left to move.
    if (partlyStaffed.size() < 3 || source == 0)
        return;
    // The highest ids fill first; each move may let the buildings go for a moment, so the records are
    // found afresh every time.
    const int player = playerEntityId;
    while (!partlyStaffed.empty()) {
        const auto from = buildings.buildings.find(source);
        if (from == buildings.buildings.end())
            return;
        // The player is never moved: a source where only the player is left ends the work.
        const auto worker = std::find_if(from->second.workerIds.begin(), from->second.workerIds.end(),
                                         [player](unsigned id) { return static_cast<int>(id) != player; });
        if (worker == from->second.workerIds.end())
            return;
        const unsigned target = partlyStaffed.back();
        const auto to = buildings.buildings.find(target);
        // The source is in the list too and is dropped when its turn comes; a target that is full
        // or gone gives way to the next lower one.
        if (target == source || to == buildings.buildings.end() || isFull(to->second)) {
            partlyStaffed.pop_back();
            continue;
        }
        manager.moveEntityToBuilding(static_cast<int>(*worker), settlement, family.id, from->second,
                                     to->second, target, days, locks);
    }
}

void BuildingPurchaseSimulator::sellIdleBuildings(Faction& family, Faction& settlement,
                                                  const std::map<std::string, int>& values)
{
    FactionRegistry& factions = FactionRegistry::instance();
    if (settlement.childIds.size() < 2 || factions.getFamilyStatistics(family.id).unemployed > 0)
        return;
    std::vector<unsigned> sold;
    for (const unsigned id : family.buildings) {
        const BuildingDefinition* building = ownedBuildingRecord(id, "family", family.id);
        if (!building || !building->workerIds.empty())
            continue;
        const std::optional<std::int64_t> price = placedPrice(id, values);
        // Integer division: a price of 100 costs 33, and a settlement with 32 passes the building
        // over. Wealth shrinks as the loop goes on, so a later building is measured against what
        // is left.
        if (!price || settlement.wealth < *price / 3)
            continue;
        settlement.wealth -= *price / 3;
        FactionStatistics& statistics = factions.getSettlementStatistics(settlement.id);
        // The difference is taken in 64 bits and stopped at the lowest int, so it cannot wrap
        // round into a gain.
        statistics.wealthSales = static_cast<int>(
            std::max<std::int64_t>(statistics.wealthSales - *price / 3, std::numeric_limits<int>::min()));
        sold.push_back(id);
    }
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Ownership changes only after the walk, since erasing from family.buildings inside the loop
    // over it would invalidate the iterator.
    for (const unsigned id : sold) {
        family.buildings.erase(id);
        settlement.buildings.insert(id);
        buildings.getBuildingRecord(id).givenName.clear();
    }
}

void BuildingPurchaseSimulator::takeSettlementBuilding(Faction& family, Faction& settlement,
                                                       const std::map<std::string, int>& values)
{
    if (settlement.buildings.empty() || !familyNeedsBuilding(family))
        return;
    for (const unsigned id : settlement.buildings) {
        BuildingDefinition* building = ownedBuildingRecord(id, "settlement", settlement.id);
        if (!building || building->kinds.count(militaryKind) != 0)
            continue;
        // At 20 or less no price is asked, so the placement is not looked up either. From 21 on, a
        // building worth 50 costs 25, and a family with 24 goes on to the next one.
        if (family.wealth > freeBuildingWealth) {
            const std::optional<std::int64_t> price = placedPrice(id, values);
            if (!price || family.wealth < *price / 2)
                continue;
            // Paid to nobody: the money leaves the world.
            family.wealth -= *price / 2;
        }
        building->givenName = makeBuildingName(building->id, family.name, "");
        // Erasing inside the loop works only because the method returns right after; id is a copy
        // and outlives the erased element.
        settlement.buildings.erase(id);
        family.buildings.insert(id);
        return;
    }
}
