#pragma once
// Game time as the item screens and the recipe cards tell it: a span of minutes, or the time left until a
// moment of the world calendar, both in the words of message 457 (years, days and minutes).

#include <string>

class WorldClock;
struct CrafterEntry;

// Years, days and minutes that `minutes` make in the clock's calendar; fractions of a minute are dropped.
std::string formatGameDuration(float minutes, const WorldClock& clock);

// Years, days and minutes from the clock's present moment until `end` (a recipe's cooldown end); a moment
// already passed gives negative years.
std::string formatTimeUntil(const CrafterEntry& end, const WorldClock& clock);
