#pragma once
// The store client of this build: there is none, so it never runs and every operation does nothing
// and reports "not done" (false, 0 or empty), which is what the store's users expect without a store.

#include "platform/IStoreClient.h"

namespace platform {

class StoreClient final : public IStoreClient
{
  public:
    bool start() override { return false; }
    bool isRunning() const override { return false; }
    void runCallbacks() override {}
    void shutdown() override {}

    std::uint32_t appId() override { return 0; }
    bool loggedOn() override { return false; }
    std::uint64_t userId() override { return 0; }

    std::vector<PublishedId> subscribedItems() override { return {}; }
    std::uint32_t itemState(PublishedId) override { return 0; }
    bool itemDownloadInfo(PublishedId, std::uint64_t& downloaded, std::uint64_t& total) override;
    bool itemInstallFolder(PublishedId, std::string& folder) override;
    QueryHandle createDetailsQuery(const std::vector<PublishedId>&) override { return 0; }
    bool setReturnMetadata(QueryHandle, bool) override { return false; }
    StoreCall sendQuery(QueryHandle) override { return 0; }
    void releaseQuery(QueryHandle) override {}

    StoreCall createItem(std::uint32_t) override { return 0; }
    UpdateHandle startItemUpdate(std::uint32_t, PublishedId) override { return 0; }
    bool setItemTitle(UpdateHandle, const std::string&) override { return false; }
    bool setItemDescription(UpdateHandle, const std::string&) override { return false; }
    bool setItemContent(UpdateHandle, const std::string&) override { return false; }
    bool setItemMetadata(UpdateHandle, const std::string&) override { return false; }
    bool setItemPreview(UpdateHandle, const std::string&) override { return false; }
    StoreCall submitItemUpdate(UpdateHandle, const std::string&) override { return 0; }

    bool requestCurrentStats() override { return false; }
    bool getStat(const std::string&, std::int32_t& value) override;
    bool setStat(const std::string&, std::int32_t) override { return false; }
    bool setAchievement(const std::string&) override { return false; }
    bool storeStats() override { return false; }

    StoreCall findLeaderboard(const std::string&) override { return 0; }
    StoreCall uploadLeaderboardScore(LeaderboardHandle, std::int32_t) override { return 0; }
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
