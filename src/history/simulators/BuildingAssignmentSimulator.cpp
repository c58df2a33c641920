/*
 * Gives idle grown people a workplace and turns grown children into adults. A first walk over the
 * entities only collects who is idle; a second takes them one by one, tries the buildings of the
 * company or family, then checks for a child to grow up. Both steps can end in applyDefinition,
 * for which the manager lock is let go, so references into components or building records must not
 * be used past that point. RunState, shared by all people of one run, keeps the race lookups and
 * the owners without room.
 */
#include "history/simulators/BuildingAssignmentSimulator.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "core/RecentDate.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

// The content each idle person is held against, looked up once per race in a run, and the owners
// whose buildings were all found full. A full owner is not tried again in the run: on one worker only
// this run's assignments change a building, and room another group makes while the building lock is
// let go around an occupation waits for the next run.
struct BuildingAssignmentSimulator::RunState
{
    struct RaceContent
    {
        // Empty when raceAge gives no age; run then passes over everyone of that race.
        std::optional<int> grownAt;
        std::string child;
        std::string adult;
    };

    // The reference stays good while other races are added, since a std::map does not move its
    // entries.
    RaceContent& of(const std::string& race)
    {
        auto known = races.find(race);
        if (known == races.end())
            known = races.emplace(race, RaceContent{raceAge(race, childAgeStage), {}, {}}).first;
        return known->second;
    }

    // An empty string means not looked up yet, so a race for which raceBaseEntity gives nothing is
    // asked about again at each call.
    const std::string& baseEntity(const std::string& race, MemberType type)
    {
        RaceContent& content = of(race);
        std::string& entity = type == MemberType::Child ? content.child : content.adult;
        if (entity.empty())
            entity = raceBaseEntity(race, type);
        return entity;
    }

    std::map<std::string, RaceContent, std::less<>> races;
    // The kind is part of the key because a family and a company may have the same number.
    std::set<std::pair<std::string, int>> fullOwners;
};

void BuildingAssignmentSimulator::run(int days)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{companies.lock, LockMode::Exclusive},
                       {factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    // Turning a person into its occupation changes its components: the walk is over before anyone changes.
    const int player = playerEntityId;
    std::vector<int> idle;
    for (const int entity : manager.view<Humanoid, Member, Persona>()) {
        if (entity == player || manager.has<Party>(entity))
            continue;
        const Member& member = manager.getComponent<Member>(entity);
        if (manager.getComponent<Persona>(entity).dead || member.workplace != Member::noneId ||
            member.caravan != 0)
            continue;
        idle.push_back(entity);
    }
    RunState state;
    for (const int person : idle) {
        const std::optional<int> grownAt = state.of(manager.getComponent<Humanoid>(person).race).grownAt;
        // Only the years are compared: with a grown age of 16, someone born in 980 passes from the
        // first day of 996, whatever the birthday.
        if (!grownAt || clock.year - manager.getComponent<Persona>(person).birthYear < *grownAt)
            continue;
        // A copy, since assignToBuilding writes the component and lets go of the manager lock,
        // after which a reference might no longer hold.
        const Member member = manager.getComponent<Member>(person);
        // Company membership goes first: a soldier who also has a family is tried only in the
        // company's buildings. Someone with neither just gets the growing-up check.
        if (member.family != 0 && member.company == 0)
            assignToBuilding(days, person, std::as_const(factions).getFamily(member.family).buildings,
                             "family", member.family, state, locks);
        else if (member.company != 0)
            assignToBuilding(days, person, std::as_const(companies).getCompany(member.company).buildings,
                             "company", static_cast<int>(member.company), state, locks);
        growUpChild(person, state, locks);
    }
}

bool BuildingAssignmentSimulator::assignToBuilding(int days, int person, const std::set<unsigned>& buildings,
                                                   const char* ownerKind, int ownerId, RunState& state,
                                                   WorldLockSet& locks)
{
    std::pair<std::string, int> owner{ownerKind, ownerId};
    if (state.fullOwners.contains(owner))
        return false;
    // The faction and company locks stay held while the occupation is applied: the set stays as it is.
    for (const unsigned id : buildings) {
        BuildingDefinition* building = ownedBuildingRecord(id, ownerKind, ownerId);
        // The second number of workers is the upper limit: with a limit of 3, a building with 3
        // workers is passed over and one with 2 takes the person.
        if (!building || static_cast<int>(building->workerIds.size()) >= building->workers[1])
            continue;
        building->workerIds.insert(static_cast<unsigned>(person));
        // The building lock is let go together with the manager's further down, so what the event
        // and the log need from the record is copied first.
        const std::string definition = building->id;
        const std::string occupation = building->occupation;
        const std::string name = building->name;
        Member& member = manager.getComponent<Member>(person);
        member.workplace = id;
        const int family = member.family;
        // With an unknown occupation the person still keeps the place and the event is recorded;
        // only the change of components is left out.
        if (isKnownDefinition(occupation, "occupation of building " + definition)) {
            const auto around = locks.releasedFrom(manager.mutex);
            EntityDatabase::instance().applyDefinition(manager, person, occupation);
        }
        const WorldDate date = recentDate(clock, days);
        HistoryEventLog::instance().recordEvent(
            HistoryEvent(date.year, date.day, static_cast<unsigned>(person), definition, family));
        settlementsLog()->info("Entity {} assigned to work in building [{}] {}", person, id,
                               loggedName(name));
        return true;
    }
    // Also reached when the owner has no buildings or none with a record. Later people of this
    // owner then return at the top without a walk.
    state.fullOwners.insert(std::move(owner));
    return false;
}

void BuildingAssignmentSimulator::growUpChild(int person, RunState& state, WorldLockSet& locks)
{
    if (!manager.has<Humanoid>(person) || !manager.has<Name>(person))
        return;
    const std::string& race = manager.getComponent<Humanoid>(person).race;
    const std::optional<int> grownAt = state.of(race).grownAt;
    // This reference outlasts the adult lookup below, which fills another string of the same
    // entry.
    const std::string& child = state.baseEntity(race, MemberType::Child);
    if (child.empty() || manager.getComponent<Name>(person).definitionId != child)
        return;
    const Persona& persona = manager.getComponent<Persona>(person);
    // Here a birthday already passed this year counts.
    const int age = clock.year - persona.birthYear + (clock.day > persona.birthDay ? 1 : 0);
    if (!grownAt || age < *grownAt)
        return;
    const std::string adult = state.baseEntity(race, MemberType::Adult);
    if (adult.empty())
        return;
    // The last step on purpose: the references to race and persona are not used once the lock is
    // let go.
    const auto around = locks.releasedFrom(manager.mutex);
    EntityDatabase::instance().applyDefinition(manager, person, adult);
}
