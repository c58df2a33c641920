/*
 * Works out night and day from the clock passed in and nothing else, so no state is kept between
 * calls.
 */
#include "core/DayNight.h"

#include "core/WorldClock.h"

bool isNight(const WorldClock& clock)
{
    const long long minute = static_cast<long long>(clock.minute) + 480;
    if (clock.nightDisabled) {
        const long long shortDay = minute % 360;
        return clock.dayDisabled && (shortDay < 71 || shortDay > 239);
    }
    if (clock.dayDisabled)
        return true;
    // A clock read from a damaged save must not divide by zero.
    const long long day = clock.minutesPerDay > 0 ? clock.minutesPerDay : 1440;
    const long long timeOfDay = minute % day;
    // In a 1440-minute day, clock minute 0 gives 480, day; minute 780 gives 1260, night.
    return timeOfDay < 241 || timeOfDay > 1259;
}

bool isWorkingHours(const WorldClock& clock)
{
    return isDay(clock) && clock.phase != 8 && clock.phase != 9;
}
