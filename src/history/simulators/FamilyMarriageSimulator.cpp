#include "history/simulators/FamilyMarriageSimulator.h"

#include "Kelvane/util/ModuleRandom.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "core/RecentDate.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

namespace {

Kelvane::ModuleRandom marriageEngine;

constexpr int marriageEventKind = 3;
constexpr int marryingAge = 16;
constexpr int widowhoodAge = 40;
constexpr int olderBrideYears = 2;

bool hasSpouseEntry(const Relations& relations)
{
    const auto spouses = relations.relations.find(RelationKind::spouse);
    return spouses != relations.relations.end() && !spouses->second.empty();
}


} // namespace

void shuffleIds(std::vector<int>& ids)
{
    marriageEngine.shuffle(ids);
}

std::vector<int> FamilyMarriageSimulator::collectGrooms()
{
    WorldLockSet locks{{manager.mutex, LockMode::Exclusive}};
    const int player = playerEntityId;
    std::vector<int> candidates;
    const auto view = manager.view<Persona, Relations, Humanoid>();
    std::vector<int> people(view.begin(), view.end());
    // Everyone's records lie apart: asked for a few people ahead, they are at hand when needed.
    constexpr std::size_t lookAhead = 8;
    // The dead and the children are told by their record alone: their relations are left unread,
    // and the walk below goes over the rest, in the same order.
    std::size_t adults = 0;
    for (std::size_t at = 0; at < people.size(); ++at) {
        if (at + lookAhead < people.size())
            __builtin_prefetch(&manager.getComponent<Persona>(people[at + lookAhead]));
        const int entity = people[at];
        const Persona& persona = manager.getComponent<Persona>(entity);
        if (!persona.dead && clock.year - persona.birthYear >= marryingAge && entity != player)
            people[adults++] = entity;
    }
    people.resize(adults);
    for (std::size_t at = 0; at < people.size(); ++at) {
        if (at + lookAhead < people.size())
            __builtin_prefetch(&manager.getComponent<Relations>(people[at + lookAhead]));
        if (at + lookAhead / 2 < people.size()) {
            const Relations& later = manager.getComponent<Relations>(people[at + lookAhead / 2]);
            if (!later.relations.empty())
                __builtin_prefetch(&*later.relations.begin());
        }
        const int entity = people[at];
        if (manager.has<Party>(entity))
            continue;
        const int age = clock.year - manager.getComponent<Persona>(entity).birthYear;
        Relations& relations = manager.getComponent<Relations>(entity);
        const auto spouses = relations.relations.find(RelationKind::spouse);
        if (spouses == relations.relations.end() || spouses->second.empty()) {
            if (spouses != relations.relations.end())
                relations.relations.erase(spouses);
            // A man without a place cannot be looked at for a wedding: he is not asked at all.
            if (manager.getComponent<Humanoid>(entity).gender != 2 && manager.has<Position2D>(entity))
                candidates.push_back(entity);
            continue;
        }
        if (age >= widowhoodAge)
            continue;
        const int spouse = spouses->second.front();
        if (manager.has<Persona>(spouse) && !manager.getComponent<Persona>(spouse).dead)
            continue;
        if (manager.has<Persona>(spouse))
            relations.relations[RelationKind::lateSpouses].push_back(spouse);
        relations.relations.erase(RelationKind::spouse);
    }
    if (candidates.size() > 1)
        shuffleIds(candidates);
    return candidates;
}

void FamilyMarriageSimulator::run(int days)
{
    std::vector<int> candidates = collectGrooms();
    if (candidates.size() < 2)
        return;
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                       {FactionRegistry::instance().lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    Prospects prospects;
    std::size_t attempts = 0;
    while (!candidates.empty()) {
        const int groom = candidates.back();
        candidates.pop_back();
        marry(groom, days, locks, prospects);
        ++attempts;
        if (attempts >= candidates.size() / 2)
            break;
    }
}

bool FamilyMarriageSimulator::marriageable(int woman) const
{
    if (woman == playerEntityId || woman == 0 || !manager.has<Name>(woman) || !manager.has<Humanoid>(woman) ||
        manager.has<Party>(woman) || !manager.has<Persona>(woman) || !manager.has<Member>(woman))
        return false;
    const Persona& persona = manager.getComponent<Persona>(woman);
    if (persona.dead || clock.year - persona.birthYear < marryingAge ||
        manager.getComponent<Humanoid>(woman).gender != 2 || manager.getComponent<Member>(woman).company != 0)
        return false;
    return !manager.has<Relations>(woman) || !hasSpouseEntry(manager.getComponent<Relations>(woman));
}

bool FamilyMarriageSimulator::walkOn(const Faction& town, TownWalk& walk) const
{
    if (!walk.started) {
        walk.family = town.childIds.begin();
        walk.started = true;
    }
    const FactionRegistry& factions = FactionRegistry::instance();
    while (true) {
        if (walk.members) {
            for (auto member = walk.fromStart ? walk.members->begin() : walk.members->upper_bound(walk.after);
                 member != walk.members->end(); ++member) {
                walk.after = *member;
                walk.fromStart = false;
                const int woman = static_cast<int>(*member);
                if (marriageable(woman)) {
                    walk.found.push_back({woman, walk.membersOf});
                    return true;
                }
            }
            walk.members = nullptr;
        }
        if (walk.family == town.childIds.end())
            return false;
        const int familyId = *walk.family++;
        const auto family = factions.families.find(familyId);
        if (family == factions.families.end())
            continue;
        walk.members = &family->second.members;
        walk.membersOf = familyId;
        walk.fromStart = true;
    }
}

void FamilyMarriageSimulator::marry(int groom, int days, WorldLockSet& locks, Prospects& prospects)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    if (!manager.has<Member>(groom) || !manager.has<Persona>(groom) || !manager.has<Humanoid>(groom))
        return;
    Member& groomMember = manager.getComponent<Member>(groom);
    if (groomMember.company != 0) {
        const auto company = companies.companies.find(groomMember.company);
        if (company == companies.companies.end()) {
            groomMember.company = 0;
            return;
        }
        const Company& march = company->second;
        const int home = factions.getSettlement(march.settlementId).region;
        if (march.pathIndex < march.path.size() && march.path[march.pathIndex] != home)
            return;
    }
    const auto groomFamily = factions.families.find(groomMember.family);
    if (groomFamily == factions.families.end() || !isActiveFamily(factions, groomFamily->second))
        return;
    Faction& family = groomFamily->second;
    const auto town = factions.settlements.find(family.parentId);
    if (town == factions.settlements.end())
        return;
    const int groomAge = clock.year - manager.getComponent<Persona>(groom).birthYear;
    const std::string race = manager.getComponent<Humanoid>(groom).race;
    int bride = 0;
    int brideFamily = 0;
    TownWalk& walk = prospects[town->first];
    for (std::size_t at = 0; at < walk.found.size() || walkOn(town->second, walk); ++at) {
        const Prospect prospect = walk.found[at];
        if (prospect.family == family.id || !marriageable(prospect.woman))
            continue;
        const int woman = prospect.woman;
        if (clock.year - manager.getComponent<Persona>(woman).birthYear > groomAge + olderBrideYears ||
            manager.getComponent<Humanoid>(woman).race != race)
            continue;
        bride = woman;
        brideFamily = prospect.family;
        break;
    }
    if (bride == 0)
        return;

    manager.getOrAdd<Relations>(bride).relations[RelationKind::spouse] = {groom};
    if (const auto led = manager.getComponent<Member>(bride).values.find(1);
        led != manager.getComponent<Member>(bride).values.end()) {
        if (const auto ledFamily = factions.families.find(led->second); ledFamily != factions.families.end())
            manager.setOfficeHolder(0, ledFamily->second, 1);
        else
            manager.getComponent<Member>(bride).values.erase(1);
    }
    const auto brideId = static_cast<unsigned>(bride);
    factions.addFamilyMember(brideId, family.id);
    factions.removeFamilyMember(brideId, brideFamily);
    Member& brideMember = manager.getComponent<Member>(bride);
    brideMember.family = family.id;
    if (brideMember.workplace != Member::noneId) {
        if (const auto building = buildings.buildings.find(brideMember.workplace); building != buildings.buildings.end())
            building->second.workerIds.erase(brideId);
        brideMember.workplace = Member::noneId;
    }
    const std::string adult = raceBaseEntity(race, MemberType::Adult);
    if (!adult.empty()) {
        const auto around = locks.releasedFrom(manager.mutex);
        EntityDatabase::instance().applyDefinition(manager, bride, adult);
    }
    manager.getComponent<Name>(bride).suffix = family.name;
    const auto log = settlementsLog();
    log->info("Assigned member family {} to entity {} after marriage", family.id, bride);
    manager.getOrAdd<Relations>(groom).relations[RelationKind::spouse] = {bride};
    const WorldDate date = recentDate(clock, days);
    HistoryEvent event;
    event.year = date.year;
    event.day = date.day;
    event.kind = marriageEventKind;
    event.subject = static_cast<unsigned>(groom);
    event.related = brideId;
    event.relatedFamily = brideFamily;
    event.family = family.id;
    HistoryEventLog::instance().recordEvent(event);
    log->info("Marriage between entity {} and entity {}. Family [{}] {} in settlement [{}] {} grows with {}!", groom,
              bride, family.id, loggedName(family.name), town->first, loggedName(town->second.name), bride);
}
