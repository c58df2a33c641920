/*
 * Counts days back from the clock's date, borrowing whole years when needed.
 */
#include "core/RecentDate.h"

#include <algorithm>

#include "Kelvane/util/Random.h"
#include "core/WorldClock.h"

WorldDate dateDaysBefore(const WorldClock& clock, int daysBack)
{
    const int daysPerYear = std::max(1, clock.daysPerYear);
    WorldDate date{clock.year, clock.day - daysBack};
    if (date.day < 0) {
        // Rounds up to whole years: at 100 days a year, day -1 borrows 1 year and becomes 99, day
        // -100 becomes 0.
        const int years = (-date.day + daysPerYear - 1) / daysPerYear;
        date.year -= years;
        date.day += years * daysPerYear;
    }
    return date;
}

WorldDate recentDate(const WorldClock& clock, int daysBack)
{
    return dateDaysBefore(clock, Kelvane::randomInt(0, std::max(0, daysBack)));
}

int runDayFromStart(const WorldClock& clock, int days)
{
    return Kelvane::randomInt(clock.day - std::max(0, days), clock.day);
}
