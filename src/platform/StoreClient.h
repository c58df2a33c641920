#pragma once
// The store client of this build: there is none, so it never starts, every call does nothing and
// reports "not done" (false, 0 or empty), and no callback or call result is ever delivered. That is
// exactly what the store's users expect while the store is not running.

#include "platform/IStoreClient.h"

namespace platform {

class StoreClient final : public IStoreClient
{
  public:
    bool init() override;
    void runCallbacks() override {}
    void shutdown() override { forgetInterfaces(); }

    StoreUser getHSteamUser() override { return 0; }
    bool findOrCreateUserInterface(StoreUser, const std::string&) override { return false; }

    int registerCallback(int, CallbackHandler) override { return 0; }
    void unregisterCallback(int) override {}
    void registerCallResult(StoreCall, CallResultHandler) override {}
    void unregisterCallResult(StoreCall) override {}

    std::uint32_t getNumSubscribedItems() override { return 0; }
    std::uint32_t getSubscribedItems(std::vector<PublishedFileId>& ids, std::uint32_t) override;
    UgcQueryHandle createQueryUgcDetailsRequest(const std::vector<PublishedFileId>&) override { return 0; }
    bool setReturnMetadata(UgcQueryHandle, bool) override { return false; }
    StoreCall sendQueryUgcRequest(UgcQueryHandle) override { return 0; }
    bool getQueryUgcResult(UgcQueryHandle, std::uint32_t, UgcDetails& details) override;
    bool getQueryUgcMetadata(UgcQueryHandle, std::uint32_t, std::string& metadata, std::uint32_t) override;
    bool releaseQueryUgcRequest(UgcQueryHandle) override { return false; }
    std::uint32_t getItemState(PublishedFileId) override { return 0; }
    bool getItemDownloadInfo(PublishedFileId, std::uint64_t& downloaded, std::uint64_t& total) override;
    bool getItemInstallInfo(PublishedFileId, std::uint64_t& sizeOnDisk, std::string& folder, std::uint32_t,
                            std::uint32_t& timestamp) override;
    StoreCall createItem(std::uint32_t, int) override { return 0; }
    UgcUpdateHandle startItemUpdate(std::uint32_t, PublishedFileId) override { return 0; }
    bool setItemTitle(UgcUpdateHandle, const std::string&) override { return false; }
    bool setItemDescription(UgcUpdateHandle, const std::string&) override { return false; }
    bool setItemContent(UgcUpdateHandle, const std::string&) override { return false; }
    bool setItemMetadata(UgcUpdateHandle, const std::string&) override { return false; }
    bool setItemPreview(UgcUpdateHandle, const std::string&) override { return false; }
    StoreCall submitItemUpdate(UgcUpdateHandle, const std::string&) override { return 0; }

    bool loggedOn() override { return false; }
    std::uint64_t getSteamId() override { return 0; }
    std::uint32_t getAppId() override { return 0; }

    bool requestCurrentStats() override { return false; }
    bool getStat(const std::string&, std::int32_t& value) override;
    bool setStat(const std::string&, std::int32_t) override { return false; }
    bool setAchievement(const std::string&) override { return false; }
    bool storeStats() override { return false; }
    StoreCall findLeaderboard(const std::string&) override { return 0; }
    StoreCall uploadLeaderboardScore(LeaderboardHandle, LeaderboardUploadMethod, std::int32_t) override
    {
        return 0;
    }
};

// The process's store client; main thread only.
IStoreClient& storeClient();

// Puts `client` in place of the process's store client for the guard's lifetime (tests of the store's users).
class ScopedStoreClient
{
  public:
    explicit ScopedStoreClient(IStoreClient& client);
    ~ScopedStoreClient();
    ScopedStoreClient(const ScopedStoreClient&) = delete;
    ScopedStoreClient& operator=(const ScopedStoreClient&) = delete;

  private:
    IStoreClient* previous_;
};

} // namespace platform
