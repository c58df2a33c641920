/*
 * Settles the estates queued in the registry's pendingInheritances, a map from a family's id to
 * its last member. For each estate whose family and settlement exist and whose member list is
 * empty, run first drops building ids without a record, then looks for an heir through the
 * relations of that last member and hands everything to the heir's family or to the settlement.
 * The whole queue is worked off under one set of locks and emptied at the end.
 */
#include "history/simulators/InheritanceSimulator.h"

#include <vector>

#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Relations.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"

namespace {

// The family of the first living relation of the kind, when it lives where the estate lies; 0 otherwise.
int heirFamilyOf(const Manager& manager, const FactionRegistry& factions, const Relations& relations, int kind,
                 const Faction& estate)
{
    const auto list = relations.relations.find(kind);
    if (list == relations.relations.end())
        return 0;
    for (const int relative : list->second) {
        // An id of 0 or one without a Name counts as gone, just like a dead relative, so the
        // search moves on to the next in the list.
        if (relative == 0 || !manager.has<Name>(relative))
            continue;
        if (manager.has<Persona>(relative) && manager.getComponent<Persona>(relative).dead)
            continue;
        // Only the first living one is asked.
        if (!manager.has<Member>(relative))
            return 0;
        const auto family = factions.families.find(manager.getComponent<Member>(relative).family);
        // A living relative who is still enrolled in the dying family itself, in an unknown one or
        // in one below level 1 ends the search for this kind; later relatives are not tried.
        if (family == factions.families.end() || family->first == estate.id || family->second.level < 1)
            return 0;
        // Place means the region: an estate in region 12 goes to a relative's family in region 12,
        // while a relative in region 13 yields 0.
        return family->second.region == estate.region ? family->first : 0;
    }
    return 0;
}

// Building ids the estate names without a record cannot be handed on: they are dropped, told once.
void dropUnrecordedBuildings(Faction& family)
{
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    for (auto it = family.buildings.begin(); it != family.buildings.end();) {
        if (buildings.buildings.count(*it) != 0) {
            ++it;
            continue;
        }
        reportHistoryGap("building " + std::to_string(*it),
                         "Building " + std::to_string(*it) + " of family " + std::to_string(family.id) +
                             " has no record: it is left out of the inheritance");
        // erase returns the entry after the removed one, which is why the loop steps forward
        // itself only for the ids it keeps.
        it = family.buildings.erase(it);
    }
}

} // namespace

void InheritanceSimulator::run(int /*days*/)
{
    FactionRegistry& factions = FactionRegistry::instance();
    // The bequests rename buildings: the building lock too.
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Shared},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    if (factions.pendingInheritances.empty())
        return;
    for (const auto& [familyId, last] : factions.pendingInheritances) {
        const auto found = factions.families.find(familyId);
        if (found == factions.families.end()) {
            reportHistoryGap("family " + std::to_string(familyId),
                             "Inheritance of family " + std::to_string(familyId) + ", which does not exist, skipped");
            continue;
        }
        Faction& family = found->second;
        if (!family.members.empty())
            continue;
        if (factions.settlements.count(family.parentId) == 0) {
            reportHistoryGap("settlement " + std::to_string(family.parentId),
                             "Family " + std::to_string(familyId) + " lives in settlement " +
                                 std::to_string(family.parentId) + ", which does not exist: nobody inherits");
            continue;
        }
        dropUnrecordedBuildings(family);
        int heir = 0;
        const int person = static_cast<int>(last);
        if (manager.has<Relations>(person)) {
            const Relations& relations = manager.getComponent<Relations>(person);
            // Siblings are asked whenever the children give 0, so also when a living child exists
            // but lives in another region. A last member without Relations leaves heir at 0, and
            // the settlement inherits.
            heir = heirFamilyOf(manager, factions, relations, RelationKind::children, family);
            if (heir == 0)
                heir = heirFamilyOf(manager, factions, relations, RelationKind::siblings, family);
        }
        if (heir == 0)
            factions.bequeathToSettlement(familyId);
        else
            factions.bequeathToFamilies(familyId, {heir});
    }
    // Entries skipped above, for a family that has members again or a settlement that is unknown,
    // go as well: they are not tried again in the next run.
    factions.pendingInheritances.clear();
}
