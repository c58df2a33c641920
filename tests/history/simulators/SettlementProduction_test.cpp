// The unemployed gather their region's natural resources, the best food while food is short.

#include "history/simulators/SettlementProductionSimulator.h"

#include <gtest/gtest.h>

#include "core/maps/RegionMap.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Tests what the unemployed of a settlement gather with SettlementProductionSimulator. gatherers()
// sets up region 1 with the named resources and writes the number of unemployed and the food
// available straight into the statistics, so no people are needed. A run adds quarter units to the
// stock and counts their food value separately, and the tests check both, since a resource can
// fill the stock without counting as food.
class SettlementProduction : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        // The first number is the nourishment, from which the food per gathered unit follows: a
        // quarter of it without the fraction, so 2 for fish, 5 for boar and 0 for moss. Flint
        // isn't food.
        addDefinitions({{"fish", historytest::foodDefinition("fish", 10, 4)},
                        {"boar", historytest::foodDefinition("boar", 20, 9)},
                        {"moss", historytest::foodDefinition("moss", 3, 1)},
                        {"flint", historytest::goodsDefinition("flint", 2)}});
    }

    void TearDown() override
    {
        RegionMap::instance().installWorld(0, {});
        HistoryWorld::TearDown();
    }

    // A settlement in region 1 of a small world whose natural resources are these, none used up.
    int gatherers(const std::vector<std::string>& resources, int unemployed, std::uint32_t available,
                  const std::string& race = "kin", int level = 1)
    {
        std::vector<WorldRegion> regions(4);
        for (const std::string& name : resources)
            regions[1].features.entries.push_back(NamedCount{name, 100, 0, false, 0});
        // Each region also holds a resource whose limit of 5 is fully used. It must never turn up
        // in a stock, and it keeps the feature list filled when a test names no resources.
        regions[1].features.entries.push_back(NamedCount{"spent", 5, 5, false, 0});
        RegionMap::instance().installWorld(2, regions);
        const int town = settlement(1, race);
        changeFactions([&](FactionRegistry& factions) {
            factions.getSettlement(town).level = level;
            FactionStatistics& statistics = factions.getSettlementStatistics(town);
            statistics.unemployed = unemployed;
            statistics.availableFood = available;
        });
        return town;
    }

    std::uint32_t produced(int town)
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getSettlementStatistics(town).producedFood;
    }
};

TEST_F(SettlementProduction, WhileFoodIsShortEveryUnitIsTheBestFood)
{
    // 1999 available food still counts as short, while the next test uses 2000 as enough. Boar
    // feeds better than fish, so it is the only thing gathered.
    const int town = gatherers({"fish", "boar", "flint"}, 4, 1999);
    HistoryInvariants invariants;

    SettlementProductionSimulator().run(3);

    // 4 people for 3 days, a quarter unit each a day, 20 x 0.25 food a unit.
    EXPECT_EQ(settlementRecord(town).resources, (std::map<std::string, double>{{"boar", 3.0}}));
    // 4 people times 3 days make 12 quarter units, which is 3 boar in stock and 12 * 5 = 60 food.
    EXPECT_EQ(produced(town), 60u);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(SettlementProduction, OtherwiseEachUnitIsDrawnFromWhatTheRegionOffers)
{
    struct Case
    {
        std::vector<std::string> resources;
        std::uint32_t available;
    };
    // Enough food, or none on offer that feeds.
    const std::vector<Case> cases{{{"fish", "boar", "flint"}, 2000}, {{"flint"}, 0}};
    // The second case has no food at all, but flint can't help against hunger, so the choice falls
    // back to drawing from what is there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        TearDown();
        SetUp();
        const int town = gatherers(c.resources, 40, c.available);

        SettlementProductionSimulator().run(3);

        const Faction after = settlementRecord(town);
        double total = 0.0;
        for (const auto& [name, amount] : after.resources) {
            EXPECT_NE(std::find(c.resources.begin(), c.resources.end(), name), c.resources.end()) << name;
            total += amount;
        }
        // 40 people for 3 days make 120 quarter units, so the stock must total 30 whatever the
        // draws were.
        EXPECT_DOUBLE_EQ(total, 30.0);
        if (c.resources.size() > 1) {
            EXPECT_EQ(after.resources.size(), 3u) << "120 draws reach every name";
        }
        // Turns an amount in stock back into the number of quarter units drawn. A name that wasn't
        // gathered counts as 0, so the flint case expects no food produced.
        const auto units = [&](const char* name) {
            const auto found = after.resources.find(name);
            return found == after.resources.end() ? 0u : static_cast<std::uint32_t>(found->second * 4);
        };
        // Fish gives 10 x 0.25 = 2 (truncated) a unit, boar 5.
        EXPECT_EQ(produced(town), 2 * units("fish") + 5 * units("boar"));
    }
}

TEST_F(SettlementProduction, ANourishmentOfThreeFillsTheStockButCountsNoFood)
{
    const int town = gatherers({"moss"}, 4, 0);
    SettlementProductionSimulator().run(1);
    EXPECT_DOUBLE_EQ(settlementRecord(town).resources.at("moss"), 1.0);
    // A quarter of 3 is 0.75 and is cut to 0 for each unit. Adding up the four units first would
    // have given 3, so this shows that the cut comes before the sum.
    EXPECT_EQ(produced(town), 0u);
}

TEST_F(SettlementProduction, NothingIsGatheredWithoutHandsOrResourcesNorByAPlayersVillage)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> resources;
        int unemployed;
        const char* race;
        int level;
        bool gathers;
    };
    const std::vector<Case> cases{
        {"nobody out of work", {"fish"}, 0, "kin", 1, false},
        {"everything used up", {}, 4, "kin", 1, false},
        {"a player's village", {"fish"}, 4, "player", 1, false},
        {"a player's town", {"fish"}, 4, "player", 2, true},
    };
    // Food is short in each case, so an empty stock comes from the missing hands, the used-up
    // region or the player's race. For that race the level decides: at 1 nothing is gathered, at 2
    // the unemployed work as elsewhere.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int town = gatherers(c.resources, c.unemployed, 0, c.race, c.level);
        SettlementProductionSimulator().run(5);
        EXPECT_EQ(settlementRecord(town).resources.empty(), !c.gathers);
    }
}

} // namespace
