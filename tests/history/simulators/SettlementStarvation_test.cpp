// Settlements without food lose their oldest people, more the larger they are and the longer it lasts.

#include "history/simulators/SettlementStarvationSimulator.h"

#include <typeinfo>

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "history/SimulatorTable.h"

namespace {

using historytest::HistoryInvariants;

// Tests starvation in two layers: the death count is checked as a plain function with fixed draws,
// and the simulator is run on a settlement whose figures make that count a whole number, so chance
// does not decide the result. The fixture writes food, population and level straight into the
// faction registry and adds one family of people of given ages. After the run the dead are read
// back from their Persona components, by age or by date of death. A separate test checks the
// simulator's row and its place after the statistics.
class SettlementStarvation : public historytest::HistoryWorld
{
  protected:
    // A settlement of `population` with `food` left and one family of people of these ages.
    std::vector<int> starvingFamily(int food, int population, const std::vector<int>& ages, int level = 1,
                                    const std::string& race = "kin")
    {
        const int home = settlement(2, race);
        const int kin = family(home);
        changeFactions([&](FactionRegistry& factions) {
            FactionStatistics& counted = factions.getSettlementStatistics(home);
            // The population is a figure of its own and need not match the number of people made:
            // the cases below claim 30 with two to five persons.
            counted.population = population;
            counted.availableFood = static_cast<std::uint32_t>(food);
            factions.getSettlement(home).level = level;
            factions.getFamilyStatistics(kin);
        });
        std::vector<int> people;
        for (const int age : ages)
            people.push_back(person(kin, 1, age));
        return people;
    }

    std::vector<int> deadAges(const std::vector<int>& people)
    {
        // Ages come back in the order of the people given, not in order of death, so the expected
        // lists follow the order of the input.
        std::vector<int> ages;
        for (const int entity : people) {
            const Persona persona = component<Persona>(entity);
            if (persona.dead)
                ages.push_back(clock.year - persona.birthYear);
        }
        return ages;
    }
};

TEST(HistorySimulationRunner, StarvationHasItsRowAfterTheStatistics)
{
    bool statistics = false;
    bool found = false;
    for (const SimulatorRow& row : simulatorTable) {
        // Stays true once the statistics row has gone by, so the check below passes only if that
        // row came earlier.
        statistics = statistics || std::string(row.name) == "FactionStatsSimulator";
        if (std::string(row.name) != "SettlementStarvationSimulator")
            continue;
        found = true;
        EXPECT_TRUE(statistics);
        ASSERT_NE(row.make, nullptr);
        const std::unique_ptr<SimulatorInterface> made = row.make();
        const SimulatorInterface& simulator = *made;
        EXPECT_EQ(typeid(simulator), typeid(SettlementStarvationSimulator));
    }
    // Without this a table lacking the row would pass, as the checks in the loop would not run.
    EXPECT_TRUE(found);
}

TEST(StarvationDeaths, TheFractionIsTheChanceOfOneMore)
{
    struct Case
    {
        int days;
        int population;
        double draw;
        int deaths;
    };
    // The rows agree with days x population / 250. 5 x 30 gives 0.6: a draw up to and including
    // 0.6 kills one, 0.61 nobody. 25 x 100 gives exactly 10, and even a draw of 0.0 adds none.
    const Case cases[] = {
        {5, 30, 0.59, 1},   {5, 30, 0.6, 1},     {5, 30, 0.61, 0},
        {25, 100, 0.0, 10}, {25, 100, 0.99, 10}, {25, 5, 0.5, 1}, {25, 5, 0.99, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(starvationDeaths(c.days, c.population, c.draw), c.deaths)
            << c.days << " days of " << c.population << " drawing " << c.draw;
}

TEST_F(SettlementStarvation, TheOldestDieUnlessThereIsFoodOrNobodyToLose)
{
    struct Case
    {
        const char* what;
        int food;
        int level;
        std::string race;
        std::vector<int> ages;
        std::vector<int> dead;
    };
    // 25 days with a population of 30 give exactly three deaths. The newborns show that a due
    // death is dropped when nobody may be taken.
    const Case cases[] = {
        {"three deaths take the three oldest", 0, 1, "kin", {30, 70, 10, 50, 60}, {70, 50, 60}},
        {"a single unit of food saves them", 1, 1, "kin", {30, 70, 10, 50, 60}, {}},
        {"those born this year are spared", 0, 1, "kin", {0, 0}, {}},
        {"a ruin starves no more", 0, 0, "kin", {30, 70}, {}},
        {"the player's small settlement does not starve", 0, 1, "player", {30, 70}, {}},
        {"the player's town does", 0, 2, "player", {30, 70, 50, 60}, {70, 50, 60}},
    };
    for (const Case& c : cases) {
        HistoryInvariants invariants;
        const std::vector<int> people = starvingFamily(c.food, 30, c.ages, c.level, c.race);
        SettlementStarvationSimulator().run(25);
        EXPECT_EQ(deadAges(people), c.dead) << c.what;
        EXPECT_THAT(invariants.faults(), testing::IsEmpty()) << c.what;
    }
}

TEST_F(SettlementStarvation, DeathsAreDatedWithinTwiceTheDaysWrappingIntoTheYearBefore)
{
    HistoryInvariants invariants;
    // Day 10 is less than the 50 days a death may lie back, so dates can fall in the year before.
    clock.day = 10;
    // Ten deaths are due (25 x 100 / 250), and twelve people of the same age are enough to supply
    // them.
    const std::vector<int> people = starvingFamily(0, 100, std::vector<int>(12, 40));
    SettlementStarvationSimulator().run(25);
    int dead = 0;
    for (const int entity : people) {
        const Persona persona = component<Persona>(entity);
        if (!persona.dead)
            continue;
        ++dead;
        // value2 is the year of death and value3 the day. A death 5 days before the end of last
        // year gives daysPerYear + 10 - (daysPerYear - 5) = 15.
        const int daysAgo = (clock.year - persona.value2) * clock.daysPerYear + clock.day - persona.value3;
        // The span alone would accept day -5 of this year, also 15 days ago; this check demands
        // that such a date is moved into the year before.
        EXPECT_GE(persona.value3, 0);
        EXPECT_GE(daysAgo, 0);
        EXPECT_LE(daysAgo, 50);
    }
    EXPECT_EQ(dead, 10);
    EXPECT_THAT(invariants.faults(), testing::IsEmpty());
}

} // namespace
