#include "ui/settlement/SettlementEdits.h"

#include <utility>

#include "components/Humanoid.h"
#include "components/Member.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"

namespace {

constexpr int kRecruitMemberType = 1;
constexpr int kAdultMemberType = 4;

// The race's base entity of that member type; empty when the person has no race or the race lacks it.
std::string baseEntityOf(Manager& manager, int person, int memberType)
{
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
    if (definition.empty())
        return;
    const auto around = locks.releasedFrom(manager.mutex);
    EntityDatabase::instance().applyDefinition(manager, person, definition);
}

void clearWorkplaces(Manager& manager, const std::set<unsigned>& workers)
{
    for (const unsigned worker : workers) {
        const int entity = static_cast<int>(worker);
        if (manager.has<Member>(entity))
            manager.getComponent<Member>(entity).workplace = Member::noneId;
    }
}

} // namespace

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
            const auto former = buildings.buildings.find(member.workplace);
            if (former != buildings.buildings.end())
                former->second.workerIds.erase(static_cast<unsigned>(person));
        }
        member.workplace = buildingId;
    }
    target->second.workerIds.insert(static_cast<unsigned>(person));
    const std::string occupation = target->second.occupation;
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
        member.workplace = Member::noneId;
        company = member.company;
    }
    const auto building = buildings.buildings.find(buildingId);
    if (building != buildings.buildings.end())
        building->second.workerIds.erase(static_cast<unsigned>(worker));
    const std::string base = baseEntityOf(manager, worker, company != 0 ? kRecruitMemberType : kAdultMemberType);
    reapplyDefinition(manager, locks, worker, base);
}

void handBuildingToFamily(int settlementId, int familyId, unsigned buildingId)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    if (factions.families.count(familyId) == 0 || factions.settlements.count(settlementId) == 0)
        return;
    Faction& settlement = factions.getSettlement(settlementId);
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
        clearWorkplaces(manager, building->second.workerIds);
        building->second.workerIds.clear();
    }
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
    if (building != buildings.buildings.end())
        clearWorkplaces(manager, building->second.workerIds);
    buildings.removeBuilding(buildingId);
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

void dropBuildingWorker(unsigned buildingId, int worker)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldWriteLock guard(buildings.lock);
    const auto building = buildings.buildings.find(buildingId);
    if (building != buildings.buildings.end())
        building->second.workerIds.erase(static_cast<unsigned>(worker));
}
