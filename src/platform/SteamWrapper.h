#pragma once
// The game's side of the store: whether the store client started, publishing a mod folder as a
// workshop item, and what is known of the workshop items the user subscribed to (metadata, state,
// download progress, install folder). Mod loading and the mods screen reach the workshop only here.
// Main thread only: answers arrive inside the store client's runCallbacks().

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/IStoreClient.h"

namespace Kelvane {

enum class WorkshopItemState : int {
    none = 0,
    downloading = 1,
    updatingInstalled = 2, // downloading over an installed copy
    downloadPending = 3,
    installed = 4,
    installedNeedsUpdate = 5,
};

WorkshopItemState workshopItemState(std::uint32_t storeFlags);

class SteamWrapper
{
  public:
    static constexpr std::uint32_t metadataBufferSize = 1000000;
    static constexpr std::uint32_t installFolderBufferSize = 10000;

    // Notices meant for the player; the game hands them to its toast list.
    using NoticeSink = std::function<void(const std::string& text)>;

    static SteamWrapper& instance();

    // `client` must outlive the wrapper.
    explicit SteamWrapper(platform::IStoreClient& client);
    ~SteamWrapper();
    SteamWrapper(const SteamWrapper&) = delete;
    SteamWrapper& operator=(const SteamWrapper&) = delete;

    bool started = false;
    bool initialised = false;
    std::uint64_t createdItemId = 0;
    bool legalAgreementNeeded = false;
    platform::UgcUpdateHandle updateHandle = 0;
    // Milliseconds since the screens last refreshed the download progress.
    int pollTimer = 0;

    void setNoticeSink(NoticeSink sink) { noticeSink = std::move(sink); }

    // The loading screen's start of the store: once per run.
    void start(bool logging);
    // At exit: pending answers are dropped and the client shut down.
    void shutdown();

    void fetchSubscribedItems(bool logging);
    void updateItemStates();
    void updateDownloadProgress();
    std::string getItemInstallFolder(std::uint64_t publishedId);
    bool isSubscribedItemName(const std::string& text) const;
    nlohmann::json subscribedItem(std::uint64_t publishedId) const;

    // The mods screen's first publish of a mod: clears the created item id and asks the store for a
    // new item. False while the store does not run or refuses the call.
    bool createItem();
    // True while the created item has not been answered yet.
    bool isCreatingItem() const { return itemCreated.call != 0; }
    // True while a submitted update has not been answered yet.
    bool isUpdatingItem() const { return itemUpdated.call != 0; }
    // Writes the item id into `mod` as "steam_publish_id"; false when nothing was submitted.
    bool updateWorkshopItem(nlohmann::json& mod, const std::string& modFolder);

    const std::vector<std::uint64_t>& subscribedIds() const { return subscribed; }
    const std::map<std::uint64_t, WorkshopItemState>& itemStates() const { return states; }
    const std::map<std::uint64_t, double>& downloadProgress() const { return progress; }

    void onItemCreated(const platform::CreateItemResult& result, bool ioFailure);
    void onItemUpdated(const platform::SubmitItemUpdateResult& result, bool ioFailure);
    void onSubscribedItemsQueried(const platform::UgcQueryCompleted& result, bool ioFailure);
    static void logConnectionError();

  private:
    // One outstanding store call of a kind; a new call replaces the pending one.
    struct CallSlot
    {
        platform::StoreCall call = 0;
    };

    template <typename Result>
    void await(CallSlot& slot, platform::StoreCall call, void (SteamWrapper::*handler)(const Result&, bool));
    void cancel(CallSlot& slot);
    bool workshopReady();
    std::uint32_t appId();
    void notify(const std::string& text);
    void storeItemMetadata(platform::UgcQueryHandle query, std::uint32_t index, std::string& buffer);
    bool publishedIdOf(const nlohmann::json& mod, std::uint64_t& id) const;
    void setItemTexts(const nlohmann::json& mod);
    void setItemContent(const std::string& modFolder);
    void setItemPreview(const nlohmann::json& mod, const std::string& modFolder);

    platform::IStoreClient& client;
    NoticeSink noticeSink;
    CallSlot itemCreated;
    CallSlot itemUpdated;
    CallSlot queryCompleted;
    std::vector<std::uint64_t> subscribed;
    std::map<std::uint64_t, nlohmann::json> items;
    std::map<std::uint64_t, WorkshopItemState> states;
    std::map<std::uint64_t, double> progress;
};

// The store forgets a call once it has answered it; so does the slot.
template <typename Result>
void SteamWrapper::await(CallSlot& slot, platform::StoreCall call,
                         void (SteamWrapper::*handler)(const Result&, bool))
{
    cancel(slot);
    if (call == 0)
        return;
    slot.call = call;
    client.registerCallResult(
        call, [this, &slot, handler](const platform::StoreCallResult& result, bool ioFailure) {
            slot.call = 0;
            if (const Result* typed = std::get_if<Result>(&result))
                (this->*handler)(*typed, ioFailure);
        });
}

} // namespace Kelvane
