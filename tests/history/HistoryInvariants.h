/*
 * Compares the world's registries and the manager's components with each other and describes each
 * mismatch as a line of text. The constructor notes which records already have negative wealth;
 * faults() then takes every lock it needs at once and runs five checks that append to one list.
 * The checks and their helpers take no locks themselves and rely on those held by faults().
 * Records are known by labels such as "family 3", and the same label links the early note to the
 * later check. An empty list means that no check found a mismatch.
 */
#pragma once
// The invariants every step of the history keeps whatever it simulated. HistoryInvariants is made
// before a scenario and asked for its faults after it: no negative stock or wealth (but what was
// negative before), no living person in two families and each outside a company in the family its
// Member names, no id naming a missing record or entity, one owner per building, and every id counter
// at or above the ids it handed out. No GoogleTest here: the history benchmark checks them too.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Relations.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"

namespace historytest {

// Keeps a reference to the manager, which must outlive it, and reads the registries through their
// shared instances, so it sees their state at the moment of the call.
class HistoryInvariants
{
  public:
    // The note of negative wealth is taken here once and not renewed: a record that was negative,
    // recovered and fell again is still excused.
    explicit HistoryInvariants(Manager& manager = Manager::instance()) : manager(manager)
    {
        negativeBefore = negativeWealth();
    }

    // Each call starts with an empty list and changes nothing in the world, so it may be asked
    // again after further steps.
    std::vector<std::string> faults() const
    {
        std::vector<std::string> found;
        // Held until the return, because the checks follow ids from one registry into another and
        // a writer in between would look like a broken link. Companies stand before the manager: a
        // checked build stops a thread that takes the company lock while holding the manager's.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                           {FactionRegistry::instance().lock, LockMode::Shared},
                           {CaravanRegistry::instance().lock, LockMode::Shared},
                           {manager.mutex, LockMode::Shared},
                           {BuildingRegistry::instance().lock, LockMode::Shared},
                           {HistoryEventLog::instance().lock, LockMode::Shared}};
        checkStockAndWealth(found);
        checkPeople(found);
        checkRecords(found);
        checkBuildings(found);
        checkCounters(found);
        return found;
    }

  private:
    using Faults = std::vector<std::string>;

    // Locks only companies and factions, the two places where wealth is kept. It runs from the
    // constructor, outside the locks of faults().
    std::set<std::string> negativeWealth() const
    {
        std::set<std::string> negative;
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                           {FactionRegistry::instance().lock, LockMode::Shared}};
        forEachFaction([&](const std::string& what, const Faction& record) {
            if (record.wealth < 0)
                negative.insert(what);
        });
        // This label must be spelled exactly as in checkStockAndWealth, or an old debt would be
        // reported as new.
        for (const auto& [id, company] : CompanyRegistry::instance().companies)
            if (company.wealth < 0)
                negative.insert("company " + std::to_string(id));
        return negative;
    }

    // Hands over settlements, families and states with a label of kind and id. The three maps
    // count their ids separately, so "family 3" and "state 3" can both exist and the kind must be
    // part of the label. The caller holds the faction lock.
    template <class Visit> static void forEachFaction(Visit visit)
    {
        const FactionRegistry& factions = FactionRegistry::instance();
        for (const auto& [id, record] : factions.settlements)
            visit("settlement " + std::to_string(id), record);
        for (const auto& [id, record] : factions.families)
            visit("family " + std::to_string(id), record);
        for (const auto& [id, record] : factions.states)
            visit("state " + std::to_string(id), record);
    }

    // Id 0 stands for nobody and never exists, so callers that allow an empty place must test for
    // 0 first.
    bool exists(int entity) const { return entity != 0 && manager.entities.contains(entity); }

    // The order matters: the Persona is read only once the entity and that component are known to
    // be there. An entity without a Name does not count as living.
    bool living(int entity) const
    {
        return exists(entity) && manager.has<Persona>(entity) && !manager.getComponent<Persona>(entity).dead &&
               manager.has<Name>(entity);
    }

    // Wealth below zero is excused by the early note, but stock is not. A family at -20 before and
    // -500 after passes; one that goes from 10 to -1 is a fault.
    void checkStockAndWealth(Faults& found) const
    {
        forEachFaction([&](const std::string& what, const Faction& record) {
            // There is no tolerance for rounding: an amount of -0.001 is already a fault.
            for (const auto& [resource, amount] : record.resources)
                if (amount < 0.0)
                    found.push_back(what + " holds " + std::to_string(amount) + " " + resource);
            if (record.wealth < 0 && negativeBefore.count(what) == 0)
                found.push_back(what + " has wealth " + std::to_string(record.wealth));
        });
        for (const auto& [id, company] : CompanyRegistry::instance().companies)
            if (company.wealth < 0 && negativeBefore.count("company " + std::to_string(id)) == 0)
                found.push_back("company " + std::to_string(id) + " has wealth " + std::to_string(company.wealth));
    }

    // Follows the links from families to people and back, then each living person's workplace,
    // company and offices, and last the relations.
    void checkPeople(Faults& found) const
    {
        const FactionRegistry& factions = FactionRegistry::instance();
        // Counts only living members, so a dead person may stay listed in several families, but an
        // id without an entity is reported in each family that names it.
        std::map<unsigned, int> familiesOf;
        for (const auto& [id, family] : factions.families)
            for (const unsigned member : family.members) {
                if (!exists(static_cast<int>(member)))
                    found.push_back("family " + std::to_string(id) + " names missing entity " + std::to_string(member));
                else if (living(static_cast<int>(member)))
                    ++familiesOf[member];
            }
        for (const auto& [person, count] : familiesOf)
            if (count > 1)
                found.push_back("entity " + std::to_string(person) + " lives in " + std::to_string(count) + " families");
        for (const int entity : manager.view<Persona, Member>()) {
            // The dead may keep a Member with outdated ids; nothing below is asked of them.
            if (!living(entity))
                continue;
            const Member& member = manager.getComponent<Member>(entity);
            const std::string who = "entity " + std::to_string(entity);
            // A family of 0 or less means none. Whoever serves in a company need not be in the
            // family's member list, though the family itself must still exist.
            if (member.family > 0) {
                const auto family = factions.families.find(member.family);
                if (family == factions.families.end())
                    found.push_back(who + " names missing family " + std::to_string(member.family));
                else if (member.company == 0 && family->second.members.count(static_cast<unsigned>(entity)) == 0)
                    found.push_back(who + " is not among the members of its family " + std::to_string(member.family));
            }
            // An empty workplace is marked by noneId, while an empty company below is marked by 0.
            if (member.workplace != Member::noneId &&
                BuildingRegistry::instance().buildings.count(member.workplace) == 0)
                found.push_back(who + " works at missing building " + std::to_string(member.workplace));
            if (member.company != 0 && CompanyRegistry::instance().companies.count(member.company) == 0)
                found.push_back(who + " serves in missing company " + std::to_string(member.company));
            // Each entry pairs an office with the id of its record: 1 is a family, 2 a settlement,
            // anything else a state. The link must hold both ways: if entity 40 has the entry 2
            // and 7, settlement 7 must exist and have 40 as its leader. A record with no leader is
            // reported too.
            for (const auto& [office, id] : member.values) {
                const std::map<int, Faction>& records = office == 1   ? factions.families
                                                        : office == 2 ? factions.settlements
                                                                      : factions.states;
                const auto record = records.find(id);
                if (record == records.end())
                    found.push_back(who + " holds office " + std::to_string(office) + " of missing record " +
                                    std::to_string(id));
                else if (record->second.leader != static_cast<unsigned>(entity))
                    found.push_back(who + " holds office " + std::to_string(office) + " of " + std::to_string(id) +
                                    ", which another leads");
            }
        }
        // Here the dead are included on both sides: a relation may name a dead entity as long as
        // the entity still exists, and 0 is passed over.
        for (const int entity : manager.getEntities(Kelvane::componentTypeId<Relations>))
            for (const auto& [kind, ids] : manager.getComponent<Relations>(entity).relations)
                for (const int other : ids)
                    if (other != 0 && !exists(other))
                        found.push_back("entity " + std::to_string(entity) + " relates (" + std::to_string(kind) +
                                        ") to missing entity " + std::to_string(other));
    }

    // Leaders of factions and caravans must be alive, whereas a company's leader and members need
    // only exist. A leader of 0 is an empty post and passes.
    void checkRecords(Faults& found) const
    {
        const FactionRegistry& factions = FactionRegistry::instance();
        forEachFaction([&](const std::string& what, const Faction& record) {
            if (record.leader != 0 && !living(static_cast<int>(record.leader)))
                found.push_back(what + " is led by " + std::to_string(record.leader) + ", who is not alive");
        });
        for (const auto& [id, family] : factions.families) {
            // Only a family with a level above 0 has to live in a settlement; for the others
            // parentId is not looked at.
            if (family.level > 0 && factions.settlements.count(family.parentId) == 0)
                found.push_back("family " + std::to_string(id) + " lives in missing settlement " +
                                std::to_string(family.parentId));
        }
        for (const auto& [id, settlement] : factions.settlements)
            for (const int family : settlement.childIds)
                if (factions.families.count(family) == 0)
                    found.push_back("settlement " + std::to_string(id) + " names missing family " +
                                    std::to_string(family));
        for (const auto& [id, company] : CompanyRegistry::instance().companies) {
            for (const unsigned member : company.members)
                if (!exists(static_cast<int>(member)))
                    found.push_back("company " + std::to_string(id) + " names missing entity " + std::to_string(member));
            if (company.leader != 0 && !exists(static_cast<int>(company.leader)))
                found.push_back("company " + std::to_string(id) + " is led by missing entity " +
                                std::to_string(company.leader));
        }
        for (const auto& [id, caravan] : CaravanRegistry::instance().caravans)
            if (caravan.leader != 0 && !living(static_cast<int>(caravan.leader)))
                found.push_back("caravan " + std::to_string(id) + " is led by " + std::to_string(caravan.leader) +
                                ", who is not alive");
    }

    void checkBuildings(Faults& found) const
    {
        const BuildingRegistry& buildings = BuildingRegistry::instance();
        // Owners are collected from factions and companies before any is judged, since a second
        // owner may be of another kind. A building nobody owns gets no entry and is no fault.
        std::map<unsigned, std::vector<std::string>> owners;
        forEachFaction([&](const std::string& what, const Faction& record) {
            for (const unsigned building : record.buildings)
                owners[building].push_back(what);
        });
        for (const auto& [id, company] : CompanyRegistry::instance().companies)
            for (const unsigned building : company.buildings)
                owners[building].push_back("company " + std::to_string(id));
        for (const auto& [building, holders] : owners) {
            // The front is there to read, because an entry comes into being only when an owner is
            // added to it.
            if (buildings.buildings.count(building) == 0)
                found.push_back(holders.front() + " owns missing building " + std::to_string(building));
            // If "family 3" and "company 5" both list building 12, it is reported once, with 2
            // owners.
            if (holders.size() > 1)
                found.push_back("building " + std::to_string(building) + " has " + std::to_string(holders.size()) +
                                " owners");
        }
        for (const auto& [id, building] : buildings.buildings)
            for (const unsigned worker : building.workerIds)
                if (!exists(static_cast<int>(worker)))
                    found.push_back("building " + std::to_string(id) + " names missing worker " + std::to_string(worker));
    }

    // Relies on a map sorted by key, whose last entry has the greatest id. An empty map gives 0,
    // which a counter still at 0 satisfies.
    template <class Map> static int highestKey(const Map& map)
    {
        return map.empty() ? 0 : static_cast<int>(map.rbegin()->first);
    }

    // Equality passes, because a counter holds the last id given: with 7 as the highest id, a
    // counter of 7 is right and 6 is a fault.
    void checkCounters(Faults& found) const
    {
        // Counters and ids come in signed and unsigned types; widening both to long long keeps the
        // comparison free of wrap-around.
        const auto below = [&](const std::string& what, long long counter, long long highest) {
            if (counter < highest)
                found.push_back(what + " counter " + std::to_string(counter) + " is below id " + std::to_string(highest));
        };
        const FactionRegistry& factions = FactionRegistry::instance();
        below("family", factions.lastFamilyId, highestKey(factions.families));
        below("settlement", factions.lastSettlementId, highestKey(factions.settlements));
        below("state", factions.lastStateId, highestKey(factions.states));
        const CompanyRegistry& companies = CompanyRegistry::instance();
        below("company", companies.companyCounter, highestKey(companies.companies));
        below("war", companies.warCounter, highestKey(companies.wars));
        below("battle", companies.battleCounter, highestKey(companies.battles));
        below("caravan", CaravanRegistry::instance().caravanCounter, highestKey(CaravanRegistry::instance().caravans));
        below("building", BuildingRegistry::instance().lastBuildingId, highestKey(BuildingRegistry::instance().buildings));
        const HistoryEventLog& events = HistoryEventLog::instance();
        // The highest id is searched for, so nothing is assumed about the order of the events.
        unsigned highestEvent = 0;
        for (const HistoryEvent& event : events.events)
            highestEvent = std::max(highestEvent, event.id);
        below("history event", events.eventCounter, highestEvent);
        // Only entities with a Name are looked at, so the counter is checked against those alone.
        int highestEntity = 0;
        for (const int entity : manager.getEntities(Kelvane::componentTypeId<Name>))
            highestEntity = std::max(highestEntity, entity);
        below("entity", manager.entityCounter, highestEntity);
    }

    Manager& manager;
    std::set<std::string> negativeBefore;
};

} // namespace historytest
