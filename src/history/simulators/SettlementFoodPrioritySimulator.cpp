/*
 * Raises food output in settlements that run short, first by moving workers, then by thinning out
 * garrisons. moveToFood walks the settlements, lets their families take over food buildings and
 * shifts workers within each family. It returns the ids of the settlements where no family moved
 * anyone and the soldiers outnumber the people. sendSoldiersHome then takes that list and releases
 * soldiers from those settlements' companies into their families. The two passes share nothing but
 * the list of ids, and each takes and drops its own set of locks.
 */
#include "history/simulators/SettlementFoodPrioritySimulator.h"

#include <vector>

#include "components/Humanoid.h"
#include "components/Member.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"
#include "history/simulators/FamilyMoves.h"

namespace {

constexpr int foodBuildingKind = static_cast<int>(BuildingKind::Food);
constexpr std::size_t mostSoldiersSentHome = 10;

// The record of a building a settlement or family names; a missing one is passed over, told once.
const BuildingDefinition* namedBuilding(unsigned id, const std::string& owner)
{
    // The pointer handed back points into the registry's own map, so it holds only while the
    // caller's lock keeps the record in place. Callers must check for null.
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    const auto record = buildings.buildings.find(id);
    if (record != buildings.buildings.end())
        return &record->second;
    reportHistoryGap("building " + std::to_string(id),
                     "Building " + std::to_string(id) + " of " + owner + " has no record: it is passed over");
    return nullptr;
}

bool takesAnotherWorker(const BuildingDefinition& building)
{
    // The second entry of workers is the upper bound: with a bound of 4, a building holding 3
    // workers takes one more and a building holding 4 takes none.
    return static_cast<int>(building.workerIds.size()) < building.workers[1];
}

// The family's last non-food building with workers, and a food building with room; the scan ends at a
// food building with room once such a source is known.
std::pair<unsigned, unsigned> foodMove(const Faction& family)
{
    // Zero stands for not found. With building 3 (food, room), 5 (other work, staffed) and 8
    // (food, room) walked in that order, 3 becomes the destination, 5 the source, then 8 replaces
    // 3 and ends the scan: {5, 8}. Without building 8 the result is {5, 3}.
    unsigned source = 0;
    unsigned destination = 0;
    for (const unsigned id : family.buildings) {
        const BuildingDefinition* building = namedBuilding(id, "family " + std::to_string(family.id));
        if (!building)
            continue;
        const bool food = building->kinds.count(foodBuildingKind) != 0;
        if (!food && !building->workerIds.empty())
            source = id;
        if (food && takesAnotherWorker(*building)) {
            destination = id;
            if (source != 0)
                break;
        }
    }
    return {source, destination};
}

} // namespace

bool settlementShortOfFood(const FactionStatistics& statistics)
{
    // Either test is enough. With 500 in stock and 1000 produced, eating 800 is fine (850 > 800)
    // and eating 900 is short. A settlement that neither produces nor eats also counts as short,
    // since 0 <= 0.
    return statistics.availableFood <= 200 || static_cast<double>(statistics.producedFood) * 0.85 <=
                                                  static_cast<double>(statistics.consumedFood);
}

void SettlementFoodPrioritySimulator::run(int days)
{
    // The locks of moveToFood end with its return, before sendSoldiersHome takes a set of its own
    // that adds the company lock.
    const std::vector<int> soldiering = moveToFood(days);
    if (!soldiering.empty())
        sendSoldiersHome(soldiering);
}

std::vector<int> SettlementFoodPrioritySimulator::moveToFood(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    const auto log = settlementsLog();
    std::vector<int> soldiering;
    for (auto& [id, settlement] : factions.settlements) {
        if (settlement.level == 0 || (settlement.race == factions.playerFactionName && settlement.level < 2))
            continue;
        // A settlement with no statistics entry is skipped, as nothing tells whether it is short.
        const auto counted = factions.settlementStatistics.find(id);
        if (counted == factions.settlementStatistics.end() || !settlementShortOfFood(counted->second))
            continue;
        const std::string name = loggedName(settlement.name);
        log->info("Settlement [{}] {} eats more than it produces, looking for options.", id, name);
        std::vector<unsigned> spare;
        // Handing a building over erases it from settlement.buildings, so the food buildings are
        // gathered first and given away only after this walk is done. Only ids with a record are
        // gathered, which the lookup with at() further down relies on.
        for (const unsigned building : settlement.buildings) {
            const BuildingDefinition* record = namedBuilding(building, "settlement " + std::to_string(id));
            if (!record)
                continue;
            log->info("- Settlement [{}] {} has building {}.", id, name, loggedName(record->name));
            if (record->kinds.count(foodBuildingKind) != 0)
                spare.push_back(building);
        }
        bool moved = false;
        for (const int familyId : factions.getSettlementFamilyIds(id)) {
            const auto found = factions.families.find(familyId);
            if (found == factions.families.end())
                continue;
            Faction& family = found->second;
            const std::string familyName = loggedName(family.name);
            for (const unsigned building : family.buildings)
                if (const BuildingDefinition* record =
                        namedBuilding(building, "family " + std::to_string(familyId)))
                    log->info("- Family [{}] {} has building {}.", familyId, familyName,
                              loggedName(record->name));
            // The family's buildings are logged before this test, so families that take no part
            // still show in the log.
            if (!isActiveFamily(factions, family) || family.parentId == 0)
                continue;
            // Each family gets at most one building a run, for as long as there are any left. This
            // comes before foodMove so that a building just received can already be the
            // destination for the family's workers.
            if (!spare.empty()) {
                // The highest id first.
                const unsigned given = spare.back();
                spare.pop_back();
                family.buildings.insert(given);
                settlement.buildings.erase(given);
                log->info("- Settlement [{}] {} provided building {} to Family [{}] {}.", id, name,
                          loggedName(BuildingRegistry::instance().buildings.at(given).name), familyId,
                          familyName);
            }
            const auto [source, destination] = foodMove(family);
            if (source == 0 || destination == 0) {
                log->info("- Family [{}] {} has {} food building or {} other building to move anyone.",
                          familyId, familyName, destination == 0 ? "no" : "", source == 0 ? "no" : "");
                continue;
            }
            const int count =
                moveWorkersWhileRoom(manager, settlement, familyId, source, destination, days, locks);
            // Both records are looked up by id after the move. If either is gone no line is
            // logged, yet the count still marks the settlement as having moved someone.
            const BuildingRegistry& buildings = BuildingRegistry::instance();
            const auto from = buildings.buildings.find(source);
            const auto to = buildings.buildings.find(destination);
            for (int i = 0; i < count && from != buildings.buildings.end() && to != buildings.buildings.end();
                 ++i)
                log->info("Settlement [{}] {}: moved entity from {} to {}", id, name,
                          loggedName(from->second.name), loggedName(to->second.name));
            moved = moved || count > 0;
        }
        const FactionStatistics& statistics = counted->second;
        // One worker moved in any family keeps the whole settlement off the list. The comparison
        // is strict: 40 people with 40 soldiers stay off it, 40 with 41 go on.
        if (!moved && statistics.population < statistics.military)
            soldiering.push_back(id);
    }
    return soldiering;
}

void SettlementFoodPrioritySimulator::sendSoldiersHome(const std::vector<int>& settlements)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // The building lock is not part of this set; it is taken further down, just for the moment a
    // soldier's old workplace is changed.
    WorldLockSet locks{{companies.lock, LockMode::Exclusive},
                       {factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive}};
    const auto log = settlementsLog();
    const int player = playerEntityId;
    for (const int settlementId : settlements) {
        Company& company = companies.findCompanyOfSettlement(settlementId);
        // A company with id 0 means the settlement has none.
        if (company.id == 0)
            continue;
        std::vector<unsigned> sent;
        for (const unsigned member : company.members) {
            if (sent.size() >= mostSoldiersSentHome)
                break;
            const int entity = static_cast<int>(member);
            // The leader and the player stay in the company whatever the shortage. Those passed
            // over do not count towards the ten.
            if (member == company.leader || entity == player || !manager.has<Member>(entity))
                continue;
            Member& soldier = manager.getComponent<Member>(entity);
            const auto family = factions.families.find(soldier.family);
            // A soldier needs a family that still exists and has a level above 0; without one
            // there is no home to go to, and the soldier stays.
            if (soldier.family == 0 || family == factions.families.end() || family->second.level <= 0)
                continue;
            soldier.company = 0;
            // A family with statistics takes the soldier through addFamilyMember; one without gets
            // the id put straight into its member set.
            if (factions.familyStatistics.count(soldier.family) != 0)
                factions.addFamilyMember(member, soldier.family);
            else
                family->second.members.insert(member);
            // The link is cut on both sides, in the building's worker list and in the soldier. The
            // soldier's side is cleared even when the building has no record.
            if (soldier.workplace != Member::noneId) {
                WorldWriteLock buildingsGuard(buildings.lock);
                if (const auto place = buildings.buildings.find(soldier.workplace);
                    place != buildings.buildings.end())
                    place->second.workerIds.erase(member);
                soldier.workplace = Member::noneId;
            }
            // Noted before the body is looked at, so a soldier without a Humanoid component or an
            // adult definition still leaves the company.
            sent.push_back(member);
            if (!manager.has<Humanoid>(entity))
                continue;
            const std::string adult =
                raceBaseEntity(manager.getComponent<Humanoid>(entity).race, MemberType::Adult);
            if (adult.empty())
                continue;
            // The manager's mutex is given up until this guard goes at the end of the pass. The
            // soldier reference points into the manager's components and is not used past here.
            const auto around = locks.releasedFrom(manager.mutex);
            EntityDatabase::instance().applyDefinition(manager, entity, adult);
        }
        log->info("Moved {} units from company [{}] {} to families to produce more food.", sent.size(),
                  company.id, loggedName(company.name));
        // Erased only now, because the loop above walks this same member set.
        for (const unsigned member : sent)
            company.members.erase(member);
    }
}
