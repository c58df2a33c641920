/*
 * Exercises SteamWrapper against a recording store client. A typical test fills store.answers,
 * starts the wrapper, queues an answer with completeCall and delivers it with runCallbacks; the
 * wrapper learns of the answer only at that pump. The outcome is read from the recorded calls, the
 * captured log, the notices and the wrapper's own state. Queries, updates and calls of one client
 * draw their handles from one rising sequence: start uses 1 for the details query and 2 for
 * sending it, so the numbers in later expected calls depend on what ran before them.
 */
#include "platform/SteamWrapper.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "platform/RecordingStoreClient.h"
#include "platform/StoreClient.h"

using Kelvane::SteamWrapper;
using Kelvane::WorkshopItemState;
using nlohmann::json;
using platform::RecordingStoreClient;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// Must differ from store.answers.steamId, because the owner flag is derived by comparing a row's
// owner with the id of the current user.
constexpr std::uint64_t otherUser = 12345;

// Gives each test its own work folder, log capture, recording client and wrapper that has not been
// started, so a test can still change the answers that start will read.
class SteamWrapperTest : public testing::Test
{
  protected:
    TempWorkFolder folder;
    LogCapture log;
    // Declared before the wrapper, which works on this object and not on a copy. Members are
    // destroyed in reverse order, so the wrapper goes first and the client outlives it.
    RecordingStoreClient store;
    std::unique_ptr<SteamWrapper> wrapper = std::make_unique<SteamWrapper>(store);
    std::vector<std::string> notices;

    void SetUp() override
    {
        // Collects the texts meant for the user, so that a test can tell what was shown from what
        // was only logged.
        wrapper->setNoticeSink([this](const std::string& text) { notices.push_back(text); });
    }

    // Starts the store and answers the details query of the subscribed items with `rows`.
    void startWith(const std::vector<RecordingStoreClient::QueryRow>& rows)
    {
        store.answers.queryRows = rows;
        wrapper->start(true);
        // After start the last handle is the call that sent the query, and the query itself was
        // created just before it, hence the minus one: call 2 belongs to query 1. The row count
        // must match the rows set above, as it tells the wrapper how many to read.
        store.completeCall(store.lastHandle(),
                           platform::UgcQueryCompleted{store.lastHandle() - 1, platform::storeResultOk,
                                                       static_cast<std::uint32_t>(rows.size())});
        // completeCall only queues the answer; this pump hands it to the wrapper. The calls are
        // cleared afterwards so that a test sees only the ones it causes itself.
        store.runCallbacks();
        store.clearCalls();
    }

    RecordingStoreClient::QueryRow row(std::uint64_t id, std::string metadata,
                                       std::uint64_t owner = otherUser)
    {
        // The row itself reports success, so whether an item is kept depends on its metadata text
        // alone.
        return {{id, platform::storeResultOk, owner}, std::move(metadata)};
    }
};

} // namespace

TEST_F(SteamWrapperTest, WithoutTheStoreEveryOperationDoesNothing)
{
    for (bool production : {true, false}) {
        SCOPED_TRACE(production ? "production stand-in" : "store that does not start");
        platform::StoreClient standIn;
        store.answers.starts = false;
        // The client offers a subscribed item, so the empty lists below come from the failed start
        // and not from a lack of data.
        store.answers.subscribed = {7};
        store.clearCalls();
        // The cast gives both branches the common type IStoreClient&, so the conditional yields a
        // reference to one of the two clients. Without it the two unrelated class types would not
        // combine.
        SteamWrapper off(production ? static_cast<platform::IStoreClient&>(standIn) : store);

        off.start(true);
        off.updateItemStates();
        off.updateDownloadProgress();
        json mod = {{"name", "Old Roads"}, {"steam_publish_id", 7}};
        json before = mod;

        // started records that a start was attempted, initialised that it succeeded. Only the
        // second one is false here.
        EXPECT_TRUE(off.started);
        EXPECT_FALSE(off.initialised);
        EXPECT_FALSE(off.updateWorkshopItem(mod, folder.root().string()));
        EXPECT_EQ(mod, before);
        EXPECT_FALSE(off.createItem());
        EXPECT_EQ(off.getItemInstallFolder(7), "");
        EXPECT_FALSE(off.isSubscribedItemName("7"));
        EXPECT_TRUE(off.subscribedItem(7).is_null());
        EXPECT_TRUE(off.subscribedIds().empty());
        EXPECT_TRUE(off.itemStates().empty());
        EXPECT_TRUE(off.downloadProgress().empty());
        off.shutdown();
        if (!production) {
            // Even shutdown must not reach a client whose init failed, so init is the single call
            // on record.
            EXPECT_THAT(store.calls(), ElementsAre("init()")) << "nothing but the start reaches the store";
        }
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(log.text(), "");
}

// Pins the whole start sequence: init, the user handle, the five interfaces, the subscribed ids
// with their states, then one details query for all ids together. The order matters, since the
// interfaces need the user handle and the query needs the ids.
TEST_F(SteamWrapperTest, StartAsksOnceForSubscribedItemsAndTheirMetadata)
{
    store.answers.subscribed = {11, 42};
    store.answers.itemStates = {{11, platform::itemInstalled}, {42, platform::itemDownloading}};

    wrapper->start(true);
    // A second start must have no effect; a repeated init or query would show up as extra entries
    // in the list below.
    wrapper->start(true);

    EXPECT_TRUE(wrapper->started);
    EXPECT_TRUE(wrapper->initialised);
    // Handle 1 is the query and handle 2 the call that sends it. The result handler is registered
    // for 2, as the answer arrives for the call and not for the query.
    EXPECT_THAT(store.calls(),
                ElementsAre("init()", "getHSteamUser()",
                            "findOrCreateUserInterface(1, STEAMUGC_INTERFACE_VERSION015)",
                            "findOrCreateUserInterface(1, SteamUser021)",
                            "findOrCreateUserInterface(1, SteamFriends017)",
                            "findOrCreateUserInterface(0, SteamUtils010)",
                            "findOrCreateUserInterface(1, STEAMUSERSTATS_INTERFACE_VERSION012)",
                            "getNumSubscribedItems()", "getSubscribedItems(2)", "getItemState(11)",
                            "getItemState(42)", "createQueryUgcDetailsRequest([11, 42])",
                            "setReturnMetadata(1, true)", "sendQueryUgcRequest(1)", "registerCallResult(2)"));
    EXPECT_EQ(wrapper->subscribedIds(), (std::vector<std::uint64_t>{11, 42}));
    EXPECT_EQ(wrapper->itemStates().at(11), WorkshopItemState::installed);
    EXPECT_EQ(wrapper->itemStates().at(42), WorkshopItemState::downloading);
    EXPECT_THAT(log.text(), HasSubstr("[info] Steam: Fetching 2 subscribed item metadata"));
    EXPECT_TRUE(wrapper->subscribedItem(11).is_null()) << "metadata arrives with a later pump";
}

TEST_F(SteamWrapperTest, RefusedMetadataRequestIsLoggedAndTheQueryStillSent)
{
    store.answers.refused = {"setReturnMetadata"};
    // Nothing is subscribed here, and the query is sent all the same. That is why handles 1 and 2
    // are also used up in tests that subscribe to no items.
    wrapper->start(true);
    EXPECT_THAT(log.text(), HasSubstr("[error] Steam: Unable to set return metadata."));
    // A listener on the last handle proves that the query went out after the refusal and that its
    // answer is still expected.
    EXPECT_TRUE(store.awaitsResult(store.lastHandle()));
}

// Feeds five rows through one answer: two usable objects, a truncated text, an array and an empty
// text. Only the first two are kept, each with an added is_owner, and the fetched count in the log
// is 2 and not 5.
TEST_F(SteamWrapperTest, QueriedMetadataIsKeptWithTheOwnerFlag)
{
    store.answers.subscribed = {11, 42, 43, 44, 45};
    startWith({row(11, R"({"name":"Old Roads","steam_publish_id":11})", store.answers.steamId),
               row(42, R"({"name":"Sea Salt"})"), row(43, R"({"name": "cut off)"), row(44, "[1, 2]"),
               row(45, "")});

    json owned = wrapper->subscribedItem(11);
    EXPECT_EQ(owned, json({{"name", "Old Roads"}, {"steam_publish_id", 11}, {"is_owner", true}}));
    EXPECT_EQ(wrapper->subscribedItem(42), json({{"name", "Sea Salt"}, {"is_owner", false}}));
    // Changes the returned object to show that the wrapper's stored metadata is not affected by
    // what callers do with it.
    owned["name"] = "changed";
    EXPECT_EQ(wrapper->subscribedItem(11)["name"], "Old Roads") << "callers get a copy";
    // Other users' metadata that is no mod object is left out, not thrown out of the callback pump.
    for (std::uint64_t bad : {43, 44, 45}) {
        EXPECT_TRUE(wrapper->subscribedItem(bad).is_null()) << bad;
        // These ids are subscribed too, yet their names are not recognised: the lookup needs an
        // item whose metadata was kept, not just a subscribed id.
        EXPECT_FALSE(wrapper->isSubscribedItemName(std::to_string(bad))) << bad;
    }
    EXPECT_THAT(log.text(), HasSubstr("[error] Steam: Metadata of workshop item 43 is not valid JSON"));
    EXPECT_THAT(log.text(), HasSubstr("[error] Steam: Metadata of workshop item 44 is array"));
    EXPECT_THAT(log.text(), HasSubstr("[info] Steam: Fetched 2 subscribed items metadata"));
}

TEST_F(SteamWrapperTest, QueryAnswerReadsEveryRowThenReleasesTheQuery)
{
    store.answers.subscribed = {11, 42};
    store.answers.queryRows = {row(11, "{}"), row(42, "{}")};
    wrapper->start(true);
    platform::StoreCall call = store.lastHandle();
    store.clearCalls();
    // Names query 1 while completing call 2. The wrapper must read the rows through the query
    // handle, not through the call handle.
    store.completeCall(call, platform::UgcQueryCompleted{1, platform::storeResultOk, 2});
    store.runCallbacks();
    // Rows are read by index, 0 and then 1, and the release comes last because the handle is
    // needed for each of those reads. getSteamId follows each metadata read to work out the owner
    // flag.
    EXPECT_THAT(store.calls(),
                ElementsAre("runCallbacks()", "getQueryUgcResult(1, 0)", "getQueryUgcMetadata(1, 0, 1000000)",
                            "getSteamId()", "getQueryUgcResult(1, 1)", "getQueryUgcMetadata(1, 1, 1000000)",
                            "getSteamId()", "releaseQueryUgcRequest(1)"));
}

// A query can fail in transfer or by a result code, and each way has its own log line. In neither
// case may the row that the client holds be read into the wrapper.
TEST_F(SteamWrapperTest, FailedQueryIsLoggedAndKeepsNothing)
{
    struct Case
    {
        const char* what;
        int result;
        bool ioFailure;
        const char* logged;
    };
    const Case cases[] = {
        {"no connection", platform::storeResultOk, true,
         "[error] Steam: Unable to connect to Steam. Check your internet connection."},
        {"refused", 2, false, "[error] Steam: Unable to fetch subscribed mods. API call result: 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingStoreClient client;
        client.answers.subscribed = {11};
        // A valid row is ready in both cases, so a null item afterwards shows that the failure
        // stopped the reading.
        client.answers.queryRows = {row(11, "{}")};
        SteamWrapper fresh(client);
        LogCapture caseLog;
        fresh.start(true);
        client.completeCall(client.lastHandle(), platform::UgcQueryCompleted{1, c.result, 1}, c.ioFailure);
        client.runCallbacks();
        EXPECT_THAT(caseLog.text(), HasSubstr(c.logged));
        EXPECT_TRUE(fresh.subscribedItem(11).is_null());
    }
}

// The store reports a set of flags that can overlap, and the wrapper reduces it to one state by
// priority. A running download wins over a pending one, a pending one wins over installed, and
// needsUpdate alone counts for nothing: itemNeedsUpdate with itemSubscribed gives none.
TEST_F(SteamWrapperTest, ItemStateFollowsTheStoreFlagsInOrder)
{
    using platform::itemDownloading, platform::itemInstalled, platform::itemNeedsUpdate,
        platform::itemDownloadPending, platform::itemSubscribed;
    const std::pair<std::uint32_t, WorkshopItemState> cases[] = {
        {itemDownloading | itemInstalled | itemNeedsUpdate, WorkshopItemState::updatingInstalled},
        {itemDownloading | itemDownloadPending, WorkshopItemState::downloading},
        {itemDownloadPending | itemInstalled | itemNeedsUpdate, WorkshopItemState::downloadPending},
        {itemInstalled | itemNeedsUpdate | itemSubscribed, WorkshopItemState::installedNeedsUpdate},
        {itemInstalled | itemSubscribed, WorkshopItemState::installed},
        {itemNeedsUpdate | itemSubscribed, WorkshopItemState::none},
        {0, WorkshopItemState::none},
    };
    for (const auto& [flags, state] : cases)
        EXPECT_EQ(Kelvane::workshopItemState(flags), state) << flags;
}

// The folder is given out only when the reduced state is installed or installedNeedsUpdate. An
// item that is downloading gets an empty string even if its installed flag is set, since its files
// may be changing at that time.
TEST_F(SteamWrapperTest, InstallFolderOnlyForInstalledItems)
{
    const std::pair<std::uint32_t, bool> cases[] = {
        {platform::itemInstalled, true},        {platform::itemInstalled | platform::itemNeedsUpdate, true},
        {platform::itemDownloading, false},     {platform::itemDownloading | platform::itemInstalled, false},
        {platform::itemDownloadPending, false}, {platform::itemSubscribed, false},
    };
    for (const auto& [flags, hasFolder] : cases) {
        SCOPED_TRACE(flags);
        RecordingStoreClient client;
        client.answers.subscribed = {12};
        client.answers.itemStates[12] = flags;
        // Set for each combination of flags, so an empty answer is the wrapper's decision and not
        // the client's.
        client.answers.installFolders[12] = "/workshop/content/12";
        SteamWrapper fresh(client);
        fresh.start(true);
        // From here on only the lookups are recorded. They use the states read during start, so no
        // getItemState call appears, and item 13, which is not subscribed, causes no call at all.
        client.clearCalls();
        EXPECT_EQ(fresh.getItemInstallFolder(12), hasFolder ? "/workshop/content/12" : "");
        EXPECT_EQ(fresh.getItemInstallFolder(13), "");
        if (hasFolder)
            EXPECT_THAT(client.calls(), ElementsAre("getItemInstallInfo(12, 10000)"));
        else
            EXPECT_TRUE(client.calls().empty());
    }
    store.answers.subscribed = {12};
    store.answers.itemStates[12] = platform::itemInstalled;
    // The item is installed but the store refuses the read. The path it holds must not come
    // through, and the result is empty as for an item without a folder.
    store.answers.refused = {"getItemInstallInfo"};
    store.answers.installFolders[12] = "/stale";
    wrapper->start(true);
    EXPECT_EQ(wrapper->getItemInstallFolder(12), "");
}

// Progress is read only for items with a download running, including one that updates an installed
// item. Item 3 is installed and idle, so it is not asked for although the client has numbers for
// it.
TEST_F(SteamWrapperTest, DownloadProgressOfDownloadingItems)
{
    store.answers.subscribed = {1, 2, 3, 4};
    store.answers.itemStates = {{1, platform::itemDownloading},
                                {2, platform::itemDownloading | platform::itemInstalled},
                                {3, platform::itemInstalled},
                                {4, platform::itemDownloading}};
    store.answers.downloads = {{1, {30, 120}}, {2, {0, 0}}, {3, {5, 10}}, {4, {9, 10}}};
    wrapper->start(true);
    store.clearCalls();

    wrapper->updateDownloadProgress();
    EXPECT_THAT(store.calls(),
                ElementsAre("getItemDownloadInfo(1)", "getItemDownloadInfo(2)", "getItemDownloadInfo(4)"));
    // Item 1 gives 30 / 120 = 0.25 and item 4 gives 9 / 10 = 0.9. Item 2 has a total of 0, which
    // must become 0.0 and not the result of dividing by zero.
    EXPECT_EQ(wrapper->downloadProgress(), (std::map<std::uint64_t, double>{{1, 0.25}, {2, 0.0}, {4, 0.9}}));

    // A read the store does not answer keeps the last fraction.
    store.answers.downloads[1] = {60, 120};
    // Item 1 moves on to 60 / 120 = 0.5, while item 4 no longer gets an answer and stays at 0.9.
    store.answers.downloads.erase(4);
    wrapper->updateDownloadProgress();
    EXPECT_EQ(wrapper->downloadProgress().at(1), 0.5);
    EXPECT_EQ(wrapper->downloadProgress().at(4), 0.9);
}

// A name counts when it consists of digits only and its number is a known item. It is compared by
// value, so "007" matches item 7, while a sign, a space or trailing letters rule it out. The
// 23-digit name does not fit into 64 bits and must be rejected, not wrapped to some other id.
TEST_F(SteamWrapperTest, SubscribedItemNamesAreDigitsOfAKnownItem)
{
    store.answers.subscribed = {12, 7};
    startWith({row(12, "{}"), row(7, "{}")});
    const std::pair<const char*, bool> cases[] = {
        {"12", true},
        {"7", true},
        {"007", true},
        {"12a", false},
        {"a12", false},
        {"13", false},
        {"", false},
        {"-12", false},
        {" 12", false},
        {"1.2", false},
        {"99999999999999999999999", false},
    };
    for (const auto& [name, subscribed] : cases)
        EXPECT_EQ(wrapper->isSubscribedItemName(name), subscribed) << '"' << name << '"';
}

// Follows a mod without an id through both steps: createItem obtains an id from the store, then
// updateWorkshopItem writes that id into the mod and submits its texts and files.
TEST_F(SteamWrapperTest, PublishingANewModUsesTheCreatedItem)
{
    writeTestFile("mods/roads/mod.json", "{}");
    writeTestFile("mods/roads/thumb.png", "png");
    json mod = {{"name", "Old Roads"}, {"description", "Paths between towns"}, {"thumbnail", "thumb.png"}};
    wrapper->start(true);
    store.clearCalls();

    ASSERT_TRUE(wrapper->createItem());
    // start used handles 1 and 2, so the creation is call 3, the update below is handle 4 and its
    // submission is call 5.
    EXPECT_THAT(store.calls(), ElementsAre("getAppId()", "createItem(480, 0)", "registerCallResult(3)"));
    EXPECT_TRUE(wrapper->isCreatingItem());
    // The creation stays pending until this answer is pumped. Only then are the id and the legal
    // agreement flag taken over and isCreatingItem turns false.
    store.completeCall(3, platform::CreateItemResult{platform::storeResultOk, 5550123, true});
    store.runCallbacks();
    EXPECT_FALSE(wrapper->isCreatingItem());
    EXPECT_EQ(wrapper->createdItemId, 5550123u);
    EXPECT_TRUE(wrapper->legalAgreementNeeded);
    EXPECT_THAT(log.text(),
                HasSubstr("[info] Steam: Created mod in Steam. Publish id 5550123, require legal true"));
    store.clearCalls();

    ASSERT_TRUE(wrapper->updateWorkshopItem(mod, "mods/roads"));

    EXPECT_EQ(mod["steam_publish_id"], 5550123u);
    EXPECT_TRUE(mod["steam_publish_id"].is_number_unsigned());
    EXPECT_EQ(wrapper->updateHandle, 4u);
    // mod.dump() is evaluated after the update, so the expected metadata contains the new id. This
    // requires the id to be written into the mod before the metadata is sent.
    EXPECT_THAT(store.calls(),
                ElementsAre("getAppId()", "startItemUpdate(480, 5550123)", "setItemTitle(4, Old Roads)",
                            "setItemDescription(4, Paths between towns)", "setItemContent(4, mods/roads)",
                            "setItemMetadata(4, " + mod.dump() + ")",
                            "setItemPreview(4, mods/roads/thumb.png)", "submitItemUpdate(4, )",
                            "registerCallResult(5)"));
    for (const char* line : {"Item title set.", "Item description set.", "Item content set.",
                             "Item metadata set.", "Item preview set."})
        EXPECT_THAT(log.text(), HasSubstr(std::string("[info] Steam workshop: ") + line));
}

TEST_F(SteamWrapperTest, PublishingAnExistingItemKeepsItsId)
{
    writeTestFile("mods/roads/mod.json", "{}");
    json mod = {{"name", "Old Roads"}, {"steam_publish_id", 808}};
    wrapper->start(true);
    // A leftover id from an earlier creation must not displace the mod's own id. createdItemId is
    // only the fallback for a mod that has none.
    wrapper->createdItemId = 999;
    store.clearCalls();
    ASSERT_TRUE(wrapper->updateWorkshopItem(mod, "mods/roads"));
    // Entry 0 is getAppId(), so the update is entry 1.
    EXPECT_EQ(store.calls().at(1), "startItemUpdate(480, 808)");
    EXPECT_EQ(mod["steam_publish_id"], 808u);
    EXPECT_THAT(store.calls(), Not(testing::Contains(testing::StartsWith("setItemPreview"))));
}

// A bad folder or thumbnail costs only that part of the update: an error is logged, the title and
// metadata still go out and the update is submitted. The first two cases have the same input and
// check one of its two log lines each.
TEST_F(SteamWrapperTest, MissingFolderOrThumbnailStillSubmitsTheTexts)
{
    // This file exists, and from mods/roads the path ../../outside.png leads to it. The refusal
    // below is therefore about its location and not about a missing file.
    writeTestFile("outside.png", "png");
    writeTestFile("mods/roads/mod.json", "{}");
    struct Case
    {
        const char* folder;
        const char* thumbnail;
        const char* logged;
    };
    const Case cases[] = {
        {"mods/gone", "thumb.png",
         "Steam workshop: Unable to set content directory, path mods/gone is incorrect."},
        {"mods/gone", "thumb.png",
         "Steam workshop: Unable to set thumbnail, path mods/gone/thumb.png appears invalid."},
        {"mods/roads", "missing.png",
         "Steam workshop: Unable to set thumbnail, path mods/roads/missing.png appears invalid."},
        // A thumbnail must not publish a file from outside the mod folder.
        {"mods/roads", "../../outside.png",
         "Steam workshop: Unable to set thumbnail, path mods/roads/../../outside.png appears invalid."},
        {"mods/roads", "/etc/hostname",
         "Steam workshop: Unable to set thumbnail, path mods/roads//etc/hostname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        RecordingStoreClient client;
        SteamWrapper fresh(client);
        fresh.start(true);
        client.clearCalls();
        LogCapture caseLog;
        json mod = {
            {"name", "Old Roads"}, {"description", "d"}, {"thumbnail", c.thumbnail}, {"steam_publish_id", 5}};

        EXPECT_TRUE(fresh.updateWorkshopItem(mod, c.folder));

        EXPECT_THAT(caseLog.text(), HasSubstr(std::string("[error] ") + c.logged));
        EXPECT_THAT(client.calls(), testing::Contains("setItemTitle(3, Old Roads)"));
        EXPECT_THAT(client.calls(), testing::Contains(testing::StartsWith("setItemMetadata(3, ")));
        EXPECT_THAT(client.calls(), Not(testing::Contains(testing::StartsWith("setItemPreview"))));
        // The last entry is the registration for the answer, so the submission is the one before
        // it.
        EXPECT_EQ(client.calls().at(client.calls().size() - 2), "submitItemUpdate(3, )");
    }
}

// A store that refuses one step must not stop the rest: the step is logged as an error, the
// submission still happens and the method returns true.
TEST_F(SteamWrapperTest, RefusedUpdateStepsAreLogged)
{
    writeTestFile("mods/roads/thumb.png", "png");
    const std::pair<const char*, const char*> cases[] = {
        {"setItemTitle", "Unable to set item title."},
        {"setItemDescription", "Unable to set item description."},
        {"setItemContent", "Unable to set item content."},
        {"setItemMetadata", "Unable to set item metadata."},
        {"setItemPreview", "Unable to set item preview."},
    };
    for (const auto& [refused, logged] : cases) {
        SCOPED_TRACE(refused);
        RecordingStoreClient client;
        client.answers.refused = {refused};
        SteamWrapper fresh(client);
        fresh.start(true);
        LogCapture caseLog;
        // There is no description here, yet the refused setItemDescription has to be logged, so
        // that step runs for a mod without one too.
        json mod = {{"name", "n"}, {"thumbnail", "thumb.png"}, {"steam_publish_id", 5}};
        EXPECT_TRUE(fresh.updateWorkshopItem(mod, "mods/roads"));
        EXPECT_THAT(caseLog.text(), HasSubstr(std::string("[error] Steam workshop: ") + logged));
        EXPECT_THAT(client.calls(), testing::Contains("submitItemUpdate(3, )"));
    }
}

// An id is usable only as a positive whole number; text, zero, negative and fractional values are
// refused. No item was created in this test, so createdItemId is 0 and cannot stand in for a
// missing id.
TEST_F(SteamWrapperTest, ModWithoutAUsableItemIdIsNotPublished)
{
    wrapper->start(true);
    const json mods[] = {
        {{"name", "never created"}},
        {{"name", "zero"}, {"steam_publish_id", 0}},
        {{"name", "text id"}, {"steam_publish_id", "808"}},
        {{"name", "negative"}, {"steam_publish_id", -808}},
        {{"name", "fraction"}, {"steam_publish_id", 8.5}},
        json::array({"not", "a", "mod"}),
    };
    for (const json& original : mods) {
        SCOPED_TRACE(original.dump());
        store.clearCalls();
        LogCapture caseLog;
        json mod = original;
        EXPECT_FALSE(wrapper->updateWorkshopItem(mod, "mods/roads"));
        EXPECT_EQ(mod, original) << "no id 0 is written, which would block creating the item later";
        // The refusal comes before the first store call, so no update is left open in the store.
        EXPECT_TRUE(store.calls().empty());
        EXPECT_THAT(caseLog.text(), HasSubstr("[error] Steam workshop: Unable to update"));
    }
}

// Calls the two answer handlers directly, without a pending call. Creation answers are only
// logged, while update answers also produce a notice. The second argument reports a failed
// transfer and takes precedence over an ok result code.
TEST_F(SteamWrapperTest, AnswersToCreateAndUpdateAreLoggedAndShown)
{
    struct Case
    {
        const char* what;
        std::function<void(SteamWrapper&)> answer;
        const char* logged;
        std::vector<std::string> shown;
    };
    const std::string connection = "Steam: Unable to connect to Steam. Check your internet connection.";
    const std::string refusedUpdate = "Steam: Unable to update mod in Steam. API call result: 9\n\nSee "
                                      "documentation for more info, and try "
                                      "clearing 'steam_publish_id' property in mod.json before trying again.";
    const Case cases[] = {
        {"created, no connection",
         [](auto& w) {
             w.onItemCreated({platform::storeResultOk, 5, false}, true);
         },
         "[error] Steam: Unable to connect to Steam. Check your internet connection.",
         {}},
        {"creation refused",
         [](auto& w) {
             w.onItemCreated({15, 5, false}, false);
         },
         "[error] Steam: Unable to create mod in Steam. API call result: 15",
         {}},
        {"updated, legal agreement",
         [](auto& w) {
             w.onItemUpdated({platform::storeResultOk, true}, false);
         },
         "[info] Steam: Updated mod in Steam. Require legal true",
         {"You need to agree to accept Steam Legal Agreement regarding Workshop."}},
        {"updated",
         [](auto& w) {
             w.onItemUpdated({platform::storeResultOk, false}, false);
         },
         "[info] Steam: Updated mod in Steam. Require legal false",
         {"Mod updated successfully."}},
        {"update refused",
         [](auto& w) {
             w.onItemUpdated({9, true}, false);
         },
         "[error] Steam: Unable to update mod",
         {refusedUpdate}},
        {"updated, no connection",
         [](auto& w) {
             w.onItemUpdated({platform::storeResultOk, true}, true);
         },
         "[error] Steam: Unable to connect to Steam.",
         {connection}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notices.clear();
        // Reset for each case, because the wrapper and the notices are shared by the whole loop
        // and one case must not satisfy or spoil the next.
        wrapper->createdItemId = 0;
        wrapper->legalAgreementNeeded = false;
        LogCapture caseLog;
        c.answer(*wrapper);
        EXPECT_THAT(caseLog.text(), HasSubstr(c.logged));
        EXPECT_EQ(notices, c.shown);
        EXPECT_EQ(wrapper->createdItemId, 0u) << "only a created item sets the id";
    }
    // The flag is reset in each round, so this looks at the last case: its answer carries a true
    // agreement flag, but the transfer failed and the flag is not taken over.
    EXPECT_FALSE(wrapper->legalAgreementNeeded) << "failures leave the flag alone";
}

// A second createItem gives up the wait for the first. Only the answer to the newer call may set
// the id; the late one with 1111 is ignored and the creation still counts as running.
TEST_F(SteamWrapperTest, ANewCallReplacesThePendingOneOfItsKind)
{
    wrapper->start(true);
    ASSERT_TRUE(wrapper->createItem());
    platform::StoreCall first = store.lastHandle();
    ASSERT_TRUE(wrapper->createItem());
    platform::StoreCall second = store.lastHandle();
    EXPECT_FALSE(store.awaitsResult(first));

    store.completeCall(first, platform::CreateItemResult{platform::storeResultOk, 1111, false});
    store.runCallbacks();
    EXPECT_EQ(wrapper->createdItemId, 0u) << "the abandoned call's answer is not taken";
    EXPECT_TRUE(wrapper->isCreatingItem());
    store.completeCall(second, platform::CreateItemResult{platform::storeResultOk, 2222, false});
    store.runCallbacks();
    EXPECT_EQ(wrapper->createdItemId, 2222u);
}

// Shutdown has to withdraw its result handlers before it stops the client, so that an answer
// arriving later finds no listener. The query and the creation are both left pending to show this.
TEST_F(SteamWrapperTest, ShutdownDropsPendingAnswersAndStopsTheClient)
{
    store.answers.subscribed = {11};
    store.answers.queryRows = {row(11, "{}")};
    wrapper->start(true);
    platform::StoreCall query = store.lastHandle();
    wrapper->createItem();
    platform::StoreCall created = store.lastHandle();
    store.clearCalls();

    wrapper->shutdown();

    EXPECT_THAT(store.calls(),
                ElementsAre("unregisterCallResult(" + std::to_string(created) + ")",
                            "unregisterCallResult(" + std::to_string(query) + ")", "shutdown()"));
    EXPECT_FALSE(wrapper->initialised);
    store.completeCall(query, platform::UgcQueryCompleted{1, platform::storeResultOk, 1});
    store.runCallbacks();
    EXPECT_TRUE(wrapper->subscribedItem(11).is_null());
    EXPECT_FALSE(wrapper->createItem());
}

// init succeeds but the workshop interface is not available. initialised stays true, so the
// workshop operations must also check for the interface, and they then neither ask for subscribed
// items nor start an update.
TEST_F(SteamWrapperTest, StoreWithoutTheWorkshopInterfacesCountsAsNotRunning)
{
    store.answers.missingInterfaces = {platform::ugcInterfaceVersion};
    store.answers.subscribed = {11};
    wrapper->start(true);
    EXPECT_TRUE(wrapper->initialised);
    EXPECT_THAT(store.calls(), Not(testing::Contains("getNumSubscribedItems()")));
    json mod = {{"steam_publish_id", 5}};
    EXPECT_FALSE(wrapper->updateWorkshopItem(mod, "mods/roads"));
}
