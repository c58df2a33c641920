/*
 * Plays the store without any network. Each operation logs its own text through record and then
 * answers from the scripted answers, with accepted and handle deciding what a refused operation
 * returns. Asynchronous answers take a second path: postCallback and completeCall append to
 * pending_, runCallbacks drains that list, and deliver finds the handlers in callbacks_ or
 * callResults_. A test therefore lets the code under test make a call, completes that call by its
 * number and pumps once to see the reaction.
 */
#include "platform/RecordingStoreClient.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace platform {

// Formats each argument on its own and joins the texts with a comma and a space, so a stat name
// "deaths" and value 3 become "setStat(deaths, 3)". Strings are not quoted, so a comma inside a
// title looks like a separator.
template <typename... Args> void RecordingStoreClient::record(const char* name, const Args&... args)
{
    // Without arguments the list is empty and the recorded text is just "init()".
    std::vector<std::string> texts{fmt::format("{}", args)...};
    calls_.push_back(fmt::format("{}({})", name, fmt::join(texts, ", ")));
}

// The name is compared as text, so it must be spelled exactly like the operation. Operations that
// don't ask here, such as init or getAppId, cannot be refused this way.
bool RecordingStoreClient::accepted(const char* name) const
{
    return answers.refused.count(name) == 0;
}

// A refused operation returns 0 and uses up no number: after handle 1, a refused call gives 0 and
// the next accepted one gives 2.
std::uint64_t RecordingStoreClient::handle(const char* name)
{
    return accepted(name) ? nextHandle_++ : 0;
}

// Handlers are looked up at delivery, so one registered after this call but before the pump still
// gets the data.
void RecordingStoreClient::postCallback(int callbackId, const StoreCallbackData& data)
{
    Pending pending;
    pending.callbackId = callbackId;
    pending.data = data;
    pending_.push_back(pending);
}

// The call number is not checked here; deliver matches it against the handlers waiting at that
// moment.
void RecordingStoreClient::completeCall(StoreCall call, const StoreCallResult& result, bool ioFailure)
{
    Pending pending;
    pending.isCallResult = true;
    pending.call = call;
    pending.result = result;
    pending.ioFailure = ioFailure;
    pending_.push_back(pending);
}

// Callbacks are keyed by registration, not by callback id, so this has to scan them all. Two
// handlers for one id count as two.
std::size_t RecordingStoreClient::callbackHandlerCount(int callbackId) const
{
    return static_cast<std::size_t>(
        std::count_if(callbacks_.begin(), callbacks_.end(),
                      [&](const auto& entry) { return entry.second.first == callbackId; }));
}

// Registered handlers, queued answers and both counters are kept across a new start.
bool RecordingStoreClient::init()
{
    record("init");
    forgetInterfaces();
    return answers.starts;
}

// Answers queued while handlers run wait for the next pump, as the store's do.
void RecordingStoreClient::runCallbacks()
{
    record("runCallbacks");
    std::vector<Pending> due;
    // The loop below runs over a local list, because a handler that queues another answer would
    // otherwise grow the vector being iterated.
    due.swap(pending_);
    for (const Pending& pending : due)
        deliver(pending);
}

// A call result goes to one handler, once. A callback goes to every handler registered for its id,
// and those stay registered.
void RecordingStoreClient::deliver(const Pending& pending)
{
    if (pending.isCallResult) {
        auto found = callResults_.find(pending.call);
        if (found == callResults_.end())
            return;
        // Forgotten before it runs, so the handler may register a new call.
        CallResultHandler handler = std::move(found->second);
        callResults_.erase(found);
        handler(pending.result, pending.ioFailure);
        return;
    }
    // The handlers are copied out first because one of them may register or unregister callbacks,
    // which would change the map during the loop. They run in order of registration; one that is
    // unregistered by an earlier handler of the same delivery still runs.
    std::vector<CallbackHandler> handlers;
    for (const auto& [registration, entry] : callbacks_)
        if (entry.first == pending.callbackId)
            handlers.push_back(entry.second);
    for (const auto& handler : handlers)
        handler(pending.data);
}

void RecordingStoreClient::shutdown()
{
    record("shutdown");
    forgetInterfaces();
}

StoreUser RecordingStoreClient::getHSteamUser()
{
    record("getHSteamUser");
    return answers.user;
}

// Only the version text decides the answer; the user is just recorded.
bool RecordingStoreClient::findOrCreateUserInterface(StoreUser user, const std::string& version)
{
    record("findOrCreateUserInterface", user, version);
    return answers.missingInterfaces.count(version) == 0;
}

// Registrations have their own counter, separate from the handles, and a number is not given out
// twice, so removing one handler leaves others of the same id alone.
int RecordingStoreClient::registerCallback(int callbackId, CallbackHandler handler)
{
    record("registerCallback", callbackId);
    int registration = nextRegistration_++;
    callbacks_[registration] = {callbackId, std::move(handler)};
    return registration;
}

// An unknown registration erases nothing, but the call is recorded all the same.
void RecordingStoreClient::unregisterCallback(int registration)
{
    record("unregisterCallback", registration);
    callbacks_.erase(registration);
}

// Each call has one handler; registering a second for the same call replaces the first.
void RecordingStoreClient::registerCallResult(StoreCall call, CallResultHandler handler)
{
    record("registerCallResult", call);
    callResults_[call] = std::move(handler);
}

// A result already queued for this call is dropped when deliver no longer finds a handler.
void RecordingStoreClient::unregisterCallResult(StoreCall call)
{
    record("unregisterCallResult", call);
    callResults_.erase(call);
}

std::uint32_t RecordingStoreClient::getNumSubscribedItems()
{
    record("getNumSubscribedItems");
    return static_cast<std::uint32_t>(answers.subscribed.size());
}

// Replaces the contents of ids with at most maxEntries entries: of three subscribed items, a limit
// of 2 yields the first two and returns 2. The minimum also keeps the end iterator inside the
// list.
std::uint32_t RecordingStoreClient::getSubscribedItems(std::vector<PublishedFileId>& ids,
                                                       std::uint32_t maxEntries)
{
    record("getSubscribedItems", maxEntries);
    std::size_t count = std::min<std::size_t>(maxEntries, answers.subscribed.size());
    ids.assign(answers.subscribed.begin(), answers.subscribed.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<std::uint32_t>(count);
}

// The ids are recorded as a bracketed list, such as "[7, 9]". They don't select the rows that are
// read back later.
UgcQueryHandle RecordingStoreClient::createQueryUgcDetailsRequest(const std::vector<PublishedFileId>& ids)
{
    record("createQueryUgcDetailsRequest", ids);
    return handle("createQueryUgcDetailsRequest");
}

bool RecordingStoreClient::setReturnMetadata(UgcQueryHandle query, bool returnMetadata)
{
    record("setReturnMetadata", query, returnMetadata);
    return accepted("setReturnMetadata");
}

// Sending completes nothing by itself; the test passes the returned number to completeCall.
StoreCall RecordingStoreClient::sendQueryUgcRequest(UgcQueryHandle query)
{
    record("sendQueryUgcRequest", query);
    return handle("sendQueryUgcRequest");
}

// On failure the details are reset, so the caller cannot mistake the values of an earlier row for
// this one.
bool RecordingStoreClient::getQueryUgcResult(UgcQueryHandle query, std::uint32_t index, UgcDetails& details)
{
    record("getQueryUgcResult", query, index);
    bool known = index < answers.queryRows.size() && accepted("getQueryUgcResult");
    details = known ? answers.queryRows[index].details : UgcDetails{};
    return known;
}

bool RecordingStoreClient::getQueryUgcMetadata(UgcQueryHandle query, std::uint32_t index,
                                               std::string& metadata, std::uint32_t bufferSize)
{
    record("getQueryUgcMetadata", query, index, bufferSize);
    // A size of 0 must be refused before the subtraction below, which would wrap around in
    // unsigned arithmetic and let the whole text through.
    bool known = index < answers.queryRows.size() && bufferSize > 0 && accepted("getQueryUgcMetadata");
    // One byte of the size is kept back for a terminator, as in a C buffer: size 5 turns "abcdef"
    // into "abcd".
    metadata = known ? answers.queryRows[index].metadata.substr(0, bufferSize - 1) : "";
    return known;
}

bool RecordingStoreClient::releaseQueryUgcRequest(UgcQueryHandle query)
{
    record("releaseQueryUgcRequest", query);
    return accepted("releaseQueryUgcRequest");
}

// An item without an entry has state 0, no flag set.
std::uint32_t RecordingStoreClient::getItemState(PublishedFileId id)
{
    record("getItemState", id);
    auto found = answers.itemStates.find(id);
    return found != answers.itemStates.end() ? found->second : 0;
}

// Both numbers are written even on failure, as 0.
bool RecordingStoreClient::getItemDownloadInfo(PublishedFileId id, std::uint64_t& downloaded,
                                               std::uint64_t& total)
{
    record("getItemDownloadInfo", id);
    auto found = answers.downloads.find(id);
    bool known = found != answers.downloads.end() && accepted("getItemDownloadInfo");
    downloaded = known ? found->second.first : 0;
    total = known ? found->second.second : 0;
    return known;
}

bool RecordingStoreClient::getItemInstallInfo(PublishedFileId id, std::uint64_t& sizeOnDisk,
                                              std::string& folder, std::uint32_t folderSize,
                                              std::uint32_t& timestamp)
{
    record("getItemInstallInfo", id, folderSize);
    auto found = answers.installFolders.find(id);
    bool known = found != answers.installFolders.end() && folderSize > 0 && accepted("getItemInstallInfo");
    folder = known ? found->second.substr(0, folderSize - 1) : "";
    // Size and time are the same for every known item; only the folder is scripted. It is cut to
    // folderSize - 1 characters, like the metadata.
    sizeOnDisk = known ? 1024 : 0;
    timestamp = known ? 1700000000 : 0;
    return known;
}

StoreCall RecordingStoreClient::createItem(std::uint32_t appId, int fileType)
{
    record("createItem", appId, fileType);
    return handle("createItem");
}

// Update handles and call numbers share one counter: on a fresh client, createItem,
// startItemUpdate and submitItemUpdate return 1, 2 and 3.
UgcUpdateHandle RecordingStoreClient::startItemUpdate(std::uint32_t appId, PublishedFileId id)
{
    record("startItemUpdate", appId, id);
    return handle("startItemUpdate");
}

// The setters for an item's fields neither check the update handle nor keep the value outside the
// record. Each is refused under its own name, so a test can make a single field fail.
bool RecordingStoreClient::setItemTitle(UgcUpdateHandle update, const std::string& title)
{
    record("setItemTitle", update, title);
    return accepted("setItemTitle");
}

bool RecordingStoreClient::setItemDescription(UgcUpdateHandle update, const std::string& description)
{
    record("setItemDescription", update, description);
    return accepted("setItemDescription");
}

bool RecordingStoreClient::setItemContent(UgcUpdateHandle update, const std::string& folder)
{
    record("setItemContent", update, folder);
    return accepted("setItemContent");
}

bool RecordingStoreClient::setItemMetadata(UgcUpdateHandle update, const std::string& metadata)
{
    record("setItemMetadata", update, metadata);
    return accepted("setItemMetadata");
}

bool RecordingStoreClient::setItemPreview(UgcUpdateHandle update, const std::string& file)
{
    record("setItemPreview", update, file);
    return accepted("setItemPreview");
}

StoreCall RecordingStoreClient::submitItemUpdate(UgcUpdateHandle update, const std::string& changeNote)
{
    record("submitItemUpdate", update, changeNote);
    return handle("submitItemUpdate");
}

bool RecordingStoreClient::loggedOn()
{
    record("loggedOn");
    return answers.loggedOn;
}

std::uint64_t RecordingStoreClient::getSteamId()
{
    record("getSteamId");
    return answers.steamId;
}

std::uint32_t RecordingStoreClient::getAppId()
{
    record("getAppId");
    return answers.appId;
}

// Acceptance queues no answer; the test posts the received stats itself with postCallback.
bool RecordingStoreClient::requestCurrentStats()
{
    record("requestCurrentStats");
    return accepted("requestCurrentStats");
}

// A stat without an entry is a failed read, not a stat of 0, although value is set to 0 in both
// cases.
bool RecordingStoreClient::getStat(const std::string& name, std::int32_t& value)
{
    record("getStat", name);
    auto found = answers.stats.find(name);
    bool known = found != answers.stats.end() && accepted("getStat");
    value = known ? found->second : 0;
    return known;
}

bool RecordingStoreClient::setStat(const std::string& name, std::int32_t value)
{
    record("setStat", name, value);
    if (!accepted("setStat"))
        return false;
    // The next getStat returns the new value, so repeated increments add up. A refused call leaves
    // the old value, and a new name gets an entry.
    answers.stats[name] = value;
    return true;
}

// No unlocked state is kept; the record is the only trace.
bool RecordingStoreClient::setAchievement(const std::string& name)
{
    record("setAchievement", name);
    return accepted("setAchievement");
}

bool RecordingStoreClient::storeStats()
{
    record("storeStats");
    return accepted("storeStats");
}

// The returned number names the call, not a board.
StoreCall RecordingStoreClient::findLeaderboard(const std::string& name)
{
    record("findLeaderboard", name);
    return handle("findLeaderboard");
}

StoreCall RecordingStoreClient::uploadLeaderboardScore(LeaderboardHandle board,
                                                       LeaderboardUploadMethod method, std::int32_t score)
{
    // The method is recorded as its integer value, so expected texts hold a number there.
    record("uploadLeaderboardScore", board, static_cast<int>(method), score);
    return handle("uploadLeaderboardScore");
}

} // namespace platform
