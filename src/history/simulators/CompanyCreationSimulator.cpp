/*
 * Raises armies for settlements that lack one and fills companies standing at home with people
 * from their settlement's families. run first asks hasWork under shared locks and only then takes
 * the companies exclusively, raises the armies and looks at the companies, new ones included. The
 * conditions are tested again after hasWork, because the world may change between the two locks.
 * The inner steps take their own locks while the companies stay locked, and let the entities go
 * while applyRaceRole runs. The number of days affects only the dating of the recruiting events.
 */
#include "history/simulators/CompanyCreationSimulator.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "core/RecentDate.h"
#include "core/WorldClock.h"
#include "core/WorldDeath.h"
#include "core/maps/RegionMap.h"
#include "data/character/Race.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "data/history/HistoryNameParts.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryContent.h"

namespace {

// Room a company has even without buildings; its leader takes one of the places.
constexpr std::size_t companyBaseSize = 5;
constexpr int armyKind = 2;
constexpr int guardKind = 1;
// A family keeps at least this many members; a race living as one family needs five times as many to give any.
constexpr std::size_t familyKeeps = 4;
constexpr std::size_t singleFamilyGivesFrom = 20;
constexpr double mostSoldiersPerPerson = 0.75;
constexpr int recruitEventKind = 12;

bool isLivingLeader(const Manager& manager, int leader)
{
    // Id 0 is no leader. An entity with a Name but no Persona counts as living, since only a
    // Persona can mark it dead.
    return leader != 0 && manager.has<Name>(leader) &&
           !(manager.has<Persona>(leader) && manager.getComponent<Persona>(leader).dead);
}

// A settlement of a people with a living leader and no army yet.
bool needsArmy(const CompanyRegistry& companies, const FactionRegistry& factions, const Manager& manager,
               int id, const Faction& settlement)
{
    return isLivingLeader(manager, static_cast<int>(settlement.leader)) &&
           !companies.hasCompanyOfSettlement(id) && !settlement.race.empty() &&
           settlement.race != factions.playerFactionName && settlement.level != 0;
}

// Whether the settlement's soldiers leave room for more.
bool givesRecruits(const FactionRegistry& factions, int settlementId)
{
    const auto counted = factions.settlementStatistics.find(settlementId);
    // Exactly three quarters still gives: with 100 people, 75 soldiers pass and 76 do not. A
    // settlement without statistics gives nobody.
    return counted != factions.settlementStatistics.end() &&
           !(counted->second.military > mostSoldiersPerPerson * counted->second.population);
}

void raiseCompanies(CompanyRegistry& companies, FactionRegistry& factions, Manager& manager)
{
    // The settlements are only read here, while the leaders' components are changed.
    WorldLockSet locks{{factions.lock, LockMode::Shared}, {manager.mutex, LockMode::Exclusive}};
    const auto log = settlementsLog();
    for (const auto& [id, settlement] : factions.settlements) {
        const int leader = static_cast<int>(settlement.leader);
        if (!needsArmy(companies, factions, manager, id, settlement))
            continue;
        const std::string name = HistoryNameParts::instance().companyName();
        Member& member = manager.getOrAdd<Member>(leader);
        // The old company is left before member.company is overwritten below, when its id would be
        // lost.
        if (member.company != 0)
            leaveCompany(leader, Member(member));
        Company& company = companies.createCompany(name);
        company.kind = armyKind;
        company.leader = settlement.leader;
        company.members.insert(settlement.leader);
        company.settlementId = id;
        company.stateId = settlement.parentId;
        // A path of the home region alone puts the army at home, so run can look for its recruits
        // right afterwards.
        company.path = {settlement.region};
        company.pathIndex = 0;
        // Set before the entities are released below: once other threads can change the storage,
        // this reference must not be used any more.
        member.company = company.id;
        {
            // applyRaceRole locks the entities itself and must be called without that lock. The
            // factions stay locked, which keeps the loop over the settlements valid.
            const auto around = locks.releasedFrom(manager.mutex);
            CompanyCreationSimulator::applyRaceRole(leader, static_cast<int>(MemberType::Leader));
        }
        log->info("Entity {} creates a new army [{}] {} in the settlement [{}] {}.", leader, company.id,
                  loggedName(company.name), id, loggedName(settlement.name));
    }
}

// How many the company may hold, and whether it stands in its own settlement with room for more.
bool wantsRecruits(const Company& company, std::size_t& limit)
{
    WorldLockSet locks{{regionListLock(), LockMode::Shared}, {BuildingRegistry::instance().lock, LockMode::Shared}};
    limit = companyBaseSize;
    // Guards stay at the base size. Another company with buildings of 10 and 4 work places may
    // hold 5 + 10 + 4 = 19. A negative number counts as 0, as it would turn into a huge unsigned
    // one.
    if (company.kind != guardKind) {
        const BuildingRegistry& buildings = BuildingRegistry::instance();
        for (const unsigned building : company.buildings)
            if (const auto record = buildings.buildings.find(building); record != buildings.buildings.end())
                limit += static_cast<std::size_t>(std::max(0, record->second.workers[1]));
    }
    // An empty path has to be ruled out first, because size() - 1 below would wrap round. The
    // limit is already set by now, whatever the answer.
    if (company.path.empty() || company.members.size() >= limit)
        return false;
    // An index past the path counts as its last cell.
    const int cell = company.path[std::min<std::size_t>(company.pathIndex, company.path.size() - 1)];
    const WorldRegions& world = RegionMap::instance().worldRegions;
    return world.containsRegion(cell) && world.getRegion(cell).settlementId == company.settlementId;
}

// Fills one company from its own settlement. run holds the companies' lock throughout, so nobody
// else changes the member list between the checks against the limit.
class Recruitment
{
  public:
    Recruitment(Company& company, std::size_t limit, int days)
        : company(company), limit(limit), days(days), year(WorldClock::instance().year)
    {
    }

    void fromSettlement(FactionRegistry& factions, Manager& manager)
    {
        WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive},
                           {BuildingRegistry::instance().lock, LockMode::Exclusive}};
        // Asked once, before the first family; the share of soldiers is not measured again between
        // the recruits of one call.
        if (!givesRecruits(factions, company.settlementId))
            return;
        for (const int familyId : factions.getSettlementFamilyIds(company.settlementId)) {
            if (company.members.size() >= limit)
                return;
            // The recruits are gathered first because enlist takes them out of the family, whose
            // member list collect is walking.
            const std::vector<int> recruits = collect(factions, manager, familyId);
            for (const int recruit : recruits)
                enlist(factions, manager, locks, familyId, recruit);
        }
    }

  private:
    std::vector<int> collect(const FactionRegistry& factions, const Manager& manager, int familyId) const
    {
        const auto family = factions.families.find(familyId);
        const auto counted = factions.familyStatistics.find(familyId);
        // A family that is unknown, has no statistics or has nobody out of work is dismissed
        // before its members are walked.
        if (family == factions.families.end() || counted == factions.familyStatistics.end() ||
            counted->second.unemployed < 1)
            return {};
        const Race* race = findRace(family->second.race);
        const std::optional<int> grown = raceAge(family->second.race, childAgeStage);
        const std::size_t size = family->second.members.size();
        if (!race || !grown || size < (race->settlement.singleFamily ? singleFamilyGivesFrom : familyKeeps))
            return {};
        const int player = playerEntityId;
        std::vector<int> recruits;
        for (const unsigned id : family->second.members) {
            const int entity = static_cast<int>(id);
            // These tests also guard the getComponent calls below, which need both a Member and a
            // Persona.
            if (entity == 0 || entity == player || !manager.has<Member>(entity) || manager.has<Party>(entity) ||
                !manager.has<Persona>(entity))
                continue;
            const Member& member = manager.getComponent<Member>(entity);
            const Persona& persona = manager.getComponent<Persona>(entity);
            // Age is the plain difference of years: with a grown age of 16 and a birth in year
            // 100, year 115 gives 15, too young, and year 116 is enough. People with a workplace,
            // a caravan or a company are already bound and stay where they are.
            if (persona.dead || year - persona.birthYear < *grown || member.workplace != Member::noneId ||
                member.caravan != 0 || member.company != 0)
                continue;
            recruits.push_back(entity);
            if (company.members.size() + recruits.size() >= limit || size - recruits.size() < familyKeeps)
                break;
        }
        return recruits;
    }

    void enlist(FactionRegistry& factions, Manager& manager, WorldLockSet& locks, int familyId, int recruit)
    {
        const auto id = static_cast<unsigned>(recruit);
        // Company, family and person are brought into line before the entities are released below,
        // so that no other thread meets a half-made move.
        company.members.insert(id);
        factions.removeFamilyMember(id, familyId);
        manager.getComponent<Member>(recruit).company = company.id;
        {
            const auto around = locks.releasedFrom(manager.mutex);
            CompanyCreationSimulator::applyRaceRole(recruit, static_cast<int>(MemberType::Recruit));
        }
        // A run may cover many days, so the event is dated by recentDate, which is given their
        // number, and not simply by the clock.
        const WorldDate date = recentDate(WorldClock::instance(), days);
        HistoryEvent event;
        event.year = date.year;
        event.day = date.day;
        event.kind = recruitEventKind;
        event.subject = id;
        event.companyId = company.id;
        HistoryEventLog::instance().recordEvent(event);
        settlementsLog()->info("Entity {} joins the [{}] {} company.", recruit, company.id, loggedName(company.name));
    }

    Company& company;
    std::size_t limit;
    int days;
    int year;
};

// Whether a run would raise an army or look for recruits. Most one-day runs do neither: they find it
// out beside the other readers and do not hold the companies while they wait for the settlements.
bool hasWork(CompanyRegistry& companies, FactionRegistry& factions, Manager& manager)
{
    // The companies come first, as in run, where their lock is already held when the factions and
    // entities are locked.
    WorldLockSet locks{{companies.lock, LockMode::Shared},
                       {factions.lock, LockMode::Shared},
                       {manager.mutex, LockMode::Shared}};
    for (const auto& [id, settlement] : factions.settlements)
        if (needsArmy(companies, factions, manager, id, settlement))
            return true;
    for (const auto& [id, company] : companies.companies) {
        // Only the answer counts here, the limit is dropped. A yes does not promise recruits,
        // since the families themselves are not looked at until fromSettlement.
        std::size_t limit = 0;
        if (wantsRecruits(company, limit) && givesRecruits(factions, company.settlementId))
            return true;
    }
    return false;
}

} // namespace

void CompanyCreationSimulator::applyRaceRole(int entity, int role)
{
    Manager& manager = Manager::instance();
    std::string race;
    {
        WorldReadLock guard(manager.mutex);
        if (!manager.has<Humanoid>(entity))
            return;
        // Copied out, because the component may change or move once the lock is released.
        race = manager.getComponent<Humanoid>(entity).race;
    }
    const std::string definition = raceBaseEntity(race, static_cast<MemberType>(role));
    // A race without a base entity for the role leaves the person unchanged.
    if (!definition.empty())
        EntityDatabase::instance().applyDefinition(manager, entity, definition);
}

void CompanyCreationSimulator::run(int days)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    Manager& manager = Manager::instance();
    if (!hasWork(companies, factions, manager))
        return;
    // Held to the end of the run, so references to companies stay valid while the steps below take
    // and release their other locks.
    WorldWriteLock guard(companies.lock);
    raiseCompanies(companies, factions, manager);
    for (auto& [id, company] : companies.companies) {
        std::size_t limit = 0;
        if (wantsRecruits(company, limit))
            Recruitment(company, limit, days).fromSettlement(factions, manager);
    }
}
