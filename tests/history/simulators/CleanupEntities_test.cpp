// The dead whom no living spouse, child or parent remembers leave the world with their events.

#include "history/simulators/CleanupEntitiesSimulator.h"

#include <typeinfo>

#include <gtest/gtest.h>

#include "data/history/DeathLocks.h"
#include "history/HistoryTestSupport.h"
#include "history/SimulatorTable.h"

namespace {

using historytest::HistoryInvariants;

// The tests build relatives and events by hand, let people die, run the simulator for a day and
// check who is still there. Their own events carry kind 99, so events of other kinds do not get
// into the comparison.
class CleanupEntities : public historytest::HistoryWorld
{
  protected:
    // Records the death under the locks it needs. The person stays in the world as one of the dead
    // until the simulator removes them.
    void kill(int entity)
    {
        DeathLocks locks(manager);
        manager.recordWorldDeath(entity, clock.year, clock.day, 2);
    }

    bool exists(int entity)
    {
        WorldReadLock guard(manager.mutex);
        return manager.entities.contains(entity);
    }

    // A related of 0 stands for nobody. The id returned lets a test name the events it expects to
    // survive.
    unsigned event(int subject, int related)
    {
        HistoryEvent made;
        made.year = clock.year;
        made.kind = 99;
        made.subject = static_cast<unsigned>(subject);
        made.related = static_cast<unsigned>(related);
        return HistoryEventLog::instance().recordEvent(made);
    }

    std::vector<unsigned> eventIds()
    {
        std::vector<unsigned> ids;
        for (const HistoryEvent& kept : eventsOfKind(99))
            ids.push_back(kept.id);
        return ids;
    }
};

// Walks the whole table, so last ends on the final row of the People group. Moving the cleanup
// ahead of another row of that group fails here.
TEST(HistorySimulationRunner, TheForgottenDeadAreRemovedLastOfThePeople)
{
    const SimulatorRow* last = nullptr;
    for (const SimulatorRow& row : simulatorTable)
        if (row.group == HistoryGroup::People)
            last = &row;
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->name, "CleanupEntitiesSimulator");
    ASSERT_NE(last->make, nullptr);
    const std::unique_ptr<SimulatorInterface> made = last->make();
    // Through a reference to the interface, typeid gives the type of the object that was made,
    // which shows that the row's name and its maker belong together.
    const SimulatorInterface& simulator = *made;
    EXPECT_EQ(typeid(simulator), typeid(CleanupEntitiesSimulator));
}

// A living spouse, child or parent keeps the dead in the world; a living sibling does not. Having
// no relations at all is a case apart from having only dead ones: those without the component
// stay, while the others go.
TEST_F(CleanupEntities, TheDeadAreForgottenUnlessASpouseChildOrParentLives)
{
    struct Case
    {
        const char* what;
        int kind;
        bool kinAlive;
        bool related;
        bool forgotten;
    };
    const Case cases[] = {
        {"only a sibling lives", RelationKind::siblings, true, true, true},
        {"a child lives", RelationKind::children, true, true, false},
        {"a parent lives", RelationKind::parents, true, true, false},
        {"a spouse lives", RelationKind::spouse, true, true, false},
        {"every relative is dead", RelationKind::children, false, true, true},
        {"the dead without relations stay", RelationKind::children, true, false, false},
    };
    for (const Case& c : cases) {
        HistoryInvariants invariants;
        const int home = family(settlement());
        const int dead = person(home, 1, 60);
        const int kin = person(home, 2, 30);
        if (c.related) {
            relate(dead, c.kind, kin);
            // Kin lists the dead as a sibling whatever the case's kind is, so the check for a
            // leftover link can look in one place.
            relate(kin, RelationKind::siblings, dead);
        } else {
            WorldWriteLock guard(manager.mutex);
            // Removes the component itself, which is not the same as leaving it with empty lists.
            manager.removeComponent(dead, Kelvane::componentTypeId<Relations>);
        }
        kill(dead);
        if (!c.kinAlive)
            kill(kin);
        CleanupEntitiesSimulator().run(1);
        EXPECT_EQ(exists(dead), !c.forgotten) << c.what;
        // Skipped when kin is dead too, since kin may then have been removed as well. Otherwise
        // the link back vanishes exactly when the dead person does.
        if (c.kinAlive && c.related) {
            EXPECT_EQ(relations(kin, RelationKind::siblings).empty(), c.forgotten) << c.what;
        }
        EXPECT_THAT(invariants.faults(), testing::IsEmpty()) << c.what;
    }
}

// An event goes if the forgotten person is its subject or its related one, so two of the five are
// dropped. The one about the remembered dead stays, because the mother is alive.
TEST_F(CleanupEntities, EventsNamingTheForgottenGoAndTheOthersKeepTheirOrder)
{
    HistoryInvariants invariants;
    const int home = family(settlement());
    const int forgotten = person(home, 1, 70);
    const int brother = person(home, 1, 65);
    const int mother = person(home, 2, 90);
    const int remembered = person(home, 1, 50);
    relate(forgotten, RelationKind::siblings, brother);
    relate(brother, RelationKind::siblings, forgotten);
    // The same link is entered a second time on purpose: removing just the first match would leave
    // one behind.
    relate(brother, RelationKind::siblings, forgotten);
    parentOf(mother, remembered);
    kill(forgotten);
    kill(remembered);
    const unsigned first = event(brother, 0);
    event(forgotten, 0);
    const unsigned second = event(remembered, brother);
    event(brother, forgotten);
    const unsigned third = event(mother, 0);
    CleanupEntitiesSimulator().run(1);
    EXPECT_FALSE(exists(forgotten));
    EXPECT_TRUE(exists(remembered));
    // The survivors keep their ids as well as their order.
    EXPECT_EQ(eventIds(), (std::vector<unsigned>{first, second, third}));
    // A list that names the forgotten twice names them no more.
    EXPECT_THAT(relations(brother, RelationKind::siblings), testing::IsEmpty());
    EXPECT_THAT(invariants.faults(), testing::IsEmpty());
}

} // namespace
