// Families' buildings make goods from their settlement's stock or their region's nature, pay for the
// inputs, and move workers with nothing worth making.

#include "history/simulators/BuildingProductionSimulator.h"

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/LogCapture.h"
#include "history/HistoryParallel.h"
#include "history/simulators/BuildingWorld.h"

namespace {

using historytest::gathering;
using historytest::HistoryInvariants;
using historytest::making;
using historytest::oreType;
using historytest::woodType;

// Tests build a small world with the base fixture's helpers, run the simulator for some days, then
// read the family, settlement and building records back and compare them with amounts worked out
// by hand. Where a HistoryInvariants is used, it is made after the set-up and before the run, and
// asked for faults at the end.
class BuildingProduction : public historytest::BuildingWorld
{
  protected:
    void run(int days)
    {
        // Each call works with a new simulator, so nothing one of them holds can carry over to the
        // next run. The test that needs one simulator across two runs makes its own.
        BuildingProductionSimulator simulator;
        simulator.run(days);
    }

    // Replaces the settlement's whole stock and its whole demand rather than adding to them: goods
    // left out are gone afterwards, and a call without the last argument also clears the demand,
    // which changes prices.
    void stock(int settlementId, std::map<std::string, double> resources, std::map<std::string, int> consumed = {})
    {
        changeFactions([&](FactionRegistry& factions) {
            Faction& record = factions.getSettlement(settlementId);
            record.resources = std::move(resources);
            record.consumed = std::move(consumed);
        });
    }
};

// Checks productionDays alone, without a run: the days asked for, 10 here, are cut to what the
// inputs in stock or the region's nature allow.
TEST_F(BuildingProduction, InputsInStockAllowSoManyDays)
{
    struct Case
    {
        const char* name;
        std::map<std::string, double> stock;
        // An input names either a resource by id, with type -1, or a type, with an empty id; the
        // last number is the amount used in a day.
        ProductInput input;
        int days;
    };
    for (const Case& c : {
             // Whole days count: 7.9 / 2 gives 3, 0.5 / 2 gives 0, and 40 / 2 would give 20 but
             // stops at the 10 asked for. With a type, one entry has to carry the days and entries
             // are not summed: ore 3 and slag 9 at 3 a day give 9 / 3 = 3, where the sum would
             // give 4. Likewise pine's 40 / 5 gives 8, though bark and pine together would last
             // all 10.
             Case{"2 a day from 7.9", {{"ore", 7.9}}, {"ore", -1, 2}, 3},
             Case{"2 a day from 0.5", {{"ore", 0.5}}, {"ore", -1, 2}, 0},
             Case{"enough for every day", {{"ore", 40.0}}, {"ore", -1, 2}, 10},
             Case{"the best stocked of the type", {{"ore", 3.0}, {"slag", 9.0}}, {"", oreType, 3}, 3},
             Case{"none of the type", {{"grain", 90.0}}, {"", oreType, 1}, 0},
             Case{"the best stocked of the type, another type between",
                  {{"bark", 30.0}, {"ore", 3.0}, {"pine", 40.0}, {"slag", 45.0}},
                  {"", oreType, 5},
                  9},
             Case{"the other type of that stock",
                  {{"bark", 30.0}, {"ore", 3.0}, {"pine", 40.0}, {"slag", 45.0}},
                  {"", woodType, 5},
                  8},
         }) {
        SCOPED_TRACE(c.name);
        Faction settlement;
        settlement.resources = c.stock;
        ResourceTypes types;
        EXPECT_EQ(productionDays(10, settlement, making("ingot", 1.0, {c.input}), NamedCountList{}, types), c.days);
    }
    NamedCountList forest;
    // The settlement passed below is empty, so the days come from the region alone. Berry and
    // plank both stand in this list and allow all 10 days; grain does not, and one absent product
    // brings the whole entry to 0 although berry is there.
    forest.entries = {NamedCount{"berry", 1, 1, false, 0}, NamedCount{"plank", 1, 0, false, 0}};
    ResourceTypes types;
    EXPECT_EQ(productionDays(10, Faction{}, gathering({"berry", "plank"}), forest, types), 10);
    EXPECT_EQ(productionDays(10, Faction{}, gathering({"berry", "grain"}), forest, types), 0)
        << "every product of a gathering entry grows in the region";
}

// A mod loaded or an entity stored between two runs may give a resource another type: the next run
// reads the definitions as they are then.
TEST_F(BuildingProduction, ARunReadsResourceTypesAsTheDefinitionsGiveThemThen)
{
    const int town = settlement(1);
    const int home = family(town, 100000);
    const int smith = person(home, 1, 30);
    producer(home, "forge", 1, {smith}, {making("ingot", 1.0, {{"", oreType, 1}})});
    // Each one-day run in which slag counts as ore takes 1 of it and makes 1 ingot, so the stock
    // goes from 9 to 8, stays there for the second run, and ends at 7.
    stock(town, {{"slag", 9.0}});
    run(1);
    ASSERT_DOUBLE_EQ(held(familyRecord(home), "ingot"), 1.0) << "slag is ore";

    // This stores a single changed definition, while the later step loads the whole set again.
    // Both ways have to reach the next run. As run makes a new simulator each time, a type
    // remembered from before would have to sit somewhere that outlives the simulator.
    nlohmann::json slag = EntityDatabase::instance().getDefinitionJson("slag");
    slag["resource"]["type"] = oreType + 1;
    EntityDatabase::instance().putDefinition(slag);
    run(1);
    EXPECT_DOUBLE_EQ(held(familyRecord(home), "ingot"), 1.0) << "slag is no longer ore";
    EXPECT_DOUBLE_EQ(held(settlementRecord(town), "slag"), 8.0);

    // The full set is taken with slag's type put back, so the reload changes nothing else about
    // the definitions.
    std::map<std::string, nlohmann::json> definitions = EntityDatabase::instance().definitions();
    definitions["slag"]["resource"]["type"] = oreType;
    EntityDatabase::instance().loadDefinitions(definitions);
    run(1);
    EXPECT_DOUBLE_EQ(held(familyRecord(home), "ingot"), 2.0) << "slag is ore again";
    EXPECT_DOUBLE_EQ(held(settlementRecord(town), "slag"), 7.0);
}

TEST_F(BuildingProduction, EveryRunKeepsTheLastFourRecentValuesOfEverySettlement)
{
    const int town = settlement(1);
    const int empty = settlement(2);
    family(town);
    // Three values are set in advance, so the first run fills the list to four without dropping
    // one, and the order shows that the new value goes to the end.
    changeFactions([&](FactionRegistry& factions) { factions.getSettlementStatistics(town).recentValues = {7, 8, 9}; });
    HistoryInvariants invariants;
    run(1);
    EXPECT_EQ(settlementStatistics(town).recentValues, (std::vector<std::uint32_t>{7, 8, 9, 0}));
    EXPECT_EQ(settlementStatistics(empty).recentValues, (std::vector<std::uint32_t>{0}));
    // With these there are five runs, one more than the list holds. The 7, 8 and 9 have been
    // pushed out from the front, and the settlement without families, given a 0 by each run, is
    // also cut to four.
    for (int i = 0; i < 4; ++i)
        run(1);
    EXPECT_EQ(settlementStatistics(town).recentValues, (std::vector<std::uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(settlementStatistics(empty).recentValues, (std::vector<std::uint32_t>{0, 0, 0, 0}));
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Gathering uses no stock and costs nothing, so the wealth of 50 must come out unchanged. One
// entry with two products yields the full daily amount of each, not a share.
TEST_F(BuildingProduction, AGatheringBuildingGathersWhatItsRegionHoldsForNothing)
{
    nature(1, {"berry", "grain"});
    const int town = settlement(1);
    const int home = family(town, 50);
    const int gatherer = person(home, 1, 30);
    const int other = person(home, 2, 30);
    const unsigned field = producer(home, "field", 4, {gatherer, other}, {gathering({"berry", "grain"}, 1.5)});
    HistoryInvariants invariants;
    run(10);

    const Faction made = familyRecord(home);
    EXPECT_DOUBLE_EQ(held(made, "berry"), 30.0) << "two workers, 10 days, 1.5 a day";
    EXPECT_DOUBLE_EQ(held(made, "grain"), 30.0);
    EXPECT_EQ(made.wealth, 50);
    // Food is counted by a value per unit, 5 for a berry and 2 for grain: 30 of each gives 150 +
    // 60 = 210.
    EXPECT_EQ(settlementStatistics(town).producedFood, 30u * 5 + 30u * 2);
    EXPECT_EQ(record(field).workerIds.size(), 2u);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Wealth limits the days as stock does. In these cases a day's ore costs 2.5 wealth, so 20 wealth
// pays for 8 of the 10 days and the other 2 ore stay in stock.
TEST_F(BuildingProduction, AWorkerPaysForItsInputsAsFarAsTheFamilysWealthGoes)
{
    struct Case
    {
        const char* name;
        std::int64_t wealth;
        double made;
        std::int64_t paid;
        // The part of the payment that reaches the settlement's wealth. In these cases it is a
        // tenth with the fraction dropped: 2 of 20, and 2 of 25 rather than 2.5.
        std::int64_t tax;
        double oreLeft;
    };
    // One ore a day at 250 a day (its stock matches its use, so the price is its value).
    for (const Case& c : {
             Case{"250 a day with wealth 20", 20, 8.0, 20, 2, 2.0},
             Case{"wealth 0", 0, 0.0, 0, 0, 10.0},
             Case{"rich", 100000, 10.0, 25, 2, 0.0},
         }) {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once for a whole test, so each case rebuilds the world
        // by hand. Without this, stock, demand and families of the case before would change the
        // prices and amounts of the next. The world of the last case is left to the framework's
        // own TearDown.
        TearDown();
        SetUp();
        const int town = settlement(1, "kin", 100);
        const int home = family(town, c.wealth);
        const int smith = person(home, 1, 30);
        producer(home, "forge", 1, {smith}, {making("ingot", 1.0, {{"ore", -1, 1}})});
        stock(town, {{"ore", 10.0}}, {{"ore", 10}});
        HistoryInvariants invariants;
        run(10);
        const Faction made = familyRecord(home);
        const Faction town2 = settlementRecord(town);
        EXPECT_DOUBLE_EQ(held(made, "ingot"), c.made);
        EXPECT_EQ(made.wealth, c.wealth - c.paid);
        EXPECT_EQ(town2.wealth, 100 + c.tax);
        EXPECT_EQ(settlementStatistics(town).wealthTaxes, c.tax);
        EXPECT_DOUBLE_EQ(held(town2, "ore"), c.oreLeft);
        // What is taken is added to the demand already recorded: the family with 20 wealth uses 8
        // ore and brings it from 10 to 18, the rich one to 20, and the one without wealth leaves
        // it at 10.
        EXPECT_EQ(town2.consumed.at("ore"), 10 + static_cast<int>(10.0 - c.oreLeft));
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// The settlements' log tells, a line a worker, what was made, where, in how many days and for what; an
// amount to a tenth, as the player reads it in the log.
TEST_F(BuildingProduction, EachWorkersDayGoesToTheLogWithItsAmountToATenth)
{
    struct Case
    {
        const char* name;
        double daily;
        int days;
        const char* amount;
    };
    for (const Case& c : {
             // The amount is the day's amount times the days, rounded from the binary value
             // actually held. 0.35 is stored as slightly less than 0.35 and prints as 0.3; 0.05
             // times 3 comes out slightly above 0.15 and prints as 0.2. The large case makes sure
             // that no exponent appears.
             Case{"whole", 2.0, 10, "20.0"},
             Case{"a half", 1.5, 3, "4.5"},
             Case{"0.35 is held just below itself", 0.35, 1, "0.3"},
             Case{"three twentieths are held just above", 0.05, 3, "0.2"},
             Case{"large", 5.0e7, 10, "500000000.0"},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        nature(1, {"berry"});
        const int town = settlement(1);
        const int home = family(town, 50);
        producer(home, "bush", 2, {person(home, 1, 30)}, {gathering({"berry"}, c.daily)});
        // Starts inside the building's bracket, because the expected text below opens that bracket
        // itself. Ids are compared along with names, so a line about another family would not
        // match.
        const std::string where =
            "bush] bush for family [" + std::to_string(home) + "] " + familyRecord(home).name;
        // The capture has to exist before the run, since the lines are written during it.
        LogCapture lines("settlements.log");
        run(c.days);
        // The search runs from the level to the line break, so the whole end of the line is fixed,
        // while whatever the log puts before the level is left open.
        EXPECT_NE(lines.text().find(std::string("[info] Produced ") + c.amount + "x berry from building [" +
                                    where + " in " + std::to_string(c.days) + " days for 0 wealth\n"),
                  std::string::npos)
            << lines.text();
    }

    struct Priced
    {
        const char* name;
        std::int64_t wealth;
        double ore;
        const char* start;
        const char* end;
    };
    for (const Priced& c : {
             // Four outcomes that are told apart by wealth and stock. Wealth of exactly 0 still
             // gets the ordinary line, with 0 days and 0.0 made; wealth below 0 gets a warning
             // instead. With no ore the entry allows no days, so the worker has no product at all,
             // however rich the family is.
             Priced{"paid for", 100000, 10.0, "[info] Produced 10.0x ingot", " in 10 days for 25 wealth"},
             Priced{"nothing paid for", 0, 10.0, "[info] Produced 0.0x ingot", " in 0 days for 0 wealth"},
             Priced{"no inputs", 100000, 0.0, "[info] Producing nothing", " - no worthwhile products."},
             Priced{"in debt", -5, 10.0, "[warning] Produced nothing", " - no wealth."},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const int town = settlement(1, "kin", 100);
        const int home = family(town, c.wealth);
        producer(home, "forge", 1, {person(home, 1, 30)}, {making("ingot", 1.0, {{"ore", -1, 1}})});
        stock(town, {{"ore", c.ore}}, {{"ore", 10}});
        const std::string family = "[" + std::to_string(home) + "] " + familyRecord(home).name;
        LogCapture lines("settlements.log");
        run(10);
        EXPECT_NE(lines.text().find(std::string(c.start) + " from building [forge] forge for family " +
                                    family + c.end + "\n"),
                  std::string::npos)
            << lines.text();
    }
}

TEST_F(BuildingProduction, TwoWorkersShareTheStockOneAfterTheOther)
{
    const int town = settlement(1);
    const int home = family(town, 100000);
    const int first = person(home, 1, 30);
    const int second = person(home, 2, 30);
    producer(home, "mill", 2, {first, second}, {making("bread", 1.0, {{"grain", -1, 2}})});
    // At 2 grain a day the first worker uses 20 of the 30 in 10 days. The second must see the 10
    // that remain, not the stock as it was before the building started, or it would make 10 more
    // bread instead of 5.
    stock(town, {{"grain", 30.0}});
    HistoryInvariants invariants;
    run(10);

    const Faction made = familyRecord(home);
    EXPECT_DOUBLE_EQ(held(made, "bread"), 15.0) << "10 days, then the 5 the 10 grain left allow";
    EXPECT_DOUBLE_EQ(held(settlementRecord(town), "grain"), 0.0);
    const FactionStatistics statistics = settlementStatistics(town);
    // Goods used and goods made are both counted as food, at 2 for each grain and 6 for each
    // bread: 60 consumed and 90 produced.
    EXPECT_EQ(statistics.consumedFood, 30u * 2);
    EXPECT_EQ(statistics.producedFood, 15u * 6);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// An input of a type takes from the first stock entry of the type, by id, even once it is spent; the
// next worker pays by the demand the one before left, in a run whose families take turns between two
// settlements.
TEST_F(BuildingProduction, WorkersShareAnInputOfATypeEntryByEntry)
{
    const int east = settlement(1);
    const int west = settlement(2);
    const int eastHome = family(east, 100000);
    const int westHome = family(west, 100000);
    const int eastAgain = family(east, 100000);
    // The days come from the best stocked entry of the type, but the amount is taken from the
    // first by id. In the east slag's 9 allows both days for every worker, while ore, which sorts
    // before slag, is what gets used up.
    const ProductionEntry smelting = making("ingot", 1.0, {{"", oreType, 1}});
    producer(eastHome, "forge", 2, {person(eastHome, 1, 30), person(eastHome, 2, 30)}, {smelting});
    producer(westHome, "forge", 1, {person(westHome, 1, 30)}, {smelting});
    producer(eastAgain, "forge", 1, {person(eastAgain, 1, 30)}, {smelting});
    // The three eastern workers meet 3, 1 and 0 ore in turn. They take 2, then 1, then nothing, so
    // the recorded demand for ore ends at 3 although six ingots are made.
    stock(east, {{"ore", 3.0}, {"slag", 9.0}});
    stock(west, {{"slag", 5.0}});
    HistoryInvariants invariants;
    run(2);

    EXPECT_DOUBLE_EQ(held(familyRecord(eastHome), "ingot"), 4.0) << "the 9 slag allow two days each";
    EXPECT_DOUBLE_EQ(held(familyRecord(eastAgain), "ingot"), 2.0);
    EXPECT_DOUBLE_EQ(held(familyRecord(westHome), "ingot"), 2.0);
    const Faction eastStock = settlementRecord(east);
    EXPECT_DOUBLE_EQ(held(eastStock, "ore"), 0.0) << "2 ore, then the 1 left";
    EXPECT_DOUBLE_EQ(held(eastStock, "slag"), 9.0);
    EXPECT_EQ(eastStock.consumed, (std::map<std::string, int>{{"ore", 3}}));
    EXPECT_DOUBLE_EQ(held(settlementRecord(west), "slag"), 3.0);
    EXPECT_EQ(settlementRecord(west).consumed, (std::map<std::string, int>{{"slag", 2}}));
    // Ore at 250: 3 held against no demand is plenty (2 days at 2.33), 1 against the 2 taken is scarce
    // (2 days at 3.02); the later family finds none held against 3.
    EXPECT_EQ(familyRecord(eastHome).wealth, 100000 - 4 - 6);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Stock entries of two types lie between each other in id order: an input of one type takes from
// the first entry of its own.
TEST_F(BuildingProduction, ATypedInputTakesTheFirstEntryOfItsOwnType)
{
    const int town = settlement(1);
    const int home = family(town, 100000);
    producer(home, "kiln", 1, {person(home, 1, 30)}, {making("plank", 1.0, {{"", woodType, 1}})});
    // Pine is the better stocked wood and ore lies between the two woods in id order. The single
    // day's unit still comes from bark, which goes from 2 to 1.
    stock(town, {{"bark", 2.0}, {"ore", 9.0}, {"pine", 9.0}});
    run(1);

    const Faction after = settlementRecord(town);
    EXPECT_DOUBLE_EQ(held(after, "bark"), 1.0);
    EXPECT_DOUBLE_EQ(held(after, "ore"), 9.0);
    EXPECT_DOUBLE_EQ(held(after, "pine"), 9.0);
    EXPECT_DOUBLE_EQ(held(familyRecord(home), "plank"), 1.0);
}

// One building after another in a run: each works from its own settlement's stock and fills its own
// family's, whatever the building before it found.
TEST_F(BuildingProduction, EachBuildingWorksFromItsOwnSettlementsStock)
{
    const int east = settlement(1);
    const int west = settlement(2);
    const int eastHome = family(east, 100000);
    const int westHome = family(west, 100000);
    // The settlement holds neither bread nor porridge, so the earlier entry is chosen. Its 8 grain
    // last 4 days at 2 a day, and the remaining 6 days are not filled with porridge although the
    // oats would allow it.
    producer(eastHome, "mill", 1, {person(eastHome, 1, 30)},
             {making("bread", 1.0, {{"grain", -1, 2}}), making("porridge", 1.0, {{"oats", -1, 1}})});
    producer(westHome, "bakery", 1, {person(westHome, 1, 30)}, {making("bread", 1.0, {{"grain", -1, 1}})});
    stock(east, {{"grain", 8.0}, {"oats", 100.0}});
    // The eastern family runs first and empties its grain. The western baker still finds 30 and
    // uses 10, which would fail if it worked from the stock the building before it used.
    stock(west, {{"grain", 30.0}});
    run(10);

    EXPECT_DOUBLE_EQ(held(familyRecord(eastHome), "bread"), 4.0) << "the 4 days its 8 grain allow";
    EXPECT_DOUBLE_EQ(held(familyRecord(eastHome), "porridge"), 0.0);
    EXPECT_DOUBLE_EQ(held(familyRecord(westHome), "bread"), 10.0);
    EXPECT_DOUBLE_EQ(held(settlementRecord(east), "grain"), 0.0);
    EXPECT_DOUBLE_EQ(held(settlementRecord(west), "grain"), 20.0);
    EXPECT_DOUBLE_EQ(held(settlementRecord(east), "oats"), 100.0);
}

// A run finds each product's stock entries once for every building that makes it: each family keeps
// what it makes, each settlement's own stock says what is scarce, and a stock replaced between two runs
// of one simulator is read as it is now.
TEST_F(BuildingProduction, EveryFamilyAndSettlementHasItsOwnEntryOfAProduct)
{
    // Both regions grow both goods, so nature never decides the choice between them; what each
    // settlement has in stock does.
    nature(1, {"berry", "grain"});
    nature(2, {"berry", "grain"});
    const int north = settlement(1);
    const int south = settlement(2);
    // Families run by id, so the settlements take turns.
    const int first = family(north);
    const int second = family(south);
    const int third = family(north);
    const std::vector<ProductionEntry> farm{gathering({"berry"}), gathering({"grain"})};
    producer(first, "farm", 1, {person(first, 1, 30)}, farm);
    producer(first, "field", 1, {person(first, 2, 30)}, {gathering({"grain"})});
    producer(second, "farm", 1, {person(second, 1, 30)}, farm);
    producer(third, "farm", 1, {person(third, 1, 30)}, farm);
    // The north has berries and no grain, so its farms gather grain; the south is the other way
    // round and gathers berries. The first family adds 3 grain from its farm and 3 from its field
    // to one entry, 6 in all.
    stock(north, {{"berry", 50.0}});
    stock(south, {{"grain", 50.0}});
    // The same simulator serves both runs, unlike in run(), so that anything it kept from the
    // first would show in the second.
    BuildingProductionSimulator simulator;
    simulator.run(3);

    EXPECT_DOUBLE_EQ(held(familyRecord(first), "grain"), 6.0) << "its farm's and its field's";
    EXPECT_DOUBLE_EQ(held(familyRecord(first), "berry"), 0.0);
    EXPECT_DOUBLE_EQ(held(familyRecord(second), "berry"), 3.0) << "its settlement holds no berries";
    EXPECT_DOUBLE_EQ(held(familyRecord(second), "grain"), 0.0);
    EXPECT_DOUBLE_EQ(held(familyRecord(third), "grain"), 3.0);

    // The map holding the north's stock is replaced as a whole, so its old berry entry no longer
    // exists. With grain now plentiful the farms turn to berries, while the field, which has no
    // other entry, brings the first family's grain from 6 to 9.
    stock(north, {{"grain", 50.0}});
    simulator.run(3);
    EXPECT_DOUBLE_EQ(held(familyRecord(first), "berry"), 3.0) << "the north's new stock holds no berries";
    EXPECT_DOUBLE_EQ(held(familyRecord(first), "grain"), 9.0) << "its field's";
    EXPECT_DOUBLE_EQ(held(familyRecord(third), "berry"), 3.0);
    EXPECT_DOUBLE_EQ(held(settlementRecord(north), "berry"), 0.0) << "an empty entry, added once";
}

// What the families' buildings read is found for all of them before the first one works: a later
// family of the settlement still pays at the demand and stock an earlier one's workers left.
TEST_F(BuildingProduction, ALaterFamilyPaysAtTheDemandAnEarlierOneMade)
{
    const int town = settlement(1);
    const int first = family(town, 1000);
    const int second = family(town, 1000);
    producer(first, "forge", 1, {person(first, 1, 30)}, {making("ingot", 1.0, {{"ore", -1, 2}})});
    producer(second, "smithy", 1, {person(second, 1, 30)}, {making("ingot", 1.0, {{"ore", -1, 1}})});
    stock(town, {{"ore", 20.0}});
    // For the first family an ore costs 1.65, so 10 ore come to 16.5 and 16 is paid. The second
    // then pays 2.5 for each of its 5, 12.5 cut to 12. At the old demand it would have paid 1.65
    // each, 8.25 cut to 8.
    run(5);

    // The first pays 20 ore against no demand (0.6 of 250, marked up a tenth, 2 a day), the second 10
    // ore against the first's demand of 10: the ore's value.
    EXPECT_EQ(familyRecord(first).wealth, 1000 - 16);
    EXPECT_EQ(familyRecord(second).wealth, 1000 - 12) << "8 when the demand is read as it was before the run";
    EXPECT_DOUBLE_EQ(held(settlementRecord(town), "ore"), 5.0);
    EXPECT_EQ(settlementRecord(town).consumed.at("ore"), 15);
}

// Inside a history run the families' finding is shared with the pool's other workers; what they make,
// pay and leave is what one worker gives.
TEST_F(BuildingProduction, FamiliesFoundOnFourWorkersWorkAsOnOne)
{
    struct Outcome
    {
        std::vector<std::int64_t> wealth;
        std::vector<std::map<std::string, double>> stocks;
        std::map<std::string, double> settlementStock;
        std::map<std::string, int> demand;
        // Compares member by member, the doubles exactly and without tolerance, so a different
        // order of additions or withdrawals could already make two outcomes unequal.
        bool operator==(const Outcome&) const = default;
    };
    // Builds the same world from nothing for each number of workers and returns copies, so that
    // the first outcome outlives the teardown at the start of the second.
    const auto outcome = [this](std::size_t workers) {
        TearDown();
        SetUp();
        nature(1, {"berry"});
        const int town = settlement(1);
        std::vector<int> families;
        // Wealth runs from 40 to 453 and ore use from 1 to 3 a day, so the families differ in what
        // they can pay and take. Over 4 days they could use up to 20 x 4 x (1 + 2 + 3) = 480 ore,
        // more than the 300 in stock, which makes it matter who is served before whom.
        for (int index = 0; index < 60; ++index) {
            const int home = family(town, 40 + index * 7);
            families.push_back(home);
            producer(home, "forge", 2, {person(home, 1, 30)}, {making("ingot", 1.0, {{"ore", -1, 1 + index % 3}})});
            producer(home, "bush", 2, {person(home, 2, 30)}, {gathering({"berry"}), gathering({"grain"})});
            // Every fourth family also has a mill without workers, so that buildings which make
            // nothing are mixed in among the others.
            if (index % 4 == 0)
                producer(home, "mill", 1, {}, {making("bread", 1.0, {{"grain", -1, 1}})});
        }
        stock(town, {{"ore", 300.0}, {"grain", 40.0}});
        {
            // The pool is declared before the scope that refers to it, so it is destroyed after
            // it. Both end with this block, before the results are read.
            Kelvane::ThreadPool pool(workers);
            const history::ParallelScope scope(pool);
            run(4);
        }
        Outcome result;
        for (const int home : families) {
            const Faction made = familyRecord(home);
            result.wealth.push_back(made.wealth);
            result.stocks.push_back(made.resources);
        }
        const Faction record = settlementRecord(town);
        result.settlementStock = record.resources;
        result.demand = record.consumed;
        return result;
    };
    const Outcome one = outcome(1);
    // Guards the comparison itself: if ore were left over, each family could get its full share in
    // whatever order they ran, and equal outcomes would prove little.
    EXPECT_DOUBLE_EQ(one.settlementStock.at("ore"), 0.0) << "the ore runs out part way through the families";
    EXPECT_EQ(outcome(4), one);
}

TEST_F(BuildingProduction, TheScarcestProductIsMade)
{
    nature(1, {"berry", "grain"});
    const int town = settlement(1);
    const int home = family(town);
    const int worker = person(home, 1, 30);
    // Grain, at 20, is scarcer than berries at 50, so one of the two grain entries is chosen.
    // Their daily amounts differ to show which: 4 days of the earlier give 4.0, the later would
    // give 36. A higher yield does not win a tie.
    producer(home, "farm", 1, {worker}, {gathering({"berry"}), gathering({"grain"}), gathering({"grain"}, 9.0)});
    stock(town, {{"berry", 50.0}, {"grain", 20.0}});
    HistoryInvariants invariants;
    run(4);

    const Faction made = familyRecord(home);
    EXPECT_DOUBLE_EQ(held(made, "grain"), 4.0) << "the earlier of two entries of equal stock";
    EXPECT_DOUBLE_EQ(held(made, "berry"), 0.0);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(BuildingProduction, NothingIsMadeWhereNoOneCanWork)
{
    nature(1, {"berry"});
    const int town = settlement(1);
    const int home = family(town);
    const int idle = person(home, 1, 30);
    const int poor = family(town);
    const int poorWorker = person(poor, 1, 30);
    // This family has a worker and a region full of berries, so level 0 is what keeps its building
    // from working.
    changeFactions([&](FactionRegistry& factions) { factions.getFamily(poor).level = 0; });
    producer(home, "bush", 2, {}, {gathering({"berry"})});
    producer(poor, "bush", 2, {poorWorker}, {gathering({"berry"})});
    HistoryInvariants invariants;
    run(10);

    EXPECT_DOUBLE_EQ(held(familyRecord(home), "berry"), 0.0) << "a building without workers";
    EXPECT_DOUBLE_EQ(held(familyRecord(poor), "berry"), 0.0) << "a family of level 0";
    // An unemployed member is not hired into the vacant building; the run leaves it without a
    // workplace.
    EXPECT_EQ(component<Member>(idle).workplace, Member::noneId);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(BuildingProduction, AWorkerWithNothingWorthMakingMovesToABuildingWhoseGoodsAreWanted)
{
    nature(1, {"berry"});
    const int town = settlement(1);
    const int home = family(town);
    const int worker = person(home, 1, 30);
    // There is no ore in stock, so the pit's entry allows 0 days and its worker has nothing to
    // make.
    const unsigned pit = producer(home, "pit", 2, {worker}, {making("ingot", 1.0, {{"ore", -1, 1}})});
    const unsigned bush = producer(home, "bush", 2, {}, {gathering({"berry"}, 2.0)});
    // A precondition of the amount checked below: buildings are worked through by id, so the bush
    // must come after the pit for the moved worker to make 2.0 x 10 = 20 berries in the same run.
    ASSERT_LT(pit, bush);
    HistoryInvariants invariants;
    run(10);

    EXPECT_EQ(component<Member>(worker).workplace, bush);
    // The job is recorded on both sides, in the person's workplace and in the buildings' lists of
    // workers, and a move has to change all of them together.
    EXPECT_TRUE(record(pit).workerIds.empty());
    EXPECT_EQ(record(bush).workerIds, (std::set<unsigned>{static_cast<unsigned>(worker)}));
    EXPECT_DOUBLE_EQ(held(familyRecord(home), "berry"), 20.0) << "it works in the later building in the same run";
    const std::vector<HistoryEvent> moves = eventsOfKind(4);
    // A move leaves one event of this kind, carrying the name of the new building and the family's
    // id.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].text, "bush");
    EXPECT_EQ(moves[0].family, home);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Making goods needs no person: a holder of the entities elsewhere holds up only the move of an idle
// worker.
TEST_F(BuildingProduction, OnlyAWorkersMoveWaitsForTheEntities)
{
    nature(1, {"berry"});
    const int town = settlement(1);
    const int home = family(town);
    const int gatherer = person(home, 1, 30);
    producer(home, "field", 1, {gatherer}, {gathering({"berry"}, 2.0)});
    HistoryInvariants invariants;
    {
        WorldWriteLock entities(manager.mutex);
        // The run needs a thread of its own, because this one holds the lock. The async policy
        // makes it start at once; a deferred task would not run until it was asked for.
        auto production = std::async(std::launch::async, [this] { run(10); });
        EXPECT_EQ(production.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
    EXPECT_DOUBLE_EQ(held(familyRecord(home), "berry"), 20.0);

    const int worker = person(home, 1, 30);
    const unsigned pit = producer(home, "pit", 2, {worker}, {making("ingot", 1.0, {{"ore", -1, 1}})});
    const unsigned bush = producer(home, "bush", 2, {}, {gathering({"berry"}, 1.0)});
    // Declared outside the block because the future of an async task waits for the task when it is
    // destroyed. Here the run cannot finish until the lock is released, so the future must outlive
    // the lock.
    std::future<void> production;
    {
        WorldWriteLock entities(manager.mutex);
        production = std::async(std::launch::async, [this] { run(10); });
        EXPECT_EQ(production.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        // Read straight from the manager, under the lock this thread already holds. The worker
        // must still be in the pit while the run waits.
        EXPECT_EQ(manager.getComponent<Member>(worker).workplace, pit);
    }
    production.get();
    EXPECT_EQ(component<Member>(worker).workplace, bush);
    EXPECT_DOUBLE_EQ(held(familyRecord(home), "berry"), 50.0) << "the field's 20 again, and the bush's 10";
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// A worker who moves becomes the new building's occupation, whether it already was it or was another.
TEST_F(BuildingProduction, AMovedWorkerTakesTheOccupationOfItsNewBuilding)
{
    struct Case
    {
        const char* name;
        std::string before;
        std::string occupation;
    };
    for (const Case& c : {
             // The cases keep an occupation, swap one for another, and give one to a plain adult.
             // The first shows that a move whose occupation stays the same still changes the
             // workplace and leaves its event.
             Case{"a farmer to a farm", "kin_farmer", "kin_farmer"},
             Case{"a farmer to a leader's house", "kin_farmer", "kin_leader"},
             Case{"an adult to a farm", "kin_adult", "kin_farmer"},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        nature(1, {"berry"});
        const int town = settlement(1);
        const int home = family(town);
        const int worker = person(home, 1, 30, c.before);
        const unsigned pit = producer(home, "pit", 2, {worker}, {making("ingot", 1.0, {{"ore", -1, 1}})});
        const unsigned bush = producer(home, "bush", 2, {}, {gathering({"berry"})}, {}, c.occupation);
        // Makes sure that the person really starts with the occupation of the case, since
        // otherwise the check after the run could pass without a change.
        ASSERT_EQ(component<Name>(worker).definitionId, c.before);
        HistoryInvariants invariants;
        run(10);
        EXPECT_EQ(component<Member>(worker).workplace, bush);
        EXPECT_TRUE(record(pit).workerIds.empty());
        EXPECT_EQ(component<Name>(worker).definitionId, c.occupation);
        EXPECT_EQ(eventsOfKind(4).size(), 1u);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(BuildingProduction, SomeIdleWorkersStayOrGoNowhere)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> enables;
        bool withMember;
        bool staysInPit;
        bool inBush;
    };
    for (const Case& c : {
             // In both cases the pit lacks ore and the bush has room and berries, so the worker
             // would normally move. What the pit enables holds the first worker there. The second
             // is struck from the pit's list but joins no other, as it has no Member in which to
             // record a workplace.
             Case{"a building that enables something keeps its worker", {"bush"}, true, true, false},
             Case{"a worker without Member leaves for no building", {}, false, false, false},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        nature(1, {"berry"});
        const int town = settlement(1);
        const int home = family(town);
        const int worker = person(home, 1, 30);
        // A second person keeps the family from being left without members when the worker is
        // taken out of it in the second case.
        person(home, 2, 30);
        const unsigned pit = producer(home, "pit", 2, {worker}, {making("ingot", 1.0, {{"ore", -1, 1}})}, c.enables);
        const unsigned bush = producer(home, "bush", 2, {}, {gathering({"berry"})});
        if (!c.withMember) {
            // The entity and the family record change together, so both locks are held
            // exclusively. They end with this block, before the run needs them.
            WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Exclusive},
                               {manager.mutex, LockMode::Exclusive}};
            manager.removeComponentIfPresent(worker, Kelvane::componentTypeId<Member>);
            // The family's list is brought in line with the removed component, but the pit still
            // lists the worker, which is the state the run has to deal with.
            FactionRegistry::instance().getFamily(home).members.erase(static_cast<unsigned>(worker));
        }
        HistoryInvariants invariants;
        run(10);
        EXPECT_EQ(record(pit).workerIds.count(static_cast<unsigned>(worker)), c.staysInPit ? 1u : 0u);
        EXPECT_EQ(record(bush).workerIds.count(static_cast<unsigned>(worker)), c.inBush ? 1u : 0u);
        EXPECT_TRUE(eventsOfKind(4).empty());
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(BuildingProduction, ABuildingWithoutRecordOrAnInputWithoutValueIsPassedOver)
{
    nature(1, {"berry"});
    const int town = settlement(1);
    const int home = family(town, 1000);
    const int gatherer = person(home, 1, 30);
    const int cutter = person(home, 2, 30);
    producer(home, "bush", 1, {gatherer}, {gathering({"berry"})});
    producer(home, "saw", 1, {cutter}, {making("plank", 1.0, {{"antler", -1, 1}})});
    stock(town, {{"antler", 20.0}});
    // Gives the family a building id that no record stands behind. The run must step over it and
    // still let the bush and the saw work their 5 days.
    changeFactions([&](FactionRegistry& factions) { factions.getFamily(home).buildings.insert(999); });
    HistoryInvariants invariants;
    ASSERT_NO_THROW(run(5));

    const Faction made = familyRecord(home);
    EXPECT_DOUBLE_EQ(held(made, "berry"), 5.0);
    EXPECT_DOUBLE_EQ(held(made, "plank"), 5.0) << "an input without a value costs nothing";
    EXPECT_EQ(made.wealth, 1000);
    // The one fault comes from the id inserted above. ElementsAre demands exactly one, so the run
    // itself may add none.
    EXPECT_THAT(invariants.faults(), ::testing::ElementsAre(::testing::HasSubstr("owns missing building 999")));
}

} // namespace
