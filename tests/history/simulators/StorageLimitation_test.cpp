// A large settlement's stock spoils in part once it holds far more food than it makes.

#include "history/simulators/StorageLimitationSimulator.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Checks the spoiling of stock in two steps: first the share lost, computed from statistics alone,
// then what a run takes from a settlement's resources. The fixture stocks a settlement with a
// large entry, a small food entry and a small entry that is not food, and sets population and
// available food by hand. After the run the remaining amounts and the spoiled food counted in the
// statistics must agree with the share.
class StorageLimitation : public historytest::HistoryWorld
{
  protected:
    int stocked(int population, std::uint32_t available)
    {
        const int town = settlement();
        changeFactions([&](FactionRegistry& factions) {
            factions.getSettlement(town).resources = {{"berry", 4.0}, {"bone", 4.0}, {"antler", 1000.0}};
            FactionStatistics& statistics = factions.getSettlementStatistics(town);
            statistics.population = population;
            statistics.availableFood = available;
        });
        return town;
    }
};

TEST_F(StorageLimitation, TheShareGrowsWithTheFoodHeldAndTheDays)
{
    struct Case
    {
        std::uint32_t available;
        std::uint32_t produced;
        int days;
        double share;
    };
    // The daily share rises from 0.001 above 300000 food to 0.002 at 500001 and 0.005 at 1500001.
    // With 200000 produced the last rate is halved. 300 days at 0.005 would make 1.5, which is
    // capped at 1.
    const std::vector<Case> cases{
        {300000, 0, 10, 0.0},         {300001, 0, 10, 0.01}, {500001, 0, 10, 0.02},  {1500001, 0, 100, 0.5},
        {1500001, 200000, 100, 0.25}, {300001, 0, 300, 0.3}, {1500001, 0, 300, 1.0},
    };
    for (const Case& c : cases) {
        FactionStatistics statistics;
        statistics.availableFood = c.available;
        statistics.producedFood = c.produced;
        EXPECT_DOUBLE_EQ(spoilingShare(statistics, c.days), c.share) << c.available << " " << c.days;
    }
}

TEST_F(StorageLimitation, FoodAndLargeEntriesSpoilSmallOnesKeep)
{
    struct Case
    {
        int population;
        std::uint32_t available;
        int days;
        double kept;
    };
    // At 0.99 kept, antlers fall to 990 and 0.04 of a berry is lost, which counts as no whole
    // berry and so 0 spoiled food. At 0.0 four berries make 20.
    const std::vector<Case> cases{
        {19, 99999, 10, 1.0},
        {20, 300001, 10, 0.99},
        {19, 300001, 10, 0.99},
        // A run of three hundred days loses everything that spoils, never more.
        {20, 1500001, 300, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.population) + " " + std::to_string(c.days));
        // Rebuilds the world by hand for each case; the framework's own TearDown then matches the
        // last SetUp.
        TearDown();
        SetUp();
        const int town = stocked(c.population, c.available);
        HistoryInvariants invariants;

        StorageLimitationSimulator().run(c.days);

        const Faction after = settlementRecord(town);
        EXPECT_DOUBLE_EQ(after.resources.at("antler"), 1000.0 * c.kept);
        EXPECT_DOUBLE_EQ(after.resources.at("berry"), 4.0 * c.kept) << "food spoils however little there is";
        EXPECT_DOUBLE_EQ(after.resources.at("bone"), 4.0) << "four of something else never spoil";
        FactionStatistics statistics;
        {
            WorldReadLock guard(FactionRegistry::instance().lock);
            statistics = std::as_const(FactionRegistry::instance()).getSettlementStatistics(town);
        }
        // Whole berries lost, at 5 food each.
        EXPECT_EQ(statistics.spoiledFood,
                  static_cast<std::uint32_t>(static_cast<int>(4.0 * (1.0 - c.kept)) * 5));
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

} // namespace
