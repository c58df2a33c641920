#pragma once
// The store's statistics, and the game's list of the statistics it counts. Only counting is here: a
// statistic goes up by one and is stored while the store runs; without it nothing happens.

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

    void incrementStat(const std::string& name);

  private:
    platform::IStoreClient& client;
    const SteamWrapper& wrapper;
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
