// Grown people without work take a free place in their family's or company's buildings; grown
// children become adults.

#include "history/simulators/BuildingAssignmentSimulator.h"

#include <gtest/gtest.h>

#include "components/Party.h"
#include "history/HistoryContent.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Fixture for the simulator that puts people to work. A test sets up homes, people and buildings,
// runs some days, then checks both sides of the link: the person's workplace and the building's
// worker list.
class BuildingAssignment : public historytest::HistoryWorld
{
  protected:
    unsigned workplace(int entity) { return component<Member>(entity).workplace; }

    std::string definitionOf(int entity) { return component<Name>(entity).definitionId; }

    // Returns a copy, so the result stays valid after the lock is released. An unknown building id
    // throws from at.
    IdSet<unsigned> workersOf(unsigned building)
    {
        WorldReadLock guard(BuildingRegistry::instance().lock);
        return BuildingRegistry::instance().buildings.at(building).workerIds;
    }

    void run(int days)
    {
        BuildingAssignmentSimulator simulator;
        simulator.run(days);
    }
};

// The farm has two free places and the person is 30, so the one thing that keeps them from work is
// what the case's function does to them.
TEST_F(BuildingAssignment, ThoseWhoCannotTakeWorkAreLeftAlone)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; playerEntityId
        // is reachable without a capture.
        void (*make)(Manager& manager, int person);
    };
    for (const Case& c : {
             Case{"the player", [](Manager&, int person) { playerEntityId = person; }},
             Case{"a party member", [](Manager& manager, int person) { manager.getOrAdd<Party>(person); }},
             Case{"the dead", [](Manager& manager, int person) { manager.getComponent<Persona>(person).dead = true; }},
             Case{"a caravan leader", [](Manager& manager, int person) { manager.getComponent<Member>(person).caravan = 3; }},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const int home = family(settlement());
        const int someone = person(home, 1, 30);
        const unsigned farm = building(home, "farm", 2);
        {
            WorldWriteLock guard(manager.mutex);
            c.make(manager, someone);
        }
        HistoryInvariants invariants;
        run(5);
        // noneId is how a person without work reads. The farm's list and the events are checked
        // too, so a half-made assignment does not pass.
        EXPECT_EQ(workplace(someone), Member::noneId);
        EXPECT_TRUE(workersOf(farm).empty());
        EXPECT_TRUE(eventsOfKind(4).empty());
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// The buildings are made in the order mill, farm, barn. The mill is full, so the farm is the first
// with room, and the barn must stay empty.
TEST_F(BuildingAssignment, AGrownPersonTakesTheFirstFreePlaceAndBecomesItsOccupation)
{
    const int home = family(settlement());
    const int earlier = person(home, 1, 30);
    const int worker = person(home, 2, 30);
    // Its occupation differs from the farm's, so the worker's definition at the end also tells
    // which building gave it.
    const unsigned full = building(home, "mill", 1, {earlier}, "", "kin_leader");
    const unsigned farm = building(home, "farm", 2);
    const unsigned later = building(home, "barn", 2);
    HistoryInvariants invariants;
    run(30);

    EXPECT_EQ(workplace(worker), farm);
    EXPECT_EQ(workersOf(farm), (std::set<unsigned>{static_cast<unsigned>(worker)}));
    EXPECT_EQ(workersOf(full).size(), 1u);
    EXPECT_TRUE(workersOf(later).empty());
    EXPECT_EQ(definitionOf(worker), "kin_farmer");
    EXPECT_EQ(component<Member>(worker).family, home) << "the occupation keeps the person's family";
    const std::vector<HistoryEvent> events = eventsOfKind(4);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].subject, static_cast<unsigned>(worker));
    EXPECT_EQ(events[0].text, "farm");
    EXPECT_EQ(events[0].family, home);
    // Up to 30 days back from day 50 of year 100.
    EXPECT_EQ(events[0].year, 100);
    EXPECT_GE(events[0].day, 20);
    EXPECT_LE(events[0].day, 50);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Twelve people and twelve places give twelve dates in one run, enough that with the fixed seed
// some fall before the start of the year.
TEST_F(BuildingAssignment, AnEventOfALongRunMayFallIntoTheYearBefore)
{
    const int home = family(settlement());
    std::vector<int> people;
    for (int i = 0; i < 12; ++i)
        people.push_back(person(home, 1 + i % 2, 30));
    building(home, "farm", 12);
    HistoryInvariants invariants;
    run(90);

    const std::vector<HistoryEvent> events = eventsOfKind(4);
    ASSERT_EQ(events.size(), people.size());
    bool yearBefore = false;
    for (const HistoryEvent& event : events) {
        // Day 50 less up to 90 days, in years of 100 days.
        const int daysBack = (100 - event.year) * 100 + 50 - event.day;
        EXPECT_GE(daysBack, 0);
        EXPECT_LE(daysBack, 90);
        EXPECT_GE(event.day, 0);
        EXPECT_LT(event.day, 100);
        // The range checks would also pass if no date left year 100, so the test notes that at
        // least one did.
        yearBefore = yearBefore || event.year == 99;
    }
    EXPECT_TRUE(yearBefore) << "seeded: some of twelve dates fall before day 0";
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Covers both ways of having no room: a farm whose single place is taken and a mill with no places
// at all. The idle person must also keep the adult definition.
TEST_F(BuildingAssignment, WithEveryPlaceTakenNobodyIsAssigned)
{
    const int home = family(settlement());
    const int busy = person(home, 1, 30);
    const int idle = person(home, 2, 30);
    building(home, "farm", 1, {busy});
    building(home, "mill", 0);
    HistoryInvariants invariants;
    run(5);

    EXPECT_EQ(workplace(idle), Member::noneId);
    EXPECT_EQ(definitionOf(idle), "kin_adult");
    EXPECT_TRUE(eventsOfKind(4).empty());
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// The family's farm is made first and has room, so a soldier treated like other family members
// would land there; the empty farm shows that the company decides.
TEST_F(BuildingAssignment, ASoldierWorksInItsCompanysBuildingsOnly)
{
    const int home = family(settlement());
    const int soldier = person(home, 1, 30);
    const unsigned farm = building(home, "farm", 2);
    const unsigned camp = building(home, "camp", 2, {}, "", "kin_recruit");
    unsigned company = 0;
    {
        // The block writes companies, families and components, so the three locks are taken as one
        // set.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        Company& made = CompanyRegistry::instance().createCompany("Guard");
        company = made.id;
        made.members.insert(static_cast<unsigned>(soldier));
        made.buildings.insert(camp);
        // The building helper gave the camp to the family. It is taken out there as the company
        // receives it, so that it has a single owner.
        FactionRegistry::instance().getFamily(home).buildings.erase(camp);
        // Membership is kept on both sides, in the company's member list and in the person's
        // Member, and the two must agree.
        manager.getComponent<Member>(soldier).company = company;
    }
    HistoryInvariants invariants;
    run(5);

    EXPECT_EQ(workplace(soldier), camp);
    EXPECT_TRUE(workersOf(farm).empty());
    EXPECT_EQ(definitionOf(soldier), "kin_recruit");
    const std::vector<HistoryEvent> events = eventsOfKind(4);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].family, home) << "the event names the soldier's family";
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Growing up counts a birthday already passed this year; the work test does not.
TEST_F(BuildingAssignment, ChildrenGrowUpByTheirRacesChildAge)
{
    struct Case
    {
        const char* name;
        int childAge;
        int age;
        int freePlaces;
        bool works;
        const char* becomes;
    };
    // A child age of 20 lets someone of 20 work, while 21 leaves the same age a child. In the last
    // case no place is free, so becoming kin_adult there comes from growing up and not from an
    // occupation.
    for (const Case& c : {
             Case{"below the child age", 16, 15, 1, false, "kin_child"},
             Case{"20 for work, 21 for growing up, of age 20", 20, 20, 1, true, "kin_farmer"},
             Case{"20 for work, 21 for growing up, of age 21", 21, 20, 1, false, "kin_child"},
             Case{"grown with no place free", 16, 16, 0, false, "kin_adult"},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The race is changed as a copy and put back through setRace; changing the copy alone
        // would leave the database as it was.
        Race kin = CharacterDatabase::instance().getRaceById("kin");
        kin.ages[childAgeStage] = c.childAge;
        CharacterDatabase::instance().setRace(kin);
        const int home = family(settlement());
        const int child = person(home, 1, c.age, "kin_child");
        {
            WorldWriteLock guard(manager.mutex);
            manager.getComponent<Persona>(child).birthDay = 50;
        }
        // Day 60 lies after the birth day of 50, so the birthday has passed in each of the cases.
        clock.day = 60;
        const unsigned farm = building(home, "farm", c.freePlaces);
        HistoryInvariants invariants;
        run(5);
        EXPECT_EQ(workplace(child), c.works ? farm : Member::noneId);
        EXPECT_EQ(definitionOf(child), c.becomes);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// Two gaps in the content, one per race: the kin have no child age to measure against, the grub no
// adult definition to turn into. Either must leave people as they are and not throw.
TEST_F(BuildingAssignment, ARaceWithoutAChildAgeOrAdultPassesItsPeopleOver)
{
    Race kin = CharacterDatabase::instance().getRaceById("kin");
    kin.ages.erase(childAgeStage);
    CharacterDatabase::instance().setRace(kin);
    Race grub = CharacterDatabase::instance().getRaceById("grub");
    grub.baseEntities.erase(static_cast<int>(MemberType::Adult));
    CharacterDatabase::instance().setRace(grub);
    const int kinHome = family(settlement(1));
    const int grubHome = family(settlement(2, "grub"), 100, "grub");
    const int ageless = person(kinHome, 1, 30);
    const int whelp = person(grubHome, 1, 10, "grub_whelp");
    const int other = person(grubHome, 2, 10, "grub_whelp");
    building(kinHome, "farm", 2);
    // With one place for two whelps, one gets work and the other comes to the step of growing up,
    // where the erased definition would be needed.
    const unsigned den = building(grubHome, "den", 1, {}, "", "grub_digger");
    HistoryInvariants invariants;
    ASSERT_NO_THROW(run(5));

    EXPECT_EQ(workplace(ageless), Member::noneId);
    // One takes the den's place; the other has no adult definition to grow into.
    std::multiset<std::string> became{definitionOf(whelp), definitionOf(other)};
    // Compared as a multiset because it does not matter which of the two whelps gets the place.
    EXPECT_EQ(became, (std::multiset<std::string>{"grub_digger", "grub_whelp"}));
    EXPECT_EQ(workersOf(den).size(), 1u);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

} // namespace
