#pragma once
// The store's statistics and achievements, and the game's list of the statistics it counts. A
// statistic goes up by one and is stored while the store runs; an achievement is set once the store
// has sent the user's stats. Without the store nothing is called and nothing is logged.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/IStoreClient.h"

namespace Kelvane {

class SteamWrapper;

class SteamAchievements
{
  public:
    static SteamAchievements& instance();

    // Both must outlive it; `wrapper` tells whether the store started.
    SteamAchievements(platform::IStoreClient& client, const SteamWrapper& wrapper);
    ~SteamAchievements();
    SteamAchievements(const SteamAchievements&) = delete;
    SteamAchievements& operator=(const SteamAchievements&) = delete;

    void incrementStat(const std::string& name);
    // Sets the achievement and stores the stats; false without the store or before its stats came.
    bool unlockAchievement(const std::string& name);
    // Asks the store for the user's stats; their answer arrives as a callback.
    void requestStats();

    bool statsReceived() const { return received; }

  private:
    void registerCallbacks();
    void onStatsReceived(const platform::StoreCallbackData& data);
    void onStatsStored(const platform::StoreCallbackData& data);

    platform::IStoreClient& client;
    const SteamWrapper& wrapper;
    std::uint64_t appId = 0;
    bool received = false;
    std::vector<int> registrations;
};

} // namespace Kelvane

struct AchievementStat
{
    int id = 0;
    std::string name;
};

// The statistics by id, 1 "worlds" to 14 "deaths".
const std::vector<AchievementStat>& achievementStats();

// Every listed statistic of that id goes up by one; an id without an entry counts nothing.
void countStatistic(int statId, Kelvane::SteamAchievements& achievements);
