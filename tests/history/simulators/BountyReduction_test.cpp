// Bounties fade on those whose passives let them, and a bounty that fades away brings its settlement's
// pardon.

#include "history/simulators/BountyReductionSimulator.h"

#include <set>
#include <typeinfo>

#include <gtest/gtest.h>

#include "components/Bounty.h"
#include "components/Skills.h"
#include "data/history/HistoryPardon.h"
#include "data/skills/Milestone.h"
#include "data/skills/SkillDatabase.h"
#include "history/HistoryTestSupport.h"
#include "history/SimulatorTable.h"

namespace {

using historytest::HistoryInvariants;

// Fixture that replaces the pardon with a recorder and starts from an empty skill database. Tests
// make outlaws with wanted, run the simulator, then read the remaining amounts and the people
// pardoned.
class BountyReduction : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        SkillDatabase::instance().clear();
        // The hook captures the fixture, so TearDown must reset it before the fixture is
        // destroyed; otherwise a later pardon would call into a dead object.
        setHistoryPardon([this](Manager&, int person) { pardoned.insert(person); });
    }

    void TearDown() override
    {
        setHistoryPardon({});
        SkillDatabase::instance().clear();
        HistoryWorld::TearDown();
    }

    // Someone of a settlement of their own whose bounties fade by `rate` a day; 0 leaves them unfading.
    int wanted(float rate, std::vector<BountyEntry> entries)
    {
        const int entity = person(family(settlement(9)), 1, 30);
        WorldWriteLock guard(manager.mutex);
        manager.getOrAdd<Bounty>(entity).entries = std::move(entries);
        // The entries are already written here, so a rate of 0 yields someone with a bounty but
        // with no passive to fade it.
        if (rate == 0.0f)
            return entity;
        // The entity in the id gives each person a passive and milestone of their own, so people
        // with different rates can stand in one world without overwriting each other's.
        const std::string id = "fading_" + std::to_string(entity);
        SkillDatabase& skills = SkillDatabase::instance();
        Passive passive;
        passive.id = id;
        PassiveProperty fade;
        fade.kind = PassivePropertyKind::BountyReduce;
        fade.value = EffectValue::ofFloat(rate);
        passive.properties = {fade};
        skills.setPassive(passive);
        Milestone milestone;
        milestone.id = id;
        MilestoneReward reward;
        reward.passive = id;
        milestone.rewards = {reward};
        skills.setMilestone(milestone);
        // The rate is reached through a chain: the unlocked milestone names a reward, the reward
        // names the passive, and the passive carries the BountyReduce property. A missing link
        // would leave the bounty unfading.
        manager.getOrAdd<Skills>(entity).unlockedMilestones.insert(id);
        return entity;
    }

    // Someone without a Bounty component gives an empty list, the same as one with no entries, so
    // a test that cares about the difference checks for the component as well.
    std::vector<int> amounts(int entity)
    {
        std::vector<int> left;
        if (has<Bounty>(entity))
            for (const BountyEntry& entry : component<Bounty>(entity).entries)
                left.push_back(entry.amount);
        return left;
    }

    // A soldier of the settlement's company.
    int soldier(int settlementId)
    {
        const int entity = person(family(settlementId, 0), 1, 25);
        WorldWriteLock guard(CompanyRegistry::instance().lock);
        Company& made = CompanyRegistry::instance().createCompany("Wardens");
        made.settlementId = settlementId;
        made.members.insert(static_cast<unsigned>(entity));
        return entity;
    }

    std::set<int> pardoned;
};

// Walks the whole table and counts matches, so a missing row and a doubled one both fail.
TEST(HistorySimulationRunner, BountiesFadeInTheirRowOfThePeople)
{
    int found = 0;
    for (const SimulatorRow& row : simulatorTable) {
        if (std::string(row.name) != "BountyReductionSimulator")
            continue;
        ++found;
        EXPECT_EQ(row.group, HistoryGroup::People);
        ASSERT_NE(row.make, nullptr);
        const std::unique_ptr<SimulatorInterface> made = row.make();
        const SimulatorInterface& simulator = *made;
        // On a reference to a polymorphic object typeid gives the type of the object made, so a
        // row whose name and factory disagree is caught.
        EXPECT_EQ(typeid(simulator), typeid(BountyReductionSimulator));
    }
    EXPECT_EQ(found, 1);
}

TEST_F(BountyReduction, EntriesFadeByTheirShareAtLeastOneADay)
{
    struct Case
    {
        const char* what;
        float rate;
        int amount;
        int days;
        std::vector<int> left;
    };
    // At a rate of 0.1 an amount of 5 would lose half a point, so the least loss of one applies:
    // 4, 3, 2, 1 after four days. For 100 the share is 10, leaving 90. At 0.5 two days give 50,
    // then 25, not 0.
    const Case cases[] = {
        {"a small bounty loses one a day", 0.1f, 5, 4, {1}},
        {"and is gone on the fifth day", 0.1f, 5, 5, {}},
        {"a large one loses its share", 0.1f, 100, 1, {90}},
        {"the share is taken anew each day", 0.5f, 100, 2, {25}},
        {"an entry of -1 never fades", 0.5f, -1, 30, {-1}},
        {"a share below a hundredth fades nothing", 0.005f, 5, 10, {5}},
        {"no passive, no fading", 0.0f, 5, 10, {5}},
    };
    // The world is not rebuilt between cases. Each has a person of its own, and those of earlier
    // cases were checked before later runs reach them.
    for (const Case& c : cases) {
        HistoryInvariants invariants;
        const int entity = wanted(c.rate, {{1, 0, 77, 0, c.amount}});
        BountyReductionSimulator().run(c.days);
        EXPECT_EQ(amounts(entity), c.left) << c.what;
        // Once the last entry is gone the component itself must go, not stay behind empty.
        EXPECT_EQ(has<Bounty>(entity), !c.left.empty()) << c.what;
        EXPECT_THAT(invariants.faults(), testing::IsEmpty()) << c.what;
    }
}

// Traces one day at 0.1: the entry of 1 drops to nothing and takes the 50 of the same settlement
// with it, -1 stays, and the other settlement's 20 loses 2 and ends at 18.
TEST_F(BountyReduction, AFadedBountyPardonsItsSettlementAndTheWalkGoesOnWhereItStood)
{
    HistoryInvariants invariants;
    const int forgiving = settlement(3);
    const int other = settlement(4);
    const int townsman = person(family(forgiving), 1, 40);
    const int guard = soldier(forgiving);
    const int stranger = person(family(other), 1, 40);
    // The settlement's first entry fades away: its other fading entry goes with it, the one of -1
    // stays, and the entry behind them still fades that day.
    const int entity = wanted(
        0.1f,
        {{1, 0, forgiving, 0, 50}, {1, 0, forgiving, 0, 1}, {2, 0, forgiving, 0, -1}, {1, 0, other, 0, 20}});
    BountyReductionSimulator().run(1);
    EXPECT_EQ(amounts(entity), (std::vector<int>{-1, 18}));
    EXPECT_TRUE(pardoned.contains(townsman));
    EXPECT_TRUE(pardoned.contains(guard));
    EXPECT_FALSE(pardoned.contains(stranger));
    EXPECT_THAT(invariants.faults(), testing::IsEmpty());
}

// Both bounties name settlement 5. The outlaw's entry of 1 ends that day, and the clearing that
// follows must stay with the outlaw and not reach the player's 40.
TEST_F(BountyReduction, AnotherEntitysBountyEndingLeavesThePlayersAlone)
{
    HistoryInvariants invariants;
    const int player = wanted(0.0f, {{1, 0, 5, 0, 40}});
    playerEntityId = player;
    const int outlaw = wanted(0.5f, {{1, 0, 5, 0, 1}});
    BountyReductionSimulator().run(1);
    EXPECT_FALSE(has<Bounty>(outlaw));
    EXPECT_EQ(amounts(player), (std::vector<int>{40}));
    EXPECT_THAT(invariants.faults(), testing::IsEmpty());
}

} // namespace
