#include "platform/AchievementTable.h"

AchievementTable& AchievementTable::instance()
{
    static AchievementTable table;
    return table;
}

void AchievementTable::unlock(int event)
{
    ++counted[event];
}
