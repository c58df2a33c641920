/*
 * Counts statistics and unlocks achievements through the store client, doing nothing until the
 * wrapper has started. requestStats registers the callbacks and asks for the user's stats; the
 * answer comes back through onStatsReceived, which sets the flag that unlockAchievement waits for.
 * Counting runs from countStatistic, which turns an id into a name, to incrementStat, which reads,
 * raises, writes and stores the value.
 */
#include "platform/SteamAchievements.h"

#include <cstdint>

#include "Kelvane/log/Logger.h"
#include "platform/SteamWrapper.h"
#include "platform/StoreClient.h"

namespace Kelvane {

SteamAchievements& SteamAchievements::instance()
{
    // Built on first use. The wrapper's own static is complete before this one, so it is destroyed
    // after it and the reference stays valid.
    static SteamAchievements achievements(platform::storeClient(), SteamWrapper::instance());
    return achievements;
}

SteamAchievements::SteamAchievements(platform::IStoreClient& client, const SteamWrapper& wrapper)
    : client(client), wrapper(wrapper)
{
}

// The stats handlers capture this, so they must be gone from the client before the object is.
SteamAchievements::~SteamAchievements()
{
    for (int registration : registrations)
        client.unregisterCallback(registration);
}

void SteamAchievements::registerCallbacks()
{
    // requestStats may run more than once; a second set of handlers would process every answer
    // twice.
    if (!registrations.empty())
        return;
    // Read before any handler is registered, since each one compares the data's game id with it
    // and ignores other games.
    appId = client.getAppId();
    const auto ours = [this](const platform::StoreCallbackData& data) { return data.gameId == appId; };
    registrations.push_back(client.registerCallback(platform::userStatsReceivedId,
                                                    [this, ours](const platform::StoreCallbackData& data) {
                                                        if (ours(data))
                                                            onStatsReceived(data);
                                                    }));
    registrations.push_back(client.registerCallback(platform::userStatsStoredId,
                                                    [this, ours](const platform::StoreCallbackData& data) {
                                                        if (ours(data))
                                                            onStatsStored(data);
                                                    }));
    registrations.push_back(
        client.registerCallback(platform::userAchievementStoredId, [ours](const platform::StoreCallbackData& data) {
            if (ours(data))
                getLogger("")->info("Stored achievement in Steam");
        }));
    registrations.push_back(
        client.registerCallback(platform::globalStatsReceivedId, [ours](const platform::StoreCallbackData& data) {
            if (ours(data))
                getLogger("")->info("Fetched global stats from Steam");
        }));
}

void SteamAchievements::requestStats()
{
    if (!wrapper.initialised)
        return;
    // The handlers have to be in place before the request, so that its answer finds them.
    registerCallbacks();
    const platform::StoreInterfaces& found = client.interfaces();
    // The checks stop at the first failure, so the request goes out only with both interfaces
    // present and the user logged on. All failures share one warning.
    if (!found.userStats || !found.user || !client.loggedOn() || !client.requestCurrentStats())
        getLogger("errors.log")->warn("Unable to fetch Steam stats.");
}

void SteamAchievements::onStatsReceived(const platform::StoreCallbackData& data)
{
    // A failed answer leaves the received flag as it was, so an earlier success still counts.
    if (data.result != platform::storeResultOk) {
        getLogger("")->warn("Unable to fetch Steam RequestStats - result code {}", data.result);
        return;
    }
    getLogger("")->info("Received stats and achievements from Steam");
    received = true;
    for (const AchievementStat& stat : achievementStats()) {
        std::int32_t value = 0;
        client.getStat(stat.name, value);
    }
}

void SteamAchievements::onStatsStored(const platform::StoreCallbackData& data)
{
    if (data.result == platform::storeResultOk)
        getLogger("")->info("Stored stats for Steam");
    else
        getLogger("")->warn("Unable to store stats for Steam, {}", data.result);
}

bool SteamAchievements::unlockAchievement(const std::string& name)
{
    if (!wrapper.initialised || !received || name.empty())
        return false;
    // Nothing is stored when the client refuses the achievement. A true result means that the
    // store call was accepted; its outcome arrives later in onStatsStored.
    if (!client.setAchievement(name))
        return false;
    return client.storeStats();
}

void SteamAchievements::incrementStat(const std::string& name)
{
    if (!wrapper.initialised)
        return;
    std::int32_t value = 0;
    // A failed read ends here; going on would write 1 over a count that could not be read. A value
    // of 4 that is read becomes 5.
    if (!client.getStat(name, value))
        return;
    ++value;
    getLogger("")->info("Setting stat {} value {}", name, value);
    client.setStat(name, value);
    if (!client.storeStats())
        getLogger("errors.log")->warn("Unable to store Steam stats.");
}

} // namespace Kelvane

const std::vector<AchievementStat>& achievementStats()
{
    // Built once and kept for the rest of the program, so callers may hold the reference.
    static const std::vector<AchievementStat> stats{
        {1, "worlds"},          {2, "humans"},          {3, "elves"},           {4, "dwarves"},
        {5, "hollow_shades"},   {6, "felari"},          {7, "plundered_easy"},  {8, "plundered_trouble"},
        {9, "plundered_hard"},  {10, "plundered_extreme"}, {11, "mode_high_fantasy"}, {12, "mode_dark_fantasy"},
        {13, "mode_hardcore"},  {14, "deaths"}};
    return stats;
}

void countStatistic(int statId, Kelvane::SteamAchievements& achievements)
{
    // Id 14 raises "deaths", while 0 or 15 matches no entry. The loop does not stop at the first
    // match.
    for (const AchievementStat& stat : achievementStats())
        if (stat.id == statId)
            achievements.incrementStat(stat.name);
}
