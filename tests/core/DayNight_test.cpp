// The one night rule of sight and goal choice.

#include <gtest/gtest.h>

#include "core/DayNight.h"
#include "core/WorldClock.h"

namespace {

TEST(DayNight, NightByClockMinuteAndSwitches)
{
    struct Case
    {
        float minute;
        bool dayDisabled;
        bool nightDisabled;
        bool night;
    };
    // Time of day = minute + 480; the short days of both switches count minute + 480 modulo 360.
    const Case cases[] = {
        {0.0f, false, false, false},      // 480
        {779.0f, false, false, false},    // 1259
        {780.0f, false, false, true},     // 1260
        {800.0f, false, false, true},     // 1280
        {1200.0f, false, false, true},    // 1680 is 240 of the next day
        {1201.0f, false, false, false},   // 241
        {0.0f, true, false, true},        // day switched off: always night
        {0.0f, false, true, false},       // night switched off: always day
        {310.0f, true, true, true},       // short day 70
        {311.0f, true, true, false},      // short day 71
        {479.0f, true, true, false},      // short day 239
        {480.0f, true, true, true},       // short day 240
    };
    for (const Case& c : cases) {
        WorldClock clock;
        clock.minute = c.minute;
        clock.dayDisabled = c.dayDisabled;
        clock.nightDisabled = c.nightDisabled;
        EXPECT_EQ(isNight(clock), c.night) << c.minute << " " << c.dayDisabled << c.nightDisabled;
        EXPECT_EQ(isDay(clock), !c.night);
    }
}

} // namespace
