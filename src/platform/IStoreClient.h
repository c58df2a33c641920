#pragma once
// What the game asks of the store client, and nothing more: start-up, the callback pump and shut-down,
// the store's interfaces looked up by version, the workshop, the user, statistics, achievements and
// leaderboards. Answers to store calls arrive later, only inside runCallbacks() on the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// Handle of a store call whose answer comes later. Every handle is 0 when no call was made.
using StoreCall = std::uint64_t;
using PublishedFileId = std::uint64_t;
using UgcQueryHandle = std::uint64_t;
using UgcUpdateHandle = std::uint64_t;
using LeaderboardHandle = std::uint64_t;
using StoreUser = std::int32_t;

constexpr int storeResultOk = 1;

// The interface versions the game is built against.
inline constexpr const char* ugcInterfaceVersion = "STEAMUGC_INTERFACE_VERSION015";
inline constexpr const char* userInterfaceVersion = "SteamUser021";
inline constexpr const char* friendsInterfaceVersion = "SteamFriends017";
inline constexpr const char* utilsInterfaceVersion = "SteamUtils010";
inline constexpr const char* userStatsInterfaceVersion = "STEAMUSERSTATS_INTERFACE_VERSION012";

// Bits of getItemState().
enum ItemStateFlags : std::uint32_t {
    itemSubscribed = 1,
    itemInstalled = 4,
    itemNeedsUpdate = 8,
    itemDownloading = 16,
    itemDownloadPending = 32,
};

// Ids of the callbacks the game registers for; each carries the game id and a result code.
enum StoreCallbackId : int {
    userStatsReceivedId = 1101,
    userStatsStoredId = 1102,
    userAchievementStoredId = 1103,
    globalStatsReceivedId = 1112,
};

struct StoreCallbackData
{
    std::uint64_t gameId = 0;
    int result = 0;
};

struct CreateItemResult
{
    int result = 0;
    PublishedFileId publishedFileId = 0;
    bool userNeedsToAcceptAgreement = false;
};

struct SubmitItemUpdateResult
{
    int result = 0;
    bool userNeedsToAcceptAgreement = false;
};

struct UgcQueryCompleted
{
    UgcQueryHandle query = 0;
    int result = 0;
    std::uint32_t resultCount = 0;
};

struct LeaderboardFindResult
{
    LeaderboardHandle leaderboard = 0;
    bool found = false;
};

struct LeaderboardScoreUploaded
{
    bool success = false;
    int globalRankNew = 0;
    int globalRankPrevious = 0;
};

using StoreCallResult = std::variant<CreateItemResult, SubmitItemUpdateResult, UgcQueryCompleted,
                                     LeaderboardFindResult, LeaderboardScoreUploaded>;
using CallResultHandler = std::function<void(const StoreCallResult& result, bool ioFailure)>;
using CallbackHandler = std::function<void(const StoreCallbackData& data)>;

// One result row of a details query.
struct UgcDetails
{
    PublishedFileId publishedFileId = 0;
    int result = 0;
    std::uint64_t owner = 0;
};

enum class LeaderboardUploadMethod { keepBest = 1, forceUpdate = 2 };

// Which of the store's interfaces exist for the current user.
struct StoreInterfaces
{
    bool ugc = false;
    bool user = false;
    bool friends = false;
    bool utils = false;
    bool userStats = false;
};

class IStoreClient
{
  public:
    virtual ~IStoreClient() = default;

    // True when the client started.
    virtual bool init() = 0;
    virtual void runCallbacks() = 0;
    virtual void shutdown() = 0;

    virtual StoreUser getHSteamUser() = 0;
    // Whether the interface of `version` exists; the utilities are asked for with user 0.
    virtual bool findOrCreateUserInterface(StoreUser user, const std::string& version) = 0;
    // The five interfaces looked up once and kept until the next init() or shutdown().
    const StoreInterfaces& interfaces();

    // Callbacks reach every handler registered for their id. A call result reaches the one handler
    // registered for its call, once; the handler is forgotten then.
    virtual int registerCallback(int callbackId, CallbackHandler handler) = 0;
    virtual void unregisterCallback(int registration) = 0;
    virtual void registerCallResult(StoreCall call, CallResultHandler handler) = 0;
    virtual void unregisterCallResult(StoreCall call) = 0;

    // Workshop.
    virtual std::uint32_t getNumSubscribedItems() = 0;
    virtual std::uint32_t getSubscribedItems(std::vector<PublishedFileId>& ids, std::uint32_t maxEntries) = 0;
    virtual UgcQueryHandle createQueryUgcDetailsRequest(const std::vector<PublishedFileId>& ids) = 0;
    virtual bool setReturnMetadata(UgcQueryHandle query, bool returnMetadata) = 0;
    virtual StoreCall sendQueryUgcRequest(UgcQueryHandle query) = 0;
    virtual bool getQueryUgcResult(UgcQueryHandle query, std::uint32_t index, UgcDetails& details) = 0;
    // At most bufferSize - 1 bytes, as a buffer of that size with its terminating zero would hold.
    virtual bool getQueryUgcMetadata(UgcQueryHandle query, std::uint32_t index, std::string& metadata,
                                     std::uint32_t bufferSize) = 0;
    virtual bool releaseQueryUgcRequest(UgcQueryHandle query) = 0;
    virtual std::uint32_t getItemState(PublishedFileId id) = 0;
    virtual bool getItemDownloadInfo(PublishedFileId id, std::uint64_t& downloaded, std::uint64_t& total) = 0;
    virtual bool getItemInstallInfo(PublishedFileId id, std::uint64_t& sizeOnDisk, std::string& folder,
                                    std::uint32_t folderSize, std::uint32_t& timestamp) = 0;
    virtual StoreCall createItem(std::uint32_t appId, int fileType) = 0;
    virtual UgcUpdateHandle startItemUpdate(std::uint32_t appId, PublishedFileId id) = 0;
    virtual bool setItemTitle(UgcUpdateHandle update, const std::string& title) = 0;
    virtual bool setItemDescription(UgcUpdateHandle update, const std::string& description) = 0;
    virtual bool setItemContent(UgcUpdateHandle update, const std::string& folder) = 0;
    virtual bool setItemMetadata(UgcUpdateHandle update, const std::string& metadata) = 0;
    virtual bool setItemPreview(UgcUpdateHandle update, const std::string& file) = 0;
    virtual StoreCall submitItemUpdate(UgcUpdateHandle update, const std::string& changeNote) = 0;

    // User and utilities.
    virtual bool loggedOn() = 0;
    virtual std::uint64_t getSteamId() = 0;
    virtual std::uint32_t getAppId() = 0;

    // Statistics, achievements and leaderboards of the current user.
    virtual bool requestCurrentStats() = 0;
    virtual bool getStat(const std::string& name, std::int32_t& value) = 0;
    virtual bool setStat(const std::string& name, std::int32_t value) = 0;
    virtual bool setAchievement(const std::string& name) = 0;
    virtual bool storeStats() = 0;
    virtual StoreCall findLeaderboard(const std::string& name) = 0;
    virtual StoreCall uploadLeaderboardScore(LeaderboardHandle board, LeaderboardUploadMethod method,
                                             std::int32_t score) = 0;

  protected:
    // Called by init() and shutdown() implementations, so the interfaces are looked up again.
    void forgetInterfaces() { cachedInterfaces.reset(); }

  private:
    std::optional<StoreInterfaces> cachedInterfaces;
};

} // namespace platform
