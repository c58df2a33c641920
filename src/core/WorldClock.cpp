/*
 * Keeps the world's date and a running minute, derives the phase of the day, and converts the
 * record to text and back. advance changes only the minute and the phase, so comparisons must
 * count days and years in minutes. parse and serialize depend on the same field order.
 */
#include "core/WorldClock.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Kelvane/util/TextUtils.h"
#include "components/SaveText.h"

namespace {

// Minutes of the cycle at which phases 1 to 11 begin; the day starts 480 minutes into it.
constexpr std::array<long long, 11> kDayBreakpoints{60, 120, 240, 420, 600, 780, 960, 1020, 1140, 1260, 1380};
// With both day and night switched off the cycle runs four times as fast, over 360 minutes.
constexpr std::array<long long, 11> kShortBreakpoints{15, 30, 60, 105, 150, 195, 240, 255, 285, 315, 345};
constexpr long long kPhaseOffset = 480;

int phaseOf(long long cycleMinute, const std::array<long long, 11>& breakpoints)
{
    // The remainder of a negative number is negative in C++, so a minute of -500 gives -20 here
    // and counts as the last phase.
    if (cycleMinute < 0)
        return 11;
    // Counts the breakpoints reached: minute 0 of the day is cycle minute 480, past 60, 120, 240
    // and 420, hence phase 4.
    int phase = 0;
    for (long long breakpoint : breakpoints)
        phase += cycleMinute >= breakpoint ? 1 : 0;
    return phase;
}

} // namespace

WorldClock& WorldClock::instance()
{
    static WorldClock clock;
    return clock;
}

void WorldClock::advance(float minutes)
{
    minute += minutes;
    const long long m = static_cast<long long>(std::trunc(static_cast<double>(minute))) + kPhaseOffset;
    // One half switched off pins the phase. A day length of 0 keeps the old phase, as the
    // remainder would divide by zero.
    if (nightDisabled && !dayDisabled)
        phase = 5;
    else if (dayDisabled && !nightDisabled)
        phase = 0;
    else if (dayDisabled && nightDisabled)
        phase = phaseOf(m % 360, kShortBreakpoints);
    else
        phase = minutesPerDay != 0 ? phaseOf(m % minutesPerDay, kDayBreakpoints) : phase;
}

bool WorldClock::hasReached(float atMinute, int atDay, int atYear) const
{
    // Doubles, because year 200 is already 28,800,000 minutes, beyond the whole numbers a float
    // holds exactly.
    const double perDay = minutesPerDay;
    const double perYear = static_cast<double>(daysPerYear) * perDay;
    const double target =
        static_cast<double>(atYear) * perYear + static_cast<double>(atDay) * perDay + atMinute;
    const double now = static_cast<double>(year) * perYear + static_cast<double>(day) * perDay + minute;
    return target <= now;
}

float WorldClock::minutesUntil(float atMinute, int atDay, int atYear) const
{
    // From day 2, minute 1400 to day 3, minute 10 this is 1440 - 1390 = 50.
    return static_cast<float>((atDay - day) * minutesPerDay) + (atMinute - minute) +
           static_cast<float>((atYear - year) * daysPerYear * minutesPerDay);
}

void WorldClock::parse(std::string_view text)
{
    const std::vector<std::string> fields = Kelvane::splitString(text, '|');
    auto field = [&fields](std::size_t i) -> const std::string& {
        static const std::string missing;
        return i < fields.size() ? fields[i] : missing;
    };
    // The first three fields are required: a missing one arrives as empty text, and the conversion
    // throws.
    minute = std::stof(field(0));
    phase = std::stoi(field(1));
    reserved = std::stoi(field(2));
    if (fields.size() > 3)
        dayDisabled = fields[3] == "1";
    if (fields.size() > 4)
        nightDisabled = fields[4] == "1";
    if (fields.size() > 5)
        year = std::stoi(fields[5]);
    if (fields.size() > 6)
        day = std::stoi(fields[6]);
    if (fields.size() >= 9) {
        lastSimulatedYear = std::stoi(fields[7]);
        lastSimulatedDay = std::stoi(fields[8]);
    } else {
        // Shorter texts count the history as simulated up to the clock's own date.
        lastSimulatedYear = year;
        lastSimulatedDay = day;
    }
}

std::string WorldClock::serialize() const
{
    return FieldWriter()
        .addExact(minute)
        .addInt(phase)
        .addInt(reserved)
        .addFlag(dayDisabled)
        .addFlag(nightDisabled)
        .addInt(year)
        .addInt(day)
        .addInt(lastSimulatedYear)
        .addInt(lastSimulatedDay)
        .str();
}
