/*
 * Links a new character into an existing family by editing the Relations lists of everyone
 * involved. joinFamilyRelations picks one member and hands it to attachAsSibling or attachAsChild,
 * which copy that member's relatives to the player and write the links back. Lists are fetched
 * anew for each change and walked as copies, because adding a Relations can move the stored ones.
 */
#include "ui/frontend/FamilyRelations.h"

#include <cstdlib>
#include <vector>

#include "components/Name.h"
#include "components/Persona.h"
#include "components/Relations.h"
#include "data/manager/Manager.h"
#include "data/manager/RegisteredComponents.h"

namespace {

constexpr int familyAgeSpan = 10;

// Adding a Relations may move the others in their storage: callers look theirs up again afterwards.
std::vector<int>& relationList(Manager& manager, int entity, int kind)
{
    if (!manager.has<Relations>(entity))
        manager.addComponent(entity, Relations{});
    // Indexing creates an empty list when the kind is missing, so a call to this alone is enough
    // to make the kind exist.
    return manager.getComponent<Relations>(entity).relations[kind];
}

// The entries of one kind, copied so that the lists may grow while they are walked.
std::vector<int> relationsOf(Manager& manager, int entity, int kind)
{
    if (!manager.has<Relations>(entity))
        return {};
    const auto& all = manager.getComponent<Relations>(entity).relations;
    const auto found = all.find(kind);
    return found == all.end() ? std::vector<int>() : found->second;
}

// True for a list that exists but is empty; only a missing kind or a missing Relations gives
// false.
bool hasKind(Manager& manager, int entity, int kind)
{
    return manager.has<Relations>(entity) && manager.getComponent<Relations>(entity).relations.contains(kind);
}

} // namespace

void attachAsSibling(Manager& manager, int player, int member)
{
    // Seeded only when the player has no such list, so an existing one is not overwritten.
    if (!hasKind(manager, player, RelationKind::siblings))
        relationList(manager, player, RelationKind::siblings) = {member};
    for (int kind : {RelationKind::parents, RelationKind::siblings}) {
        if (!hasKind(manager, member, kind))
            continue;
        relationList(manager, player, kind);
        for (int other : relationsOf(manager, member, kind)) {
            // Entry 0 and entities without a Name are passed over on both sides. If member 5 has
            // parents {2, 0} and siblings {8}, a new player ends with parents {2} and siblings {5,
            // 8}, given that 2 and 8 have names.
            if (other == 0 || !manager.has<Name>(other))
                continue;
            relationList(manager, player, kind).push_back(other);
            const int back = kind == RelationKind::siblings ? RelationKind::siblings : RelationKind::children;
            relationList(manager, other, back).push_back(player);
        }
    }
    // Added after the loop; earlier, the player would turn up among the member's siblings and
    // become its own sibling.
    relationList(manager, member, RelationKind::siblings).push_back(player);
}

void attachAsChild(Manager& manager, int player, int member)
{
    if (!hasKind(manager, player, RelationKind::parents))
        relationList(manager, player, RelationKind::parents) = {member};
    for (int kind : {RelationKind::spouse, RelationKind::children}) {
        if (!hasKind(manager, member, kind))
            continue;
        // The member's spouses become parents and list the player as a child; its children become
        // siblings and list the player as one. With spouse {6} and children {9}, member 5 gives a
        // new player parents {5, 6} and siblings {9}.
        const int target = kind == RelationKind::spouse ? RelationKind::parents : RelationKind::siblings;
        const int back = kind == RelationKind::spouse ? RelationKind::children : RelationKind::siblings;
        relationList(manager, player, target);
        for (int other : relationsOf(manager, member, kind)) {
            relationList(manager, player, target).push_back(other);
            // The player's list takes over each entry as it is, but only an existing entity gets a
            // link back.
            if (other != 0 && manager.entities.contains(other))
                relationList(manager, other, back).push_back(player);
        }
    }
    // Last for the same reason as in attachAsSibling: the loop would otherwise make the player its
    // own sibling.
    relationList(manager, member, RelationKind::children).push_back(player);
}

void joinFamilyRelations(Manager& manager, int player, const std::set<unsigned>& members, bool ritualBirth)
{
    if (!manager.has<Relations>(player))
        manager.addComponent(player, Relations{});
    // The player must already have a Persona when this is called.
    const int playerBirth = manager.getComponent<Persona>(player).birthYear;
    int candidate = 0;
    for (unsigned id : members) {
        const int member = static_cast<int>(id);
        if (member == player || member == 0 || !manager.has<Persona>(member))
            continue;
        const Persona& persona = manager.getComponent<Persona>(member);
        // The first living member in ascending id order born at most ten years before or after the
        // player ends the search.
        if (!persona.dead && std::abs(persona.birthYear - playerBirth) <= familyAgeSpan) {
            attachAsSibling(manager, player, member);
            return;
        }
        // Later matches replace earlier ones, so the highest id wins, and dead members count here
        // too. For a player born in 100, members 3 (born 115) and 7 (born 130) leave 7 as the
        // candidate.
        if (persona.birthYear > playerBirth)
            candidate = member;
    }
    // Id 0 is skipped in the loop, so it can stand for no candidate; the player then joins without
    // any links.
    if (candidate == 0)
        return;
    if (ritualBirth)
        attachAsSibling(manager, player, candidate);
    else
        attachAsChild(manager, player, candidate);
}
