/*
 * Checks the game clock's phases, date arithmetic and text form, and the folding that turns
 * surplus minutes into days and years. A day has 1440 minutes and a year 100 days, counted from 1.
 * The clock may run past midnight before Manager::advanceCalendar() folds it, so hasReached() and
 * minutesUntil() have to count the surplus themselves. Folding takes whole days off the minute,
 * and times kept in components, systems and the weather table must move back by the same amount,
 * except an end of -1, which means endless.
 */
#include "core/WorldClock.h"

#include <limits>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/Consumer.h"
#include "components/Controlled.h"
#include "components/Effects.h"
#include "components/LightSource.h"
#include "components/Player.h"
#include "components/Temporary.h"
#include "data/manager/Manager.h"
#include "data/manager/System.h"
#include "data/world/WeatherDatabase.h"

namespace {

TEST(WorldClock, PhasesFollowTheMinuteAndTheDisabledDayOrNight)
{
    struct Case
    {
        float minute;
        bool dayDisabled, nightDisabled;
        int phase;
    };
    // Minutes outside the day count round it: 3000 is minute 120, phase 5, and -600 is minute 840,
    // phase 11. Phase 11 still holds at 959.9 and gives way to 0 at 960. Minute 700 appears with
    // either flag, because a disabled day or night changes the phase belonging to the same minute.
    const std::vector<Case> cases{
        {0.0f, false, false, 4},    {500.0f, false, false, 7},  {960.0f, false, false, 0},
        {959.9f, false, false, 11}, {1020.0f, false, false, 1}, {-600.0f, false, false, 11},
        {3000.0f, false, false, 5}, {700.0f, true, false, 0},   {700.0f, false, true, 5},
        {0.0f, true, true, 4},      {100.0f, true, true, 6},    {-481.0f, true, true, 11},
    };
    for (const Case& c : cases) {
        WorldClock clock;
        // Both flags have to be in place before advance(), which sets the phase.
        clock.dayDisabled = c.dayDisabled;
        clock.nightDisabled = c.nightDisabled;
        clock.advance(c.minute);
        EXPECT_EQ(clock.phase, c.phase) << c.minute << " " << c.dayDisabled << c.nightDisabled;
    }
}

TEST(WorldClock, ReachedMomentsAndMinutesUntil)
{
    WorldClock clock;
    clock.year = 3;
    clock.day = 5;
    clock.minute = 3000.0f;
    // Two days of minutes not folded yet: day 5, minute 2900 is long past.
    EXPECT_TRUE(clock.hasReached(2900.0f, 5, 3));
    // Day 6, minute 1559 is day 7, minute 119. The clock's day 5, minute 3000 is day 7, minute
    // 120, so this passed one minute ago.
    EXPECT_TRUE(clock.hasReached(1559.0f, 6, 3));
    EXPECT_TRUE(clock.hasReached(120.0f, 7, 3));
    EXPECT_FALSE(clock.hasReached(121.0f, 7, 3));
    EXPECT_FALSE(clock.hasReached(0.0f, 1, 4));
    EXPECT_FLOAT_EQ(clock.minutesUntil(121.0f, 7, 3), 1.0f);
    // The same day and minute one year back: 100 days of 1440 minutes, negative because it is
    // past.
    EXPECT_FLOAT_EQ(clock.minutesUntil(3000.0f, 5, 2), -144000.0f);

    WorldClock edge;
    edge.day = 100;
    edge.minute = 1440.0f;
    // A moment equal to the present counts as reached, even where folding would carry it into the
    // next year.
    EXPECT_TRUE(edge.hasReached(1440.0f, 100, 0));
}

// Folding the clock's days into its date never changes what it has reached.
TEST(WorldClock, FoldedAndUnfoldedClocksAgreeOnWhatIsReached)
{
    // The fixed seed repeats the same rounds on each run, and the trace names the round that
    // failed.
    std::mt19937_64 random(6104);
    auto roll = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Manager manager;
    manager.registerComponents();
    for (int round = 0; round < 2000; ++round) {
        WorldClock clock;
        clock.year = roll(0, 30);
        clock.day = roll(1, 100);
        clock.minute = static_cast<float>(roll(0, 40 * 1440));
        const float minute = static_cast<float>(roll(0, 5000));
        // Target days may lie outside 1 to 100: day -20 of year 5 comes to 480 days, the same as
        // day 80 of year 4.
        const int day = roll(-20, 130);
        const int year = clock.year + roll(-1, 1);
        // Total minutes in integers serve as an independent answer. The rolled minutes are whole
        // and small enough for a float to hold exactly, so the casts lose nothing.
        const long long target =
            (static_cast<long long>(year) * 100 + day) * 1440 + static_cast<long long>(minute);
        const long long now = (static_cast<long long>(clock.year) * 100 + clock.day) * 1440 +
                              static_cast<long long>(clock.minute);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        EXPECT_EQ(clock.hasReached(minute, day, year), target <= now);
        manager.advanceCalendar(clock);
        ASSERT_LT(clock.minute, 1440.0f);
        ASSERT_TRUE(clock.day >= 1 && clock.day <= 100);
        // The totals are not worked out again: folding moves minutes into days but leaves their
        // sum alone.
        EXPECT_EQ(clock.hasReached(minute, day, year), target <= now);
    }
}

TEST(WorldClock, CycleTextFillsTheFieldsPresent)
{
    WorldClock clock;
    clock.year = 9;
    clock.day = 44;
    clock.dayDisabled = true;
    // These three fields are minute, phase and reserved. The disabled day keeps its earlier value,
    // and the last simulated date, being absent, is taken from the clock's own year 9 and day 44.
    clock.parse("12.5|3|0");
    EXPECT_FLOAT_EQ(clock.minute, 12.5f);
    EXPECT_EQ(clock.phase, 3);
    EXPECT_TRUE(clock.dayDisabled);
    EXPECT_EQ(clock.lastSimulatedYear, 9);
    EXPECT_EQ(clock.lastSimulatedDay, 44);

    // The full order is minute, phase, reserved, day disabled, night disabled, year, day, then the
    // year and day last simulated.
    clock.parse("700.25|6|2|0|1|12|34|11|90");
    EXPECT_FALSE(clock.dayDisabled);
    EXPECT_TRUE(clock.nightDisabled);
    EXPECT_EQ(clock.reserved, 2);
    EXPECT_EQ(clock.year, 12);
    EXPECT_EQ(clock.day, 34);
    EXPECT_EQ(clock.lastSimulatedYear, 11);
    EXPECT_EQ(clock.lastSimulatedDay, 90);

    EXPECT_THROW(clock.parse("noon|1|0"), std::invalid_argument);
    // A lone minute is too short, while three fields were accepted above.
    EXPECT_THROW(clock.parse("5"), std::invalid_argument);
}

// A system keeping a clock time of its own.
class ClockKeepingSystem : public System
{
  public:
    explicit ClockKeepingSystem(Manager& manager) : System(manager) {}
    // Receives the minutes taken off the clock and moves its own time back to match.
    void foldClock(float minutes) override { nextCheck -= minutes; }
    float nextCheck = 2990.0f;
};

TEST(WorldClock, FoldingShiftsEveryKeptTimeAndCarriesYears)
{
    struct Case
    {
        int day;
        float minute;
        int expectedYear, expectedDay;
        float expectedMinute;
    };
    // Day 99 plus two days is 101, so year 1, day 1. Day 50 plus 150 days is 200, which must
    // become year 1, day 100 and not year 2, day 0. The last case stays under 1440, so nothing may
    // shift.
    const std::vector<Case> cases{
        {10, 3000.0f, 0, 12, 120.0f},
        {99, 3000.0f, 1, 1, 120.0f},
        {50, 150.0f * 1440.0f + 7.5f, 1, 100, 7.5f},
        {10, 1439.0f, 0, 10, 1439.0f},
    };
    for (const Case& c : cases) {
        Manager manager;
        manager.registerComponents();
        const int entity = manager.createEntity();
        Player player;
        player.lastSaveMinute = 3000.0f;
        player.sensedTime = 2000.0f;
        player.lastTemporaryRun = 2990.0f;
        manager.addComponent(entity, player);
        manager.addComponent(entity, LightSource(3, 3010.0f, {}, -1));
        Actor actor;
        actor.time = 2900.0f;
        manager.addComponent(entity, actor);
        Effects effects;
        effects.hideEndTime = 5000.0f;
        effects.activeEffects.push_back(ActiveEffect{{}, 4000.0f});
        effects.activeAmplifiers.push_back(ActiveAmplifier{"haste", 3500.0f});
        effects.damageOverTime[1].endTime = 2880.0f;
        effects.damageOverTime[1].lastTick = 2870.0f;
        manager.addComponent(entity, effects);
        Temporary temporary;
        temporary.endTime = 6000.0f;
        manager.addComponent(entity, temporary);
        Consumer consumer;
        consumer.lastFoodStep = 2000.0f;
        manager.addComponent(entity, consumer);
        AbilityUser user;
        user.lastUse["fireball"] = 2950.0f;
        manager.addComponent(entity, user);
        auto keeper = std::make_unique<ClockKeepingSystem>(manager);
        // Ownership passes to the manager below, but the system stays where it is on the heap, so
        // this reference holds as long as the manager lives.
        const ClockKeepingSystem& system = *keeper;
        manager.addSystem(std::move(keeper));
        WeatherDefinition rain;
        rain.lastCheck = 2970.0f;
        rain.startTime = 2960.0f;
        // The weather table is shared by the whole process, so each case replaces it and the end
        // of the test clears it.
        WeatherDatabase::instance().definitions = {rain};

        WorldClock clock;
        clock.day = c.day;
        clock.minute = c.minute;
        manager.advanceCalendar(clock);
        SCOPED_TRACE(c.day);
        EXPECT_EQ(clock.year, c.expectedYear);
        EXPECT_EQ(clock.day, c.expectedDay);
        EXPECT_FLOAT_EQ(clock.minute, c.expectedMinute);
        // The whole days taken off, in minutes: 3000 - 120 = 2880 in the first case, 0 in the
        // last.
        const float folded = c.minute - c.expectedMinute;
        EXPECT_FLOAT_EQ(manager.getComponent<Player>(entity).lastSaveMinute, 3000.0f - folded);
        EXPECT_FLOAT_EQ(manager.getComponent<Player>(entity).sensedTime, 2000.0f - folded);
        EXPECT_FLOAT_EQ(manager.getComponent<Player>(entity).lastTemporaryRun, 2990.0f - folded);
        EXPECT_FLOAT_EQ(manager.getComponent<LightSource>(entity).finish, 3010.0f - folded);
        EXPECT_FLOAT_EQ(manager.getComponent<Actor>(entity).time, 2900.0f - folded);
        const Effects& shifted = manager.getComponent<Effects>(entity);
        EXPECT_FLOAT_EQ(shifted.hideEndTime, 5000.0f - folded);
        EXPECT_FLOAT_EQ(shifted.activeEffects[0].endTime, 4000.0f - folded);
        EXPECT_FLOAT_EQ(shifted.activeAmplifiers[0].endTime, 3500.0f - folded);
        EXPECT_FLOAT_EQ(shifted.damageOverTime.at(1).endTime, 2880.0f - folded);
        EXPECT_FLOAT_EQ(shifted.damageOverTime.at(1).lastTick, 2870.0f - folded);
        EXPECT_FLOAT_EQ(shifted.damageOverTime.at(1).tick, 1.0f) << "an interval, not a clock time";
        EXPECT_FLOAT_EQ(manager.getComponent<Temporary>(entity).endTime, 6000.0f - folded);
        EXPECT_FLOAT_EQ(manager.getComponent<Consumer>(entity).lastFoodStep, 2000.0f - folded);
        EXPECT_FLOAT_EQ(manager.getComponent<AbilityUser>(entity).lastUse.at("fireball"), 2950.0f - folded);
        EXPECT_FLOAT_EQ(system.nextCheck, 2990.0f - folded);
        EXPECT_FLOAT_EQ(WeatherDatabase::instance().definitions[0].lastCheck, 2970.0f - folded);
        EXPECT_FLOAT_EQ(WeatherDatabase::instance().definitions[0].startTime, 2960.0f - folded);
    }
    WeatherDatabase::instance().clear();
}

// A permanent effect (end −1) must stay permanent however many days go by.
TEST(WorldClockCalendar, EndlessEffectTimesSurviveTwoMidnights)
{
    Manager manager;
    manager.registerComponents();
    const int entity = manager.createEntity();
    Effects effects;
    effects.activeEffects.push_back(ActiveEffect{{}, -1.0f});
    effects.activeAmplifiers.push_back(ActiveAmplifier{"haste", -1.0f});
    effects.stackEndTimes["rage"] = -1.0f;
    effects.stackEndTimes["calm"] = 1500.0f;
    manager.addComponent(entity, effects);
    manager.addComponent(entity, LightSource(2, -1.0f, {}, -1));

    WorldClock clock;
    clock.day = 1;
    // Calm goes from 1500 to 60 at the first midnight and to -1380 at the second, while -1 must
    // not become -1441. Each fold brings the minute back to 0, so adding 1440 makes exactly one
    // more day.
    for (int midnight = 0; midnight < 2; ++midnight) {
        clock.minute += 1440.0f;
        manager.advanceCalendar(clock);
    }
    const Effects& after = manager.getComponent<Effects>(entity);
    // Compared exactly, since the marker must be left untouched rather than recalculated.
    EXPECT_EQ(after.activeEffects[0].endTime, -1.0f);
    EXPECT_EQ(after.activeAmplifiers[0].endTime, -1.0f);
    EXPECT_EQ(after.stackEndTimes.at("rage"), -1.0f);
    EXPECT_FLOAT_EQ(after.stackEndTimes.at("calm"), 1500.0f - 2880.0f);
    EXPECT_EQ(manager.getComponent<LightSource>(entity).finish, -1.0f) << "a light that never goes out";
}

} // namespace
