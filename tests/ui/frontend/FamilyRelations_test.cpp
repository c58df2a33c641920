// A new character joining a family: who becomes its sibling or parent, and who lists it back.

#include "ui/frontend/FamilyRelations.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/Name.h"
#include "components/Persona.h"
#include "components/Relations.h"
#include "data/manager/Manager.h"
#include "data/manager/RegisteredComponents.h"

namespace {

using Kin = std::map<int, std::vector<int>>;

// Each test gets a new fixture and so a new Manager of its own. People are built with person() and
// relate(), one joining function is run, and kinOf() reads the result back from both sides of each
// relation.
class FamilyJoining : public ::testing::Test
{
  protected:
    FamilyJoining() { manager.registerComponents(); }

    // Gives the entity a Persona but no Relations; those come only from relate(). With named false
    // the Name is left out too, which makes the person one that the sibling test expects to be
    // passed over.
    int person(int birthYear, bool dead = false, bool named = true)
    {
        const int entity = manager.createEntity();
        if (named)
            manager.addComponent(entity, Name("", "Someone", "Someone", "", ""));
        Persona persona;
        persona.birthYear = birthYear;
        persona.dead = dead;
        manager.addComponent(entity, persona);
        return entity;
    }

    // An empty Kin still adds a Relations component, so relate(brother, {}) makes someone who has
    // relations with nobody, which is different from someone without the component.
    void relate(int entity, const Kin& kin)
    {
        Relations relations;
        for (const auto& [kind, others] : kin)
            relations.relations[kind] = others;
        manager.addComponent(entity, relations);
    }

    // Copies into an ordered map so that whole families compare with ==. A missing component and
    // an empty one both come back as {}, so a test that must tell them apart also asks
    // has<Relations>().
    Kin kinOf(int entity)
    {
        if (!manager.has<Relations>(entity))
            return {};
        const auto& all = manager.getComponent<Relations>(entity).relations;
        return Kin(all.begin(), all.end());
    }

    Manager manager;
};

TEST_F(FamilyJoining, ASiblingSharesTheMembersParentsAndSiblingsAndEachListsThePlayerBack)
{
    const int player = person(100);
    const int mother = person(70);
    const int brother = person(98);
    const int member = person(101);
    const int nameless = person(99, false, false);
    relate(mother, {{RelationKind::children, {member, brother}}});
    relate(brother, {});
    // The parent 0 and the nameless sibling are the entries the player must not inherit: its
    // parents come out as {mother} and its siblings as {member, brother}. The member's own list
    // keeps the nameless one.
    relate(member, {{RelationKind::parents, {mother, 0}}, {RelationKind::siblings, {brother, nameless}}});

    attachAsSibling(manager, player, member);

    EXPECT_EQ(kinOf(player), (Kin{{RelationKind::parents, {mother}}, {RelationKind::siblings, {member, brother}}}));
    EXPECT_EQ(kinOf(member)[RelationKind::siblings], (std::vector<int>{brother, nameless, player}));
    EXPECT_EQ(kinOf(mother)[RelationKind::children], (std::vector<int>{member, brother, player}));
    EXPECT_EQ(kinOf(brother), (Kin{{RelationKind::siblings, {player}}}));
    EXPECT_FALSE(manager.has<Relations>(nameless));
}

// The spouse starts with no list of children and ends with {player} alone: the daughter is not
// added to it, although she becomes the player's sibling.
TEST_F(FamilyJoining, AChildTakesTheMemberAndItsSpousesAsParentsAndItsChildrenAsSiblings)
{
    const int player = person(100);
    const int member = person(80);
    const int spouse = person(82);
    const int daughter = person(104);
    relate(spouse, {{RelationKind::spouse, {member}}});
    relate(daughter, {});
    relate(member, {{RelationKind::spouse, {spouse}}, {RelationKind::children, {daughter}}});

    attachAsChild(manager, player, member);

    EXPECT_EQ(kinOf(player), (Kin{{RelationKind::parents, {member, spouse}}, {RelationKind::siblings, {daughter}}}));
    EXPECT_EQ(kinOf(member)[RelationKind::children], (std::vector<int>{daughter, player}));
    EXPECT_EQ(kinOf(spouse)[RelationKind::children], (std::vector<int>{player}));
    EXPECT_EQ(kinOf(daughter)[RelationKind::siblings], (std::vector<int>{player}));
}

TEST_F(FamilyJoining, TheFirstLivingMemberWithinTenYearsIsASiblingElseTheLastOneBornLaterIsTheCandidate)
{
    struct Case
    {
        std::string name;
        std::vector<std::pair<int, bool>> members; // birth year, dead
        bool ritualBirth;
        int sibling;   // index into members, -1 none
        int parent;    // index into members, -1 none
    };
    // The player is born in 100. In the first row 90 is exactly ten years away and becomes the
    // sibling, so 140 is not taken as a parent. In the fourth, 101 is near but dead, 120 is alive
    // but too far away, and 130 is the last one born later, giving parent index 2.
    const std::vector<Case> cases{
        {"ten years older counts", {{90, false}, {140, false}}, false, 0, -1},
        {"ten years younger counts", {{110, false}}, false, 0, -1},
        {"eleven years apart does not", {{89, false}}, false, -1, -1},
        {"the dead are no siblings; the last later-born is the parent, dead or not", {{101, true}, {120, false}, {130, true}}, false, -1, 2},
        {"with ritual birth the candidate is a sibling", {{130, false}}, true, 0, -1},
        {"only older members leave the player without kin", {{50, false}, {60, true}}, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one Manager, so the people of the row before are cleared and the
        // components registered anew before anyone is created.
        manager.reset();
        manager.registerComponents();
        const int player = person(100);
        // The player is in the family too, zero years from itself, and must not turn up among its
        // own siblings.
        std::set<unsigned> family{static_cast<unsigned>(player)};
        std::vector<int> ids;
        for (const auto& [born, dead] : c.members) {
            ids.push_back(person(born, dead));
            relate(ids.back(), {});
            family.insert(static_cast<unsigned>(ids.back()));
        }

        joinFamilyRelations(manager, player, family, c.ritualBirth);

        // A kind is entered only when somebody is expected under it, because a map holding an
        // empty list does not equal a map without that key.
        Kin expected;
        if (c.sibling >= 0)
            expected[RelationKind::siblings] = {ids[static_cast<std::size_t>(c.sibling)]};
        if (c.parent >= 0)
            expected[RelationKind::parents] = {ids[static_cast<std::size_t>(c.parent)]};
        EXPECT_EQ(kinOf(player), expected);
        // Checked apart from the comparison, since kinOf() would also give {} for a player left
        // without the component.
        EXPECT_TRUE(manager.has<Relations>(player));
    }
}

} // namespace
