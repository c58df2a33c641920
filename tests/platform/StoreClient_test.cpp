#include "platform/StoreClient.h"

#include <gtest/gtest.h>

#include "platform/RecordingStoreClient.h"

namespace {

TEST(StoreClient, IsNotRunningAndDoesNothing)
{
    platform::StoreClient store;
    // Counts deliveries to both handlers. It must still be 0 after the pump and the shutdown at
    // the end of the test.
    int delivered = 0;
    store.registerCallback(platform::userStatsReceivedId,
                           [&](const platform::StoreCallbackData&) { ++delivered; });
    store.registerCallResult(1, [&](const platform::StoreCallResult&, bool) { ++delivered; });

    EXPECT_FALSE(store.init());
    EXPECT_EQ(store.getHSteamUser(), 0);
    for (const char* version :
         {platform::ugcInterfaceVersion, platform::userInterfaceVersion, platform::friendsInterfaceVersion,
          platform::utilsInterfaceVersion, platform::userStatsInterfaceVersion})
        EXPECT_FALSE(store.findOrCreateUserInterface(0, version)) << version;
    const platform::StoreInterfaces& found = store.interfaces();
    EXPECT_FALSE(found.ugc || found.user || found.friends || found.utils || found.userStats);
    EXPECT_EQ(store.getAppId(), 0u);
    EXPECT_FALSE(store.loggedOn());
    EXPECT_EQ(store.getSteamId(), 0u);

    EXPECT_EQ(store.getNumSubscribedItems(), 0u);
    // Output arguments start with non-empty or non-zero values on purpose, here and below. A
    // caller that ignores the return value must find cleared results and not its own old data.
    std::vector<platform::PublishedFileId> ids{3, 4};
    EXPECT_EQ(store.getSubscribedItems(ids, 10), 0u);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(store.getItemState(7), 0u);
    std::uint64_t downloaded = 5, total = 9, size = 3;
    EXPECT_FALSE(store.getItemDownloadInfo(7, downloaded, total));
    // Both are unsigned, so a sum of 0 checks at once that 5 and 9 were each cleared.
    EXPECT_EQ(downloaded + total, 0u);
    std::string folder = "stale";
    std::uint32_t timestamp = 8;
    EXPECT_FALSE(store.getItemInstallInfo(7, size, folder, 10000, timestamp));
    EXPECT_EQ(folder, "");
    EXPECT_EQ(size + timestamp, 0u);
    EXPECT_EQ(store.createQueryUgcDetailsRequest({7}), 0u);
    EXPECT_FALSE(store.setReturnMetadata(1, true));
    EXPECT_EQ(store.sendQueryUgcRequest(1), 0u);
    platform::UgcDetails details{7, 1, 9};
    EXPECT_FALSE(store.getQueryUgcResult(1, 0, details));
    EXPECT_EQ(details.publishedFileId, 0u);
    std::string metadata = "stale";
    EXPECT_FALSE(store.getQueryUgcMetadata(1, 0, metadata, 100));
    EXPECT_EQ(metadata, "");
    EXPECT_FALSE(store.releaseQueryUgcRequest(1));

    EXPECT_EQ(store.createItem(480, 0), 0u);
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
    EXPECT_EQ(store.uploadLeaderboardScore(1, platform::LeaderboardUploadMethod::keepBest, 1234), 0u);

    // Pumps once with both handlers registered, which is the moment a client with something to
    // report would call them.
    store.runCallbacks();
    store.shutdown();
    EXPECT_EQ(delivered, 0);
}

TEST(StoreClient, ProcessClientIsStandInUnlessReplaced)
{
    // storeClient() returns a reference to the interface, so the cast to a pointer is used to ask
    // for the actual type: it is null for any client that is not a StoreClient.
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
