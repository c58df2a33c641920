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
