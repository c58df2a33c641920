/*
 * Pins down the behaviour of the recording store client that stands in for the real store in
 * tests. It writes each call down as text, answers from a script the test fills in, and looks up
 * its interfaces again after each init. Callbacks and call results are held back until
 * runCallbacks, which passes them to the handlers registered at that time.
 */
#include "platform/RecordingStoreClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::RecordingStoreClient;
using ::testing::ElementsAre;

TEST(RecordingStoreClient, RecordsCallsInOrderWithArguments)
{
    RecordingStoreClient store;
    EXPECT_TRUE(store.init());
    // Handles come from one running count shared by queries, calls and updates: the query is 1 and
    // the update 3, with 2 used up between them.
    platform::UgcQueryHandle query = store.createQueryUgcDetailsRequest({11, 42});
    store.setReturnMetadata(query, true);
    store.sendQueryUgcRequest(query);
    platform::UgcUpdateHandle update = store.startItemUpdate(480, 42);
    store.setItemTitle(update, "Old Roads");
    store.submitItemUpdate(update, "");
    store.setStat("deaths", 3);
    store.uploadLeaderboardScore(9, platform::LeaderboardUploadMethod::keepBest, -5);

    // Texts are recorded without quotes, so the empty last argument of submitItemUpdate leaves
    // just a comma and a blank. An enum is written as its number, here 1 for keepBest.
    EXPECT_THAT(store.calls(),
                ElementsAre("init()", "createQueryUgcDetailsRequest([11, 42])", "setReturnMetadata(1, true)",
                            "sendQueryUgcRequest(1)", "startItemUpdate(480, 42)",
                            "setItemTitle(3, Old Roads)", "submitItemUpdate(3, )", "setStat(deaths, 3)",
                            "uploadLeaderboardScore(9, 1, -5)"));
    store.clearCalls();
    EXPECT_TRUE(store.calls().empty());
}

TEST(RecordingStoreClient, AnswersFromScript)
{
    RecordingStoreClient store;
    // A refused start only makes init return false; the scripted answers below are given all the
    // same.
    store.answers.starts = false;
    store.answers.subscribed = {5, 8, 13};
    store.answers.itemStates[8] = platform::itemInstalled | platform::itemNeedsUpdate;
    store.answers.downloads[5] = {30, 120};
    store.answers.installFolders[8] = "/workshop/8";
    store.answers.queryRows = {{{5, 1, 77}, "{\"name\":\"Old Roads\"}"}};
    store.answers.stats["worlds"] = 2;
    // Refusals are listed by method name and hold whatever the arguments are.
    store.answers.refused = {"setItemPreview", "findLeaderboard"};

    EXPECT_FALSE(store.init());
    EXPECT_EQ(store.getNumSubscribedItems(), 3u);
    std::vector<platform::PublishedFileId> ids;
    // The second argument limits how many ids are returned, so only the first two of the three
    // subscribed items arrive.
    EXPECT_EQ(store.getSubscribedItems(ids, 2), 2u);
    EXPECT_EQ(ids, (std::vector<platform::PublishedFileId>{5, 8}));
    // The two scripted flags are joined into 12, while an item without an entry has state 0.
    EXPECT_EQ(store.getItemState(8), 12u);
    EXPECT_EQ(store.getItemState(5), 0u);

    std::uint64_t downloaded = 0, total = 0, size = 0;
    EXPECT_TRUE(store.getItemDownloadInfo(5, downloaded, total));
    EXPECT_EQ(downloaded, 30u);
    EXPECT_EQ(total, 120u);
    // Item 8 has a state and a folder but no scripted download, so this query fails although the
    // item is known.
    EXPECT_FALSE(store.getItemDownloadInfo(8, downloaded, total));

    std::string folder;
    std::uint32_t timestamp = 0;
    EXPECT_TRUE(store.getItemInstallInfo(8, size, folder, 10000, timestamp));
    EXPECT_EQ(folder, "/workshop/8");
    // A size of 5 leaves room for four characters and the terminating zero, so "/workshop/8" is
    // cut to "/wor". The call still succeeds, so a caller can't tell from the result that the path
    // was cut.
    EXPECT_TRUE(store.getItemInstallInfo(8, size, folder, 5, timestamp));
    EXPECT_EQ(folder, "/wor") << "as much as a buffer of that size holds";
    EXPECT_FALSE(store.getItemInstallInfo(5, size, folder, 10000, timestamp));
    // Failure empties the output text; otherwise "/wor" from the call before would still be there.
    EXPECT_EQ(folder, "");

    platform::UgcDetails details;
    // No query was created in this test: the rows come straight from the script. There is one row,
    // so index 0 succeeds and index 1 fails further down.
    EXPECT_TRUE(store.getQueryUgcResult(1, 0, details));
    EXPECT_EQ(details.publishedFileId, 5u);
    EXPECT_EQ(details.owner, 77u);
    std::string metadata;
    EXPECT_TRUE(store.getQueryUgcMetadata(1, 0, metadata, 9));
    EXPECT_EQ(metadata, "{\"name\":") << "eight bytes and the terminating zero";
    EXPECT_FALSE(store.getQueryUgcResult(1, 1, details));

    std::int32_t value = 0;
    EXPECT_TRUE(store.getStat("worlds", value));
    EXPECT_EQ(value, 2);
    // Setting a stat changes the scripted value, so the next read gives 3 instead of 2.
    EXPECT_TRUE(store.setStat("worlds", 3));
    EXPECT_TRUE(store.getStat("worlds", value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(store.getStat("unknown", value));

    EXPECT_TRUE(store.setItemTitle(1, "t"));
    // A refused call returns false if it answers with a bool and 0 if it answers with a handle, as
    // findLeaderboard does below.
    EXPECT_FALSE(store.setItemPreview(1, "p.png"));
    EXPECT_EQ(store.findLeaderboard("score_v08_human"), 0u);
    EXPECT_EQ(store.createItem(480, 0), 1u) << "a refused call takes no handle";
    EXPECT_EQ(store.lastHandle(), 1u);
}

TEST(RecordingStoreClient, InterfacesAreLookedUpOncePerStart)
{
    RecordingStoreClient store;
    store.answers.user = 7;
    store.answers.missingInterfaces = {platform::friendsInterfaceVersion};
    store.init();
    // Drops the record of init so that the list checked below holds only the lookups.
    store.clearCalls();

    const platform::StoreInterfaces& found = store.interfaces();
    EXPECT_TRUE(found.ugc && found.user && found.utils && found.userStats);
    EXPECT_FALSE(found.friends);
    // A second request must add nothing to the list below. The missing friends interface is still
    // asked for once, and not again here. The utils lookup passes user 0, while the others pass
    // the scripted user 7.
    store.interfaces();
    EXPECT_THAT(store.calls(),
                ElementsAre("getHSteamUser()", "findOrCreateUserInterface(7, STEAMUGC_INTERFACE_VERSION015)",
                            "findOrCreateUserInterface(7, SteamUser021)",
                            "findOrCreateUserInterface(7, SteamFriends017)",
                            "findOrCreateUserInterface(0, SteamUtils010)",
                            "findOrCreateUserInterface(7, STEAMUSERSTATS_INTERFACE_VERSION012)"));

    // Changing the script alone is not relied on here: init comes first, so that the lookups are
    // made again.
    store.answers.missingInterfaces.clear();
    store.init();
    EXPECT_TRUE(store.interfaces().friends) << "a new start looks them up again";
}

TEST(RecordingStoreClient, DeliversScriptedAnswersOnlyWhenPumped)
{
    RecordingStoreClient store;
    std::vector<std::string> seen;
    auto note = [&](std::string text) { seen.push_back(std::move(text)); };
    store.registerCallback(platform::userStatsReceivedId, [&](const platform::StoreCallbackData& data) {
        note("stats a " + std::to_string(data.gameId));
    });
    // Two handlers listen to the same id, and the returned number removes just this one, leaving a
    // count of 1.
    int dropped = store.registerCallback(platform::userStatsReceivedId,
                                         [&](const platform::StoreCallbackData&) { note("stats dropped"); });
    store.registerCallback(platform::userStatsStoredId, [&](const platform::StoreCallbackData& data) {
        note("stored " + std::to_string(data.result));
    });
    store.unregisterCallback(dropped);
    EXPECT_EQ(store.callbackHandlerCount(platform::userStatsReceivedId), 1u);

    platform::StoreCall created = store.createItem(480, 0);
    platform::StoreCall abandoned = store.findLeaderboard("score_v08_human");
    // Registered before the answer exists; the answer then waits for a pump. The handler also
    // notes the failure flag, which becomes " io" in its text.
    store.registerCallResult(created, [&](const platform::StoreCallResult& result, bool ioFailure) {
        note("created " + std::to_string(std::get<platform::CreateItemResult>(result).publishedFileId) +
             (ioFailure ? " io" : ""));
        // A call made and answered inside a handler is delivered by the next pump.
        platform::StoreCall next = store.findLeaderboard("score_v07_elf");
        store.registerCallResult(next, [&](const platform::StoreCallResult&, bool) { note("found"); });
        store.completeCall(next, platform::LeaderboardFindResult{5, true});
    });
    store.registerCallResult(abandoned, [&](const platform::StoreCallResult&, bool) { note("abandoned"); });
    // The handler is withdrawn before its answer is completed, so that answer must reach nobody.
    store.unregisterCallResult(abandoned);

    store.completeCall(created, platform::CreateItemResult{1, 77, false}, true);
    store.completeCall(abandoned, platform::LeaderboardFindResult{4, true});
    store.completeCall(99, platform::LeaderboardFindResult{4, true}); // nobody waits: dropped
    store.postCallback(platform::userStatsReceivedId, {480, 1});
    store.postCallback(platform::userStatsStoredId, {480, 8});
    store.postCallback(platform::globalStatsReceivedId, {480, 1}); // no handler
    // Everything above has only been queued, so no handler has run and the created call still
    // waits for its result.
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(store.awaitsResult(created));

    store.runCallbacks();
    // Delivery follows the order in which the answers were queued: the call result first, then the
    // two callbacks. "found" is missing because its answer was added while this pump was running.
    EXPECT_THAT(seen, ElementsAre("created 77 io", "stats a 480", "stored 8"));
    EXPECT_FALSE(store.awaitsResult(created)) << "a call result is delivered once";
    // A second answer to the same handle finds no handler left, so the next pump adds only "found"
    // and no "created 78".
    store.completeCall(created, platform::CreateItemResult{1, 78, false});
    store.runCallbacks();
    EXPECT_THAT(seen, ElementsAre("created 77 io", "stats a 480", "stored 8", "found"));
    // A further pump has nothing left to deliver, so the count stays at four.
    store.runCallbacks();
    EXPECT_EQ(seen.size(), 4u);
}

} // namespace
