/*
 * Carries out the changes a player can make to a settlement: its workers, who holds its buildings,
 * its caravans and its level. Callers pass ids, and each function locks the registries it touches
 * and looks the ids up again, because a record may have gone in the meantime. Many links are
 * stored on two sides, such as a member's workplace and the building's workerIds, and a function
 * that takes both locks updates both sides under them. The two drop functions change one side and
 * leave the other to the caller.
 */
#include "ui/settlement/SettlementEdits.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kelvane/util/SafeFormat.h"

#include "components/Humanoid.h"
#include "components/Member.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "core/maps/WorldRoads.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/RoadRegistry.h"
#include "data/history/SettlementQueries.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/RegionListLock.h"
#include "data/manager/Manager.h"

namespace {

constexpr int kRecruitMemberType = 1;
constexpr int kCaravanSentEvent = 5;
constexpr int kSettlementCompanyKind = 2;
constexpr int kAdultMemberType = 4;

// The race's base entity of that member type; empty when the person has no race or the race lacks it.
std::string baseEntityOf(Manager& manager, int person, int memberType)
{
    // Reads components without locking, so the caller must already hold the manager's mutex.
    if (!manager.has<Humanoid>(person))
        return {};
    const auto& entities = CharacterDatabase::instance().getRaceById(manager.getComponent<Humanoid>(person).race).baseEntities;
    const auto found = entities.find(memberType);
    return found == entities.end() ? std::string() : found->second;
}

// The entity database takes the manager's lock itself: the set lets go of it (and of every lock ranked
// above it) around the call.
void reapplyDefinition(Manager& manager, WorldLockSet& locks, int person, const std::string& definition)
{
    // Returns before any lock is let go, so an empty definition causes no gap in the caller's
    // locking.
    if (definition.empty())
        return;
    // The locks are off while this guard lives, and other threads may change the records
    // meanwhile. The definition must therefore be the caller's own string, not a reference into a
    // registry, and iterators found earlier should not be used afterwards.
    const auto around = locks.releasedFrom(manager.mutex);
    EntityDatabase::instance().applyDefinition(manager, person, definition);
}

// Clears the members' side only; the set of workers is left for the caller to empty or discard.
// The manager's mutex must be held exclusively.
void clearWorkplaces(Manager& manager, const IdSet<unsigned>& workers)
{
    for (const unsigned worker : workers) {
        const int entity = static_cast<int>(worker);
        if (manager.has<Member>(entity))
            manager.getComponent<Member>(entity).workplace = Member::noneId;
    }
}

} // namespace

// Moves a person into a building, ending any former job first. It returns false, with nothing
// changed, for person 0 or an unknown building.
bool assignWorker(Manager& manager, int person, unsigned buildingId)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{manager.mutex, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
    const auto target = buildings.buildings.find(buildingId);
    if (person == 0 || target == buildings.buildings.end())
        return false;
    if (manager.has<Member>(person)) {
        Member& member = manager.getComponent<Member>(person);
        if (member.workplace != Member::noneId) {
            // The former building may no longer exist. If it is the target itself, the person is
            // erased here and inserted again below, so assigning someone twice does no harm.
            const auto former = buildings.buildings.find(member.workplace);
            if (former != buildings.buildings.end())
                former->second.workerIds.erase(static_cast<unsigned>(person));
        }
        member.workplace = buildingId;
    }
    target->second.workerIds.insert(static_cast<unsigned>(person));
    // Copied because reapplyDefinition() lets go of the locks, and the building could be removed
    // while they are off.
    const std::string occupation = target->second.occupation;
    // The base entity is only a test here: people whose race has one for adults take on the
    // occupation's definition, others keep the one they have.
    if (!baseEntityOf(manager, person, kAdultMemberType).empty())
        reapplyDefinition(manager, locks, person, occupation);
    return true;
}

void unassignWorker(Manager& manager, unsigned buildingId, int worker)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{manager.mutex, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
    unsigned company = 0;
    if (manager.has<Member>(worker)) {
        Member& member = manager.getComponent<Member>(worker);
        // Cleared without comparing it with buildingId, so the caller must name the building the
        // person really works in.
        member.workplace = Member::noneId;
        company = member.company;
    }
    const auto building = buildings.buildings.find(buildingId);
    if (building != buildings.buildings.end())
        building->second.workerIds.erase(static_cast<unsigned>(worker));
    // A person in a company goes back to the recruit's base entity, anyone else to the adult's:
    // company 12 gives member type 1, company 0 gives type 4.
    const std::string base = baseEntityOf(manager, worker, company != 0 ? kRecruitMemberType : kAdultMemberType);
    reapplyDefinition(manager, locks, worker, base);
}

void handBuildingToFamily(int settlementId, int familyId, unsigned buildingId)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    // Both sides are checked before anything moves; otherwise the building could leave the
    // settlement with no family to receive it.
    if (factions.families.count(familyId) == 0 || factions.settlements.count(settlementId) == 0)
        return;
    Faction& settlement = factions.getSettlement(settlementId);
    // The erase doubles as the ownership test: a building the settlement does not hold is not
    // given to the family.
    if (settlement.buildings.erase(buildingId) == 0)
        return;
    factions.getFamily(familyId).buildings.insert(buildingId);
}

void takeBuildingBack(Manager& manager, int settlementId, int familyId, unsigned buildingId)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {buildings.lock, LockMode::Exclusive}};
    if (factions.settlements.count(settlementId) == 0)
        return;
    const auto building = buildings.buildings.find(buildingId);
    if (building != buildings.buildings.end()) {
        // Must come before the clear() below, since it walks this very set to find the workers.
        clearWorkplaces(manager, building->second.workerIds);
        building->second.workerIds.clear();
    }
    // The family may have died out; the building goes back to the settlement all the same.
    if (factions.families.count(familyId) != 0)
        factions.getFamily(familyId).buildings.erase(buildingId);
    factions.getSettlement(settlementId).buildings.insert(buildingId);
}

void demolishBuilding(Manager& manager, int settlementId, unsigned buildingId)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {buildings.lock, LockMode::Exclusive}};
    const auto building = buildings.buildings.find(buildingId);
    // The workers are released while the record still exists, as their ids are read from it. The
    // iterator must not be used after removeBuilding().
    if (building != buildings.buildings.end())
        clearWorkplaces(manager, building->second.workerIds);
    buildings.removeBuilding(buildingId);
    // Only the settlement's own list is updated here. For a building held by a family,
    // dropFamilyBuilding() removes the id from that side.
    if (factions.settlements.count(settlementId) != 0)
        factions.getSettlement(settlementId).buildings.erase(buildingId);
}

void dropFamilyBuilding(int familyId, unsigned buildingId)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    if (factions.families.count(familyId) != 0)
        factions.getFamily(familyId).buildings.erase(buildingId);
}

// Removes the worker from the building's side only and takes no manager lock. The person's
// workplace stays as it is, unlike in unassignWorker().
void dropBuildingWorker(unsigned buildingId, int worker)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldWriteLock guard(buildings.lock);
    const auto building = buildings.buildings.find(buildingId);
    if (building != buildings.buildings.end())
        building->second.workerIds.erase(static_cast<unsigned>(worker));
}

unsigned sendCaravan(Manager& manager, int settlementId, const Caravan& pending, int destinationId)
{
    FactionRegistry& factions = FactionRegistry::instance();
    RoadRegistry& roads = RoadRegistry::instance();
    CaravanRegistry& caravans = CaravanRegistry::instance();
    // Declared outside the locked block so that it can be filled in under the locks and recorded
    // once they are released.
    HistoryEvent event;
    {
        WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                           {roads.lock, LockMode::Exclusive},
                           {caravans.lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        // Every refusal returns 0 before createCaravan() is called, so a caravan that cannot leave
        // costs nothing.
        if (factions.settlements.count(settlementId) == 0 || pending.targetRegion < 0)
            return 0;
        Faction& settlement = factions.getSettlement(settlementId);
        // The stock may have shrunk since the goods were chosen.
        std::map<std::string, int> goods;
        for (const auto& [good, amount] : pending.goods) {
            const auto stock = settlement.resources.find(good);
            // Only whole units travel. If 10 are wanted and the stock is 7.8, 7 are taken; a stock
            // of 0.6 rounds down to 0 and the good is left out.
            const double whole = stock == settlement.resources.end() ? 0.0 : std::floor(stock->second);
            const int taken = static_cast<int>(std::min<double>(amount, whole));
            if (taken >= 1)
                goods[good] = taken;
        }
        const int leader = static_cast<int>(pending.leader);
        if (goods.empty() || leader == 0 || !manager.has<Member>(leader))
            return 0;
        Member& member = manager.getComponent<Member>(leader);
        // The leader must be free: no workplace, no other caravan and no company.
        if (member.workplace != Member::noneId || member.caravan != 0 || member.company != 0)
            return 0;
        const std::vector<int> route =
            roads.findRoute(roadWorldOf(RegionMap::instance().worldRegions), settlement.region, pending.targetRegion);
        // The settlement needs wealth of at least twice the number of route entries, so 12 for a
        // route of 6. This is a threshold; the amount is not deducted here.
        if (route.empty() || settlement.wealth < 2 * static_cast<std::int64_t>(route.size()))
            return 0;
        Caravan& caravan = caravans.createCaravan();
        const unsigned id = caravan.id;
        caravan.leader = pending.leader;
        caravan.targetRegion = pending.targetRegion;
        caravan.originRegion = settlement.region;
        caravan.homeRegion = settlement.region;
        caravan.path = route;
        // Travel starts at the last entry of the route, index 5 of 6. The empty route was refused
        // above, so the subtraction cannot wrap around.
        caravan.pathIndex = route.size() - 1;
        caravan.goods = goods;
        caravan.coins = pending.coins;
        caravan.repeat = pending.repeat;
        caravan.forSettlement = true;
        for (const auto& [good, amount] : goods) {
            caravan.tradeGoods.push_back(good);
            // Each good was found in the stock above, so this adds no new entry. Taking 7 from 7.8
            // leaves 0.8.
            double& stock = settlement.resources[good];
            stock = std::max(0.0, stock - amount);
        }
        // Ties the leader to the caravan, which makes the check above refuse the same person for a
        // second one.
        member.caravan = id;
        caravans.startTravel(id, CharacterDatabase::instance().getRaceById(settlement.race).settlement.caravanImage);
        const WorldClock& clock = WorldClock::instance();
        event.year = clock.year;
        event.day = clock.day;
        event.kind = kCaravanSentEvent;
        event.subject = pending.leader;
        event.family = member.family;
        event.settlementId = settlementId;
        // The destination id goes into the event alone; the route was found from
        // pending.targetRegion.
        event.targetSettlementId = destinationId;
        event.related = id;
    }
    HistoryEventLog::instance().recordEvent(event);
    return event.related;
}

void setCaravanRepeat(unsigned caravanId, bool repeat)
{
    CaravanRegistry& caravans = CaravanRegistry::instance();
    WorldWriteLock guard(caravans.lock);
    const auto found = caravans.caravans.find(caravanId);
    // Unknown caravans and those not sent for a settlement are passed over; sendCaravan() sets the
    // forSettlement mark.
    if (found != caravans.caravans.end() && found->second.forSettlement)
        found->second.repeat = repeat;
}

bool upgradeSettlement(int settlementId, int picture, const std::string& companyName)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{companies.lock, LockMode::Exclusive},
                       {factions.lock, LockMode::Exclusive},
                       {regionListLock(), LockMode::Exclusive}};
    if (factions.settlements.count(settlementId) == 0)
        return false;
    Faction& settlement = factions.getSettlement(settlementId);
    const SettlementDefinition& next = LocationDatabase::instance().findSettlement(settlement.race, settlement.level + 1);
    // A definition without a name means there is no next level for this race.
    if (next.name.empty())
        return false;
    const FactionStatistics& statistics = std::as_const(factions).getSettlementStatistics(settlementId);
    // Both conditions are tested before anything is paid. Wealth equal to the cost is enough: 500
    // against a cost of 500 passes and leaves 0.
    if (settlement.wealth < next.cost ||
        settlementAdults(statistics) < next.minPopulation)
        return false;
    settlement.wealth -= next.cost;
    settlement.level += 1;
    // A settlement that already has its company keeps it, so further upgrades do not add a second
    // one.
    if (!companies.hasCompanyOfSettlement(settlementId)) {
        // companyName is a pattern into which the settlement's name is put.
        Company& company = companies.createCompany(Kelvane::safeFormat(companyName, settlement.name));
        company.leader = settlement.leader;
        company.kind = kSettlementCompanyKind;
        company.settlementId = settlementId;
        company.stateId = settlement.parentId;
        company.path = {settlement.region};
    }
    WorldRegions& world = RegionMap::instance().worldRegions;
    // If the region is not in the world, the picture is skipped but the upgrade stands and true is
    // returned.
    if (world.containsRegion(settlement.region))
        world.getRegion(settlement.region).siteTile = picture;
    return true;
}
