#include "platform/SteamAchievements.h"

#include <cstdint>

#include "Kelvane/log/Logger.h"
#include "platform/SteamWrapper.h"
#include "platform/StoreClient.h"

namespace Kelvane {

SteamAchievements& SteamAchievements::instance()
{
    static SteamAchievements achievements(platform::storeClient(), SteamWrapper::instance());
    return achievements;
}

SteamAchievements::SteamAchievements(platform::IStoreClient& client, const SteamWrapper& wrapper)
    : client(client), wrapper(wrapper)
{
}

void SteamAchievements::incrementStat(const std::string& name)
{
    if (!wrapper.initialised)
        return;
    std::int32_t value = 0;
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
    static const std::vector<AchievementStat> stats{
        {1, "worlds"},          {2, "humans"},          {3, "elves"},           {4, "dwarves"},
        {5, "hollow_shades"},   {6, "felari"},          {7, "plundered_easy"},  {8, "plundered_trouble"},
        {9, "plundered_hard"},  {10, "plundered_extreme"}, {11, "mode_high_fantasy"}, {12, "mode_dark_fantasy"},
        {13, "mode_hardcore"},  {14, "deaths"}};
    return stats;
}

void countStatistic(int statId, Kelvane::SteamAchievements& achievements)
{
    for (const AchievementStat& stat : achievementStats())
        if (stat.id == statId)
            achievements.incrementStat(stat.name);
}
