#include "platform/StoreClient.h"

#include <gtest/gtest.h>

#include "platform/RecordingStoreClient.h"

namespace {

TEST(StoreClient, IsNotRunningAndDoesNothing)
{
    platform::StoreClient store;
    int delivered = 0;
    store.events.statsReceived = [&](const platform::StatsReceived&) { ++delivered; };
    store.events.itemCreated = [&](const platform::ItemCreated&) { ++delivered; };
    store.events.leaderboardFound = [&](const platform::LeaderboardFound&) { ++delivered; };

    EXPECT_FALSE(store.start());
    EXPECT_FALSE(store.isRunning());
    EXPECT_EQ(store.appId(), 0u);
    EXPECT_FALSE(store.loggedOn());
    EXPECT_EQ(store.userId(), 0u);

    EXPECT_TRUE(store.subscribedItems().empty());
    EXPECT_EQ(store.itemState(7), 0u);
    std::uint64_t downloaded = 5, total = 9;
    EXPECT_FALSE(store.itemDownloadInfo(7, downloaded, total));
    EXPECT_EQ(downloaded, 0u);
    EXPECT_EQ(total, 0u);
    std::string folder = "stale";
    EXPECT_FALSE(store.itemInstallFolder(7, folder));
    EXPECT_EQ(folder, "");
    EXPECT_EQ(store.createDetailsQuery({7}), 0u);
    EXPECT_FALSE(store.setReturnMetadata(1, true));
    EXPECT_EQ(store.sendQuery(1), 0u);

    EXPECT_EQ(store.createItem(480), 0u);
    EXPECT_EQ(store.startItemUpdate(480, 7), 0u);
    EXPECT_FALSE(store.setItemTitle(1, "Mod"));
    EXPECT_FALSE(store.setItemDescription(1, "About"));
    EXPECT_FALSE(store.setItemContent(1, "/mods/a"));
    EXPECT_FALSE(store.setItemMetadata(1, "{}"));
    EXPECT_FALSE(store.setItemPreview(1, "/mods/a/p.png"));
    EXPECT_EQ(store.submitItemUpdate(1, ""), 0u);

    EXPECT_FALSE(store.requestCurrentStats());
    std::int32_t value = 3;
    EXPECT_FALSE(store.getStat("deaths", value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(store.setStat("deaths", 4));
    EXPECT_FALSE(store.setAchievement("ACHIEVEMENT_36"));
    EXPECT_FALSE(store.storeStats());
    EXPECT_EQ(store.findLeaderboard("score_v08_human"), 0u);
    EXPECT_EQ(store.uploadLeaderboardScore(1, 1234), 0u);

    store.runCallbacks();
    store.shutdown();
    EXPECT_EQ(delivered, 0);
}

TEST(StoreClient, ProcessClientIsStandInUnlessReplaced)
{
    EXPECT_FALSE(platform::storeClient().isRunning());
    EXPECT_NE(dynamic_cast<platform::StoreClient*>(&platform::storeClient()), nullptr);

    platform::RecordingStoreClient outer;
    platform::RecordingStoreClient inner;
    {
        platform::ScopedStoreClient useOuter(outer);
        EXPECT_EQ(&platform::storeClient(), &outer);
        {
            platform::ScopedStoreClient useInner(inner);
            EXPECT_EQ(&platform::storeClient(), &inner);
        }
        EXPECT_EQ(&platform::storeClient(), &outer);
    }
    EXPECT_NE(dynamic_cast<platform::StoreClient*>(&platform::storeClient()), nullptr);
}

} // namespace
