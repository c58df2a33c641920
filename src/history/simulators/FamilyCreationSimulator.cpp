/*
 * Splits large families in two, one family at a time, with the faction, manager and building locks
 * held. For each family that passes the size and race tests, a group is chosen around one founder,
 * taken out of the old family and made into a new one. Its members then get their new family and
 * surname and lose their offices and workplaces. Only after that is a building looked for, because
 * the departures can leave one without workers.
 */
#include "history/simulators/FamilyCreationSimulator.h"

#include <set>
#include <vector>

#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Relations.h"
#include "data/character/Race.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/HistoryNameParts.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

namespace {

// Below this size a family splits only if its settlement has no more than one child faction.
constexpr std::size_t familySizeAlone = 20;
// The old family must keep at least this many members after the split.
constexpr std::size_t familySizeLeft = 6;

// The youngest member and its living kin in the family.
std::set<unsigned> splitGroup(const Manager& manager, const Faction& family)
{
    // Youngest here means last in the set's order, the highest id; no birth year is read. The set
    // must not be empty, which the size test in the caller ensures.
    const unsigned founder = *family.members.rbegin();
    std::set<unsigned> group{founder};
    const int entity = static_cast<int>(founder);
    if (!manager.has<Relations>(entity))
        return group;
    const Relations& relations = manager.getComponent<Relations>(entity);
    // Only the founder's own ties are followed, so a sibling's spouse or children stay behind
    // unless they are tied to the founder as well.
    for (const int kind :
         {RelationKind::spouse, RelationKind::children, RelationKind::parents, RelationKind::siblings}) {
        const auto list = relations.relations.find(kind);
        if (list == relations.relations.end())
            continue;
        for (const int kin : list->second) {
            // Ties can name people who have died or belong to another family; taking them along
            // would pull members out of families that are not being split.
            if (kin == 0 || !manager.has<Persona>(kin) || manager.getComponent<Persona>(kin).dead ||
                !manager.has<Member>(kin) || manager.getComponent<Member>(kin).family != family.id)
                continue;
            group.insert(static_cast<unsigned>(kin));
        }
    }
    return group;
}

} // namespace

void FamilyCreationSimulator::run(int /*days*/)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {buildings.lock, LockMode::Exclusive}};
    const auto log = settlementsLog();
    const int player = playerEntityId;
    // Stays 0 when there is no player or the player lacks a Name or Member, and then no family is
    // exempt.
    const int playerFamily =
        player != 0 && manager.has<Name>(player) && manager.has<Member>(player) ? manager.getComponent<Member>(player).family
                                                                                 : 0;
    // The ids are copied because the loop adds families to the registry. A family created in this
    // run is therefore not considered for a split until the next one.
    std::vector<int> ids;
    for (const auto& [id, family] : factions.families)
        ids.push_back(id);
    for (const int id : ids) {
        Faction& family = factions.families.at(id);
        if (!isActiveFamily(factions, family) || (playerFamily != 0 && id == playerFamily))
            continue;
        const auto home = factions.settlements.find(family.parentId);
        if (home == factions.settlements.end())
            continue;
        Faction& settlement = home->second;
        // With two families in the settlement, one of 19 stays whole and one of 20 goes on to the
        // next tests.
        if (family.members.size() < familySizeAlone && settlement.childIds.size() > 1)
            continue;
        if (family.members.size() < familySizeLeft)
            continue;
        const Race* race = findRace(family.race);
        if (!race || race->settlement.singleFamily)
            continue;
        const std::set<unsigned> group = splitGroup(manager, family);
        // The group may be too big to leave: from 20 members a group of 14 may go, leaving 6, but
        // a group of 15 may not.
        if (family.members.size() < group.size() + familySizeLeft)
            continue;

        for (const unsigned member : group)
            factions.removeFamilyMember(member, id);
        // Whole-number division: wealth 95 gives a share of 9 and leaves 86, while wealth below 10
        // gives nothing.
        const std::int64_t share = family.wealth / 10 > 0 ? family.wealth / 10 : 0;
        Faction& created = factions.createFamily(group, settlement.id, share, family.race);
        created.name = HistoryNameParts::instance().familyName(family.race);
        Faction& old = family;
        old.wealth -= share;

        const std::string adult = raceBaseEntity(family.race, MemberType::Adult);
        for (const unsigned memberId : group) {
            const int entity = static_cast<int>(memberId);
            if (!manager.has<Member>(entity))
                continue;
            Member& member = manager.getComponent<Member>(entity);
            member.family = created.id;
            if (manager.has<Name>(entity))
                manager.getComponent<Name>(entity).suffix = created.name;
            // Value 1 holds the id of a family this member leads. That office is vacated if the
            // family exists; otherwise the leftover value is just erased.
            if (const auto led = member.values.find(1); led != member.values.end()) {
                if (const auto ledFamily = factions.families.find(led->second); ledFamily != factions.families.end())
                    manager.setOfficeHolder(0, ledFamily->second, 1);
                else
                    manager.getComponent<Member>(entity).values.erase(1);
            }
            log->info("Assigned member family {} to entity {}", created.id, entity);
            Member& current = manager.getComponent<Member>(entity);
            // Members without work are done here; the rest give up their job on both sides, in the
            // building's worker list and in their own record.
            if (current.workplace == Member::noneId)
                continue;
            if (const auto building = buildings.buildings.find(current.workplace); building != buildings.buildings.end())
                building->second.workerIds.erase(memberId);
            current.workplace = Member::noneId;
            if (manager.has<Humanoid>(entity) && !adult.empty()) {
                // Lets go of the manager's lock only while the definition is applied; it is taken
                // again at the end of this block. Component references from before it are not used
                // afterwards.
                const auto around = locks.releasedFrom(manager.mutex);
                EntityDatabase::instance().applyDefinition(manager, entity, adult);
            }
        }

        for (const unsigned buildingId : old.buildings) {
            const auto record = buildings.buildings.find(buildingId);
            // A building with workers stays, but one whose last workers were in the group is empty
            // by now and can move.
            if (record == buildings.buildings.end() || !record->second.workerIds.empty())
                continue;
            created.buildings.insert(buildingId);
            record->second.givenName = makeBuildingName(record->second.id, created.name, "");
            log->info("Moved building [{}] {} from family [{}] {} to [{}] {}", loggedName(record->second.id),
                      loggedName(record->second.name),
                      id, loggedName(old.name), created.id, loggedName(created.name));
            // Erasing invalidates the loop's place in the set, so the break must follow. It also
            // limits the move to one building.
            old.buildings.erase(buildingId);
            break;
        }
        // If the old family had no idle building, the settlement gives up its first one, whether
        // or not anyone works there.
        if (created.buildings.empty() && !settlement.buildings.empty()) {
            const unsigned buildingId = *settlement.buildings.begin();
            created.buildings.insert(buildingId);
            settlement.buildings.erase(buildingId);
            if (const auto record = buildings.buildings.find(buildingId); record != buildings.buildings.end())
                record->second.givenName = makeBuildingName(record->second.id, created.name, "");
            log->info("Moved building {} from settlement [{}] {} to [{}] {}", buildingId, settlement.id,
                      loggedName(settlement.name), created.id, loggedName(created.name));
        }
        log->info("Created a new family [{}] {} with {} entities from [{}] {} family, wealth {}", created.id,
                  loggedName(created.name), created.members.size(), id, loggedName(old.name), created.wealth);
    }
}
