#pragma once
// A store client for tests: records every call as text ("setItemTitle(3, Old Roads)") in order, answers
// from `answers`, and hands scripted callbacks and call results to the registered handlers only at the
// next runCallbacks(), as the store does.

#include <map>
#include <set>
#include <utility>

#include "platform/IStoreClient.h"

namespace platform {

class RecordingStoreClient final : public IStoreClient
{
  public:
    struct QueryRow
    {
        UgcDetails details;
        std::string metadata;
    };

    struct Answers
    {
        bool starts = true;
        StoreUser user = 1;
        std::set<std::string> missingInterfaces; // by version text
        std::uint32_t appId = 480;
        bool loggedOn = true;
        std::uint64_t steamId = 76561197960265729ULL;
        std::vector<PublishedFileId> subscribed;
        std::map<PublishedFileId, std::uint32_t> itemStates;
        std::map<PublishedFileId, std::pair<std::uint64_t, std::uint64_t>> downloads; // downloaded, total
        std::map<PublishedFileId, std::string> installFolders;
        std::vector<QueryRow> queryRows;           // the rows of every details query, by index
        std::map<std::string, std::int32_t> stats; // setStat writes here too
        // Names of operations that report failure: false, or handle 0 for the calls that return one.
        std::set<std::string> refused;
    };
    Answers answers;

    // Calls recorded so far, oldest first.
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // Handles count up from 1 across all calls that return one.
    std::uint64_t lastHandle() const { return nextHandle_ - 1; }

    // Scripted answers, handed over at the next runCallbacks() in the order queued. A call result
    // whose call has no handler by then is dropped.
    void postCallback(int callbackId, const StoreCallbackData& data);
    void completeCall(StoreCall call, const StoreCallResult& result, bool ioFailure = false);

    // Whether a handler waits for the result of `call`.
    bool awaitsResult(StoreCall call) const { return callResults_.count(call) != 0; }
    std::size_t callbackHandlerCount(int callbackId) const;

    bool init() override;
    void runCallbacks() override;
    void shutdown() override;

    StoreUser getHSteamUser() override;
    bool findOrCreateUserInterface(StoreUser user, const std::string& version) override;

    int registerCallback(int callbackId, CallbackHandler handler) override;
    void unregisterCallback(int registration) override;
    void registerCallResult(StoreCall call, CallResultHandler handler) override;
    void unregisterCallResult(StoreCall call) override;

    std::uint32_t getNumSubscribedItems() override;
    std::uint32_t getSubscribedItems(std::vector<PublishedFileId>& ids, std::uint32_t maxEntries) override;
    UgcQueryHandle createQueryUgcDetailsRequest(const std::vector<PublishedFileId>& ids) override;
    bool setReturnMetadata(UgcQueryHandle query, bool returnMetadata) override;
    StoreCall sendQueryUgcRequest(UgcQueryHandle query) override;
    bool getQueryUgcResult(UgcQueryHandle query, std::uint32_t index, UgcDetails& details) override;
    bool getQueryUgcMetadata(UgcQueryHandle query, std::uint32_t index, std::string& metadata,
                             std::uint32_t bufferSize) override;
    bool releaseQueryUgcRequest(UgcQueryHandle query) override;
    std::uint32_t getItemState(PublishedFileId id) override;
    bool getItemDownloadInfo(PublishedFileId id, std::uint64_t& downloaded, std::uint64_t& total) override;
    bool getItemInstallInfo(PublishedFileId id, std::uint64_t& sizeOnDisk, std::string& folder,
                            std::uint32_t folderSize, std::uint32_t& timestamp) override;
    StoreCall createItem(std::uint32_t appId, int fileType) override;
    UgcUpdateHandle startItemUpdate(std::uint32_t appId, PublishedFileId id) override;
    bool setItemTitle(UgcUpdateHandle update, const std::string& title) override;
    bool setItemDescription(UgcUpdateHandle update, const std::string& description) override;
    bool setItemContent(UgcUpdateHandle update, const std::string& folder) override;
    bool setItemMetadata(UgcUpdateHandle update, const std::string& metadata) override;
    bool setItemPreview(UgcUpdateHandle update, const std::string& file) override;
    StoreCall submitItemUpdate(UgcUpdateHandle update, const std::string& changeNote) override;

    bool loggedOn() override;
    std::uint64_t getSteamId() override;
    std::uint32_t getAppId() override;

    bool requestCurrentStats() override;
    bool getStat(const std::string& name, std::int32_t& value) override;
    bool setStat(const std::string& name, std::int32_t value) override;
    bool setAchievement(const std::string& name) override;
    bool storeStats() override;
    StoreCall findLeaderboard(const std::string& name) override;
    StoreCall uploadLeaderboardScore(LeaderboardHandle board, LeaderboardUploadMethod method,
                                     std::int32_t score) override;

  private:
    struct Pending
    {
        bool isCallResult = false;
        int callbackId = 0;
        StoreCallbackData data;
        StoreCall call = 0;
        StoreCallResult result;
        bool ioFailure = false;
    };

    template <typename... Args> void record(const char* name, const Args&... args);
    bool accepted(const char* name) const;
    std::uint64_t handle(const char* name);
    void deliver(const Pending& pending);

    std::vector<std::string> calls_;
    std::vector<Pending> pending_;
    std::map<int, std::pair<int, CallbackHandler>> callbacks_; // registration -> id, handler
    std::map<StoreCall, CallResultHandler> callResults_;
    std::uint64_t nextHandle_ = 1;
    int nextRegistration_ = 1;
};

} // namespace platform
