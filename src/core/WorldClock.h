#pragma once
// The one record of world time: the calendar date, a minute counter for the current day that may run
// past the day until the calendar is folded (Manager::advanceCalendar), and the phase of the day.
// Advanced, folded and parsed on the main thread; save tasks read it while the main thread waits.

#include <string>
#include <string_view>

class WorldClock
{
  public:
    static WorldClock& instance();

    // Adds minutes and recomputes the phase.
    void advance(float minutes);
    // True when the given moment is not later than the clock's. Both moments are measured in absolute
    // minutes, so a clock that has not folded its days yet compares as one that has.
    bool hasReached(float atMinute, int atDay, int atYear) const;
    // Negative when the moment has passed.
    float minutesUntil(float atMinute, int atDay, int atYear) const;
    // The clock's fields from its cycle-file text: minute|phase|reserved|dayDisabled|nightDisabled|year|
    // day|lastSimulatedYear|lastSimulatedDay, from the fourth on each only when present. Throws
    // std::invalid_argument or std::out_of_range for a field that is no number.
    void parse(std::string_view text);
    // The cycle-file text parse reads, all nine fields.
    std::string serialize() const;

    int year = 0;
    // 1 to daysPerYear.
    int day = 1;
    // How far the world history has been simulated.
    int lastSimulatedYear = 0;
    int lastSimulatedDay = 0;
    int daysPerYear = 100;
    int minutesPerDay = 1440;
    float minute = 0.0f;
    // Real milliseconds per world minute while a long action runs.
    float busyMinuteInterval = 100.0f;
    // 0 "midnight" to 11 "late_night"; minute 0 falls in 4 "morning".
    int phase = 4;
    // Kept in the cycle file only.
    int reserved = 0;
    // Switched off for good by the death of certain entities.
    bool dayDisabled = false;
    bool nightDisabled = false;
    bool started = false;
};
