// The old die of age and what a family leaves goes to its kin or its settlement.

#include "history/simulators/NaturalDeathSimulator.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Party.h"
#include "data/history/DeathLocks.h"
#include "history/HistoryParallel.h"
#include "history/HistoryTestSupport.h"
#include "history/simulators/InheritanceSimulator.h"

namespace {

using historytest::HistoryInvariants;

// The cases pin both the rate of each band and which side of a band's edge an age falls on: 60, 70
// and 80 still count to the lower band, and adulthood itself gives no chance at all.
TEST(NaturalDeathChance, GrowsWithTheYearsPastAdulthoodInFourBands)
{
    // Adult at 50, elder at 90: bands end at 60, 70 and 80.
    struct Case
    {
        int age;
        int days;
        double chance;
    };
    // For 25 of the year's 100 days the rates are 0.005, 0.0075, 0.01 and 0.02 per year past 50.
    // An age's band sets the rate for all its years: 61 gives 11 * 0.0075, not ten years at the
    // old rate and one at the new. The chance scales with the days and is not capped at 1: age 90
    // over 100 days is 40 * 0.02 * 4 = 3.2.
    const std::vector<Case> cases{
        {49, 25, 0.0},   {50, 25, 0.0},     {51, 25, 0.005},  {60, 25, 0.05},   {61, 25, 11 * 0.0075},
        {70, 25, 0.15},  {71, 25, 21 * 0.01}, {80, 25, 0.3},    {81, 25, 31 * 0.02}, {60, 50, 0.1},
        {90, 100, 3.2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(naturalDeathChance(c.days, 100, 50, 90, c.age), c.chance, 1e-12) << c.age << " " << c.days;
}

// Adds nothing to the shared world; the tests below build their own people in it and run the
// simulator by hand.
class NaturalDeath : public historytest::HistoryWorld
{
};

TEST_F(NaturalDeath, TheVeryOldDieButNotThePlayerNorTheParty)
{
    const int home = family(settlement());
    // The old one, the player and the companion share the same age, so only the exemptions can
    // account for who survives.
    const int old = person(home, 1, 79);
    const int young = person(home, 2, 30);
    const int player = person(home, 1, 79);
    const int companion = person(home, 2, 79);
    // The player is known by this id alone, while the companion is told apart by its Party
    // component.
    playerEntityId = player;
    {
        WorldWriteLock guard(manager.mutex);
        manager.addComponent(companion, Party{});
    }
    HistoryInvariants invariants;

    // 400 days: the chance of a person 29 years past adulthood is far above 1.
    NaturalDeathSimulator().run(400);

    EXPECT_TRUE(component<Persona>(old).dead);
    // The same 2 is the kind of the history event read below and the cause that the Inheritance
    // tests pass to recordWorldDeath.
    EXPECT_EQ(component<Persona>(old).value7, 2) << "a natural death";
    EXPECT_FALSE(component<Persona>(young).dead);
    EXPECT_FALSE(component<Persona>(player).dead);
    EXPECT_FALSE(component<Persona>(companion).dead);
    // One event for four people: the spared ones must leave no trace in the history either. The
    // assertion stops the test here, because deaths[0] is read next.
    const std::vector<HistoryEvent> deaths = eventsOfKind(2);
    ASSERT_EQ(deaths.size(), 1u);
    // The date lies in the run's 400 days, carried back over the years.
    const int daysAgo = (clock.year - deaths[0].year) * clock.daysPerYear + clock.day - deaths[0].day;
    // With years of 100 days, a death in year 998 on day 40, seen from year 1000 on day 10, lies 2
    // * 100 + 10 - 40 = 170 days back.
    EXPECT_GE(daysAgo, 0);
    EXPECT_LE(daysAgo, 400);
    // The sum above cannot tell day -5 of one year from day 95 of a 100-day year before it, so a
    // date that was not carried back properly would only show here.
    EXPECT_GE(deaths[0].day, 0);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Enough people of every age past adulthood that the walk is read in pieces: on four workers the
// same draws fall to the same people, in the walk's order, as on one.
TEST_F(NaturalDeath, FourWorkersBuryWhomOneBuries)
{
    // Builds the whole world anew, runs it on the given number of workers and returns the dead
    // together with the log, so that two runs can be compared as values.
    const auto deaths = [this](std::size_t workers) {
        // The framework has already called SetUp once, so each run first takes that world down.
        // The SetUp of the last run is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        {
            // Ids from the start again, so that both runs' people and lines compare.
            WorldWriteLock guard(manager.mutex);
            manager.entityCounter = 1;
        }
        const int home = family(settlement());
        std::vector<int> people;
        // The ages run from 51 to 79 and the second argument alternates between 1 and 2. As 2 and
        // 29 share no factor, each age comes with both.
        for (int i = 0; i < 2500; ++i)
            people.push_back(person(home, 1 + i % 2, 51 + i % 29));
        // Maps each person to their place in the walk. The size is read before the entry goes in,
        // so the places count up from 0.
        std::map<int, std::size_t> walked;
        {
            WorldReadLock guard(manager.mutex);
            for (const int entity : manager.view<Persona, Humanoid>())
                walked.emplace(entity, walked.size());
        }
        // Opened only after the people exist, so that the text holds what is logged from here on.
        LogCapture lines("settlements.log");
        {
            // The scope refers to the pool and is declared after it, so it ends first; both are
            // gone before the results are read.
            Kelvane::ThreadPool pool(workers);
            const history::ParallelScope scope(pool);
            // Over 25 days the chances are a sixteenth of those over 400, so the draws decide who
            // dies and a draw given to the wrong person would show.
            NaturalDeathSimulator().run(25);
        }
        // Gathered in the order of creation, which is the same in both runs, so the two lists can
        // be compared directly.
        std::vector<int> dead;
        for (const int entity : people)
            if (component<Persona>(entity).dead)
                dead.push_back(entity);
        // The deaths are told as they are drawn: in the walk's order.
        const std::string text = lines.text();
        bool inWalkOrder = true;
        std::size_t last = 0;
        // Each "Entity " is followed by an id seven characters on, where stoi stops at the first
        // character that is no digit. An id that was not in the walk makes at() throw.
        for (std::size_t at = text.find("Entity "); at != std::string::npos;
             at = text.find("Entity ", at + 1)) {
            const std::size_t place = walked.at(std::stoi(text.substr(at + 7)));
            // The first line is exempt, since its place may be 0 and last starts at 0 as well. The
            // comparison is strict, so a person told twice in a row fails too.
            inWalkOrder = inWalkOrder && (at == text.find("Entity ") || place > last);
            last = place;
        }
        EXPECT_TRUE(inWalkOrder) << workers << " workers";
        return std::pair{dead, text};
    };
    const auto [one, oneLog] = deaths(1);
    const auto [four, fourLog] = deaths(4);
    // These bounds keep the comparison meaningful: two runs that bury nobody, or everybody, would
    // agree whatever the workers did.
    EXPECT_GT(one.size(), 100u);
    EXPECT_LT(one.size(), 2000u);
    EXPECT_EQ(four, one);
    // The logs must match to the letter, which also catches deaths told in another order although
    // the same people died.
    EXPECT_EQ(fourLog, oneLog);
}

// The walk over people is kept from one day to the next: whatever changes who may die in between
// shows on the next day.
TEST_F(NaturalDeath, ChangesBetweenDaysShowOnTheNextDay)
{
    struct Case
    {
        const char* change;
        // Makes the change and returns the entity to watch on the next day, which need not be the
        // subject.
        std::function<int(int home, int subject)> apply;
        bool dies;
    };
    // Takes the write lock itself and releases it on return, so the cases call it before they take
    // the lock for their own change. A subject of 30 becomes 80.
    const auto age = [this](int subject) {
        WorldWriteLock guard(manager.mutex);
        manager.getComponent<Persona>(subject).birthYear -= 50;
    };
    const std::vector<Case> cases{
        {"born old after the first day", [this](int home, int) { return person(home, 1, 79); }, true},
        {"aged since",
         [&](int, int subject) {
             age(subject);
             return subject;
         },
         true},
        {"aged and in a party since",
         [&](int, int subject) {
             age(subject);
             WorldWriteLock guard(manager.mutex);
             manager.addComponent(subject, Party{});
             return subject;
         },
         false},
        {"aged and the player since",
         [&](int, int subject) {
             age(subject);
             playerEntityId = subject;
             return subject;
         },
         false},
        {"destroyed, with an old newcomer in its place",
         [this](int home, int subject) {
             {
                 // The inner block ends the lock before person() is called for the newcomer.
                 WorldWriteLock guard(manager.mutex);
                 manager.destroyEntity(subject);
             }
             return person(home, 1, 79);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const int home = family(settlement());
        const int subject = person(home, 2, 30);
        // One simulator serves both runs, since a fresh one would have nothing kept from the first
        // day. The subject is 30 then and has no chance of dying yet.
        NaturalDeathSimulator kept;
        kept.run(400);
        const int watched = c.apply(home, subject);

        kept.run(400);

        EXPECT_EQ(component<Persona>(watched).dead, c.dies);
        // The world is not rebuilt between the cases, so a player left over from one would carry
        // into the next.
        playerEntityId = 0;
    }
}

// Age takes everyone of a people, not only the history's families: a wanderer of no family grows old
// and dies too.
TEST_F(NaturalDeath, PeopleOfNoFamilyDieOfAgeAsWell)
{
    struct Case
    {
        const char* what;
        bool ofAFamily;
        int age;
        bool dies;
    };
    const std::vector<Case> cases{
        {"an old member of a family", true, 79, true},
        {"an old wanderer of no family", false, 79, true},
        {"a young wanderer of no family", false, 30, false},
    };
    const int home = family(settlement());
    std::vector<int> people;
    for (const Case& c : cases) {
        if (c.ofAFamily) {
            people.push_back(person(home, 1, c.age));
            continue;
        }
        // Created straight from the definition instead of through person(), so that no family
        // takes it in. An id of 0 means that the creation failed.
        const int wanderer =
            EntityDatabase::instance().createEntity("kin_adult", Kelvane::noPosition, manager, 0, 0, 1);
        ASSERT_NE(wanderer, 0);
        WorldWriteLock guard(manager.mutex);
        // Guards the premise of the case: with a Member component the wanderer would merely repeat
        // the first one.
        ASSERT_FALSE(manager.has<Member>(wanderer));
        manager.getComponent<Persona>(wanderer).birthYear = clock.year - c.age;
        people.push_back(wanderer);
    }

    // 400 days: the chance of a person 29 years past adulthood is far above 1.
    NaturalDeathSimulator().run(400);

    // The cases and the people were filled in step, so one index serves both.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        WorldReadLock guard(manager.mutex);
        // A person of no family leaves no record behind: it is gone as a thing.
        const bool gone = !manager.entities.contains(people[i]) || manager.getComponent<Persona>(people[i]).dead;
        // A dead family member still exists with its dead flag set, while a dead wanderer has been
        // removed. The existence check has to come first, as there is no Persona to read on a
        // removed entity.
        EXPECT_EQ(gone, cases[i].dies);
    }
}

TEST_F(NaturalDeath, ARaceWithoutAnElderAgeIsPassedOverAndToldOnce)
{
    Race ageless = CharacterDatabase::instance().races.at("kin");
    // Entry 3 is the one whose absence the run reports as the missing "elder" age.
    ageless.ages.erase(3);
    CharacterDatabase::instance().setRace(ageless);
    const int home = family(settlement());
    const int old = person(home, 1, 200);
    LogCapture errors;
    // Two separate simulators run, so telling it once has to hold across objects and not just
    // within one of them.
    NaturalDeathSimulator().run(400);
    NaturalDeathSimulator().run(400);
    // At age 200 and over 400 days the death would be certain if the race had its elder age.
    EXPECT_FALSE(component<Persona>(old).dead);
    const std::string told = errors.text();
    EXPECT_NE(told.find("has no \"elder\" age"), std::string::npos) << told;
    // The first and the last occurrence are the same only if there is just one. Without the check
    // before it, a text with no occurrence would pass too, as both searches would return npos.
    EXPECT_EQ(told.find("has no \"elder\" age"), told.rfind("has no \"elder\" age")) << told;
}

// The ages are looked up once per race in a run: each person still goes by the ages of their own race.
TEST_F(NaturalDeath, EachPersonGoesByTheAgesOfTheirOwnRace)
{
    Race ageless = CharacterDatabase::instance().races.at("grub");
    ageless.ages.erase(3);
    CharacterDatabase::instance().setRace(ageless);
    // A grub stands between two kin, so ages carried over from the race looked up before would
    // either kill the grub or spare the second kin.
    const int firstKin = person(family(settlement(1)), 1, 200);
    const int grub = person(family(settlement(2, "grub"), 100, "grub"), 1, 200);
    const int secondKin = person(family(settlement(3)), 1, 200);
    NaturalDeathSimulator().run(400);
    EXPECT_TRUE(component<Persona>(firstKin).dead);
    EXPECT_FALSE(component<Persona>(grub).dead);
    EXPECT_TRUE(component<Persona>(secondKin).dead);
}

// These tests never fill pendingInheritances themselves: they record a death, run the simulator
// and expect the list to be empty afterwards.
class Inheritance : public historytest::HistoryWorld
{
  protected:
    // The family's last member dies, leaving the listed kin.
    void emptyFamily(int familyId, int last)
    {
        (void)familyId;
        // The locks are held for the whole recording of the death and released on return, before
        // the simulator runs.
        DeathLocks locks(manager);
        manager.recordWorldDeath(last, clock.year, clock.day, 2);
    }
};

TEST_F(Inheritance, TheFirstLivingChildOrSiblingInTheSamePlaceElseTheSettlementInherits)
{
    struct Case
    {
        const char* what;
        // Moves only the first child's family to the other settlement; the second child and the
        // sibling always live in the town of the estate.
        bool childAway;
        bool secondChild;
        bool sibling;
        bool relations;
        // 0 the first child's family, 1 the second child's, 2 the sibling's, 3 the settlement.
        int heir;
    };
    // In the third case the second child lives in the right place but is passed over: the first
    // child is away, no sibling is related, and so the estate falls to the settlement.
    const std::vector<Case> cases{
        {"the first child's family", false, true, true, true, 0},
        {"the first child lives elsewhere: the sibling's", true, true, true, true, 2},
        {"only the first living child is asked", true, true, false, true, 3},
        {"no relations at all: the settlement", false, false, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int town = settlement(1);
        const int away = settlement(2);
        // The estate holds 300 and each possible heir 10, so an heir ends with 310 and the
        // settlement, which starts with nothing, with 300.
        const int estate = family(town, 300);
        const int childFamily = family(c.childAway ? away : town, 10);
        const int secondFamily = family(town, 10);
        const int siblingFamily = family(town, 10);
        const int last = person(estate, 1, 70);
        const int child = person(childFamily, 1, 40);
        const int second = person(secondFamily, 1, 38);
        const int sibling = person(siblingFamily, 2, 66);
        const unsigned mill = building(estate, "mill", 2);
        // The relations are set before the death, and without them the same people are strangers
        // to the estate.
        if (c.relations) {
            relate(last, RelationKind::children, child);
            if (c.secondChild)
                relate(last, RelationKind::children, second);
            if (c.sibling)
                relate(last, RelationKind::siblings, sibling);
        }
        emptyFamily(estate, last);
        HistoryInvariants invariants;

        InheritanceSimulator().run(1);

        const std::vector<int> heirs{childFamily, secondFamily, siblingFamily};
        if (c.heir < 3) {
            const Faction heir = familyRecord(heirs[static_cast<std::size_t>(c.heir)]);
            EXPECT_EQ(heir.wealth, 310);
            EXPECT_EQ(heir.buildings, (std::set<unsigned>{mill}));
        } else {
            EXPECT_EQ(settlementRecord(town).wealth, 300);
            EXPECT_EQ(settlementRecord(town).buildings, (std::set<unsigned>{mill}));
        }
        // Whoever inherits, the emptied family drops to level 0.
        EXPECT_EQ(familyRecord(estate).level, 0);
        WorldReadLock guard(FactionRegistry::instance().lock);
        EXPECT_TRUE(FactionRegistry::instance().pendingInheritances.empty());
        // Released by hand, since the guard would otherwise last to the end of the loop body and
        // still be held during faults().
        guard.unlock();
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(Inheritance, AFamilyRefilledBeforeTheRunKeepsItsProperty)
{
    const int town = settlement();
    const int estate = family(town, 300);
    const int last = person(estate, 1, 70);
    emptyFamily(estate, last);
    // Joins after the death has been recorded and before the run, so the inheritance is already
    // pending when the family has a member again.
    const int newcomer = person(estate, 2, 20);
    InheritanceSimulator().run(1);
    const Faction kept = familyRecord(estate);
    EXPECT_EQ(kept.wealth, 300);
    EXPECT_EQ(kept.level, 1);
    // Only the newcomer is listed: the dead member has left the set although the family lives on.
    EXPECT_EQ(kept.members, (std::set<unsigned>{static_cast<unsigned>(newcomer)}));
    WorldReadLock guard(FactionRegistry::instance().lock);
    // The pending entry is used up even though nothing changed hands, so a later run cannot take
    // the property away.
    EXPECT_TRUE(FactionRegistry::instance().pendingInheritances.empty());
}

} // namespace
