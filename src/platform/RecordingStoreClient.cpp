#include "platform/RecordingStoreClient.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace platform {

template <typename... Args> void RecordingStoreClient::record(const char* name, const Args&... args)
{
    std::vector<std::string> texts{fmt::format("{}", args)...};
    calls_.push_back(fmt::format("{}({})", name, fmt::join(texts, ", ")));
}

bool RecordingStoreClient::accepted(const char* name) const
{
    return answers.refused.count(name) == 0;
}

std::uint64_t RecordingStoreClient::handle(const char* name)
{
    return accepted(name) ? nextHandle_++ : 0;
}

template <typename Result>
void RecordingStoreClient::push(std::function<void(const Result&)> StoreEvents::*handler,
                                const Result& result)
{
    pending_.push_back([this, handler, result] {
        if (const auto& deliver = events.*handler)
            deliver(result);
    });
}

void RecordingStoreClient::queue(const StatsReceived& result)
{
    push(&StoreEvents::statsReceived, result);
}
void RecordingStoreClient::queue(const StatsStored& result)
{
    push(&StoreEvents::statsStored, result);
}
void RecordingStoreClient::queue(const AchievementStored& result)
{
    push(&StoreEvents::achievementStored, result);
}
void RecordingStoreClient::queue(const GlobalStatsReceived& result)
{
    push(&StoreEvents::globalStatsReceived, result);
}
void RecordingStoreClient::queue(const ItemCreated& result)
{
    push(&StoreEvents::itemCreated, result);
}
void RecordingStoreClient::queue(const ItemUpdated& result)
{
    push(&StoreEvents::itemUpdated, result);
}
void RecordingStoreClient::queue(const QueryCompleted& result)
{
    push(&StoreEvents::queryCompleted, result);
}
void RecordingStoreClient::queue(const LeaderboardFound& result)
{
    push(&StoreEvents::leaderboardFound, result);
}
void RecordingStoreClient::queue(const ScoreUploaded& result)
{
    push(&StoreEvents::scoreUploaded, result);
}

bool RecordingStoreClient::start()
{
    record("start");
    running_ = answers.starts;
    return running_;
}

// Results queued while handlers run wait for the next pump, as the store's answers do.
void RecordingStoreClient::runCallbacks()
{
    record("runCallbacks");
    std::vector<std::function<void()>> due;
    due.swap(pending_);
    for (const auto& deliver : due)
        deliver();
}

void RecordingStoreClient::shutdown()
{
    record("shutdown");
    running_ = false;
}

std::uint32_t RecordingStoreClient::appId()
{
    record("appId");
    return answers.appId;
}

bool RecordingStoreClient::loggedOn()
{
    record("loggedOn");
    return answers.loggedOn;
}

std::uint64_t RecordingStoreClient::userId()
{
    record("userId");
    return answers.userId;
}

std::vector<PublishedId> RecordingStoreClient::subscribedItems()
{
    record("subscribedItems");
    return answers.subscribed;
}

std::uint32_t RecordingStoreClient::itemState(PublishedId id)
{
    record("itemState", id);
    auto found = answers.itemStates.find(id);
    return found != answers.itemStates.end() ? found->second : 0;
}

bool RecordingStoreClient::itemDownloadInfo(PublishedId id, std::uint64_t& downloaded, std::uint64_t& total)
{
    record("itemDownloadInfo", id);
    auto found = answers.downloads.find(id);
    bool known = found != answers.downloads.end() && accepted("itemDownloadInfo");
    downloaded = known ? found->second.first : 0;
    total = known ? found->second.second : 0;
    return known;
}

bool RecordingStoreClient::itemInstallFolder(PublishedId id, std::string& folder)
{
    record("itemInstallFolder", id);
    auto found = answers.installFolders.find(id);
    bool known = found != answers.installFolders.end() && accepted("itemInstallFolder");
    folder = known ? found->second : "";
    return known;
}

QueryHandle RecordingStoreClient::createDetailsQuery(const std::vector<PublishedId>& ids)
{
    record("createDetailsQuery", ids);
    return handle("createDetailsQuery");
}

bool RecordingStoreClient::setReturnMetadata(QueryHandle query, bool returnMetadata)
{
    record("setReturnMetadata", query, returnMetadata);
    return accepted("setReturnMetadata");
}

StoreCall RecordingStoreClient::sendQuery(QueryHandle query)
{
    record("sendQuery", query);
    return handle("sendQuery");
}

void RecordingStoreClient::releaseQuery(QueryHandle query)
{
    record("releaseQuery", query);
}

StoreCall RecordingStoreClient::createItem(std::uint32_t appId)
{
    record("createItem", appId);
    return handle("createItem");
}

UpdateHandle RecordingStoreClient::startItemUpdate(std::uint32_t appId, PublishedId id)
{
    record("startItemUpdate", appId, id);
    return handle("startItemUpdate");
}

bool RecordingStoreClient::setItemTitle(UpdateHandle update, const std::string& title)
{
    record("setItemTitle", update, title);
    return accepted("setItemTitle");
}

bool RecordingStoreClient::setItemDescription(UpdateHandle update, const std::string& description)
{
    record("setItemDescription", update, description);
    return accepted("setItemDescription");
}

bool RecordingStoreClient::setItemContent(UpdateHandle update, const std::string& folder)
{
    record("setItemContent", update, folder);
    return accepted("setItemContent");
}

bool RecordingStoreClient::setItemMetadata(UpdateHandle update, const std::string& metadata)
{
    record("setItemMetadata", update, metadata);
    return accepted("setItemMetadata");
}

bool RecordingStoreClient::setItemPreview(UpdateHandle update, const std::string& file)
{
    record("setItemPreview", update, file);
    return accepted("setItemPreview");
}

StoreCall RecordingStoreClient::submitItemUpdate(UpdateHandle update, const std::string& changeNote)
{
    record("submitItemUpdate", update, changeNote);
    return handle("submitItemUpdate");
}

bool RecordingStoreClient::requestCurrentStats()
{
    record("requestCurrentStats");
    return accepted("requestCurrentStats");
}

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
    answers.stats[name] = value;
    return true;
}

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

StoreCall RecordingStoreClient::findLeaderboard(const std::string& name)
{
    record("findLeaderboard", name);
    return handle("findLeaderboard");
}

StoreCall RecordingStoreClient::uploadLeaderboardScore(LeaderboardHandle board, std::int32_t score)
{
    record("uploadLeaderboardScore", board, score);
    return handle("uploadLeaderboardScore");
}

} // namespace platform
