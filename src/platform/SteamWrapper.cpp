/*
 * Runs the store session and the game's view of the workshop. start brings the client up and
 * fetchSubscribedItems reads the subscribed ids, polls their states and sends a details query,
 * whose later answer fills items with each mod's metadata. States decide which items get a
 * download fraction or an install folder, so they must be polled before either is asked for.
 * Creation, update and query each have a call slot, through which an outstanding result can be
 * cancelled.
 */
#include "platform/SteamWrapper.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/log/Logger.h"
#include "platform/StoreClient.h"

using nlohmann::json;

namespace Kelvane {

namespace {

std::shared_ptr<spdlog::logger> defaultLog()
{
    return getLogger("");
}

} // namespace

// The order of the tests settles combined flags. Downloading with installed is an update in
// progress; a pending download wins over installed, so an installed item whose update is queued
// reads downloadPending. The needs-update flag counts only together with installed, and alone
// gives none.
WorkshopItemState workshopItemState(std::uint32_t flags)
{
    bool downloading = (flags & platform::itemDownloading) != 0;
    bool installed = (flags & platform::itemInstalled) != 0;
    if (downloading && installed)
        return WorkshopItemState::updatingInstalled;
    if (downloading)
        return WorkshopItemState::downloading;
    if ((flags & platform::itemDownloadPending) != 0)
        return WorkshopItemState::downloadPending;
    if (installed && (flags & platform::itemNeedsUpdate) != 0)
        return WorkshopItemState::installedNeedsUpdate;
    if (installed)
        return WorkshopItemState::installed;
    return WorkshopItemState::none;
}

SteamWrapper& SteamWrapper::instance()
{
    static SteamWrapper wrapper(platform::storeClient());
    return wrapper;
}

SteamWrapper::SteamWrapper(platform::IStoreClient& client) : client(client)
{
}

// Outstanding results would otherwise call member functions of a destroyed object.
SteamWrapper::~SteamWrapper()
{
    cancel(itemCreated);
    cancel(itemUpdated);
    cancel(queryCompleted);
}

// Works once: a further call returns at once, even if the client failed to start the first time.
void SteamWrapper::start(bool logging)
{
    if (started)
        return;
    // Must be set before the fetch, which does nothing while workshopReady sees it false.
    initialised = client.init();
    fetchSubscribedItems(logging);
    started = true;
}

// Call results are unregistered while the client is still up. Clearing the flag makes a second
// shutdown skip the client and closes the workshop methods.
void SteamWrapper::shutdown()
{
    cancel(itemCreated);
    cancel(itemUpdated);
    cancel(queryCompleted);
    if (initialised)
        client.shutdown();
    initialised = false;
}

void SteamWrapper::cancel(CallSlot& slot)
{
    // 0 stands for no outstanding call. Resetting the slot lets the destructor cancel again after
    // shutdown without a second unregister.
    if (slot.call != 0)
        client.unregisterCallResult(slot.call);
    slot.call = 0;
}

// A client that started without the interfaces the workshop needs is treated as not running.
bool SteamWrapper::workshopReady()
{
    if (!initialised)
        return false;
    const platform::StoreInterfaces& found = client.interfaces();
    return found.ugc && found.user && found.utils;
}

std::uint32_t SteamWrapper::appId()
{
    return client.getAppId();
}

void SteamWrapper::notify(const std::string& text)
{
    // The sink is optional; without one the notice is dropped.
    if (noticeSink)
        noticeSink(text);
}

void SteamWrapper::fetchSubscribedItems(bool logging)
{
    if (!workshopReady())
        return;
    std::uint32_t count = client.getNumSubscribedItems();
    std::vector<std::uint64_t> ids;
    std::uint32_t read = client.getSubscribedItems(ids, count);
    // The client may deliver fewer ids than it counted. The minimum only ever shortens the list:
    // with 5 reported but 3 present it stays at 3, where a plain resize would add ids of 0.
    ids.resize(std::min<std::size_t>(read, ids.size()));
    subscribed = std::move(ids);
    updateItemStates();
    getLogger("errors.log", logging)->info("Steam: Fetching {} subscribed item metadata", subscribed.size());
    platform::UgcQueryHandle query = client.createQueryUgcDetailsRequest(subscribed);
    // Metadata has to be requested before the query is sent. A refusal is logged and the query
    // goes out anyway.
    if (!client.setReturnMetadata(query, true))
        defaultLog()->error("Steam: Unable to set return metadata.");
    await(queryCompleted, client.sendQueryUgcRequest(query), &SteamWrapper::onSubscribedItemsQueried);
}

void SteamWrapper::onSubscribedItemsQueried(const platform::UgcQueryCompleted& result, bool ioFailure)
{
    if (ioFailure) {
        logConnectionError();
        return;
    }
    if (result.result != platform::storeResultOk) {
        defaultLog()->error("Steam: Unable to fetch subscribed mods. API call result: {}.", result.result);
        return;
    }
    std::string buffer;
    // One buffer serves all rows, and a row that fails is skipped without ending the loop.
    for (std::uint32_t index = 0; index < result.resultCount; ++index)
        storeItemMetadata(result.query, index, buffer);
    // Released only after the loop, because the rows are read through this handle.
    client.releaseQueryUgcRequest(result.query);
    defaultLog()->info("Steam: Fetched {} subscribed items metadata", items.size());
}

// Metadata is written by whoever published the item: anything but a JSON object leaves the item out.
void SteamWrapper::storeItemMetadata(platform::UgcQueryHandle query, std::uint32_t index, std::string& buffer)
{
    platform::UgcDetails details;
    if (!client.getQueryUgcResult(query, index, details)) {
        getLogger("errors.log")
            ->error("Steam: Unable to read result {} of the subscribed items query.", index);
        return;
    }
    // Without the clear, a failed read would leave the previous row's text to be stored under this
    // item's id.
    if (!client.getQueryUgcMetadata(query, index, buffer, metadataBufferSize))
        buffer.clear();
    json document;
    const bool parsed = parseBoundedJson(buffer, document).parsed;
    // Tests the type and not just the parse, since "[1]" is valid JSON but no mod. The message
    // then names the type, here "array", or says that the text is not valid JSON.
    if (!document.is_object()) {
        getLogger("errors.log")
            ->error("Steam: Metadata of workshop item {} is {}, expected the JSON object of a mod; "
                    "leaving the item out.",
                    details.publishedFileId,
                    !parsed ? "not valid JSON" : document.type_name());
        return;
    }
    // Set after parsing, so it overrides any "is_owner" the publisher put in the metadata.
    document["is_owner"] = details.owner == client.getSteamId();
    items[details.publishedFileId] = std::move(document);
}

void SteamWrapper::updateItemStates()
{
    if (!workshopReady())
        return;
    // Only ids in the current subscription list are polled.
    for (std::uint64_t id : subscribed)
        states[id] = workshopItemState(client.getItemState(id));
}

void SteamWrapper::updateDownloadProgress()
{
    if (!workshopReady())
        return;
    for (const auto& [id, state] : states) {
        // Uses the states of the last poll. Items in other states are skipped and keep their last
        // fraction; 50 of 200 bytes gives 0.25.
        if (state != WorkshopItemState::downloading && state != WorkshopItemState::updatingInstalled)
            continue;
        std::uint64_t downloaded = 0;
        std::uint64_t total = 0;
        // An unanswered read keeps the last fraction; nothing known of the size yet counts as nothing done.
        if (client.getItemDownloadInfo(id, downloaded, total))
            progress[id] = total == 0 ? 0.0 : static_cast<double>(downloaded) / static_cast<double>(total);
    }
}

// Returns the folder only for an item at rest on disk. While it is being updated or waits for a
// download, the result is empty, as it is for an unknown id.
std::string SteamWrapper::getItemInstallFolder(std::uint64_t publishedId)
{
    if (!workshopReady())
        return "";
    auto found = states.find(publishedId);
    if (found == states.end() || (found->second != WorkshopItemState::installed &&
                                  found->second != WorkshopItemState::installedNeedsUpdate))
        return "";
    std::uint64_t size = 0;
    std::uint32_t timestamp = 0;
    std::string folder;
    if (!client.getItemInstallInfo(publishedId, size, folder, installFolderBufferSize, timestamp))
        return "";
    return folder;
}

bool SteamWrapper::isSubscribedItemName(const std::string& text) const
{
    // Digits only, so a sign, a space or an ordinary folder name is turned away before parsing.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::uint64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // A number too large for an item id names no item.
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    // Leading zeros don't matter: "007" finds item 7.
    return items.count(id) != 0;
}

// Returns a copy, or a JSON null for an item whose metadata was not stored.
json SteamWrapper::subscribedItem(std::uint64_t publishedId) const
{
    auto found = items.find(publishedId);
    return found != items.end() ? found->second : json();
}

// True means only that the request was sent. The new id arrives in onItemCreated.
bool SteamWrapper::createItem()
{
    if (!workshopReady())
        return false;
    // Cleared before the request, so 0 means not created yet, and stays if the creation fails.
    createdItemId = 0;
    platform::StoreCall call = client.createItem(appId(), 0);
    await(itemCreated, call, &SteamWrapper::onItemCreated);
    return call != 0;
}

void SteamWrapper::onItemCreated(const platform::CreateItemResult& result, bool ioFailure)
{
    if (ioFailure) {
        logConnectionError();
        return;
    }
    if (result.result != platform::storeResultOk) {
        defaultLog()->error("Steam: Unable to create mod in Steam. API call result: {}", result.result);
        return;
    }
    createdItemId = result.publishedFileId;
    legalAgreementNeeded = result.userNeedsToAcceptAgreement;
    defaultLog()->info("Steam: Created mod in Steam. Publish id {}, require legal {}", createdItemId,
                       legalAgreementNeeded);
}

// Unlike creation, each outcome is also shown to the player through notify.
void SteamWrapper::onItemUpdated(const platform::SubmitItemUpdateResult& result, bool ioFailure)
{
    if (ioFailure) {
        const std::string text = "Steam: Unable to connect to Steam. Check your internet connection.";
        notify(text);
        defaultLog()->error(text);
        return;
    }
    if (result.result != platform::storeResultOk) {
        std::string text =
            fmt::format("Steam: Unable to update mod in Steam. API call result: {}\n\nSee documentation for "
                        "more info, and "
                        "try clearing 'steam_publish_id' property in mod.json before trying again.",
                        result.result);
        notify(text);
        defaultLog()->error(text);
        return;
    }
    legalAgreementNeeded = result.userNeedsToAcceptAgreement;
    defaultLog()->info("Steam: Updated mod in Steam. Require legal {}", legalAgreementNeeded);
    // The agreement notice takes the place of the success message, though the update itself went
    // through.
    notify(legalAgreementNeeded ? "You need to agree to accept Steam Legal Agreement regarding Workshop."
                                : "Mod updated successfully.");
}

void SteamWrapper::logConnectionError()
{
    defaultLog()->error("Steam: Unable to connect to Steam. Check your internet connection.");
}

} // namespace Kelvane
