/*
 * Checks that a travelling caravan has a marker until it arrives, and that caravans come back from
 * the save text as expected. Each test holds the write lock of its own registry throughout.
 * Loading replaces the caravans but leaves the markers standing.
 */
#include <gtest/gtest.h>

#include "data/history/CaravanRegistry.h"

namespace {

TEST(CaravanRegistry, MarkersWalkFromTheStartAndVanishOnArrival)
{
    CaravanRegistry registry;
    WorldWriteLock guard(registry.lock);
    Caravan& caravan = registry.createCaravan();
    caravan.path = {1, 2, 3, 4, 5};
    caravan.pathIndex = 4;
    // The first start wins: the second call neither adds a marker nor moves the first one from
    // tile 7.
    registry.startTravel(caravan.id, 7);
    registry.startTravel(caravan.id, 8);
    ASSERT_EQ(registry.caravanMarkers.size(), 1u);
    EXPECT_EQ(registry.caravanMarkers.at(1).tile, 7);

    // Progress grows by one path step per 100 passed in: 250 gives 2.5, so the marker's index is
    // 2, counted from the start and not from the caravan's own 4. Another 250 makes 5.0, and the
    // five-tile path is done.
    registry.advance(250.0f);
    EXPECT_FLOAT_EQ(registry.caravanMarkers.at(1).progress, 2.5f);
    EXPECT_EQ(registry.caravanMarkers.at(1).pathIndex, 2u);
    registry.advance(250.0f);
    EXPECT_TRUE(registry.caravanMarkers.empty());

    // A marker without a path arrives at once.
    registry.startTravel(registry.createCaravan().id, 1);
    registry.advance(1.0f);
    EXPECT_TRUE(registry.caravanMarkers.empty());
}

TEST(CaravanSaveText, WritesReadsAndKeepsTheMarkers)
{
    CaravanRegistry registry;
    WorldWriteLock guard(registry.lock);
    registry.caravanCounter = 3;
    EXPECT_EQ(registry.serialize(), "3|0");

    Caravan& shown = registry.createCaravan();
    shown.path = {1, 2};
    registry.startTravel(shown.id, 1);
    registry.deserialize("5|3|"
                         "2*9*1*2*3*10*1*2*3*4*5*6*7*8*9*10*50*2*salt&4*iron&6*30*1*1*2*salt*wo%7Cod|"
                         "3*9*1*2*3*0*0*0*12|"
                         "2*1*1*1*1*0*0*0*0");
    const Caravan& longTrip = registry.caravans.at(2);
    // The ten path entries are followed by 50 in the text, yet the index reads 9, the path's last
    // position.
    EXPECT_EQ(longTrip.pathIndex, 9u);
    EXPECT_EQ(longTrip.goods, (std::map<std::string, int>{{"iron", 6}, {"salt", 4}}));
    EXPECT_TRUE(longTrip.repeat);
    EXPECT_TRUE(longTrip.forSettlement);
    EXPECT_EQ(longTrip.tradeGoods, (std::vector<std::string>{"salt", "wo|od"}));
    EXPECT_EQ(longTrip.leader, 9u);
    const Caravan& old = registry.caravans.at(3);
    EXPECT_EQ(old.coins, 12);
    EXPECT_FALSE(old.repeat);
    EXPECT_FALSE(old.forSettlement);
    EXPECT_TRUE(old.tradeGoods.empty());
    // Id 2 comes twice in the text, and its first record is the one kept.
    EXPECT_EQ(registry.caravans.size(), 2u);
    EXPECT_EQ(registry.caravanMarkers.size(), 1u);
    EXPECT_EQ(registry.createCaravan().id, 6u);
}

} // namespace
