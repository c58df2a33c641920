#include "platform/RecordingStoreClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::RecordingStoreClient;
using ::testing::ElementsAre;

TEST(RecordingStoreClient, RecordsCallsInOrderWithArguments)
{
    RecordingStoreClient store;
    EXPECT_TRUE(store.start());
    platform::QueryHandle query = store.createDetailsQuery({11, 42});
    store.setReturnMetadata(query, true);
    store.sendQuery(query);
    platform::UpdateHandle update = store.startItemUpdate(480, 42);
    store.setItemTitle(update, "Old Roads");
    store.submitItemUpdate(update, "");
    store.setStat("deaths", 3);
    store.uploadLeaderboardScore(9, -5);

    EXPECT_THAT(store.calls(),
                ElementsAre("start()", "createDetailsQuery([11, 42])", "setReturnMetadata(1, true)",
                            "sendQuery(1)", "startItemUpdate(480, 42)", "setItemTitle(3, Old Roads)",
                            "submitItemUpdate(3, )", "setStat(deaths, 3)", "uploadLeaderboardScore(9, -5)"));
    store.clearCalls();
    EXPECT_TRUE(store.calls().empty());
}

TEST(RecordingStoreClient, AnswersFromScript)
{
    RecordingStoreClient store;
    store.answers.starts = false;
    store.answers.subscribed = {5, 8};
    store.answers.itemStates[8] = platform::itemInstalled | platform::itemNeedsUpdate;
    store.answers.downloads[5] = {30, 120};
    store.answers.installFolders[8] = "/workshop/8";
    store.answers.stats["worlds"] = 2;
    store.answers.refused = {"setItemPreview", "findLeaderboard"};

    EXPECT_FALSE(store.start());
    EXPECT_FALSE(store.isRunning());
    EXPECT_EQ(store.subscribedItems(), (std::vector<platform::PublishedId>{5, 8}));
    EXPECT_EQ(store.itemState(8), 12u);
    EXPECT_EQ(store.itemState(5), 0u);

    std::uint64_t downloaded = 0, total = 0;
    EXPECT_TRUE(store.itemDownloadInfo(5, downloaded, total));
    EXPECT_EQ(downloaded, 30u);
    EXPECT_EQ(total, 120u);
    EXPECT_FALSE(store.itemDownloadInfo(8, downloaded, total));

    std::string folder;
    EXPECT_TRUE(store.itemInstallFolder(8, folder));
    EXPECT_EQ(folder, "/workshop/8");
    EXPECT_FALSE(store.itemInstallFolder(5, folder));
    EXPECT_EQ(folder, "");

    std::int32_t value = 0;
    EXPECT_TRUE(store.getStat("worlds", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(store.setStat("worlds", 3));
    EXPECT_TRUE(store.getStat("worlds", value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(store.getStat("unknown", value));

    EXPECT_TRUE(store.setItemTitle(1, "t"));
    EXPECT_FALSE(store.setItemPreview(1, "p.png"));
    EXPECT_EQ(store.findLeaderboard("score_v08_human"), 0u);
    EXPECT_EQ(store.createItem(480), 1u) << "a refused call takes no handle";
    EXPECT_EQ(store.lastHandle(), 1u);
}

TEST(RecordingStoreClient, DeliversQueuedResultsOnlyWhenPumped)
{
    RecordingStoreClient store;
    std::vector<std::string> seen;
    store.events.itemCreated = [&](const platform::ItemCreated& r) {
        seen.push_back("created " + std::to_string(r.id));
        store.queue(platform::ScoreUploaded{r.call, false, true, 3, 7});
    };
    store.events.scoreUploaded = [&](const platform::ScoreUploaded& r) {
        seen.push_back("uploaded " + std::to_string(r.newRank) + " from " + std::to_string(r.previousRank));
    };
    store.events.queryCompleted = [&](const platform::QueryCompleted& r) {
        seen.push_back("query " + r.items.at(0).metadata);
    };

    platform::StoreCall call = store.createItem(480);
    store.queue(platform::ItemCreated{call, false, platform::storeResultOk, 77, false});
    store.queue(
        platform::QueryCompleted{2, false, platform::storeResultOk, 1, {{77, 9, "{\"name\":\"a\"}"}}});
    store.queue(platform::StatsStored{480, 1}); // no handler: dropped
    EXPECT_TRUE(seen.empty());

    store.runCallbacks();
    EXPECT_THAT(seen, ElementsAre("created 77", "query {\"name\":\"a\"}"));
    store.runCallbacks();
    EXPECT_THAT(seen, ElementsAre("created 77", "query {\"name\":\"a\"}", "uploaded 3 from 7"));
    store.runCallbacks();
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
