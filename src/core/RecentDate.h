#pragma once
// The date of something that happened within a run of the history: today less a number of days, carried
// back over as many years as that takes, so that a run of several years (a long journey on the world
// map) dates its events in the right year and never on a negative day.

#include "data/character/AgeRules.h"

class WorldClock;

// `daysBack` days before the clock's date; a day below 0 moves into the years before.
WorldDate dateDaysBefore(const WorldClock& clock, int daysBack);
// Up to `daysBack` days before the clock's date, drawn uniformly (Kelvane::randomInt from 0 to daysBack).
WorldDate recentDate(const WorldClock& clock, int daysBack);
// A day of a run of `days` days drawn from its first day up (Kelvane::randomInt from today - days to
// today), as births date themselves: the same draw gives another day than recentDate's.
int runDayFromStart(const WorldClock& clock, int days);
