// Caravans travel their roads a region a day, trade at their target and hand everything over at home.

#include "history/simulators/CaravanSimulator.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "core/maps/WorldRoads.h"
#include "data/history/RoadRegistry.h"
#include "history/HistoryTestSupport.h"
#include "history/simulators/FamilyTradingSimulator.h"

namespace {

using historytest::HistoryInvariants;

// Row 2 of a land world 20 wide: home in column 4, the market three regions east.
constexpr int caravanHome = 44;
// A region's number is row x width + column: 2 x 20 + 7 is 47, as 2 x 20 + 4 is 44 for home. Both
// count on the width of 20 that SetUp passes to landWorld.
constexpr int caravanMarket = 47;

// Two kinds of test share this fixture. Some put a caravan on the road with send and let the
// simulator run for days; others use a local Caravan that never enters the registry and call its
// sellGoods or buyGoods through trade.
class CaravanJourneys : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        addDefinitions({{"fur", historytest::goodsDefinition("fur", 10)}});
        // The land is laid before the towns, whose region numbers depend on its width.
        landWorld(20);
        home = town(caravanHome, 5000, 10);
        market = town(caravanMarket, 50000, 10);
        house = family(home, 100);
        leader = person(house, 1, 30);
    }

    // The defaults describe a family's caravan bound from home to the market with nothing aboard.
    // A path starts at the target and ends where the caravan set out, and pathIndex counts down to
    // 0 on the way. An empty path leaves the search for a road to the simulator.
    struct Trip
    {
        std::vector<int> path;
        std::uint64_t pathIndex = 0;
        std::map<std::string, int> goods;
        int coins = 0;
        bool forSettlement = false;
        bool repeat = false;
        std::vector<std::string> tradeGoods;
        int target = caravanMarket;
    };

    // Writes the caravan straight into the registry, in any state of its journey, without the
    // checks or costs of a real departure.
    unsigned send(const Trip& trip)
    {
        // Two stores change here, the caravans and the people, so both locks are taken together
        // before either is touched.
        WorldLockSet locks{{CaravanRegistry::instance().lock, LockMode::Exclusive}, {manager.mutex, LockMode::Exclusive}};
        Caravan& made = CaravanRegistry::instance().createCaravan();
        made.leader = static_cast<unsigned>(leader);
        made.homeRegion = caravanHome;
        made.targetRegion = trip.target;
        // The origin is the other end of the trip: the market for a caravan heading home,
        // otherwise home.
        made.originRegion = trip.target == caravanHome ? caravanMarket : caravanHome;
        made.path = trip.path;
        made.pathIndex = trip.pathIndex;
        made.goods = trip.goods;
        made.coins = trip.coins;
        made.forSettlement = trip.forSettlement;
        made.repeat = trip.repeat;
        made.tradeGoods = trip.tradeGoods;
        // Leader and caravan name each other. Without this link the leader would not count as
        // travelling, and the tests for disbanding could not see it cleared to 0.
        manager.getComponent<Member>(leader).caravan = made.id;
        return made.id;
    }

    // An empty result means the caravan has disbanded. Otherwise it is a copy, taken under the
    // lock, that later days do not change.
    std::optional<Caravan> caravan(unsigned id)
    {
        WorldReadLock guard(CaravanRegistry::instance().lock);
        const auto found = CaravanRegistry::instance().caravans.find(id);
        return found == CaravanRegistry::instance().caravans.end() ? std::nullopt : std::optional<Caravan>(found->second);
    }

    // Runs one of the caravan's trades on the registry as the journey does.
    template <class Trade> void trade(Caravan& caravan, Trade act)
    {
        // The action gets the registry already locked for writing, so it works through the
        // reference it is handed and takes no faction lock of its own.
        WorldWriteLock guard(FactionRegistry::instance().lock);
        act(caravan, FactionRegistry::instance());
    }

    FactionStatistics statistics(int settlementId)
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getSettlementStatistics(settlementId);
    }

    int home = 0;
    int market = 0;
    int house = 0;
    int leader = 0;
    // Home to market in the stored order, target first: index 3 is home and index 0 the market.
    const std::vector<int> outward{47, 46, 45, 44};
};

// From index 3, two days lead to 1 with nothing sold. From index 1, the first day reaches the
// market at 0, the second trades and turns, which sets the index to 3 on the reversed path, and
// the third moves to 2. From index 0, the single day goes into trading and turning, so it ends at
// 3.
TEST_F(CaravanJourneys, ACaravanMovesARegionADayAndTradingAndTurningAtItsTargetTakeADay)
{
    struct Case
    {
        std::uint64_t index;
        int days;
        std::uint64_t endIndex;
        bool traded;
    };
    const std::vector<Case> cases{{3, 2, 1, false}, {1, 3, 2, true}, {0, 1, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + " for " + std::to_string(c.days) + " days");
        TearDown();
        SetUp();
        Trip trip;
        trip.path = outward;
        trip.pathIndex = c.index;
        trip.goods = {{"fur", 10}};
        const unsigned id = send(trip);
        HistoryInvariants invariants;

        CaravanSimulator().run(c.days);

        const std::optional<Caravan> after = caravan(id);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->pathIndex, c.endIndex);
        // A sold good keeps its entry with a count of 0, so at() finds it in either case.
        EXPECT_EQ(after->goods.at("fur"), c.traded ? 0 : 10);
        EXPECT_EQ(after->coins > 0, c.traded);
        EXPECT_EQ(after->targetRegion, c.traded ? caravanHome : caravanMarket) << "it turns home after trading";
        if (c.traded) {
            // Turning reverses the path, so the new target, home, is at the front again.
            EXPECT_EQ(after->path, (std::vector<int>{44, 45, 46, 47}));
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// The whole quote decides whether the town can buy, though it usually pays a fifth. At wealth 1100
// a quote of 100 leaves exactly 1000 and goes through, while 101 would leave 999 and does not. For
// 103 the town pays 20, the fraction dropped, or the full 103 if a player founded it; the caravan
// receives the whole quote both times.
TEST_F(CaravanJourneys, ASettlementBuysWhileAThousandStaysAndPaysAFifthUnlessAPlayerFoundedIt)
{
    struct Case
    {
        int value;
        std::int64_t wealth;
        bool playerFounded;
        bool sold;
        int coins;
        std::int64_t paid;
    };
    // 100 units with stock and yearly use level: the quote is value x 100 hundredths.
    const std::vector<Case> cases{{100, 1100, false, true, 100, 20},
                                  {101, 1100, false, false, 0, 0},
                                  {103, 1103, false, true, 103, 20},
                                  {103, 1103, true, true, 103, 103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at wealth " + std::to_string(c.wealth));
        // The cases share one world, so the figures that the checks read are set anew for each.
        changeFactions([&](FactionRegistry& factions) {
            Faction& buyer = factions.getSettlement(market);
            buyer.wealth = c.wealth;
            buyer.playerFounded = c.playerFounded;
            buyer.resources["ore"] = 9.0;
            buyer.consumed["ore"] = 10;
            factions.getSettlementStatistics(market).wealthSales = 0;
        });
        Caravan seller;
        seller.goods = {{"ore", 100}};
        HistoryInvariants invariants;

        trade(seller, [&](Caravan& caravan, FactionRegistry& factions) {
            caravan.sellGoods(factions, market, {{"ore", c.value}});
        });

        EXPECT_EQ(seller.goods.at("ore"), c.sold ? 0 : 100) << "a sold entry stays at 0";
        EXPECT_EQ(seller.coins, c.coins);
        EXPECT_EQ(settlementRecord(market).wealth, c.wealth - c.paid);
        EXPECT_EQ(statistics(market).wealthSales, -c.paid);
        // The units bought join the stock: 9 + 100 makes 109.
        EXPECT_DOUBLE_EQ(settlementRecord(market).resources.at("ore"), c.sold ? 109.0 : 9.0);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// With 400 coins a purchase may use 100. Ore worth 12 sells at 0.6 of that, 7.2, so 7 a unit, and
// 100 buys 14. The full 100 is paid although 14 x 7 is 98. With 10 coins the quarter is 2, less
// than the 3 asked for a unit, and buying ends there with the cheap pearls untouched.
TEST_F(CaravanJourneys, AFamilyCaravanSpendsAQuarterOfItsCoinsPerPurchaseOnWhatHomeWants)
{
    struct Case
    {
        const char* what;
        int coins;
        double stock;
        int consumed;
        int value;
        bool restricted;
        int bought;
        int coinsLeft;
        bool pearlsOnSale;
    };
    // A stock eight times its yearly use and more sells at 0.6 of the value.
    const std::vector<Case> cases{
        {"a unit of 3 for 2 coins: buying stops, the pearls too", 10, 80.0, 10, 5, false, 0, 10, true},
        {"a unit of 7 for 100 coins", 400, 20.0, 1, 12, false, 14, 300, false},
        {"the whole quarter for a stock of 12.9", 400, 12.9, 1, 12, false, 12, 300, false},
        {"less than three years' use is not sold", 400, 20.0, 7, 12, false, 0, 400, false},
        {"the seller's race never sells it", 400, 20.0, 1, 12, true, 0, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        changeFactions([&](FactionRegistry& factions) {
            Faction& seller = factions.getSettlement(market);
            seller.resources = {{"ore", c.stock}, {"pearl", 80.0}};
            // At a yearly use of 10 the 80 pearls last eight years and are for sale; at 30 they
            // last less than three and are held back, so those cases measure the ore alone.
            seller.consumed = {{"ore", c.consumed}, {"pearl", c.pearlsOnSale ? 10 : 30}};
        });
        Caravan buyer;
        buyer.coins = c.coins;
        const std::map<std::string, int> values{{"ore", c.value}, {"pearl", 1}};
        // Pearls are barred along with the ore, since they are on sale in that case and would
        // otherwise be bought.
        const std::set<std::string> restricted = c.restricted ? std::set<std::string>{"ore", "pearl"} : std::set<std::string>{};
        const std::int64_t wealthBefore = settlementRecord(market).wealth;
        HistoryInvariants invariants;

        trade(buyer, [&](Caravan& caravan, FactionRegistry& factions) {
            caravan.buyGoods(factions, market, home, values, {}, restricted);
        });

        EXPECT_EQ(buyer.coins, c.coinsLeft);
        const int spent = c.coins - c.coinsLeft;
        EXPECT_EQ(settlementRecord(market).wealth, wealthBefore + spent);
        EXPECT_EQ(statistics(market).wealthSales, spent);
        if (c.bought > 0) {
            EXPECT_EQ(buyer.goods.at("ore"), c.bought);
            // Whole units leave the stock: of 12.9 the caravan gets 12 and 0.9 remains, yet it
            // still pays its full quarter.
            EXPECT_DOUBLE_EQ(settlementRecord(market).resources.at("ore"), c.stock - c.bought);
            // What a caravan buys is added to the market's yearly use, so 14 units raise a use of
            // 1 to 15.
            EXPECT_EQ(settlementRecord(market).consumed.at("ore"), c.consumed + c.bought);
        } else if (spent == 0) {
            // A good that was not bought leaves no entry behind, not even one at 0.
            EXPECT_TRUE(buyer.goods.empty());
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// Selling comes first and raises both the coins and the stock that the purchase then works with.
TEST_F(CaravanJourneys, WhatACaravanSoldCanBeBoughtBackInTheSameVisit)
{
    changeFactions([&](FactionRegistry& factions) {
        factions.getSettlement(market).resources["ore"] = 9.0;
        factions.getSettlement(market).consumed["ore"] = 10;
    });
    Caravan visitor;
    visitor.goods = {{"ore", 100}};
    visitor.coins = 4000;
    const std::map<std::string, int> values{{"ore", 10}};
    HistoryInvariants invariants;

    trade(visitor, [&](Caravan& caravan, FactionRegistry& factions) {
        caravan.sellGoods(factions, market, values);
        caravan.buyGoods(factions, market, home, values, {}, {});
    });

    // Sold for 10; a quarter of 4010 buys all 109 back at 0.6 of the value.
    EXPECT_EQ(visitor.coins, 3008);
    // A quarter of 4010 is 1002, and at 6 a unit that would pay for 167, so the stock of 109 sets
    // the limit. The 1002 is spent in full, which leaves 3008. The entry that the sale left at 0
    // is filled again.
    EXPECT_EQ(visitor.goods.at("ore"), 109);
    EXPECT_DOUBLE_EQ(settlementRecord(market).resources.at("ore"), 0.0);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Ten units each at values 40, 50 and 60 are worth 4 + 5 + 6 = 15. Two regions take off 4 and
// leave 11, which is enough; three take off 6 and leave 9, which is not.
TEST_F(CaravanJourneys, ARepeatingCaravanLoadsItsTradeGoodsOnlyWhenTheyAreWorthTheRoad)
{
    struct Case
    {
        std::vector<int> path;
        bool loaded;
    };
    // Goods worth 4, 5 and 6, less 2 a region of the road: 11 over 2 regions, 9 over 3.
    const std::vector<Case> cases{{{44, 45}, true}, {{44, 45, 46}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.path.size()) + " regions");
        TearDown();
        SetUp();
        addDefinitions({{"amber", historytest::goodsDefinition("amber", 40)},
                        {"fur", historytest::goodsDefinition("fur", 50)},
                        {"wax", historytest::goodsDefinition("wax", 60)}});
        changeFactions([&](FactionRegistry& factions) {
            for (const char* good : {"amber", "fur", "wax"}) {
                factions.getSettlement(home).resources[good] = 10.0;
                factions.getSettlement(home).consumed[good] = 11;
            }
        });
        Trip trip;
        trip.path = c.path;
        // Index 1 is one region short of home on both paths, so a single day is enough to arrive
        // and then load or disband.
        trip.pathIndex = 1;
        trip.target = caravanHome;
        trip.forSettlement = true;
        trip.repeat = true;
        // Listed out of order on purpose of no check: the loaded goods are compared as a map,
        // which sorts them by name.
        trip.tradeGoods = {"wax", "amber", "fur"};
        const unsigned id = send(trip);
        HistoryInvariants invariants;

        CaravanSimulator().run(1);

        const std::optional<Caravan> after = caravan(id);
        EXPECT_EQ(after.has_value(), c.loaded) << "one that loads nothing and carries no coins disbands";
        if (c.loaded)
            EXPECT_EQ(after->goods, (std::map<std::string, int>{{"amber", 10}, {"fur", 10}, {"wax", 10}}));
        else
            EXPECT_EQ(component<Member>(leader).caravan, 0u);
        // The load comes out of the settlement's own stock, and a caravan that disbands leaves
        // that stock untouched.
        EXPECT_DOUBLE_EQ(settlementRecord(home).resources.at("fur"), c.loaded ? 0.0 : 10.0);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// Both trips start without a path. Region 50 lies in the same row of land but has no settlement,
// so that caravan is gone after the first day and its leader is free again.
TEST_F(CaravanJourneys, ACaravanWithoutARoadTakesOneFromItsFarEndAndOneWithoutAMarketDisbands)
{
    struct Case
    {
        const char* what;
        int target;
        bool travels;
    };
    const std::vector<Case> cases{{"a market three regions away", caravanMarket, true},
                                  {"a region without settlement", 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Trip trip;
        trip.goods = {{"fur", 10}};
        trip.target = c.target;
        const unsigned id = send(trip);
        HistoryInvariants invariants;

        // The simulator is kept in a variable because its count of route searches is read after
        // the run.
        CaravanSimulator simulator;
        simulator.run(1);

        const std::optional<Caravan> after = caravan(id);
        ASSERT_EQ(after.has_value(), c.travels);
        if (c.travels) {
            // Must hold before the index is checked: with fewer than two regions, size() - 2 would
            // wrap around to a huge number.
            ASSERT_GE(after->path.size(), 2u);
            EXPECT_EQ(after->path.front(), c.target);
            EXPECT_EQ(after->path.back(), caravanHome);
            // The new road starts the caravan at its last index, home, and the first day already
            // takes it one region on.
            EXPECT_EQ(after->pathIndex, after->path.size() - 2) << "a day's travel from home";
            EXPECT_EQ(after->goods.at("fur"), 10) << "it has not reached the market";
            EXPECT_GT(simulator.routeSearches(), 0);
        } else {
            EXPECT_EQ(component<Member>(leader).caravan, 0u);
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// Follows one caravan through its whole life, with the family's simulator sending it out and the
// caravan simulator doing the rest. Three regions out, a day of trading and three regions back fit
// well within the 20 days.
TEST_F(CaravanJourneys, AFamilysCaravanSellsAtTheMarketComesHomeAndPaysIn)
{
    changeFactions([&](FactionRegistry& factions) {
        factions.getSettlement(home).resources["fur"] = 1000.0;
        factions.getSettlement(home).consumed["fur"] = 10;
        factions.getFamily(house).resources["fur"] = 130.0;
        // The family needs someone free to lead; its one person is the leader checked below.
        factions.getFamilyStatistics(house).unemployed = 1;
    });
    // Set up before the simulators run, so that the lines they write are caught.
    LogCapture lines("settlements.log");
    HistoryInvariants invariants;

    FamilyTradingSimulator().run(1);
    ASSERT_EQ(component<Member>(leader).caravan, 1u);
    // Read after the caravan has left, so the later comparison measures what the journey brings in
    // and not what sending it did to the family's wealth.
    const std::int64_t before = familyRecord(house).wealth;
    CaravanSimulator().run(20);

    EXPECT_FALSE(caravan(1)) << "home again with nothing left to carry";
    EXPECT_EQ(component<Member>(leader).caravan, 0u);
    EXPECT_GT(familyRecord(house).wealth, before);
    // 100 of the family's 130 furs reached the market.
    EXPECT_DOUBLE_EQ(settlementRecord(market).resources.at("fur"), 100.0);
    EXPECT_NE(lines.text().find("Caravan 1 dumps"), std::string::npos);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Four caravans without a path need routes of their own while this thread searches for another
// one, so both threads compete for the road registry.
TEST_F(CaravanJourneys, TheJourneysAndARouteSearchOfTheMainThreadTakeTurns)
{
    std::vector<unsigned> sent;
    for (int i = 0; i < 4; ++i) {
        Trip trip;
        trip.goods = {{"fur", 10}};
        sent.push_back(send(trip));
    }
    // A third town in column 15 of the same row, region 55, gives the main thread a route that
    // none of the caravans travels. It is founded before the second thread starts.
    town(2 * 20 + 15, 10000, 3);
    HistoryInvariants invariants;
    // Written by the history thread after its last run and read by this one, hence atomic.
    std::atomic<bool> running{true};

    std::thread history([&] {
        for (int run = 0; run < 30; ++run)
            CaravanSimulator().run(1);
        running = false;
    });
    int searched = 0;
    std::vector<int> found;
    // The second condition makes sure of at least one search even if the journeys are over before
    // the loop begins.
    while (running || searched == 0) {
        // Taken anew for each search, so the history thread can get its turn between two of them.
        // The search needs the roads exclusively, while the factions are only read.
        WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Shared},
                           {RoadRegistry::instance().lock, LockMode::Exclusive}};
        found = RoadRegistry::instance().findRoute(roadWorldOf(RegionMap::instance().worldRegions), caravanHome,
                                                   2 * 20 + 15);
        ++searched;
        std::this_thread::yield();
    }
    // The invariants look at the whole world, so the other thread has to be finished first.
    history.join();

    ASSERT_FALSE(found.empty());
    // The route may come back from either end. Whichever end is not home has to be region 55.
    EXPECT_EQ(found.front() == caravanHome ? found.back() : found.front(), 2 * 20 + 15);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

} // namespace
