/*
 * Moves people and property between the records of settlements, families and buildings, with the
 * caller holding the locks throughout. Workers go one at a time from building to building, a
 * family's buildings pass to a settlement for half their value, and a whole family is re-homed
 * member by member. Moves of people are written to the history event log. Giving someone a new
 * definition lets the manager lock go for a while, so that step comes last for each person, and
 * records are looked up again afterwards.
 */
#include "history/simulators/FamilyMoves.h"

#include <algorithm>

#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/RecentDate.h"
#include "core/WorldClock.h"
#include "core/WorldDeath.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/CharacterTypes.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

namespace {

constexpr int moveEventKind = 7;
constexpr double arrivingStockCap = 5.0;
constexpr std::int64_t arrivingWealthCap = 1000;

} // namespace

// The four locks are named first and then taken by one takeAll; moveFamilyToSettlement asserts
// each of them.
FamilyMoveLocks::FamilyMoveLocks(Manager& manager)
{
    add(CompanyRegistry::instance().lock, LockMode::Exclusive);
    add(FactionRegistry::instance().lock, LockMode::Exclusive);
    add(manager.mutex, LockMode::Exclusive);
    add(BuildingRegistry::instance().lock, LockMode::Exclusive);
    takeAll();
}

// Workplace, both worker lists and the history entry are settled before the definition changes.
// The caller must not go on using `from` and `to` after the call, since the locks may have been
// let go in between.
void Manager::moveEntityToBuilding(int entity, const Faction& settlement, int owner, BuildingDefinition& from,
                                   BuildingDefinition& to, unsigned workplace, int daysBack, WorldLockSet& locks)
{
    BuildingRegistry::instance().lock.assertExclusive();
    mutex.assertExclusive();
    const auto worker = static_cast<unsigned>(entity);
    // Someone without a Member record cannot work, but is still struck off the source:
    // moveWorkersWhileRoom takes the first worker each time and would otherwise meet the same one
    // for ever.
    if (!has<Member>(entity)) {
        from.workerIds.erase(worker);
        return;
    }
    getComponent<Member>(entity).workplace = workplace;
    to.workerIds.insert(worker);
    from.workerIds.erase(worker);
    const WorldDate date = recentDate(WorldClock::instance(), daysBack);
    HistoryEventLog::instance().recordEvent(HistoryEvent(date.year, date.day, worker, to.id, owner));
    if (const auto log = settlementsLog(); log->should_log(spdlog::level::info)) {
        // A line for every worker who moves: put together by hand.
        std::string line = "Moving entity ";
        appendWhole(line, entity);
        line += " from ";
        appendNamed(line, from.id, from.name);
        line += " to ";
        appendNamed(line, to.id, to.name);
        line += " in settlement ";
        appendNamed(line, settlement.id, settlement.name);
        writeLine(*log, spdlog::level::info, line += ".");
    }
    // A copy, because the building's record may change once the locks are let go below.
    const std::string occupation = to.occupation;
    // With an unknown occupation the worker has still moved and merely keeps the old definition.
    if (!isKnownDefinition(occupation, "occupation of building " + to.id))
        return;
    // Between buildings of one occupation nothing changes: the manager is not let go for it.
    if (has<Name>(entity) && getComponent<Name>(entity).definitionId == occupation)
        return;
    // Held to the end of the function, so the definition is applied with the manager let go.
    const auto around = locks.releasedFrom(mutex);
    EntityDatabase::instance().applyDefinition(*this, entity, occupation);
}

int moveWorkersWhileRoom(Manager& manager, const Faction& settlement, int owner, unsigned source,
                         unsigned destination, int daysBack, WorldLockSet& locks)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    int moved = 0;
    while (true) {
        // Both records are searched for again on each pass, as the last move may have let the
        // buildings go. With room for 4, 2 already there and 5 at the source, two workers move and
        // three stay.
        const auto to = buildings.buildings.find(destination);
        const auto from = buildings.buildings.find(source);
        if (to == buildings.buildings.end() || from == buildings.buildings.end() || to->second.id == from->second.id ||
            static_cast<int>(to->second.workerIds.size()) >= to->second.workers[1] || from->second.workerIds.empty())
            return moved;
        const int worker = static_cast<int>(*from->second.workerIds.begin());
        manager.moveEntityToBuilding(worker, settlement, owner, from->second, to->second, destination, daysBack, locks);
        ++moved;
    }
}

void sellFamilyBuildingsToSettlement(Faction& settlement, Faction& family)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    buildings.lock.assertExclusive();
    const std::map<std::string, int>& values = EntityDatabase::instance().getValueTable();
    // The list is only read here and emptied after the loop, so that nothing is erased from the
    // set being walked.
    for (const unsigned buildingId : family.buildings) {
        const auto record = buildings.buildings.find(buildingId);
        if (record == buildings.buildings.end() || buildings.instances.count(buildingId) == 0) {
            reportHistoryGap("building " + std::to_string(buildingId),
                             "Building " + std::to_string(buildingId) + " of family " + std::to_string(family.id) +
                                 " has no record or placement: it was not sold");
            continue;
        }
        // The half is rounded down: a value of 101 gives a price of 50.
        const std::int64_t price = buildings.buildingPrice(buildingId, values) / 2;
        // The settlement must have more than the price: at a price of 50, a wealth of 50 pays
        // nothing, while 51 pays and leaves 1. What is paid is also taken from its colonizing
        // wealth in the statistics.
        if (settlement.wealth > price) {
            settlement.wealth -= price;
            FactionRegistry::instance().getSettlementStatistics(settlement.id).wealthColonize -=
                static_cast<int>(price);
        }
        family.wealth += price;
        settlement.buildings.insert(buildingId);
        record->second.givenName.clear();
    }
    // Buildings passed over above leave the family's list as well.
    family.buildings.clear();
}

void moveFamilyToSettlement(Manager& manager, Faction& from, Faction& to, Faction& family, int daysBack,
                            WorldLockSet& locks)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    factions.lock.assertExclusive();
    CompanyRegistry::instance().lock.assertExclusive();
    buildings.lock.assertExclusive();
    manager.mutex.assertExclusive();

    // The family's parentId and the settlements' childIds must agree, so all are changed together.
    // Erasing before inserting keeps the family listed even if both settlements are the same.
    family.region = to.region;
    family.parentId = to.id;
    from.childIds.erase(family.id);
    to.childIds.insert(family.id);
    // Drawn once, so all members' events carry the same date.
    const WorldDate date = recentDate(WorldClock::instance(), daysBack);
    const int player = playerEntityId;
    // Walks a copy of the member list, because the loop calls out to other code and lets locks go,
    // and a change to the live set would upset the walk.
    for (const unsigned id : IdSet<unsigned>(family.members)) {
        const int member = static_cast<int>(id);
        if (member == player || member == 0 || !manager.has<Member>(member))
            continue;
        HistoryEvent event;
        event.year = date.year;
        event.day = date.day;
        event.kind = moveEventKind;
        event.subject = id;
        event.family = family.id;
        event.settlementId = from.id;
        event.targetSettlementId = to.id;
        HistoryEventLog::instance().recordEvent(event);

        Member& record = manager.getComponent<Member>(member);
        // The link is kept on both sides: the building's worker list and the member's workplace
        // are cleared together, and a workplace without a record is just forgotten.
        if (record.workplace != Member::noneId) {
            if (const auto building = buildings.buildings.find(record.workplace); building != buildings.buildings.end())
                building->second.workerIds.erase(id);
            record.workplace = Member::noneId;
        }
        // The company is left while the record still names it, and only then set to 0.
        if (record.company != 0) {
            leaveCompany(member, record);
            manager.getComponent<Member>(member).company = 0;
        }
        // The entry under 2 holds a settlement's id. The office is emptied only if this member is
        // still the leader there, so that another holder is not put out; the entry goes either
        // way.
        if (const auto led = record.values.find(2); led != record.values.end()) {
            const auto settlement = factions.settlements.find(led->second);
            if (settlement != factions.settlements.end() && settlement->second.leader == id)
                manager.setOfficeHolder(0, settlement->second, 2);
            manager.getComponent<Member>(member).values.erase(2);
        }
        if (manager.has<Position2D>(member)) {
            Position2D& position = manager.getComponent<Position2D>(member);
            position.region = to.region;
            // The map is told the old place before the coordinates are overwritten, since it needs
            // them to find the member.
            if (position.grid() != Kelvane::noPosition)
                RegionMap::instance().removeEntityAt(member, position.grid());
            position.x = Kelvane::noPosition.x;
            position.y = Kelvane::noPosition.y;
            position.z = Kelvane::noPosition.z;
        }
        if (!manager.has<Humanoid>(member))
            continue;
        // When the race names no adult definition, the member keeps the present one, with the rest
        // of the move already done.
        const std::string adult = raceBaseEntity(manager.getComponent<Humanoid>(member).race, MemberType::Adult);
        if (adult.empty())
            continue;
        // Lasts for this pass only, so the locks are held again before the next member's records
        // are touched.
        const auto around = locks.releasedFrom(manager.mutex);
        EntityDatabase::instance().applyDefinition(manager, member, adult);
    }
    // Caps only lower: 1500 wealth becomes 1000 while 400 stays 400, and a stock of 12.5 becomes 5
    // while 3 stays 3. The excess is credited to nobody.
    family.wealth = std::min(family.wealth, arrivingWealthCap);
    for (auto& [resource, amount] : family.resources)
        amount = std::min(amount, arrivingStockCap);
    // The people arrive where they go.
    factions.getSettlementStatistics(to.id).population += static_cast<int>(family.members.size());
}
