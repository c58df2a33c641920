/*
 * Checks how lengths of game time are split into years, days and minutes and put into message 457.
 * The fixture gives that message a plain pattern and the clock a round calendar, so expected texts
 * can be worked out by hand. Each test then changes the clock or the message.
 */
#include "ui/items/GameTimeTexts.h"

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "components/Crafter.h"
#include "core/WorldClock.h"
#include "data/texts/MessageDatabase.h"

namespace {

// Message 457 shows its three numbers apart, so each can be read back; the calendar has 1440 minutes a
// day and 100 days a year.
class GameTimeTextsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Index 457 needs 458 entries; the maximum keeps a longer table from being cut.
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 458));
        messages.messages[457] = Kelvane::TextLabel("{}y {}d {}m", Kelvane::WHITE, 0);
        clock.minutesPerDay = 1440;
        clock.daysPerYear = 100;
    }
    void TearDown() override { messages.messages = savedMessages; }

    MessageDatabase& messages = MessageDatabase::instance();
    const std::vector<Kelvane::TextLabel> savedMessages = messages.messages;
    WorldClock clock;
};

TEST_F(GameTimeTextsTest, ADurationCountsWholeYearsDaysAndMinutes)
{
    // Part minutes are dropped: 1500.5 is one day of 1440 and 60.5 left, shown as 60.
    const struct
    {
        float minutes;
        const char* shown;
    } cases[] = {
        {1500.5f, "0y 1d 60m"},
        {1440.0f * 100.0f, "1y 0d 0m"},
        {1440.0f * 100.0f * 2.0f + 1440.0f * 3.0f + 59.9f, "2y 3d 59m"},
        {0.0f, "0y 0d 0m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatGameDuration(c.minutes, clock), c.shown) << c.minutes;
    clock.minutesPerDay = 0;
    EXPECT_EQ(formatGameDuration(90.0f, clock), "0y 0d 90m") << "a calendar without days counts minutes alone";
}

TEST_F(GameTimeTextsTest, TheTimeUntilAMomentBorrowsAcrossMidnightAndTheYear)
{
    // In the second case 50 - 100 borrows a day: 1390 minutes. Days are 2 - 99 - 1 = -98, which
    // borrows a year: 2 days, 0 years. A past moment leaves only the years negative.
    const struct
    {
        float clockMinute;
        int clockDay;
        int clockYear;
        CrafterEntry end;
        const char* shown;
    } cases[] = {
        {1430.0f, 4, 0, {10.0f, 5, 0}, "0y 0d 20m"},
        {100.0f, 99, 3, {50.0f, 2, 4}, "0y 2d 1390m"},
        {0.0f, 1, 0, {30.5f, 3, 1}, "1y 2d 30m"},
        {500.0f, 10, 2, {100.0f, 10, 2}, "-1y 99d 1040m"},
    };
    for (const auto& c : cases) {
        clock.minute = c.clockMinute;
        clock.day = c.clockDay;
        clock.year = c.clockYear;
        EXPECT_EQ(formatTimeUntil(c.end, clock), c.shown) << c.shown;
    }
}

TEST_F(GameTimeTextsTest, ABrokenTextIsShownAsWrittenAndLoggedOnce)
{
    const LogCapture errors;
    // "{:q}" is no valid format for a number, so formatting fails on each of the three frames.
    const std::string broken = "{} years and {:q} days, {}";
    messages.messages[457].text = broken;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(formatGameDuration(1500.0f, clock), broken);
    const std::string log = errors.text();
    EXPECT_NE(log.find(broken), std::string::npos) << log;
    EXPECT_EQ(log.find(broken), log.rfind(broken)) << "logged once: " << log;
}

} // namespace
