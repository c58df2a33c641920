// Settlement leaders raise armies that take recruits at home, and companies march a region a day.

#include "history/simulators/CompanyCreationSimulator.h"
#include "history/simulators/CompanyMovementSimulator.h"
#include "history/simulators/BirthSimulator.h"

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Row 2 of a land world 20 wide.
constexpr int armyHome = 44;

// Each test gets a fresh world with one town on armyHome. The helpers change or read shared
// registries under their locks and release them before returning, so a simulator can then be run
// without the test holding anything.
class Companies : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        landWorld(20);
        home = town(armyHome, 1000, 40);
    }

    // Writes only the settlement's side of the bond. The person must already exist, and nothing
    // here checks that they are alive or belong to the settlement, which lets the tests set up
    // refusals as well.
    void lead(int settlementId, int leader)
    {
        changeFactions([&](FactionRegistry& factions) { factions.getSettlement(settlementId).leader = static_cast<unsigned>(leader); });
    }

    // A family of grown members out of work.
    int idleFamily(int settlementId, int size)
    {
        const int house = family(settlementId, 50);
        for (int i = 0; i < size; ++i)
            person(house, 1 + i % 2, 20 + i);
        // The count is written straight into the statistics because recruiting goes by this figure
        // and not by the members alone: ten grown members with a count of 0 give no recruit.
        changeFactions([&](FactionRegistry& factions) { factions.getFamilyStatistics(house).unemployed = size; });
        return house;
    }

    // Returns a copy taken under the read lock, so the result can be examined after the lock is
    // gone. It is a snapshot: call again after each run to see what the run changed.
    std::map<unsigned, Company> companies()
    {
        WorldReadLock guard(CompanyRegistry::instance().lock);
        return CompanyRegistry::instance().companies;
    }

    int home = 0;
};

TEST_F(Companies, ASettlementLeaderRaisesAnArmyThatRecruitsAtHomeAndMarches)
{
    const int house = family(home, 50);
    const int chief = person(house, 1, 40);
    lead(home, chief);
    const int neighbours = idleFamily(home, 5);
    LogCapture lines("settlements.log");
    HistoryInvariants invariants;

    CompanyCreationSimulator().run(1);

    const std::map<unsigned, Company> raised = companies();
    ASSERT_EQ(raised.size(), 1u);
    // Refers into the local snapshot, so it keeps its values while the registry moves on. Changing
    // the live company takes a lookup in the registry, as done below.
    const Company& army = raised.begin()->second;
    EXPECT_EQ(army.kind, 2);
    EXPECT_EQ(army.leader, static_cast<unsigned>(chief));
    EXPECT_EQ(army.settlementId, home);
    EXPECT_EQ(army.path, (std::vector<int>{armyHome}));
    EXPECT_EQ(army.pathIndex, 0u);
    EXPECT_EQ(component<Member>(chief).company, army.id);
    EXPECT_EQ(component<Name>(chief).definitionId, "kin_leader");
    EXPECT_NE(lines.text().find("creates a new army [1]"), std::string::npos);
    // The family of five gives two and keeps three.
    EXPECT_EQ(army.members.size(), 3u);
    // The three members are the chief and the two recruits.
    EXPECT_EQ(army.members.count(static_cast<unsigned>(chief)), 1u);
    EXPECT_EQ(familyRecord(neighbours).members.size(), 3u);

    {
        // The block ends the exclusive lock before the movement run, which has to change the same
        // registry.
        WorldWriteLock guard(CompanyRegistry::instance().lock);
        Company& marching = CompanyRegistry::instance().getCompany(army.id);
        // A path is stored destination first, and pathIndex points at where the company stands.
        // Index 3 is armyHome and index 0 is region 47, so three of the five days are enough; on
        // arrival the path shrinks to the destination alone.
        marching.path = {armyHome + 3, armyHome + 2, armyHome + 1, armyHome};
        marching.pathIndex = 3;
    }
    CompanyMovementSimulator().run(5);

    EXPECT_EQ(companies().at(army.id).path, (std::vector<int>{armyHome + 3}));
    EXPECT_NE(lines.text().find("moved to position 47"), std::string::npos);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(Companies, NoArmyWithoutALivingLeaderOfAWorldSettlementThatHasNone)
{
    // Each case breaks one condition for raising an army and leaves the others met, so a case that
    // fails points at its own condition.
    struct Case
    {
        const char* what;
        std::string race;
        bool leader;
        bool dead;
        bool based;
    };
    const std::vector<Case> cases{{"no leader", "kin", false, false, false},
                                  {"a player settlement", "player", true, false, false},
                                  {"an empty race", "", true, false, false},
                                  {"already some company's base", "kin", true, false, true},
                                  {"a dead leader", "kin", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework sets the fixture up once for the whole test, so each case rebuilds the
        // world by hand. Without this, companies and leaders of one case would count in the next.
        TearDown();
        SetUp();
        const int house = family(home, 50);
        const int chief = person(house, 1, 40);
        if (c.leader)
            lead(home, chief);
        if (c.dead) {
            WorldWriteLock guard(manager.mutex);
            manager.getComponent<Persona>(chief).dead = true;
        }
        // The comma expression creates the company for its effect and yields 1, the number of
        // companies that must still be there after the run.
        const std::size_t before = c.based ? (company(home, 2, {armyHome}), 1u) : 0u;
        changeFactions([&](FactionRegistry& factions) { factions.getSettlement(home).race = c.race; });
        HistoryInvariants invariants;

        CompanyCreationSimulator().run(1);

        EXPECT_EQ(companies().size(), before);
        // Company 0 means serving in none.
        EXPECT_EQ(component<Member>(chief).company, 0u);
        // A settlement led by the dead is the one state the world may not be left in; it starts there.
        if (!c.dead) {
            EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
        }
    }
}

TEST_F(Companies, ALeaderServingInAnotherCompanyLeavesItFirst)
{
    const int elsewhere = town(50, 1000, 10);
    const unsigned old = company(elsewhere, 3, {50});
    // The chief is the old company's own leader, so the run has to take him out of its members and
    // also find it another leader. Of three members two stay.
    const int chief = static_cast<int>(companies().at(old).leader);
    lead(home, chief);
    HistoryInvariants invariants;

    CompanyCreationSimulator().run(1);

    const std::map<unsigned, Company> after = companies();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.at(old).members.count(static_cast<unsigned>(chief)), 0u);
    EXPECT_EQ(after.at(old).members.size(), 2u);
    EXPECT_NE(after.at(old).leader, static_cast<unsigned>(chief)) << "the old company has another leader";
    // The map is ordered by id, so its last entry is the company created last. The size check
    // above makes sure there are two.
    const Company& raised = std::prev(after.end())->second;
    EXPECT_EQ(raised.leader, static_cast<unsigned>(chief));
    EXPECT_EQ(component<Member>(chief).company, raised.id);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// A family gives a member as long as it has four or more before giving, so it ends with three: 4
// gives 1 and 5 gives 2. The army's free places, the count out of work and the share of soldiers
// in the settlement can each stop it sooner.
TEST_F(Companies, AnArmyAtHomeTakesIdleGrownMembersWhileFamiliesKeepFour)
{
    struct Case
    {
        const char* what;
        int familySize;
        int unemployed;
        int soldiers;
        // Places in a building the company owns; 0 makes no building. For an army they add to the
        // basic limit: 5 + 3 = 8, so 4 soldiers take 4 more. Kind 1 stays at 5 and takes 1.
        int places;
        int kind;
        bool away;
        // 31 is just above three quarters of the 40 that SetUp passes to town().
        int military;
        int recruits;
    };
    const std::vector<Case> cases{
        {"a family of 4 keeps 3", 4, 4, 1, 0, 2, false, 0, 1},
        {"a family of 5 keeps 3", 5, 5, 1, 0, 2, false, 0, 2},
        {"nobody out of work", 10, 0, 1, 0, 2, false, 0, 0},
        {"soldiers above three in four", 10, 10, 1, 0, 2, false, 31, 0},
        {"away from home", 10, 10, 1, 0, 2, true, 0, 0},
        {"a limit of 5", 10, 10, 4, 0, 2, false, 0, 1},
        {"5 and its buildings' places", 10, 10, 4, 3, 2, false, 0, 4},
        {"a guard has 5 whatever it owns", 10, 10, 4, 3, 1, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<int> path{armyHome};
        if (c.away)
            path = {armyHome, armyHome + 1, armyHome + 2};
        // The last cell of the path is where the company stands. With one cell that is home at
        // index 0; in the away case it stands at armyHome + 2, with home still its destination.
        const unsigned army = company(home, c.soldiers, path, path.size() - 1, c.kind);
        if (c.places > 0) {
            const int owner = family(home, 0);
            const unsigned barracks = building(owner, "barracks", c.places);
            // The helper gives the building to a family, so it is taken from there before the
            // company receives it; otherwise two owners would list it.
            changeFactions([&](FactionRegistry& factions) { factions.getFamily(owner).buildings.erase(barracks); });
            WorldWriteLock guard(CompanyRegistry::instance().lock);
            CompanyRegistry::instance().getCompany(army).buildings.insert(barracks);
        }
        const int house = idleFamily(home, c.familySize);
        changeFactions([&](FactionRegistry& factions) {
            // Must follow idleFamily(), which sets the count to the family's size.
            factions.getFamilyStatistics(house).unemployed = c.unemployed;
            factions.getSettlementStatistics(home).military = c.military;
        });
        HistoryInvariants invariants;

        CompanyCreationSimulator().run(2);

        const Company after = companies().at(army);
        EXPECT_EQ(after.members.size(), static_cast<std::size_t>(c.soldiers + c.recruits));
        EXPECT_EQ(familyRecord(house).members.size(), static_cast<std::size_t>(c.familySize - c.recruits));
        // Each recruit leaves one event of kind 12, naming the person and the company joined, so
        // the events are checked against the people's own records.
        const std::vector<HistoryEvent> joined = eventsOfKind(12);
        ASSERT_EQ(joined.size(), static_cast<std::size_t>(c.recruits));
        for (const HistoryEvent& event : joined) {
            EXPECT_EQ(event.companyId, army);
            EXPECT_EQ(component<Member>(static_cast<int>(event.subject)).company, army);
            EXPECT_EQ(component<Name>(static_cast<int>(event.subject)).definitionId, "kin_recruit");
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// A run with nobody to raise or recruit only reads: it does not wait for the readers of the companies.
TEST_F(Companies, ARunWithNothingToDoLeavesTheCompaniesToTheirReaders)
{
    const unsigned army = company(home, 1, {armyHome}, 0, 2);
    idleFamily(home, 5);
    // Too many soldiers for the settlement to give more, so the run finds no one to recruit
    // although the family is idle.
    changeFactions([&](FactionRegistry& factions) { factions.getSettlementStatistics(home).military = 31; });
    HistoryInvariants invariants;
    {
        WorldReadLock reading(CompanyRegistry::instance().lock);
        auto run = std::async(std::launch::async, [] { CompanyCreationSimulator().run(2); });
        // The minute is only an upper bound: the wait ends as soon as the run does. A run asking
        // for exclusive access would be held up by the reader above.
        EXPECT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
    EXPECT_EQ(companies().at(army).members.size(), 1u);

    changeFactions([&](FactionRegistry& factions) { factions.getSettlementStatistics(home).military = 0; });
    // Declared outside the block because the destructor of a future from std::async waits for its
    // task. Inside, it would wait while the read lock that blocks the task was still held.
    std::future<void> run;
    {
        WorldReadLock reading(CompanyRegistry::instance().lock);
        run = std::async(std::launch::async, [] { CompanyCreationSimulator().run(2); });
        // With recruits to take, the run needs exclusive access, so it must still be waiting while
        // the reader holds the lock.
        EXPECT_EQ(run.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    }
    // Waits for the run to finish once the reader is gone, and rethrows anything it threw.
    run.get();
    EXPECT_EQ(companies().at(army).members.size(), 3u) << "the family of five gives two";
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(Companies, ACompanyMarchesFromTheEndOfItsPathToItsDestinationARegionADay)
{
    struct Case
    {
        const char* what;
        std::vector<int> start;
        std::uint64_t index;
        int days;
        std::vector<int> path;
        std::uint64_t endIndex;
    };
    // Standing in region 47 and bound for 44. Each day lowers the index by one: 3 days reach 0 and
    // the path becomes {44}, 2 days stop at index 1, region 45. An index of 9 is taken as 3, so
    // one day leaves 2.
    const std::vector<int> march{armyHome, 45, 46, 47};
    const std::vector<Case> cases{{"4 cells arrive on the third day", march, 3, 3, {armyHome}, 0},
                                  {"2 days of 3 are under way", march, 3, 2, march, 1},
                                  {"an index saved past the path starts at its end", march, 9, 1, march, 2},
                                  {"at rest", {armyHome}, 0, 5, {armyHome}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const unsigned army = company(home, 2, c.start, c.index);
        HistoryInvariants invariants;

        CompanyMovementSimulator().run(c.days);

        const Company after = companies().at(army);
        EXPECT_EQ(after.path, c.path);
        EXPECT_EQ(after.pathIndex, c.endIndex);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// A battle dated before the arrival is moved to the arrival's date, and one dated later keeps its
// own. The year is compared first: day 5 of year 101 stays although 5 is less than 50.
TEST_F(Companies, AnArrivingCompanyBringsTheBattleAtItsDestinationForward)
{
    struct Case
    {
        int year;
        int day;
        bool moved;
    };
    // Arrival on the first of 5 days: up to 5 days before day 50 of year 100.
    const std::vector<Case> cases{{99, 80, true}, {100, 40, true}, {100, 51, false}, {101, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + " of " + std::to_string(c.year));
        TearDown();
        SetUp();
        // One step from the destination, so the company arrives on the first day of the run.
        company(home, 2, {47, 46}, 1);
        {
            WorldWriteLock guard(CompanyRegistry::instance().lock);
            Battle& waiting = CompanyRegistry::instance().createBattle();
            waiting.regionIndex = 47;
            waiting.year = c.year;
            waiting.day = c.day;
            // Dated far before the arrival but in another region, so it would move too if the
            // region were not checked.
            Battle& elsewhere = CompanyRegistry::instance().createBattle();
            elsewhere.regionIndex = 48;
            elsewhere.year = 90;
        }

        CompanyMovementSimulator().run(5);

        WorldReadLock guard(CompanyRegistry::instance().lock);
        const Battle& waiting = CompanyRegistry::instance().battles.at(1);
        if (c.moved) {
            EXPECT_EQ(waiting.year, 100);
            // The arrival's exact day is left open within the span of the run, so the test accepts
            // a range.
            EXPECT_GE(waiting.day, 45);
            EXPECT_LE(waiting.day, 50);
        } else {
            EXPECT_EQ(waiting.year, c.year);
            EXPECT_EQ(waiting.day, c.day);
        }
        EXPECT_EQ(CompanyRegistry::instance().battles.at(2).year, 90) << "a battle elsewhere keeps its day";
    }
}

TEST_F(Companies, AnArmyMarchingHomeRecruitsOnlyOnceItArrives)
{
    // Two regions from home: the first day brings the army to 45 and the second to armyHome. Each
    // day moves before it recruits, so the army can take people on the day it arrives. The family
    // of six then gives three, making four soldiers.
    const unsigned army = company(home, 1, {armyHome, 45, 46}, 2);
    const int house = idleFamily(home, 6);
    HistoryInvariants invariants;

    CompanyMovementSimulator().run(1);
    CompanyCreationSimulator().run(1);
    EXPECT_EQ(companies().at(army).members.size(), 1u) << "a region from home";
    CompanyMovementSimulator().run(1);
    CompanyCreationSimulator().run(1);

    EXPECT_EQ(companies().at(army).members.size(), 4u);
    EXPECT_EQ(familyRecord(house).members.size(), 3u);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(Companies, AMotherMarchingHomeBearsNoChildUntilSheIsBack)
{
    const int house = family(home, 100);
    const int husband = person(house, 1, 27);
    const int wife = person(house, 2, 25);
    marry(husband, wife);
    {
        // Both locks are held together because the company's member list and the wife's own record
        // must agree; they are written as one change.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive}, {manager.mutex, LockMode::Exclusive}};
        Company& band = CompanyRegistry::instance().createCompany("Band");
        band.settlementId = home;
        band.members.insert(static_cast<unsigned>(wife));
        band.leader = static_cast<unsigned>(wife);
        band.path = {armyHome, armyHome + 1, armyHome + 2};
        band.pathIndex = 2;
        manager.getComponent<Member>(wife).company = band.id;
    }
    HistoryInvariants invariants;

    // One day takes the band from two regions away to one, which still counts as away. The couple
    // and the length of the birth run are the same both times; what the test changes between them
    // is the band's position.
    CompanyMovementSimulator().run(1);
    BirthSimulator().run(10);
    EXPECT_TRUE(eventsOfKind(1).empty()) << "a region from home";
    CompanyMovementSimulator().run(1);
    BirthSimulator().run(10);

    EXPECT_EQ(eventsOfKind(1).size(), 1u);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

} // namespace
