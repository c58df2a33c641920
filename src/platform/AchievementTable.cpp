/*
 * Counts game events and unlocks the matching achievement in the store once an event has happened
 * often enough. Stats are requested when the table is built, before any unlock.
 */
#include "platform/AchievementTable.h"

#include <fmt/format.h>

#include "platform/SteamAchievements.h"

AchievementTable& AchievementTable::instance()
{
    static AchievementTable table(Kelvane::SteamAchievements::instance());
    return table;
}

AchievementTable::AchievementTable(Kelvane::SteamAchievements& store) : store(store)
{
    store.requestStats();
}

std::string AchievementTable::apiName(int event)
{
    if (event < 0 || event >= achievementCount)
        return "";
    return fmt::format("ACHIEVEMENT_{:02}", event);
}

int AchievementTable::threshold(int event)
{
    switch (event) {
    case 15:
        return 30;
    case 35:
        return 5;
    default:
        return 1;
    }
}

void AchievementTable::unlock(int event)
{
    // Without a `mayReport` every event counts; a refused one is not even counted.
    if (mayReport && !mayReport())
        return;
    const int count = ++counted[event];
    // The store limits how often stats may be stored: one unlock per achievement and run is enough.
    if (count < threshold(event) || unlocked.count(event) != 0)
        return;
    // Remembered only on success, so a failed unlock is tried again at the next such event.
    if (store.unlockAchievement(apiName(event)))
        unlocked.insert(event);
}
