#pragma once
// Achievement events the game counts. An achievement is unlocked on the store once its event reaches
// its threshold, and only once a run; without a store, counting is all that happens. Whether a
// character may earn achievements at all (no cheats, only the game's own content) is the game's rule:
// it installs `mayReport`, since this layer knows neither components nor mods.

#include <functional>
#include <map>
#include <set>
#include <string>

namespace Kelvane {
class SteamAchievements;
}

class AchievementTable
{
  public:
    static constexpr int achievementCount = 69;

    static AchievementTable& instance();
    explicit AchievementTable(Kelvane::SteamAchievements& store);

    void unlock(int event);

    // "ACHIEVEMENT_07"; empty for an id outside the table.
    static std::string apiName(int event);
    // Events needed before the unlock.
    static int threshold(int event);

    // Unset: every event is reported.
    std::function<bool()> mayReport;
    // Events counted in this run, by id.
    std::map<int, int> counted;
    // Ids the store was told of in this run.
    std::set<int> unlocked;

  private:
    Kelvane::SteamAchievements& store;
};
