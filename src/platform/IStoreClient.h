#pragma once
// What the game asks of the store client: start-up and the callback pump, the user, workshop items,
// statistics, achievements and leaderboards. Answers to store calls arrive later, only inside
// runCallbacks() on the main thread, through the handlers in `events`.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Handle of a store call whose answer comes later; 0 when no call was made.
using StoreCall = std::uint64_t;
using PublishedId = std::uint64_t;
using QueryHandle = std::uint64_t;
using UpdateHandle = std::uint64_t;
using LeaderboardHandle = std::uint64_t;

constexpr int storeResultOk = 1;

// Bits of itemState().
enum ItemStateFlags : std::uint32_t {
    itemSubscribed = 1,
    itemInstalled = 4,
    itemNeedsUpdate = 8,
    itemDownloading = 16,
    itemDownloadPending = 32,
};

struct StatsReceived
{
    std::uint64_t gameId = 0;
    int result = 0;
};

struct StatsStored
{
    std::uint64_t gameId = 0;
    int result = 0;
};

struct AchievementStored
{
    std::uint64_t gameId = 0;
};

struct GlobalStatsReceived
{
    std::uint64_t gameId = 0;
    int result = 0;
};

struct ItemCreated
{
    StoreCall call = 0;
    bool ioFailure = false;
    int result = 0;
    PublishedId id = 0;
    bool legalAgreementNeeded = false;
};

struct ItemUpdated
{
    StoreCall call = 0;
    bool ioFailure = false;
    int result = 0;
    bool legalAgreementNeeded = false;
};

struct WorkshopItemDetails
{
    PublishedId id = 0;
    std::uint64_t owner = 0;
    std::string metadata;
};

struct QueryCompleted
{
    StoreCall call = 0;
    bool ioFailure = false;
    int result = 0;
    QueryHandle query = 0;
    std::vector<WorkshopItemDetails> items;
};

struct LeaderboardFound
{
    StoreCall call = 0;
    bool ioFailure = false;
    LeaderboardHandle board = 0;
    bool found = false;
};

struct ScoreUploaded
{
    StoreCall call = 0;
    bool ioFailure = false;
    bool success = false;
    int newRank = 0;
    int previousRank = 0;
};

// Set by the store's users; an empty handler drops that kind of answer.
struct StoreEvents
{
    std::function<void(const StatsReceived&)> statsReceived;
    std::function<void(const StatsStored&)> statsStored;
    std::function<void(const AchievementStored&)> achievementStored;
    std::function<void(const GlobalStatsReceived&)> globalStatsReceived;
    std::function<void(const ItemCreated&)> itemCreated;
    std::function<void(const ItemUpdated&)> itemUpdated;
    std::function<void(const QueryCompleted&)> queryCompleted;
    std::function<void(const LeaderboardFound&)> leaderboardFound;
    std::function<void(const ScoreUploaded&)> scoreUploaded;
};

class IStoreClient
{
  public:
    virtual ~IStoreClient() = default;

    StoreEvents events;

    // Start-up, callback pump and shut-down. start() tells whether the client runs.
    virtual bool start() = 0;
    virtual bool isRunning() const = 0;
    virtual void runCallbacks() = 0;
    virtual void shutdown() = 0;

    virtual std::uint32_t appId() = 0;
    virtual bool loggedOn() = 0;
    virtual std::uint64_t userId() = 0;

    // Workshop: subscribed items and their state.
    virtual std::vector<PublishedId> subscribedItems() = 0;
    virtual std::uint32_t itemState(PublishedId id) = 0;
    virtual bool itemDownloadInfo(PublishedId id, std::uint64_t& downloaded, std::uint64_t& total) = 0;
    virtual bool itemInstallFolder(PublishedId id, std::string& folder) = 0;
    virtual QueryHandle createDetailsQuery(const std::vector<PublishedId>& ids) = 0;
    virtual bool setReturnMetadata(QueryHandle query, bool returnMetadata) = 0;
    virtual StoreCall sendQuery(QueryHandle query) = 0;
    virtual void releaseQuery(QueryHandle query) = 0;

    // Workshop: publishing. The set* calls tell whether the store accepted the value.
    virtual StoreCall createItem(std::uint32_t appId) = 0;
    virtual UpdateHandle startItemUpdate(std::uint32_t appId, PublishedId id) = 0;
    virtual bool setItemTitle(UpdateHandle update, const std::string& title) = 0;
    virtual bool setItemDescription(UpdateHandle update, const std::string& description) = 0;
    virtual bool setItemContent(UpdateHandle update, const std::string& folder) = 0;
    virtual bool setItemMetadata(UpdateHandle update, const std::string& metadata) = 0;
    virtual bool setItemPreview(UpdateHandle update, const std::string& file) = 0;
    virtual StoreCall submitItemUpdate(UpdateHandle update, const std::string& changeNote) = 0;

    // Statistics and achievements of the current user.
    virtual bool requestCurrentStats() = 0;
    virtual bool getStat(const std::string& name, std::int32_t& value) = 0;
    virtual bool setStat(const std::string& name, std::int32_t value) = 0;
    virtual bool setAchievement(const std::string& name) = 0;
    virtual bool storeStats() = 0;

    // Leaderboards; the upload keeps the user's best score.
    virtual StoreCall findLeaderboard(const std::string& name) = 0;
    virtual StoreCall uploadLeaderboardScore(LeaderboardHandle board, std::int32_t score) = 0;
};

} // namespace platform
