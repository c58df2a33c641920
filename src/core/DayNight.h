#pragma once
// Whether it is night by the world clock: one rule for sight, goal choice and the daily routines.
// The time of day starts at 480 on the clock's minute 0; with both day and night switched off the
// days are 360 minutes short.

class WorldClock;

bool isNight(const WorldClock& clock);
inline bool isDay(const WorldClock& clock)
{
    return !isNight(clock);
}
// Daytime, save for the evening phases 8 and 9 that people spend at home.
bool isWorkingHours(const WorldClock& clock);
