/*
 * Checks where the first settlements of a new world are founded and what they start with. Each
 * test sets up cultures and a small grass world with chosen berry counts, runs
 * placeFirstSettlements, and reads the outcome from both the world's regions and the shared
 * faction registry. The berry counts rank the regions, so a test steers the choice by its numbers.
 * Expected ids follow the order of founding, whereas settledRegions lists regions by index.
 */
#include "worldgen/FirstSettlements.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "worldgen/NewWorldTestSupport.h"

namespace {

// A region index is split into column a % side and row a / side. On a side of 9, regions 40 and 41
// are (4, 4) and (5, 4), a distance of 1. The grid is not wrapped here.
int manhattan(int a, int b, int side)
{
    return std::abs(a % side - b % side) + std::abs(a / side - b / side);
}

using FirstSettlements = FirstWorldTest;

TEST(FirstSettlementDistance, GrowsWithTheGridSide)
{
    // The pairs sit on both sides of each step, so moving a limit by one fails: 17 still gives 3
    // and 18 gives 4.
    const std::vector<std::pair<int, int>> distances{{9, 3},   {17, 3},  {18, 4},  {26, 4},  {27, 5},  {37, 5},
                                                     {38, 6},  {65, 6},  {66, 7},  {128, 7}, {129, 12}, {257, 12}};
    for (const auto& [side, distance] : distances)
        EXPECT_EQ(firstSettlementDistance(side), distance) << side;
}

TEST_F(FirstSettlements, TheBestRegionsGoFirstNoCloserThanTheDistanceAndEachFoundsAState)
{
    // The two best regions touch: the second is passed over for good, the third-best taken instead.
    addCulture("folk", 0.5f);
    // A side of 9 asks for a distance of 3. Region 41 is only 1 away from 40, while 44 and 4 are
    // each 4 away from 40 and 8 from each other.
    WorldRegions world = grassWorld(9, {{40, 9}, {41, 8}, {44, 5}, {4, 2}});

    // The quota is 1 x 6 x 0.5 = 3, so the search has to go on past the rejected region to the one
    // with 2 berries.
    placeFirstSettlements(world, 1, 6);

    EXPECT_EQ(settledRegions(world), (std::vector<int>{4, 40, 44}));
    FactionRegistry& registry = FactionRegistry::instance();
    WorldReadLock guard(registry.lock);
    const FactionRegistry& factions = registry;
    ASSERT_EQ(factions.settlements.size(), 3u);
    // Ids follow the berry counts: 9 berries in region 40 come first, then 5 in region 44, then 2
    // in region 4.
    EXPECT_EQ(world.getRegion(40).settlementId, 1);
    EXPECT_EQ(world.getRegion(44).settlementId, 2);
    EXPECT_EQ(world.getRegion(4).settlementId, 3);
    EXPECT_EQ(factions.lastSettlementId, 3);
    for (const auto& [id, settlement] : factions.settlements) {
        const WorldRegion& region = world.getRegion(settlement.region);
        // The region points to its settlement through value2 and to its state through value1, and
        // these must agree with the links kept in the registry.
        EXPECT_EQ(region.value2, id);
        const Faction& state = factions.getState(region.value1);
        EXPECT_EQ(state.childIds, (std::set<int>{id}));
        EXPECT_EQ(settlement.parentId, state.id);
        EXPECT_GE(settlement.wealth, 500);
        EXPECT_LE(settlement.wealth, 1000);
        EXPECT_EQ(settlement.race, "folk");
        EXPECT_EQ(factions.settlementStatistics.count(id), 1u);
    }
}

TEST_F(FirstSettlements, QuotasComeFromAmountSizeAndRaceAndCulturesTakeTurns)
{
    addCulture("folk", 0.25f);
    addCulture("kin", 0.1f);
    // Berries in every region, 1 to 5 of them, leave the quotas as the limit and not a lack of
    // food.
    std::map<int, int> berries;
    for (int i = 0; i < 33 * 33; ++i)
        berries[i] = 1 + i % 5;
    WorldRegions world = grassWorld(33, berries);

    // 2 x 6 x 0.25 = 3 for folk, 1.2 cut to 1 for kin.
    placeFirstSettlements(world, 2, 6);

    FactionRegistry& registry = FactionRegistry::instance();
    WorldReadLock guard(registry.lock);
    const FactionRegistry& factions = registry;
    std::vector<std::string> order;
    for (const auto& [id, settlement] : factions.settlements)
        order.push_back(settlement.race);
    // Kin has used up its single place after the first round, so folk takes the remaining two
    // turns in a row.
    EXPECT_EQ(order, (std::vector<std::string>{"folk", "kin", "folk", "folk"}));
    const std::vector<int> settled = settledRegions(world);
    // Compares every pair once, across cultures as well. A side of 33 asks for a distance of 5.
    for (std::size_t i = 0; i < settled.size(); ++i)
        for (std::size_t j = i + 1; j < settled.size(); ++j)
            EXPECT_GE(manhattan(settled[i], settled[j], 33), firstSettlementDistance(33));
}

TEST_F(FirstSettlements, BiomesDecideWhereACultureSettlesAndWithoutAListNeverTheSea)
{
    addCulture("landfolk", 1.0f);
    addCulture("seafolk", 1.0f, {ocean});
    // The quota is 1 for each culture. The two richest regions, 0 and 72, become ocean below, so
    // landfolk must take region 80 with 2 berries over region 8 with 1, and seafolk takes region 0
    // with 9.
    WorldRegions world = grassWorld(9, {{0, 9}, {8, 1}, {72, 8}, {80, 2}});
    world.getRegion(0).biome = ocean;
    world.getRegion(72).biome = ocean;

    placeFirstSettlements(world, 1, 1);

    FactionRegistry& registry = FactionRegistry::instance();
    WorldReadLock guard(registry.lock);
    const FactionRegistry& factions = registry;
    ASSERT_EQ(factions.settlements.size(), 2u);
    EXPECT_EQ(factions.getSettlement(1).race, "landfolk");
    EXPECT_EQ(factions.getSettlement(1).region, 80);
    EXPECT_EQ(factions.getSettlement(2).race, "seafolk");
    EXPECT_EQ(factions.getSettlement(2).region, 0);
}

TEST_F(FirstSettlements, TheFirstRealFoodOfTheRegionStocksTheSettlement)
{
    addCulture("folk", 1.0f);
    WorldRegions world = grassWorld(5, {});
    // A nutrition of 0 is no food; only the first food counts.
    world.getRegion(12).features.entries = {
        {"stone", 2, 0, false, 0}, {"husk", 3, 0, false, 0}, {"berry", 1, 0, false, 0}, {"berry", 4, 0, false, 0}};

    placeFirstSettlements(world, 1, 1);

    FactionRegistry& registry = FactionRegistry::instance();
    WorldReadLock guard(registry.lock);
    const FactionRegistry& factions = registry;
    ASSERT_EQ(factions.settlements.size(), 1u);
    // Stone and husk are passed over, and the stock comes from the entry of 1 berry; the later
    // entry of 4 adds nothing.
    EXPECT_EQ(factions.getSettlement(1).resources, (std::map<std::string, double>{{"berry", 8572.0}}));
}

// An amount of 0 makes the quota 0 x 4 x 1.0 = 0 even with food about. In the second world the
// quota is 4, but no region holds anything that feeds.
TEST_F(FirstSettlements, NoQuotaOrNoFoodFoundsNothing)
{
    addCulture("folk", 1.0f);
    WorldRegions fed = grassWorld(5, {{3, 2}});
    placeFirstSettlements(fed, 0, 4);
    EXPECT_TRUE(settledRegions(fed).empty());

    WorldRegions barren = grassWorld(5, {});
    barren.getRegion(7).features.entries = {{"stone", 9, 0, false, 0}, {"husk", 9, 0, false, 0}};
    placeFirstSettlements(barren, 1, 4);
    EXPECT_TRUE(settledRegions(barren).empty());
}

} // namespace
