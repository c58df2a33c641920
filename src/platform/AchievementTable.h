#pragma once
// Achievement events the game counts. The store unlocks an achievement once its event reaches its
// threshold; without a store, counting is all that happens.

#include <map>

class AchievementTable
{
  public:
    static AchievementTable& instance();

    void unlock(int event);

    // Events counted in this run, by id.
    std::map<int, int> counted;
};
