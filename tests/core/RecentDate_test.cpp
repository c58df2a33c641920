// Dates inside a run of the history, carried back over as many years as the run is long.

#include "core/RecentDate.h"

#include <gtest/gtest.h>

#include "core/WorldClock.h"

namespace {

TEST(RecentDate, ADayBeforeTheYearsStartMovesIntoTheYearsBefore)
{
    struct Case
    {
        int day;
        int back;
        int year;
        int dayThen;
    };
    // 100 days a year, today year 10.
    const std::vector<Case> cases{
        {50, 0, 10, 50}, {50, 50, 10, 0}, {5, 20, 9, 85}, {5, 105, 9, 0}, {5, 106, 8, 99}, {1, 301, 7, 0},
        {40, 1040, 0, 0},
    };
    WorldClock clock;
    clock.year = 10;
    clock.daysPerYear = 100;
    for (const Case& c : cases) {
        clock.day = c.day;
        const WorldDate date = dateDaysBefore(clock, c.back);
        EXPECT_EQ(date.year, c.year) << c.day << " - " << c.back;
        EXPECT_EQ(date.day, c.dayThen) << c.day << " - " << c.back;
    }
}

TEST(RecentDate, ADrawnDateLiesInTheRun)
{
    WorldClock clock;
    clock.year = 3;
    clock.day = 7;
    clock.daysPerYear = 100;
    for (int i = 0; i < 200; ++i) {
        const WorldDate date = recentDate(clock, 250);
        const int back = (clock.year - date.year) * clock.daysPerYear + clock.day - date.day;
        EXPECT_GE(back, 0);
        EXPECT_LE(back, 250);
        EXPECT_GE(date.day, 0);
        EXPECT_LT(date.day, clock.daysPerYear);
    }
}

} // namespace
