// Families sell their surplus to their settlement and send caravans to rich settlements along the roads.

#include "history/simulators/FamilyTradingSimulator.h"

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "data/history/RoadRegistry.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Lays out towns on a land world, gives their families goods and runs the trading simulator, then
// looks at what was sold at home and what left by caravan. A sale moves goods into the family's
// own settlement at a price that depends on what is held and used there. A caravan needs unsold
// goods, someone out of work, a free adult to lead it and a town within range, so tests of
// caravans first make the home settlement want nothing. Unemployment is written by hand, since no
// head count runs here.
constexpr int kinCaravanTile = 12;

// Adds priced goods and a caravan picture to the common world, and the helpers that decide which
// way a family's goods can go.
class FamilyTrading : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        // Comes first because the goods and the race below are added to the world it sets up.
        // Tests that call SetUp again for a new row get these additions too.
        HistoryWorld::SetUp();
        addDefinitions({{"amber", historytest::goodsDefinition("amber", 8)},
                        {"flax", historytest::goodsDefinition("flax", 3)},
                        {"fur", historytest::goodsDefinition("fur", 100)},
                        {"salt", historytest::goodsDefinition("salt", 4)},
                        {"wax", historytest::goodsDefinition("wax", 5)}});
        // This is a copy, so the new picture takes effect when the race is set back into the
        // database.
        Race kin = CharacterDatabase::instance().getRaceById("kin");
        kin.settlement.caravanImage = kinCaravanTile;
        CharacterDatabase::instance().setRace(kin);
    }

    // A settlement holding a thousand of each good it uses ten of a year: it wants none of them.
    void sated(int settlementId, const std::vector<std::string>& goods)
    {
        changeFactions([&](FactionRegistry& factions) {
            for (const std::string& good : goods) {
                // Overwrites whatever was there and makes the entry if it is missing. A thousand
                // held against ten used is a hundred times the use.
                factions.getSettlement(settlementId).resources[good] = 1000.0;
                factions.getSettlement(settlementId).consumed[good] = 10;
            }
        });
    }

    void stock(int familyId, const std::map<std::string, double>& resources, int unemployed)
    {
        changeFactions([&](FactionRegistry& factions) {
            // Replaces the whole store and does not add to it. The unemployed count is the switch
            // for caravans: 0 leaves the family with sales alone.
            factions.getFamily(familyId).resources = resources;
            factions.getFamilyStatistics(familyId).unemployed = unemployed;
        });
    }

    Member memberOf(int entity) { return component<Member>(entity); }

    std::map<unsigned, Caravan> caravans()
    {
        WorldReadLock guard(CaravanRegistry::instance().lock);
        // Returns a copy, so the caller can go through the caravans without holding the lock.
        return CaravanRegistry::instance().caravans;
    }
};

TEST_F(FamilyTrading, AFamilySellsMostOfEachSizeableStockKeepingFive)
{
    struct Case
    {
        double stock;
        std::int64_t wealth;
        bool wanted;
        int sold;
    };
    // Wealth 20 and more asks whether the settlement wants the good; a poorer family sells anyway, and so
    // does any family whose store of it has grown to 500.
    const std::vector<Case> cases{{4.9, 100, true, 0},    {10.0, 100, true, 4},   {100.0, 100, true, 90},
                                  {5.5, 100, true, 0},    {100.0, 19, false, 90}, {100.0, 20, false, 0},
                                  {499.0, 100, false, 0}, {500.0, 100, false, 450}, {30000.0, 20, false, 27000},
                                  {12.5, 20, false, 0}};
    landWorld(20);
    std::vector<std::pair<int, int>> placed;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A town of its own for each row, two columns apart, so that one row's sale does not
        // change the demand the next one meets. Ten rows fill columns 0 to 18 of the 20.
        const int home = town(static_cast<int>(i) * 2, 0, 10);
        if (!cases[i].wanted)
            sated(home, {"fur"});
        const int house = family(home, cases[i].wealth);
        person(house, 1, 30);
        stock(house, {{"fur", cases[i].stock}}, 0);
        placed.emplace_back(home, house);
    }
    LogCapture lines("settlements.log");
    HistoryInvariants invariants;

    FamilyTradingSimulator().run(1);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.stock) + " at wealth " + std::to_string(c.wealth));
        const auto [home, house] = placed[i];
        const Faction seller = familyRecord(house);
        EXPECT_DOUBLE_EQ(seller.resources.at("fur"), c.stock - c.sold);
        // Reading with [] on the returned copy gives 0 where the settlement has no entry because
        // nothing was sold; at() would throw there.
        EXPECT_DOUBLE_EQ(settlementRecord(home).resources["fur"], (c.wanted ? 0.0 : 1000.0) + c.sold);
        if (c.sold > 0) {
            EXPECT_GT(seller.wealth, c.wealth);
            // A sale is booked as negative consumption, so 90 sold shows as -90.
            EXPECT_EQ(seller.consumed.at("fur"), -c.sold);
        } else {
            EXPECT_EQ(seller.wealth, c.wealth);
        }
    }
    EXPECT_NE(lines.text().find("didn't sell any of the 100x fur resource to settlement"), std::string::npos);
    // The row of 12.5 is the last, hence placed.back(). The amount is logged with its fraction,
    // while 100.0 appears as plain 100.
    EXPECT_NE(lines.text().find("didn't sell any of the 12.5x fur resource to settlement " +
                                std::to_string(placed.back().first) + ", no demand.\n"),
              std::string::npos)
        << lines.text();
    EXPECT_TRUE(caravans().empty()) << "nobody was out of work";
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// A sale adds to the settlement's own entries of the good, or makes them, and is priced by what the
// settlement held and used before it.
TEST_F(FamilyTrading, ASaleGoesIntoTheSettlementsStockAtItsPrice)
{
    landWorld(4);
    const int home = town(0, 0, 10);
    changeFactions([&](FactionRegistry& factions) {
        factions.getSettlement(home).resources["fur"] = 100.0;
        factions.getSettlement(home).consumed["fur"] = 50;
    });
    const int house = family(home, 100);
    person(house, 1, 30);
    // Both goods sell 90 of 100. The fur brings 90 x 1.00 x 0.9 x 1.1 = 89.1, paid as 89. The flax
    // brings 90 x 0.03 x 1.25 x 1.1 = 3.7, paid as 3, with the higher factor because none was
    // held.
    stock(house, {{"flax", 100.0}, {"fur", 100.0}}, 0);
    HistoryInvariants invariants;

    FamilyTradingSimulator().run(1);

    const Faction market = settlementRecord(home);
    EXPECT_EQ(market.resources, (std::map<std::string, double>{{"flax", 90.0}, {"fur", 190.0}}));
    // A sale leaves the settlement's use of a good alone: fur stays at 50, and flax gets a new
    // entry of 0.
    EXPECT_EQ(market.consumed, (std::map<std::string, int>{{"flax", 0}, {"fur", 50}}));
    // 90 fur at 100 against twice its demand held (0.9 x 1.1): 89; 90 flax at 3 where none was: 3.
    EXPECT_EQ(familyRecord(house).wealth, 100 + 89 + 3);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Families of two settlements taking turns sell into entries that the sales before them made: each
// settlement prices and weighs a sale at the stock its own families' sales left.
TEST_F(FamilyTrading, EachSaleSeesTheStockTheSalesBeforeItLeft)
{
    landWorld(4);
    const int east = town(0, 0, 10);
    const int west = town(2, 0, 10);
    // Ids in this order: each family's settlement is the other one from the family before it.
    const int poorEast = family(east, 10);
    const int firstWest = family(west, 100);
    const int choosyEast = family(east, 100);
    const int secondWest = family(west, 100);
    for (const int house : {poorEast, firstWest, choosyEast, secondWest})
        person(house, 1, 30);
    stock(poorEast, {{"fur", 400.0}}, 0);
    stock(firstWest, {{"fur", 100.0}}, 0);
    stock(choosyEast, {{"fur", 100.0}}, 0);
    stock(secondWest, {{"fur", 100.0}}, 0);
    HistoryInvariants invariants;

    // The same simulator serves both runs, so a stock remembered from the first one would show up
    // in the second.
    FamilyTradingSimulator trading;
    trading.run(1);

    // The poor family sells 360 where none was held (1.25 x 1.1): 495. With 360 held and no demand, the
    // choosy family's settlement wants no more.
    EXPECT_EQ(familyRecord(poorEast).wealth, 10 + 495);
    EXPECT_EQ(familyRecord(choosyEast).wealth, 100);
    EXPECT_DOUBLE_EQ(familyRecord(choosyEast).resources.at("fur"), 100.0);
    EXPECT_DOUBLE_EQ(settlementRecord(east).resources.at("fur"), 360.0);
    // 90 where none was: 123; then 90 against the 90 held (0.6 x 1.1): 59.
    EXPECT_EQ(familyRecord(firstWest).wealth, 100 + 123);
    // The same 90 furs that brought firstWest 123 bring 59 here, since the first sale already lies
    // in the settlement's stock.
    EXPECT_EQ(familyRecord(secondWest).wealth, 100 + 59);
    EXPECT_DOUBLE_EQ(settlementRecord(west).resources.at("fur"), 180.0);
    EXPECT_EQ(settlementRecord(west).consumed.at("fur"), 0);

    // A stock replaced between runs is read as it stands: the poor family's 31 leave room for 90 more.
    changeFactions([&](FactionRegistry& factions) {
        // Emptying the stock and the use makes the settlement want fur again, which lets
        // choosyEast sell this time.
        factions.getSettlement(east).resources = {};
        factions.getSettlement(east).consumed = {};
    });
    trading.run(1);

    // The poor family kept 40 of its 400. Nine tenths of that is 36, which would leave 4, so it
    // sells 36 - 5 = 31. Then choosyEast sells 90 of its 100.
    EXPECT_DOUBLE_EQ(settlementRecord(east).resources.at("fur"), 31.0 + 90.0);
    EXPECT_DOUBLE_EQ(familyRecord(choosyEast).resources.at("fur"), 10.0);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Only a family with statistics trades, whatever the records around it lack: statistics left of a
// family that is gone, and a family without its own.
TEST_F(FamilyTrading, AFamilyTradesOnlyWithItsOwnStatistics)
{
    landWorld(4);
    const int home = town(0, 0, 10);
    std::vector<int> houses;
    for (int i = 0; i < 4; ++i) {
        // At wealth 10 these families sell without asking for demand, so the stock left by the
        // first cannot be the reason why a later one does not sell.
        houses.push_back(family(home, 10));
        person(houses.back(), 1, 30);
        stock(houses.back(), {{"fur", 100.0}}, 0);
    }
    const int gone = houses[1];
    const int uncounted = houses[2];
    changeFactions([&](FactionRegistry& factions) {
        // Takes the record and leaves its statistics behind; the next line does the reverse to
        // another family. The run has to pass over both and still reach the fourth.
        factions.families.erase(gone);
        factions.familyStatistics.erase(uncounted);
    });

    FamilyTradingSimulator().run(1);

    EXPECT_DOUBLE_EQ(familyRecord(houses[0]).resources.at("fur"), 10.0);
    EXPECT_DOUBLE_EQ(familyRecord(uncounted).resources.at("fur"), 100.0);
    EXPECT_DOUBLE_EQ(familyRecord(houses[3]).resources.at("fur"), 10.0);
    // Two sales of 90, from the first and the last family.
    EXPECT_DOUBLE_EQ(settlementRecord(home).resources.at("fur"), 180.0);
}

TEST_F(FamilyTrading, ACaravanSetsOutWithTheWantedGoodsToASettlementInRangeOrNotAtAll)
{
    struct Case
    {
        const char* what;
        int width;
        bool wraps;
        int homeColumn;
        int townColumn;
        std::map<std::string, double> stock;
        bool leaderWorks;
        bool leaderIsPlayer;
        // Empty means that no caravan is to leave. The refusal text is looked up in the log in
        // those rows alone.
        std::map<std::string, int> loaded;
        const char* refusal;
    };
    const std::map<std::string, double> furs{{"fur", 130.0}};
    // A load takes at most 100 of a good and at most four goods. Range ends between 12 and 13
    // columns, counted the short way round where the world wraps: from 55 to 7 is 48 directly but
    // 60 - 48 = 12 across the edge. Without wrapping the same pair is out of range.
    const std::vector<Case> cases{
        {"55 units, no entry of 50", 20, false, 2, 7, {{"fur", 30.0}, {"salt", 25.0}}, false, false, {},
         "no settlement found in range"},
        {"130 units load 100", 20, false, 2, 7, furs, false, false, {{"fur", 100}}, ""},
        {"five goods load the first four",
         20,
         false,
         2,
         7,
         {{"amber", 60.0}, {"flax", 60.0}, {"fur", 60.0}, {"salt", 60.0}, {"wax", 60.0}},
         false,
         false,
         {{"amber", 60}, {"flax", 60}, {"fur", 60}, {"salt", 60}},
         ""},
        {"12 regions on a world 60 wide", 60, false, 10, 22, furs, false, false, {{"fur", 100}}, ""},
        {"13 regions on a world 60 wide", 60, false, 10, 23, furs, false, false, {}, "no settlement found in range"},
        {"12 regions across the wrapping edge", 60, true, 55, 7, furs, false, false, {{"fur", 100}}, ""},
        {"13 regions across the wrapping edge", 60, true, 55, 8, furs, false, false, {}, "no settlement found in range"},
        {"12 regions across the wrapping edge, seen from the left", 60, true, 7, 55, furs, false, false, {{"fur", 100}},
         ""},
        {"an edge the world does not wrap", 60, false, 55, 7, furs, false, false, {}, "no settlement found in range"},
        {"the only adult works", 20, false, 2, 7, furs, true, false, {}, "no leader found"},
        {"the only idle adult is the player", 20, false, 2, 7, furs, false, true, {}, "no leader found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        landWorld(c.width, c.wraps);
        // Regions are numbered row by row, so this is a column of row 2. Home and target share the
        // row, and their distance is the difference of their columns.
        const int homeRegion = 2 * c.width + c.homeColumn;
        const int targetRegion = 2 * c.width + c.townColumn;
        const int home = town(homeRegion, 0, 10);
        std::vector<std::string> goods;
        for (const auto& [good, amount] : c.stock)
            goods.push_back(good);
        // Home wants none of the goods, the family is not poor and no store reaches 500, so
        // nothing is sold and the caravan finds the stock as the row gives it.
        sated(home, goods);
        const int target = town(targetRegion, 10000, 3);
        const int house = family(home, 100);
        // Idle but too young to lead. Where the adult is busy or is the player, the run must
        // refuse and not turn to this child.
        person(house, 2, 12);
        const int adult = person(house, 1, 30);
        if (c.leaderWorks)
            building(house, "mill", 2, {adult});
        if (c.leaderIsPlayer)
            playerEntityId = adult;
        // Says that one person is out of work even in the row where the adult has a job, so that
        // the search for a leader is reached and is what fails.
        stock(house, c.stock, 1);
        LogCapture lines("settlements.log");
        HistoryInvariants invariants;

        FamilyTradingSimulator().run(3);

        const std::map<unsigned, Caravan> sent = caravans();
        if (c.loaded.empty()) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(CaravanRegistry::instance().caravanCounter, 0) << "the drawn id is handed back";
            EXPECT_EQ(memberOf(adult).caravan, 0u);
            // A refused caravan must not have taken goods out of the family's store.
            EXPECT_EQ(familyRecord(house).resources, c.stock);
            EXPECT_NE(lines.text().find(c.refusal), std::string::npos) << lines.text();
        } else {
            // Has to stop the test on failure, because the next line dereferences begin().
            ASSERT_EQ(sent.size(), 1u);
            const Caravan& caravan = sent.begin()->second;
            EXPECT_EQ(caravan.goods, c.loaded);
            EXPECT_EQ(caravan.leader, static_cast<unsigned>(adult));
            EXPECT_EQ(memberOf(adult).caravan, caravan.id);
            EXPECT_EQ(caravan.homeRegion, homeRegion);
            EXPECT_EQ(caravan.originRegion, homeRegion);
            EXPECT_EQ(caravan.targetRegion, targetRegion);
            ASSERT_GE(caravan.path.size(), 2u);
            // The path is stored from the target back to home, so a caravan that has not left yet
            // stands on its last index.
            EXPECT_EQ(caravan.path.front(), targetRegion);
            EXPECT_EQ(caravan.path.back(), homeRegion);
            EXPECT_EQ(caravan.pathIndex, caravan.path.size() - 1) << "it starts at home";
            for (const auto& [good, amount] : c.loaded)
                EXPECT_DOUBLE_EQ(familyRecord(house).resources.at(good), c.stock.at(good) - amount);
            const std::vector<HistoryEvent> sending = eventsOfKind(5);
            ASSERT_EQ(sending.size(), 1u);
            EXPECT_EQ(sending[0].subject, static_cast<unsigned>(adult));
            EXPECT_EQ(sending[0].settlementId, home);
            EXPECT_EQ(sending[0].targetSettlementId, target);
            // Taken after the copy of the caravans was made, since caravans() takes this lock
            // itself. It ends with the branch, before the invariants are asked.
            WorldReadLock guard(CaravanRegistry::instance().lock);
            ASSERT_EQ(CaravanRegistry::instance().caravanMarkers.count(static_cast<int>(caravan.id)), 1u);
            // The marker's picture comes from the race, as SetUp set it there.
            EXPECT_EQ(CaravanRegistry::instance().caravanMarkers.at(static_cast<int>(caravan.id)).tile, kinCaravanTile);
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(FamilyTrading, ARaceNeverSendsWhatItsRestrictionsName)
{
    Race kin = CharacterDatabase::instance().getRaceById("kin");
    // Changes the race after SetUp but before the run. Without the restriction, 130 furs would be
    // a full load, as in the test above.
    kin.tradeRestrictions = {"fur"};
    CharacterDatabase::instance().setRace(kin);
    landWorld(20);
    const int home = town(42, 0, 10);
    sated(home, {"fur", "salt"});
    // Five columns from home in the same row, a distance at which caravans do set out, so range
    // cannot be what stops this one.
    town(47, 10000, 3);
    const int house = family(home, 100);
    person(house, 1, 30);
    // 130 furs are not goods to this race; 40 salt alone are too few.
    stock(house, {{"fur", 130.0}, {"salt", 40.0}}, 1);
    LogCapture lines("settlements.log");
    HistoryInvariants invariants;

    FamilyTradingSimulator().run(1);

    EXPECT_TRUE(caravans().empty());
    // The reason logged has to be the goods, not a missing leader or town: with fur left out, 40
    // salt is the largest count.
    EXPECT_NE(lines.text().find("no resource count above 50"), std::string::npos);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

} // namespace
