// A ritual race's settlement grows below its limit as far as its bones pay for it.

#include "history/simulators/RitualBirthSimulator.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Runs RitualBirthSimulator on a grub settlement and counts births through the events of kind 1,
// whose subject is the newborn. Births depend on the room below the population limit, on the bones
// in stock and on the food balance, and warren() sets all three so that a test can vary one of
// them. The counted population is written straight into the statistics and needn't match the few
// people who exist, so the limit can be tested without creating a crowd.
class RitualBirths : public historytest::HistoryWorld
{
  protected:
    // A grub settlement of one family with `members` people, the statistics saying `population`.
    int warren(int population, std::map<std::string, double> stock, int members = 3)
    {
        const int town = settlement(6, "grub");
        den = family(town, 50, "grub");
        folk.clear();
        // The ids are kept in order of creation, so tests can name single members, as folk[0] is
        // used for a worker.
        for (int i = 0; i < members; ++i)
            folk.push_back(person(den, 1 + i % 2, 10 + i));
        changeFactions([&](FactionRegistry& factions) {
            factions.getSettlement(town).resources = std::move(stock);
            FactionStatistics& statistics = factions.getSettlementStatistics(town);
            statistics.population = population;
            // Producing 100 and eating 10 leaves plenty of food, so hunger doesn't hold back
            // births unless a test changes these numbers.
            statistics.producedFood = 100;
            statistics.consumedFood = 10;
        });
        return town;
    }

    // Edits a copy of the race and hands it back through setRace(). With a childAge of 0 the race
    // has no childhood and its newborns are adults.
    void setCost(int amount, int childAge = 4)
    {
        Race grub = CharacterDatabase::instance().races.at("grub");
        grub.settlement.birthCostAmount = amount;
        grub.ages[0] = childAge;
        CharacterDatabase::instance().setRace(grub);
    }

    int den = 0;
    std::vector<int> folk;
};

TEST_F(RitualBirths, TheRoomBelowTheLimitGivesBirthsAYear)
{
    struct Case
    {
        int population;
        int days;
        std::size_t fewest;
        std::size_t most;
    };
    // The limit is 100: (100 - population) / 10 births a year, a year being 100 days.
    const std::vector<Case> cases{
        {50, 300, 15, 15}, {50, 10, 0, 1}, {89, 300, 3, 3}, {91, 300, 0, 0},
    };
    // Room for 50 gives 5 births a year and 15 in 300 days, but only half a birth in 10 days,
    // hence 0 or 1. The yearly number is whole: 11 / 10 gives 1 a year and 3 in all, and 9 / 10
    // gives none however long the run.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.population) + " people, " + std::to_string(c.days) + " days");
        TearDown();
        SetUp();
        const int town = warren(c.population, {{"bone", 100.0}});
        HistoryInvariants invariants;

        RitualBirthSimulator().run(c.days);

        const std::vector<HistoryEvent> births = eventsOfKind(1);
        EXPECT_GE(births.size(), c.fewest);
        EXPECT_LE(births.size(), c.most);
        EXPECT_EQ(familyRecord(den).members.size(), folk.size() + births.size());
        // Each birth costs two bones, so 15 births leave 70 of the 100.
        EXPECT_DOUBLE_EQ(settlementRecord(town).resources.at("bone"), 100.0 - 2.0 * births.size());
        for (const HistoryEvent& birth : births) {
            const int child = static_cast<int>(birth.subject);
            EXPECT_EQ(component<Name>(child).definitionId, "grub_whelp");
            // Sibling of every living member, and each of them of the newcomer.
            const std::vector<int> siblings = relations(child, RelationKind::siblings);
            for (const int member : folk) {
                EXPECT_NE(std::find(siblings.begin(), siblings.end(), member), siblings.end());
                const std::vector<int> theirs = relations(member, RelationKind::siblings);
                EXPECT_NE(std::find(theirs.begin(), theirs.end(), child), theirs.end());
            }
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(RitualBirths, ARitualIsPaidFromTheStockEntriesInNameOrder)
{
    setCost(3);
    // At 90 people the room of 10 gives one birth a year, and 100 days are one year, so exactly
    // one ritual is paid for. Its cost of 3 takes the single antler first and then 2 of the 5
    // bones.
    const int town = warren(90, {{"antler", 1.0}, {"bone", 5.0}});
    RitualBirthSimulator().run(100);
    ASSERT_EQ(eventsOfKind(1).size(), 1u);
    const Faction paid = settlementRecord(town);
    // The used-up entry stays in the map with amount 0; at() would throw if it had been erased.
    EXPECT_DOUBLE_EQ(paid.resources.at("antler"), 0.0);
    EXPECT_DOUBLE_EQ(paid.resources.at("bone"), 3.0);
    EXPECT_EQ(paid.consumed.at("antler"), 1);
    EXPECT_EQ(paid.consumed.at("bone"), 2);
}

TEST_F(RitualBirths, WithoutBonesWorkersGoToThePitAndNobodyIsBorn)
{
    // One bone is less than the two a ritual costs, so no birth can be paid for although there is
    // room for five a year.
    const int town = warren(50, {{"bone", 1.0}});
    const unsigned hut = building(den, "hut", 3, {folk[0], folk[1]});
    const unsigned pit = building(den, "bone_pit", 2, {}, "bone", "grub_digger");
    HistoryInvariants invariants;

    RitualBirthSimulator().run(100);

    EXPECT_TRUE(eventsOfKind(1).empty());
    // One event of kind 4 for each of the two workers who change their place.
    EXPECT_EQ(eventsOfKind(4).size(), 2u);
    {
        WorldReadLock guard(BuildingRegistry::instance().lock);
        const BuildingRegistry& buildings = BuildingRegistry::instance();
        EXPECT_TRUE(buildings.buildings.at(hut).workerIds.empty());
        EXPECT_EQ(buildings.buildings.at(pit).workerIds,
                  (std::set<unsigned>{static_cast<unsigned>(folk[0]), static_cast<unsigned>(folk[1])}));
    }
    // The move is recorded on both sides, and they must agree: the building lists the worker, and
    // the worker names the building and takes the definition the pit was built with.
    EXPECT_EQ(component<Member>(folk[0]).workplace, pit);
    EXPECT_EQ(component<Name>(folk[0]).definitionId, "grub_digger");
    EXPECT_DOUBLE_EQ(settlementRecord(town).resources.at("bone"), 1.0);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(RitualBirths, ARaceWithoutChildhoodIsBornGrownAndAHungrySettlementWaits)
{
    setCost(2, 0);
    warren(50, {{"bone", 100.0}});
    RitualBirthSimulator().run(100);
    const std::vector<HistoryEvent> births = eventsOfKind(1);
    // Stops the test here if nobody was born, because the next line reads the first birth.
    ASSERT_FALSE(births.empty());
    EXPECT_EQ(component<Name>(static_cast<int>(births[0].subject)).definitionId, "grub_adult");

    // With 100 produced, eating 90 still allows births and eating 91 stops them.
    for (const std::uint32_t eaten : {90u, 91u}) {
        SCOPED_TRACE(eaten);
        TearDown();
        SetUp();
        const int town = warren(50, {{"bone", 100.0}});
        // Has to follow warren(), which sets the food eaten to 10.
        changeFactions([&](FactionRegistry& factions) { factions.getSettlementStatistics(town).consumedFood = eaten; });
        RitualBirthSimulator().run(100);
        EXPECT_EQ(eventsOfKind(1).empty(), eaten == 91u);
    }
}

} // namespace
