/*
 * Checks the save text of the faction registry: exact lines for small registries, a typed name
 * carried through writing and reading, older short records, repeated ids and absurd counts. Each
 * test works on registries of its own instead of the shared one. Text is written through
 * writeFactionsOf, which takes the read lock itself, so the tests end the block holding the write
 * lock before calling it.
 */
#include <set>

#include <gtest/gtest.h>

#include "data/history/FactionRegistry.h"

namespace {

std::string writeFactionsOf(FactionRegistry& registry)
{
    WorldReadLock guard(registry.lock);
    return registry.serialize();
}

TEST(FactionSaveText, WritesTheExactLinesOfSmallRegistries)
{
    FactionRegistry registry;
    EXPECT_EQ(writeFactionsOf(registry), "0|0|0|0|0|0|0|0|0|0||0|");

    {
        WorldWriteLock guard(registry.lock);
        registry.createState("North");
        // Each pair is stored both ways: after these two calls 3 lists 5 and 9, while 5 and 9 each
        // list 3.
        registry.addStateNeighbours(3, 5);
        registry.addStateNeighbours(3, 9);
        Faction& settlement = registry.createSettlement("Oak|ford", 880, -40, "human");
        settlement.resources["wheat"] = 2.5;
        registry.createFamily({17, 23}, settlement.id, 150, "human");
        // No family 4 exists, but the entry is written all the same, as 4*99.
        registry.pendingInheritances[4] = 99;
    }
    // The bar in Oak|ford is written as %7C, so it cannot be taken for the end of a record.
    EXPECT_EQ(writeFactionsOf(registry),
              "1|1|1|"
              "1|1*Oak%7Cford*0*2*-40*1*human*0*1*wheat&2.500000*0*0*0*1*1*0*880*0*0*0*0|"
              "1|1|0*0*0*0*0*0*0*0*0*0*0*0*0*0|"
              "1|1*Family 1*0*1*150*1*human*2*17*23*0*0*0*0*0*1*880*0*0*0*0|"
              "1|1|2*0*0*0*0*0*0*0*0*0*0*0*0*0|"
              "1|1*North*0*3*0*1**0*0*0*0*0*0*0*0*0*0*0*0|"
              "1|1|0*0*0*0*0*0*0*0*0*0*0*0*0*0|"
              "3|3*2*5*9|5*1*3|9*1*3||1|4*99|");
}

// A name the player typed keeps the save's separators as written, and the founder as its leader.
TEST(FactionSaveText, APlayersSettlementKeepsItsTypedNameAndFounder)
{
    FactionRegistry written;
    {
        WorldWriteLock guard(written.lock);
        written.foundPlayerSettlement("a|b*c&d", 12, 7);
    }
    const std::string text = writeFactionsOf(written);
    FactionRegistry read;
    WorldWriteLock guard(read.lock);
    read.deserialize(text);
    const Faction& settlement = read.settlements.at(1);
    EXPECT_EQ(settlement.name, "a|b*c&d");
    EXPECT_TRUE(settlement.playerFounded);
    EXPECT_EQ(settlement.leader, 7u);
    EXPECT_EQ(settlement.members, std::set<unsigned>{7});
    EXPECT_EQ(settlement.race, "player");
    EXPECT_EQ(settlement.region, 12);
}

TEST(FactionSaveText, OlderRecordsReadWithTheLaterPartsEmpty)
{
    FactionRegistry registry;
    WorldWriteLock guard(registry.lock);
    // The settlement ends at its region, 12, and the statistics end at their eighth value, the
    // conversion days. The parts that newer text has after these take their defaults instead of
    // failing the load.
    registry.deserialize(
        "0|0|0|1|4*Oakford*7*2*10*1*human*0*0*0*0*0*0*0*12|1|4|1*0*0*0*0*0*0*3|0|0|0|0|0||0|");
    const Faction& settlement = registry.settlements.at(4);
    EXPECT_EQ(settlement.region, 12);
    EXPECT_TRUE(settlement.items.empty());
    EXPECT_FALSE(settlement.playerFounded);
    EXPECT_EQ(settlement.centreBuilding, 0u);
    EXPECT_EQ(settlement.sideBuilding, 0u);
    const FactionStatistics& statistics = registry.settlementStatistics.at(4);
    EXPECT_EQ(statistics.population, 1);
    EXPECT_EQ(statistics.conversionDays, 3);
    EXPECT_EQ(statistics.wealthTaxes, 0);
    EXPECT_EQ(statistics.spoiledFood, 0u);
}

TEST(FactionSaveText, FirstRecordOfAnIdStaysAndCountersRiseToTheLargestIdRead)
{
    FactionRegistry registry;
    WorldWriteLock guard(registry.lock);
    // The counters at the front say 0 and 2, though ids 6 and 9 follow, so the load has to raise
    // them to what it finds.
    registry.deserialize("0|2|0|2|6*First*0*2*0*1*elf*0*0*0*0*0*0*0*0|6*Second*0*2*0*1*elf*0*0*0*0*0*0*0*0|0|"
                         "1|9*Family 9*0*1*0*1*elf*0*0*0*0*0*0*6*0|0|0|0|0||1|9*31|");
    EXPECT_EQ(registry.settlements.at(6).name, "First");
    EXPECT_EQ(registry.lastSettlementId, 6);
    EXPECT_EQ(registry.lastFamilyId, 9);
    EXPECT_EQ(registry.pendingInheritances.at(9), 31u);
    // So a new family never lands on the id of one already there.
    EXPECT_EQ(registry.createFamily({1}, 6, 0, "elf").id, 10);
}

TEST(FactionSaveText, HugeCountsAreRefusedBeforeAnythingIsRead)
{
    FactionRegistry registry;
    WorldWriteLock guard(registry.lock);
    registry.createState("Kept");
    // The text cannot hold the 4000000000 settlements or 99999999999 members it announces, so both
    // loads throw. State 1 is still there afterwards: a refused load must not clear what the
    // registry held.
    EXPECT_THROW(registry.deserialize("0|0|0|4000000000|"), std::exception);
    EXPECT_THROW(registry.deserialize("0|0|0|1|1*a*0*2*0*1*r*99999999999*1"), std::exception);
    EXPECT_EQ(registry.states.at(1).name, "Kept");
}

} // namespace
