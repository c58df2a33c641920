// The head counts of settlements, families and states are counted afresh every run.

#include "history/simulators/FactionStatsSimulator.h"

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/LogCapture.h"
#include "history/HistoryParallel.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Builds small worlds of settlements, families and people, runs the head count over them and reads
// back the statistics it leaves in the faction registry. The helpers take the world locks
// themselves and let go before they return, so the tests call them, and the simulator, while
// holding no lock of their own. Statistics come back as copies that can be compared after the lock
// is gone. To have a soldier counted through its company alone, a test erases it from its family's
// member set and then lists it in a company.
class FactionStats : public historytest::HistoryWorld
{
  protected:
    FactionStatistics settlementStatistics(int id)
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        // std::as_const picks the const accessor, which goes with the shared lock. The result is
        // copied out before the guard lets go.
        return std::as_const(FactionRegistry::instance()).getSettlementStatistics(id);
    }

    FactionStatistics familyStatistics(int id)
    {
        // The accessor is called on the mutable registry here, so the lock is exclusive.
        WorldWriteLock guard(FactionRegistry::instance().lock);
        return FactionRegistry::instance().getFamilyStatistics(id);
    }

    // Links both ways: the company lists the soldier, and the soldier's Member names the company.
    // An entity without Member is still listed but gets no link back.
    unsigned company(int settlementId, const std::vector<int>& soldiers)
    {
        // Both registries stay locked until the links are complete, so no other thread sees a
        // company whose soldiers do not name it yet.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        Company& made = CompanyRegistry::instance().createCompany("Guard");
        made.kind = 2;
        made.settlementId = settlementId;
        for (const int soldier : soldiers) {
            made.members.insert(static_cast<unsigned>(soldier));
            if (manager.has<Member>(soldier))
                manager.getComponent<Member>(soldier).company = made.id;
        }
        return made.id;
    }

    // The change has to take its Member by reference; taken by value it would alter a copy and
    // leave the entity as it was.
    template <class Change> void changeMember(int entity, Change change)
    {
        WorldWriteLock guard(manager.mutex);
        change(manager.getComponent<Member>(entity));
    }
};

TEST_F(FactionStats, ThoseOfWorkingAgeWithoutWorkCaravanOrCompanyAreUnemployed)
{
    struct Case
    {
        const char* who;
        int age;
        bool works;
        bool travels;
        bool player;
        // Expected of the family and of the settlement alike, since the one person counted is the
        // settlement's whole population.
        int unemployed;
    };
    // Ages 9 and 10 stand on either side of the working age. The other rows take a person of 30,
    // who would count as unemployed, and give one reason each why not.
    const std::vector<Case> cases{
        {"aged 9", 9, false, false, false, 0},     {"aged 10", 10, false, false, false, 1},
        {"a worker", 30, true, false, false, 0},   {"a caravan leader", 30, false, true, false, 0},
        {"the player", 30, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // A fresh world for each row, or the people of earlier rows would still be there. The
        // calls pair up with the SetUp before the test body and the TearDown after it.
        TearDown();
        SetUp();
        const int town = settlement();
        const int home = family(town);
        const int counted = person(home, 1, c.age);
        if (c.works)
            building(home, "field", 2, {counted});
        if (c.travels)
            changeMember(counted, [](Member& member) { member.caravan = 3; });
        if (c.player)
            playerEntityId = counted;
        HistoryInvariants invariants;

        FactionStatsSimulator().run(1);

        EXPECT_EQ(settlementStatistics(town).unemployed, c.unemployed);
        EXPECT_EQ(familyStatistics(home).unemployed, c.unemployed);
        // Work, travel and age change who is unemployed, not who is counted: even the child of 9
        // is population.
        EXPECT_EQ(settlementStatistics(town).population, 1);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(FactionStats, ASettlementCountsItsLivingFamiliesAsPeopleAndItsCompanyAsSoldiers)
{
    const int town = settlement();
    const int home = family(town);
    const int empty = family(town);
    const int dissolved = family(town);
    person(home, 1, 40);
    person(home, 1, 12);
    person(home, 2, 3);
    person(dissolved, 1, 30);
    // At level 0 the family no longer counts as living. Its person of 30 would otherwise make the
    // settlement's population 4 and its unemployed 3.
    changeFactions([&](FactionRegistry& factions) { factions.getFamily(dissolved).level = 0; });
    const int soldier = person(home, 1, 20);
    // Out of the family's set but still with a Member, the soldier is reached through the company
    // alone and adds to military, not to population.
    changeFactions([&](FactionRegistry& factions) { factions.getFamily(home).members.erase(soldier); });
    company(town, {soldier});
    // Without a family of its own, a garrison town has soldiers and nobody else.
    const int fort = settlement(2);
    const int guard = person(family(fort), 1, 25);
    changeFactions([&](FactionRegistry& factions) {
        Faction& settled = factions.getSettlement(fort);
        // The family was made inside the call to person and its id not kept, so it is found as the
        // settlement's one child.
        factions.getFamily(*settled.childIds.begin()).members.clear();
    });
    company(fort, {guard});
    changeFactions([&](FactionRegistry& factions) {
        // Values that a narrow type would spoil on the way to the log: a debt, a wealth beyond 32
        // bits and a food count beyond a signed 32-bit integer.
        factions.getFamily(home).wealth = -7;
        factions.getSettlement(town).wealth = 12345678901;
        factions.getSettlementStatistics(town).consumedFood = 4000000000u;
        factions.getSettlementStatistics(town).producedFood = 17;
    });
    HistoryInvariants invariants;
    // Opened after the setup and before the run, so that the run's lines are the ones searched.
    LogCapture lines("settlements.log");

    FactionStatsSimulator().run(1);

    const FactionStatistics counted = settlementStatistics(town);
    // The family's line has no produced food, unlike the settlement's. The newline at the end is
    // part of the match, so a wealth of -70 would not pass for -7.
    EXPECT_NE(lines.text().find(
                  "[info] Recalculated family [" + std::to_string(home) + "] " + familyRecord(home).name +
                  " stats: population 3, unemployed 2, consumed food 0, available food 0, wealth -7\n"),
              std::string::npos)
        << lines.text();
    EXPECT_NE(
        lines.text().find("[info] Recalculated settlement [" + std::to_string(town) + "] " +
                          settlementRecord(town).name +
                          " stats: population 3, unemployed 2, consumed food 4000000000, produced food 17, "
                          "available food 0, wealth 12345678901\n"),
        std::string::npos)
        << lines.text();
    EXPECT_EQ(counted.population, 3);
    EXPECT_EQ(counted.unemployed, 2) << "father and son, not the child";
    EXPECT_EQ(counted.military, 1);
    // The ones aged 12 and 3. The boy of 12 is also among the unemployed, for working age starts
    // before childhood ends.
    EXPECT_EQ(counted.children, 2);
    EXPECT_EQ(familyStatistics(home).population, 3);
    EXPECT_EQ(familyStatistics(empty).population, 0);
    EXPECT_EQ(settlementStatistics(fort).population, 0);
    EXPECT_EQ(settlementStatistics(fort).military, 1);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(FactionStats, ARuinCountedOutKeepsItsCountsAndAStateSumsItsSettlements)
{
    const int town = settlement(1);
    const int ruin = settlement(2);
    person(family(town), 1, 30);
    int state = 0;
    changeFactions([&](FactionRegistry& factions) {
        Faction& made = factions.createState("Realm");
        state = made.id;
        factions.moveSettlementToState(town, state);
        factions.moveSettlementToState(ruin, state);
        // Level 0 takes the settlement out of the recount. The figures written below match nobody
        // living there, so finding them again shows that they were left alone.
        factions.getSettlement(ruin).level = 0;
        FactionStatistics& left = factions.getSettlementStatistics(ruin);
        left.population = 0;
        left.unemployed = 4;
        left.military = 7;
        left.children = 2;
        left.producedFood = 90;
    });

    FactionStatsSimulator().run(1);

    const FactionStatistics kept = settlementStatistics(ruin);
    EXPECT_EQ(kept.unemployed, 4);
    EXPECT_EQ(kept.military, 7);
    EXPECT_EQ(kept.children, 2);
    EXPECT_EQ(kept.producedFood, 90u);
    // Held to the end of the test because realm is a reference into the registry, not a copy. The
    // helper that takes this same lock has already been called above.
    WorldReadLock guard(FactionRegistry::instance().lock);
    const FactionStatistics& realm = FactionRegistry::instance().stateStatistics.at(state);
    EXPECT_EQ(realm.population, 1);
    // One idle adult in the town and the four kept by the ruin: 1 + 4. The ruin's 7 soldiers reach
    // the state's sum the same way.
    EXPECT_EQ(realm.unemployed, 5);
    EXPECT_EQ(realm.military, 7);
}

TEST_F(FactionStats, AMemberThatIsNoPersonAnyMoreLeavesItsFamily)
{
    const int town = settlement();
    const int home = family(town);
    const int stays = person(home, 1, 30);
    const int gone = person(home, 2, 30);
    {
        WorldWriteLock guard(manager.mutex);
        // The family still lists the id, so the run meets a member without a Member component and
        // has to drop it from the set.
        manager.removeComponentIfPresent(gone, Kelvane::componentTypeId<Member>);
    }

    FactionStatsSimulator().run(1);

    EXPECT_EQ(familyRecord(home).members, (std::set<unsigned>{static_cast<unsigned>(stays)}));
    EXPECT_EQ(familyStatistics(home).population, 1);
    EXPECT_EQ(settlementStatistics(town).population, 1);
}

// Settlements and families enough for several chunks of each walk, their races taking turns within a
// settlement: the same counts whether the walks run alone or spread over four workers.
TEST_F(FactionStats, ManySettlementsCountTheSameOnOneWorkerAndOnFour)
{
    // Both rounds are held to the same literal numbers, not to each other, so an error common to
    // both would show as well.
    for (const std::size_t workers : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        TearDown();
        SetUp();
        struct Town
        {
            int id;
            std::vector<int> families;
        };
        std::vector<Town> towns;
        for (int region = 1; region <= 9; ++region) {
            Town made{settlement(region), {}};
            for (int at = 0; at < 4; ++at) {
                const bool kin = at % 2 == 0;
                const int home = family(made.id, 100, kin ? "kin" : "grub");
                const int childhood = kin ? 16 : 4;
                // One person a year short of childhood's end and one just at it. Of the two, the
                // first alone counts as a child in a family.
                person(home, 1, childhood - 1);
                person(home, 2, childhood);
                person(home, 1, 30);
                made.families.push_back(home);
            }
            // A soldier as old as childhood lasts is still a child.
            const int soldier = person(made.families.front(), 1, 16);
            changeFactions([&](FactionRegistry& factions) {
                // Left in the family's set, the soldier would make the population 13 instead of
                // 12.
                factions.getFamily(made.families.front()).members.erase(static_cast<unsigned>(soldier));
            });
            company(made.id, {soldier});
            towns.push_back(made);
        }
        // One leaves through the children's count (no Name), one through the families' (no Member).
        const int nameless = person(towns[2].families[1], 1, 30);
        // Neither of these two may show in the counts below: towns 2 and 7 are held to the same 12
        // people as the others.
        const int unlisted = person(towns[7].families[2], 1, 30);
        {
            WorldWriteLock guard(manager.mutex);
            manager.removeComponentIfPresent(nameless, Kelvane::componentTypeId<Name>);
            manager.removeComponentIfPresent(unlisted, Kelvane::componentTypeId<Member>);
        }
        const int ruin = settlement(10);
        changeFactions([&](FactionRegistry& factions) {
            factions.getSettlement(ruin).level = 0;
            // No family lives there, so a recount would give 0 where 5 is expected.
            factions.getSettlementStatistics(ruin).children = 5;
        });

        Kelvane::ThreadPool pool(workers);
        {
            // The inner block ends the scope before the results are read, while the pool it refers
            // to still exists.
            const history::ParallelScope scope(pool);
            FactionStatsSimulator().run(1);
        }

        for (const Town& town : towns) {
            const FactionStatistics counted = settlementStatistics(town.id);
            // The four families give one child each, and the soldier of 16 is the fifth.
            EXPECT_EQ(counted.children, 5) << town.id;
            EXPECT_EQ(counted.population, 12) << town.id;
            // All three kin are of working age, of the grubs only the adult.
            EXPECT_EQ(counted.unemployed, 2 * 3 + 2 * 1) << town.id;
            EXPECT_EQ(counted.military, 1) << town.id;
            for (const int home : town.families)
                EXPECT_EQ(familyStatistics(home).population, 3) << home;
        }
        EXPECT_FALSE(familyRecord(towns[2].families[1]).members.contains(static_cast<unsigned>(nameless)));
        EXPECT_FALSE(familyRecord(towns[7].families[2]).members.contains(static_cast<unsigned>(unlisted)));
        EXPECT_EQ(settlementStatistics(ruin).children, 5);
    }
}

// A race the walk cannot tell is counted as the count always did: named in the errors and thrown.
TEST_F(FactionStats, APersonOfAnUnknownRaceIsCountedAsBeforeOnFourWorkers)
{
    for (int region = 1; region <= 9; ++region)
        person(family(settlement(region)), 1, 30);
    const int stranger = person(family(settlement(11)), 1, 30);
    {
        WorldWriteLock guard(manager.mutex);
        // The person is made with a known race and renamed afterwards, so the setup goes through
        // and the run is the first to look up the unknown id.
        manager.getComponent<Humanoid>(stranger).race = "nobody";
    }
    LogCapture errors("errors.log");
    Kelvane::ThreadPool pool(4);
    // Declared after the pool and so destroyed before it, also when a check fails.
    const history::ParallelScope scope(pool);

    // The exception has to reach the caller with its type intact, whichever worker came upon the
    // stranger.
    EXPECT_THROW(FactionStatsSimulator().run(1), std::out_of_range);
    EXPECT_NE(errors.text().find("Unable to fetch race by id nobody"), std::string::npos) << errors.text();
}

} // namespace
