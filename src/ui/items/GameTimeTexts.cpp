/*
 * Splits a span of game minutes, or the gap between two calendar moments, into years, days and
 * minutes by the clock's own day and year lengths, and puts them into one message.
 */
#include "ui/items/GameTimeTexts.h"

#include <cmath>
#include <cstdint>

#include "Kelvane/util/SafeFormat.h"
#include "components/Crafter.h"
#include "core/WorldClock.h"
#include "data/texts/MessageDatabase.h"

namespace {

constexpr int kGameTimeMessage = 457;

// A broken text is shown as written and logged once by safeFormat.
std::string gameTimeText(std::int64_t years, std::int64_t days, std::int64_t minutes)
{
    return Kelvane::safeFormat(MessageDatabase::instance().getMessage(kGameTimeMessage).text, years, days, minutes);
}

} // namespace

std::string formatGameDuration(float minutes, const WorldClock& clock)
{
    // A calendar read from a damaged save may hold no days: everything then counts as minutes.
    const std::int64_t perDay = clock.minutesPerDay;
    const std::int64_t perYear = perDay * clock.daysPerYear;
    double rest = static_cast<double>(minutes);
    std::int64_t years = 0;
    if (perYear > 0) {
        // With 100 minutes a day and 10 days a year, 1250.7 minutes give 1 year, then 2 days out
        // of the remaining 250.7, then 50 minutes.
        years = static_cast<std::int64_t>(std::trunc(rest)) / perYear;
        rest -= static_cast<double>(perYear * years);
    }
    std::int64_t days = 0;
    if (perDay > 0) {
        days = static_cast<std::int64_t>(std::trunc(rest)) / perDay;
        rest -= static_cast<double>(perDay * days);
    }
    return gameTimeText(years, days, static_cast<std::int64_t>(std::trunc(rest)));
}

std::string formatTimeUntil(const CrafterEntry& end, const WorldClock& clock)
{
    std::int64_t minutes = static_cast<std::int64_t>(std::trunc(static_cast<double>(end.minute) - clock.minute));
    std::int64_t days = static_cast<std::int64_t>(end.day) - clock.day;
    std::int64_t years = static_cast<std::int64_t>(end.year) - clock.year;
    // Borrows as in column subtraction, minutes first because the borrowed day may push days below
    // 0. In a calendar of 100 minutes and 10 days, from year 2, day 9, minute 80 to year 3, day 1,
    // minute 30: minutes go from -50 to 50, days from -8 to -9 to 1, years from 1 to 0.
    if (minutes < 0) {
        minutes += clock.minutesPerDay;
        days -= 1;
    }
    if (days < 0) {
        days += clock.daysPerYear;
        years -= 1;
    }
    return gameTimeText(years, days, minutes);
}
