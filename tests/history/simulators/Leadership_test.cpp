// Vacant leaderships are filled from the richest family and the oldest member.

#include "history/simulators/LeadershipChoiceSimulator.h"

#include <gtest/gtest.h>

#include "data/history/DeathLocks.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Prepares families, wealth and office holders, runs the leadership simulator and reads back who
// leads the family, the settlement, its company and the state. The offices build on each other: a
// family's leader can rise to lead the settlement, and a settlement's leader to lead the state.
// Tests of a higher office therefore fill the lower one first, through lead or setOfficeHolder.
// Changes to the registries are made in short locked scopes that end before the simulator runs.
class Leadership : public historytest::HistoryWorld
{
  protected:
    void lead(int entity, int familyId)
    {
        // The appointment touches the person and the family, so both locks are held. The last
        // argument names the office: 1 goes with a family here, 2 with a settlement in the state
        // test below.
        WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Exclusive}, {manager.mutex, LockMode::Exclusive}};
        manager.setOfficeHolder(static_cast<unsigned>(entity), FactionRegistry::instance().getFamily(familyId), 1);
    }
    void setWealth(int familyId, std::int64_t wealth)
    {
        changeFactions([&](FactionRegistry& factions) { factions.getFamily(familyId).wealth = wealth; });
    }
};

TEST_F(Leadership, TheRichestFamilysLeaderLeadsTheSettlementAndItsCompany)
{
    struct Case
    {
        const char* what;
        std::int64_t first;
        std::int64_t second;
        // 0 none, 1 the first family's leader, 2 the second's.
        int leader;
    };
    const std::vector<Case> cases{
        {"the richer", 100, 400, 2},
        {"equal wealth: the earlier family", 300, 300, 1},
        {"no wealth above 0: nobody", 0, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int town = settlement();
        const int first = family(town);
        const int second = family(town);
        const int a = person(first, 1, 40);
        const int b = person(second, 2, 45);
        lead(a, first);
        lead(b, second);
        setWealth(first, c.first);
        setWealth(second, c.second);
        // The first family's leader has a job, so the cases also show whether taking office ends
        // it. He must leave the farm only when he is the one chosen.
        const unsigned farm = building(first, "farm", 3, {a});
        {
            WorldWriteLock guard(CompanyRegistry::instance().lock);
            // The company is created without a leader; it should get the same one as its
            // settlement, or stay without when nobody qualifies.
            CompanyRegistry::instance().createCompany("Watch").settlementId = town;
        }
        HistoryInvariants invariants;

        LeadershipChoiceSimulator().run(5);

        const int expected = c.leader == 0 ? 0 : c.leader == 1 ? a : b;
        EXPECT_EQ(settlementRecord(town).leader, static_cast<unsigned>(expected));
        {
            WorldReadLock guard(CompanyRegistry::instance().lock);
            EXPECT_EQ(CompanyRegistry::instance().companies.begin()->second.leader, static_cast<unsigned>(expected));
        }
        if (expected != 0) {
            const std::int64_t paid = c.leader == 1 ? c.first : c.second;
            // The chosen leader's family pays a fifth of its wealth: 400 becomes 320 and 300
            // becomes 240.
            EXPECT_EQ(familyRecord(c.leader == 1 ? first : second).wealth, paid * 4 / 5);
            EXPECT_EQ(component<Name>(expected).definitionId, "kin_leader");
            EXPECT_EQ(component<Member>(expected).workplace, Member::noneId);
            EXPECT_EQ(eventsOfKind(10).size(), 1u);
        }
        WorldReadLock guard(BuildingRegistry::instance().lock);
        EXPECT_EQ(BuildingRegistry::instance().buildings.at(farm).workerIds.count(static_cast<unsigned>(a)),
                  c.leader == 1 ? 0u : 1u);
        // The lock is released first, so the invariants are not checked while this test still
        // holds it.
        guard.unlock();
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(Leadership, ADeadLeaderCostsHisFamilyAFifthAndItsOfficeThePlayersSettlementIsLeftAlone)
{
    const int town = settlement();
    const int home = family(town);
    const int chief = person(home, 1, 60);
    const int daughter = person(home, 2, 30);
    lead(chief, home);
    setWealth(home, 500);
    {
        // Dead, yet still named: as a record saved before its death was booked.
        WorldWriteLock guard(manager.mutex);
        // Only the flag is set, without booking the death, so the family still names him as leader
        // and member when the run begins.
        manager.getComponent<Persona>(chief).dead = true;
    }
    const int players = settlement(3, "player");
    const int settlers = family(players);
    lead(person(settlers, 1, 50), settlers);
    // With a living leader and 900 in wealth this family would win the office in an ordinary
    // settlement, so the zero expected below comes from the settlement being the player's.
    setWealth(settlers, 900);

    LeadershipChoiceSimulator().run(5);

    // The daughter becomes head of the family in this run, yet the settlement stays vacant: its
    // turn comes before the family has a living leader again.
    EXPECT_EQ(settlementRecord(town).leader, 0u);
    // A fifth of 500 is 100, which leaves 400.
    EXPECT_EQ(familyRecord(home).wealth, 400);
    EXPECT_EQ(familyRecord(home).leader, static_cast<unsigned>(daughter)) << "the family pass of the same run";
    EXPECT_EQ(familyRecord(home).members.count(static_cast<unsigned>(chief)), 0u);
    EXPECT_EQ(settlementRecord(players).leader, 0u);
    EXPECT_EQ(familyRecord(settlers).wealth, 900);
}

// A state is led by the leader of its oldest led settlement, and its leadership passes to that
// leader's heir at death: the only way a state's leadership is ever recorded.
TEST_F(Leadership, AStateTakesTheLeaderOfItsOldestLedSettlementAndPassesItToTheHeir)
{
    constexpr int stateOffice = 3;
    constexpr int stateHeirKind = 11;
    // The oldest settlement is left without a leader on purpose: the state has to pass over it and
    // take the next oldest.
    const int unled = settlement(1);
    const int older = settlement(2);
    const int younger = settlement(3);
    const int home = family(older);
    const int chief = person(home, 1, 60);
    const int son = person(home, 1, 30);
    parentOf(chief, son);
    const int otherHome = family(younger);
    const int otherChief = person(otherHome, 2, 50);
    int state = 0;
    changeFactions([&](FactionRegistry& factions) {
        state = factions.createState("Realm").id;
        for (const int id : {unled, older, younger})
            factions.moveSettlementToState(id, state);
    });
    {
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        FactionRegistry& factions = FactionRegistry::instance();
        manager.setOfficeHolder(static_cast<unsigned>(chief), factions.getSettlement(older), 2);
        manager.setOfficeHolder(static_cast<unsigned>(otherChief), factions.getSettlement(younger), 2);
    }
    // The leader is copied out while the read lock is held, and as_const selects the read-only
    // lookup that suits a shared lock. Callers must have let go of their own write locks before.
    const auto stateLeader = [&] {
        WorldReadLock guard(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getState(state).leader;
    };
    HistoryInvariants invariants;

    LeadershipChoiceSimulator().run(5);

    EXPECT_EQ(stateLeader(), static_cast<unsigned>(chief)) << "the oldest settlement that has a leader";
    // The office is also recorded on the person, with the state's id stored under the office
    // number.
    EXPECT_EQ(component<Member>(chief).values.at(stateOffice), state);
    EXPECT_TRUE(eventsOfKind(stateHeirKind).empty()) << "a first leader inherits nothing";

    {
        DeathLocks locks(manager);
        manager.recordWorldDeath(chief, clock.year, clock.day, 1);
    }
    // No simulator run lies between the death and this check, so the succession happens while the
    // death is being recorded.
    EXPECT_EQ(stateLeader(), static_cast<unsigned>(son));
    const std::vector<HistoryEvent> inherited = eventsOfKind(stateHeirKind);
    ASSERT_EQ(inherited.size(), 1u);
    // The event names the heir as its subject and the dead leader as the related person.
    EXPECT_EQ(inherited[0].subject, static_cast<unsigned>(son));
    EXPECT_EQ(inherited[0].related, static_cast<unsigned>(chief));
    EXPECT_EQ(inherited[0].stateId, state);

    // An heirless death leaves the state vacant until another settlement's leader takes it.
    {
        DeathLocks locks(manager);
        manager.recordWorldDeath(son, clock.year, clock.day, 1);
    }
    EXPECT_EQ(stateLeader(), 0u);
    // Both members of the older settlement's family are dead by now, so it has no one to offer and
    // the younger settlement's leader is next.
    LeadershipChoiceSimulator().run(5);
    EXPECT_EQ(stateLeader(), static_cast<unsigned>(otherChief));
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(Leadership, AFamilyTakesItsOldestLivingMemberNeverABaby)
{
    const int town = settlement();
    const int home = family(town);
    const int babies = family(town);
    const int young = person(home, 1, 20);
    const int elder = person(home, 2, 61);
    // Two members share the highest age of 61, so the tie has to be broken as well.
    const int twin = person(home, 1, 61);
    person(babies, 1, 0);
    person(babies, 2, 0);
    HistoryInvariants invariants;

    LeadershipChoiceSimulator().run(5);

    (void)young;
    (void)twin;
    // Between equals the lower id wins; min states that rule without relying on the order in which
    // the two were made.
    EXPECT_EQ(familyRecord(home).leader, static_cast<unsigned>(std::min(elder, twin)));
    EXPECT_EQ(familyRecord(babies).leader, 0u);
    const std::vector<HistoryEvent> chosen = eventsOfKind(9);
    // One event for two families: the one with nobody but babies stays vacant and leaves no
    // record.
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].family, home);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

} // namespace
