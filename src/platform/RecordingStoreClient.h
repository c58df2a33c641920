#pragma once
// A store client for tests: records every call as text ("setItemTitle(2, My mod)") in order, answers
// from `answers`, and hands queued results to `events` at the next runCallbacks(), as the store does.

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "platform/IStoreClient.h"

namespace platform {

class RecordingStoreClient final : public IStoreClient
{
  public:
    struct Answers
    {
        bool starts = true;
        std::uint32_t appId = 480;
        bool loggedOn = true;
        std::uint64_t userId = 76561197960265729ULL;
        std::vector<PublishedId> subscribed;
        std::map<PublishedId, std::uint32_t> itemStates;
        std::map<PublishedId, std::pair<std::uint64_t, std::uint64_t>> downloads; // downloaded, total
        std::map<PublishedId, std::string> installFolders;
        std::map<std::string, std::int32_t> stats; // setStat writes here too
        // Names of operations that report failure: false, or handle 0 for the calls that return one.
        std::set<std::string> refused;
    };
    Answers answers;

    // Calls recorded so far, oldest first; runCallbacks() is recorded as well.
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // Handles count up from 1 across all calls that return one.
    StoreCall lastHandle() const { return nextHandle_ - 1; }

    // Results handed over at the next runCallbacks(), in the order queued.
    void queue(const StatsReceived& result);
    void queue(const StatsStored& result);
    void queue(const AchievementStored& result);
    void queue(const GlobalStatsReceived& result);
    void queue(const ItemCreated& result);
    void queue(const ItemUpdated& result);
    void queue(const QueryCompleted& result);
    void queue(const LeaderboardFound& result);
    void queue(const ScoreUploaded& result);

    bool start() override;
    bool isRunning() const override { return running_; }
    void runCallbacks() override;
    void shutdown() override;

    std::uint32_t appId() override;
    bool loggedOn() override;
    std::uint64_t userId() override;

    std::vector<PublishedId> subscribedItems() override;
    std::uint32_t itemState(PublishedId id) override;
    bool itemDownloadInfo(PublishedId id, std::uint64_t& downloaded, std::uint64_t& total) override;
    bool itemInstallFolder(PublishedId id, std::string& folder) override;
    QueryHandle createDetailsQuery(const std::vector<PublishedId>& ids) override;
    bool setReturnMetadata(QueryHandle query, bool returnMetadata) override;
    StoreCall sendQuery(QueryHandle query) override;
    void releaseQuery(QueryHandle query) override;

    StoreCall createItem(std::uint32_t appId) override;
    UpdateHandle startItemUpdate(std::uint32_t appId, PublishedId id) override;
    bool setItemTitle(UpdateHandle update, const std::string& title) override;
    bool setItemDescription(UpdateHandle update, const std::string& description) override;
    bool setItemContent(UpdateHandle update, const std::string& folder) override;
    bool setItemMetadata(UpdateHandle update, const std::string& metadata) override;
    bool setItemPreview(UpdateHandle update, const std::string& file) override;
    StoreCall submitItemUpdate(UpdateHandle update, const std::string& changeNote) override;

    bool requestCurrentStats() override;
    bool getStat(const std::string& name, std::int32_t& value) override;
    bool setStat(const std::string& name, std::int32_t value) override;
    bool setAchievement(const std::string& name) override;
    bool storeStats() override;

    StoreCall findLeaderboard(const std::string& name) override;
    StoreCall uploadLeaderboardScore(LeaderboardHandle board, std::int32_t score) override;

  private:
    template <typename... Args> void record(const char* name, const Args&... args);
    bool accepted(const char* name) const;
    std::uint64_t handle(const char* name);
    template <typename Result>
    void push(std::function<void(const Result&)> StoreEvents::*handler, const Result& result);

    std::vector<std::string> calls_;
    std::vector<std::function<void()>> pending_;
    std::uint64_t nextHandle_ = 1;
    bool running_ = false;
};

} // namespace platform
