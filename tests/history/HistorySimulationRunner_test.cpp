/*
 * Checks how a HistorySimulationRunner turns the gap between a clock's last simulated date and its
 * present date into batches of simulator runs. Small simulators write to a shared RunRecord, wait
 * on a future, throw or draw random numbers, so a test can tell from outside what ran, in what
 * order and for how many days. A test fills the Groups, builds the runner on a thread pool, sets
 * the target date, clears stopped and calls update, which waits for the batch or returns at once;
 * in the second case the test polls finished() before it reads results without a lock. The later
 * tests compare the table of real simulators with expected types and counts, and run
 * ResetSimulator on the shared FactionRegistry.
 */
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <sstream>
#include <thread>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "core/WorldTaskGate.h"
#include "data/history/FactionRegistry.h"
#include "history/HistorySimulationRunner.h"
#include "history/ResetSimulator.h"
#include "history/SimulatorTable.h"
#include "history/simulators/BattleCreationSimulator.h"
#include "history/simulators/BattleSimulator.h"
#include "history/simulators/BirthSimulator.h"
#include "history/simulators/CaravanSimulator.h"
#include "history/simulators/CompanyCreationSimulator.h"
#include "history/simulators/CompanyMovementSimulator.h"
#include "history/simulators/CompanyWagesSimulator.h"
#include "history/simulators/ConsumptionSimulator.h"
#include "history/simulators/DebugSettlementSimulator.h"
#include "history/simulators/FactionStatsSimulator.h"
#include "history/simulators/FamilyCreationSimulator.h"
#include "history/simulators/FamilyMarriageSimulator.h"
#include "history/simulators/FamilyTradingSimulator.h"
#include "history/simulators/InheritanceSimulator.h"
#include "history/simulators/LeadershipChoiceSimulator.h"
#include "history/simulators/NaturalDeathSimulator.h"
#include "history/simulators/RegionRemovalSimulator.h"
#include "history/simulators/ResourcesToWealthSimulator.h"
#include "history/simulators/RitualBirthSimulator.h"
#include "history/simulators/SettlementBirthResourcePriority.h"
#include "history/simulators/SettlementFoodPrioritySimulator.h"
#include "history/simulators/SettlementProductionSimulator.h"
#include "history/simulators/SpecialLocationSpawnSimulator.h"
#include "history/simulators/StorageLimitationSimulator.h"
#include "history/simulators/TaxesSimulator.h"
#include "history/simulators/TrainingSimulator.h"
#include "history/simulators/WarEndSimulator.h"
#include "history/simulators/WarStartSimulator.h"

namespace {

// What the simulators of a test saw, shared between the pool's threads.
struct RunRecord
{
    std::mutex mutex;
    std::vector<std::string> runs;
    // Holds the day count handed to each run recorded as "economy". With one such simulator in a
    // batch, the list gives the batch lengths in order, so {15} means a single batch of 15 days.
    // Tests read it without the mutex, which is sound only once the batch is over.
    std::vector<int> economyDays;

    // Runs on pool threads. One lock covers both vectors, so a run shows up in runs and
    // economyDays together.
    void add(const std::string& name, int days)
    {
        std::lock_guard guard(mutex);
        runs.push_back(name);
        if (name == "economy")
            economyDays.push_back(days);
    }
    // Returns a copy made under the lock, so a test can poll it while a batch is still adding
    // names.
    std::vector<std::string> seen()
    {
        std::lock_guard guard(mutex);
        return runs;
    }
};

// Keeps a reference to the record, so the record has to outlive the runner and its batch. The
// tests get this by declaring the record before the runner, since locals are destroyed in reverse
// order.
class NamedSimulator : public SimulatorInterface
{
  public:
    NamedSimulator(RunRecord& record, std::string name) : record(record), name(std::move(name)) {}
    void run(int days) override { record.add(name, days); }

  private:
    RunRecord& record;
    std::string name;
};

// Leaves no trace in a RunRecord; a test sees it by its message in the log, by names that are
// absent, or by its run time.
class ThrowingSimulator : public SimulatorInterface
{
  public:
    explicit ThrowingSimulator(std::string message) : message(std::move(message)) {}
    void run(int) override { throw std::runtime_error(message); }

  private:
    std::string message;
};

// Holds its group until the test lets it go.
class LatchedSimulator : public SimulatorInterface
{
  public:
    // A shared future stays ready once its promise is set. After the release, later batches of the
    // same runner therefore pass through run() without blocking.
    explicit LatchedSimulator(std::shared_future<void> release) : release(std::move(release)) {}
    void run(int) override { release.wait(); }

  private:
    std::shared_future<void> release;
};

// Puts one recorder into each group, named after the group, so a full batch adds exactly five
// names. Tests append or insert further simulators before they move the groups into a runner.
HistorySimulationRunner::Groups recordingGroups(RunRecord& record)
{
    HistorySimulationRunner::Groups groups;
    groups.reset.push_back(std::make_unique<NamedSimulator>(record, "reset"));
    groups.economy.push_back(std::make_unique<NamedSimulator>(record, "economy"));
    groups.people.push_back(std::make_unique<NamedSimulator>(record, "people"));
    groups.war.push_back(std::make_unique<NamedSimulator>(record, "war"));
    groups.upkeep.push_back(std::make_unique<NamedSimulator>(record, "upkeep"));
    return groups;
}

// Takes the present date first and the last simulated date second, year before day in both. The
// length of a year keeps its default, which the expected day counts below take to be 100.
WorldClock clockAt(int year, int day, int lastYear, int lastDay)
{
    WorldClock clock;
    clock.year = year;
    clock.day = day;
    clock.lastSimulatedYear = lastYear;
    clock.lastSimulatedDay = lastDay;
    return clock;
}

// One batch of the four days since day 1 of year 1, waited for or not.
void runFourDays(HistorySimulationRunner& runner, bool wait)
{
    WorldClock clock = clockAt(1, 5, 1, 1);
    // The target is the clock's own date, so a single batch of 5 - 1 = 4 days closes the whole
    // gap. The 10.0f given to update equals the interval of the runners passed in here, which
    // makes the batch due in this one call.
    runner.targetYear = 1;
    runner.targetDay = 5;
    runner.stopped = false;
    runner.update(10.0f, clock, wait);
}

TEST(HistorySimulationRunner, SimulatesTheWholeDaysSinceTheLastRunOnce)
{
    struct DaysCase
    {
        WorldClock clock;
        std::vector<int> simulated;
    };
    // The gap is counted in days over both dates: 3/10 is 310 and 2/95 is 295, which leaves 15. An
    // equal date, or a clock that lies behind the last simulated date, gives no run at all. The
    // last case spans 40 years of 100 days and still comes as one run of 4000, because no cap is
    // set.
    const std::vector<DaysCase> cases{
        {clockAt(3, 10, 2, 95), {15}},
        {clockAt(3, 10, 3, 10), {}},
        {clockAt(2, 10, 3, 10), {}},
        {clockAt(40, 1, 0, 1), {4000}},
    };
    Kelvane::ThreadPool pool(2);
    for (const DaysCase& c : cases) {
        RunRecord record;
        HistorySimulationRunner runner(10.0f, recordingGroups(record), pool);
        // update writes the last simulated date into the clock, so it works on a copy and the case
        // keeps the original values for the comparisons.
        WorldClock clock = c.clock;
        runner.targetYear = clock.year;
        runner.targetDay = clock.day;
        runner.stopped = false;
        runner.update(10.0f, clock, true);
        EXPECT_EQ(record.economyDays, c.simulated) << c.clock.year << "/" << c.clock.day;
        EXPECT_TRUE(runner.finished());
        if (c.simulated.empty()) {
            // With no days to simulate not even the reset group runs.
            EXPECT_TRUE(record.seen().empty());
        } else {
            EXPECT_EQ(clock.lastSimulatedYear, c.clock.year);
            EXPECT_EQ(clock.lastSimulatedDay, c.clock.day);
            auto seen = record.seen();
            // The place of the reset group is checked before sorting, as sorting would lose it.
            // The other groups are compared as a sorted list, because their order has a test of
            // its own further down.
            EXPECT_EQ(seen.front(), "reset");
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(seen, (std::vector<std::string>{"economy", "people", "reset", "upkeep", "war"}));
        }
        // Nothing more to do until the clock moves.
        runner.stopped = false;
        // The last simulated date now equals the clock, so this update finds a gap of zero days
        // and the recorded list has to stay as it was.
        runner.update(10.0f, clock, true);
        EXPECT_EQ(record.economyDays, c.simulated);
    }
}

// A runner capped at a day a run catches a long gap up one run an update, without waiting for its
// interval, and ends where one uncapped run would: no day twice, none left out.
TEST(HistorySimulationRunner, ACappedRunnerCatchesUpADayAnUpdate)
{
    struct GapCase
    {
        WorldClock clock;
        int updates;
    };
    // Each expected update count is the gap in days: 340 - 310 = 30, then 405 - 390 = 15 across a
    // year's end, then 1.
    const GapCase cases[] = {
        {clockAt(3, 40, 3, 10), 30}, {clockAt(4, 5, 3, 90), 15}, {clockAt(3, 11, 3, 10), 1}};
    Kelvane::ThreadPool pool(2);
    for (const GapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clock.lastSimulatedYear << "/" << c.clock.lastSimulatedDay
                                        << " to " << c.clock.year << "/" << c.clock.day);
        RunRecord record;
        HistorySimulationRunner runner(250.0f, recordingGroups(record), pool);
        runner.maxDaysPerRun = 1;
        WorldClock clock = c.clock;
        runner.targetYear = clock.year;
        runner.targetDay = clock.day;
        runner.stopped = false;
        // With the timer at zero the first update has to start a run, although the 16 passed in is
        // far below the interval of 250.
        runner.timer = 0.0f;
        int updates = 0;
        // The runner sets stopped itself when it reaches the target. The bound of 100 lies well
        // above the longest gap of 30 and keeps a runner that fails to stop from hanging the test.
        while (!runner.stopped && updates < 100) {
            runner.update(16.0f, clock, true);
            ++updates;
        }
        EXPECT_EQ(updates, c.updates);
        // The parentheses matter: they build a list of c.updates entries that are all 1, one for
        // each one-day run. The braces used for the uncapped runner below build a list with the
        // single entry c.updates.
        EXPECT_EQ(record.economyDays, std::vector<int>(static_cast<std::size_t>(c.updates), 1));
        EXPECT_EQ(clock.lastSimulatedYear, c.clock.year);
        EXPECT_EQ(clock.lastSimulatedDay, c.clock.day);

        // The same gap again without a cap: one update has to cover it in one run and end on the
        // same day as the capped runner did.
        RunRecord once;
        HistorySimulationRunner whole(250.0f, recordingGroups(once), pool);
        WorldClock other = c.clock;
        whole.targetYear = other.year;
        whole.targetDay = other.day;
        whole.stopped = false;
        whole.timer = 0.0f;
        whole.update(16.0f, other, true);
        EXPECT_EQ(once.economyDays, std::vector<int>{c.updates});
        EXPECT_EQ(other.lastSimulatedDay, clock.lastSimulatedDay);
    }
}

TEST(HistorySimulationRunner, TheClockMovesAQuarterYearAfterAFinishedBatch)
{
    struct QuarterCase
    {
        int day;
        int year;
        int dayAfter;
        int yearAfter;
    };
    Kelvane::ThreadPool pool(2);
    // A quarter is 25 days and days count from 1 to 100. Day 76 becomes 101, which wraps to day 1
    // of the next year; day 75 becomes 100, which still belongs to the same year; day 1 of year 0
    // becomes 26.
    for (const QuarterCase& c : std::vector<QuarterCase>{{76, 4, 1, 5}, {75, 4, 100, 4}, {1, 0, 26, 0}}) {
        RunRecord record;
        HistorySimulationRunner runner(10.0f, recordingGroups(record), pool);
        runner.advanceClock = true;
        // A target this far away leaves the target date no part in the result of the single step.
        runner.targetYear = 300;
        runner.targetDay = 1;
        runner.stopped = false;
        // The clock starts on its last simulated date, so there would be nothing to simulate if it
        // stood still. The 25 days recorded below show that the clock moves first and the batch
        // then covers the days it moved over.
        WorldClock clock = clockAt(c.year, c.day, c.year, c.day);
        runner.update(10.0f, clock, true);
        EXPECT_EQ(clock.day, c.dayAfter);
        EXPECT_EQ(clock.year, c.yearAfter);
        EXPECT_EQ(record.economyDays, std::vector<int>{25});
    }
}

TEST(HistorySimulationRunner, AFailingSimulatorEndsOnlyItsOwnGroupAndIsLoggedOnce)
{
    Kelvane::ThreadPool pool(2);
    RunRecord record;
    auto groups = recordingGroups(record);
    const std::string message = "people group failure 4d1f";
    // The throwing simulator goes in front of the "people" recorder. That name is therefore absent
    // from the record, while the economy before it and the war and upkeep after it still appear.
    groups.people.insert(groups.people.begin(), std::make_unique<ThrowingSimulator>(message));
    HistorySimulationRunner runner(10.0f, std::move(groups), pool);
    runFourDays(runner, true);

    auto seen = record.seen();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"economy", "reset", "upkeep", "war"}));
    // The log is read back through a separate stream, so lines the logger still holds have to
    // reach the disk first.
    Kelvane::getLogger("errors.log")->flush();
    std::ifstream errors("logs/errors.log");
    std::stringstream text;
    text << errors.rdbuf();
    const std::string line = "Error during history simulation: " + message;
    const std::string all = text.str();
    const auto first = all.find(line);
    // This has to be an ASSERT. If the line were absent, first would be npos, first + 1 would wrap
    // to 0 and the search below would start at the beginning and find nothing, which would look
    // like success.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(all.find(line, first + 1), std::string::npos);
}

// Notes its start and, a little later, its end: groups side by side would start before the one ahead
// of them has ended.
class SlowNamedSimulator : public SimulatorInterface
{
  public:
    SlowNamedSimulator(RunRecord& record, std::string name) : record(record), name(std::move(name)) {}
    void run(int days) override
    {
        // The start is recorded under the plain name and the end under the name with " done", with
        // a pause between them to give an overlapping group time to slip in its own entry. Since
        // "economy done" differs from "economy", economyDays still gets one entry a run.
        record.add(name, days);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        record.add(name + " done", days);
    }

  private:
    RunRecord& record;
    std::string name;
};

// The groups of a batch read and write the same registries: on any number of workers they take their
// turns in the table's order, each through before the next starts, so that what each finds follows from
// the seed alone.
TEST(HistorySimulationRunner, OnAnyNumberOfWorkersTheGroupsOfABatchTakeTurnsInTheTablesOrder)
{
    // One worker can hardly do other than run the groups in turn. Four workers could take all four
    // slow groups at once, so that case shows that the order comes from the runner and not from a
    // lack of threads.
    for (const std::size_t workers : {1, 4}) {
        SCOPED_TRACE(workers);
        Kelvane::ThreadPool pool(workers);
        RunRecord record;
        HistorySimulationRunner::Groups groups;
        // The reset group gets the plain recorder, which is why the expected list has no "reset
        // done".
        groups.reset.push_back(std::make_unique<NamedSimulator>(record, "reset"));
        // Each pair joins a pointer to a group's list with its name. The deduced pairs hold the
        // literals as const char*, so they share one type and can stand in one braced list
        // although the names differ in length.
        for (auto [group, name] : {std::pair{&groups.economy, "economy"}, std::pair{&groups.people, "people"},
                                   std::pair{&groups.war, "war"}, std::pair{&groups.upkeep, "upkeep"}})
            group->push_back(std::make_unique<SlowNamedSimulator>(record, name));
        HistorySimulationRunner runner(10.0f, std::move(groups), pool);
        WorldClock clock = clockAt(1, 1, 1, 1);
        runner.targetYear = 2;
        runner.targetDay = 1;
        runner.stopped = false;
        std::vector<std::string> expected;
        // The clock moves by one day a round, from day 2 to day 6, so each update has exactly one
        // day to simulate. The target in year 2 stays ahead throughout, so the runner is not
        // stopped between the rounds.
        for (int batch = 0; batch < 5; ++batch) {
            clock.day += 1;
            runner.update(10.0f, clock, true);
            expected.insert(expected.end(), {"reset", "economy", "economy done", "people", "people done", "war",
                                             "war done", "upkeep", "upkeep done"});
        }
        // The whole sequence is compared, 5 batches of 9 entries. Two groups overlapping even once
        // would put another group's start before a " done" entry and fail here.
        EXPECT_EQ(record.seen(), expected);
    }
}

// Draws a few numbers from the engine every draw of the history goes to, and keeps them.
class DrawingSimulator : public SimulatorInterface
{
  public:
    // Writes to the caller's vector without a lock. That works because groupDraws gives each group
    // a vector of its own and reads them only after the batch has finished.
    explicit DrawingSimulator(std::vector<std::uint64_t>& draws) : draws(draws) {}
    void run(int) override
    {
        // Four draws from so wide a range make it practically impossible that two different
        // engines give the same list by chance.
        for (int i = 0; i < 4; ++i)
            draws.push_back(Kelvane::randomUpTo(1'000'000'000));
    }

  private:
    std::vector<std::uint64_t>& draws;
};

// Each group's draws in one batch of a world of `worldSeed`, from the last simulated day 1 of year 1 to
// `day`, on four workers, after the shared engine was seeded with `sharedSeed` and while the main
// thread draws from it.
std::array<std::vector<std::uint64_t>, 4> groupDraws(std::uint64_t worldSeed, int day, std::uint64_t sharedSeed)
{
    // The world's seed is set before the runner starts a batch, and it is put back to 1 only after
    // finished() reports true, so the batch sees one value from beginning to end.
    RegionMap::instance().worldSeed = worldSeed;
    Kelvane::seedRandom(sharedSeed);
    std::array<std::vector<std::uint64_t>, 4> draws;
    HistorySimulationRunner::Groups groups;
    groups.economy.push_back(std::make_unique<DrawingSimulator>(draws[0]));
    groups.people.push_back(std::make_unique<DrawingSimulator>(draws[1]));
    groups.war.push_back(std::make_unique<DrawingSimulator>(draws[2]));
    groups.upkeep.push_back(std::make_unique<DrawingSimulator>(draws[3]));
    Kelvane::ThreadPool pool(4);
    HistorySimulationRunner runner(10.0f, std::move(groups), pool);
    WorldClock clock = clockAt(1, day, 1, 1);
    runner.targetYear = 1;
    runner.targetDay = day;
    runner.stopped = false;
    // The batch is not waited for, so that this thread can go on drawing from the shared engine in
    // the loop below. If a group used that engine too, its numbers would depend on how the threads
    // happen to interleave.
    runner.update(10.0f, clock, false);
    while (!runner.finished())
        Kelvane::randomInt(0, 99);
    RegionMap::instance().worldSeed = 1;
    return draws;
}

// What a group draws follows from the world's seed, the day and the group alone: never from the shared
// engine, which the main thread draws from meanwhile and which entering a world seeds from the clock.
TEST(HistorySimulationRunner, EachGroupDrawsFromAnEngineOfTheWorldsSeedTheDayAndTheGroup)
{
    const auto draws = groupDraws(77, 5, 1);
    // Compares each pair of groups once, six pairs in all. The size is asserted first: four
    // numbers a group also prove that a single batch ran.
    for (std::size_t group = 0; group < draws.size(); ++group) {
        ASSERT_EQ(draws[group].size(), 4u) << group;
        for (std::size_t other = 0; other < group; ++other)
            EXPECT_NE(draws[group], draws[other]) << "groups " << other << " and " << group << " draw alike";
    }
    // Each call changes one input against the first one: the shared seed, then the day, then the
    // world's seed. The arrays count as different as soon as one group's draws differ, so the last
    // two checks do not prove a change in each group.
    EXPECT_EQ(groupDraws(77, 5, 4242), draws) << "the shared engine's seed shows in the history";
    EXPECT_NE(groupDraws(77, 6, 1), draws) << "another day draws alike";
    EXPECT_NE(groupDraws(78, 5, 1), draws) << "another world draws alike";
}

// A save takes the world-task gate whole: one started while the upkeep group copies a backup, the
// other groups done, waits until that group is through.
TEST(HistorySimulationRunner, ASaveStartedDuringTheBatchWaitsForItsUpkeep)
{
    Kelvane::ThreadPool pool(2);
    RunRecord record;
    std::promise<void> release;
    auto groups = recordingGroups(record);
    // The latch stands behind the "upkeep" recorder in the same group. Once that name is in the
    // record, the group has started and cannot end before the release.
    groups.upkeep.push_back(std::make_unique<LatchedSimulator>(release.get_future().share()));
    HistorySimulationRunner runner(10.0f, std::move(groups), pool);
    runFourDays(runner, false);
    // Five names mean reset, economy, people, war and upkeep have all recorded, so nothing but the
    // latched simulator is left of the batch.
    while (record.seen().size() < 5)
        std::this_thread::yield();
    // The async policy forces a real thread. A deferred task would not start until get(), and
    // wait_for would report deferred instead of timeout.
    auto save = std::async(std::launch::async, [] { WorldWriteLock gate(WorldTaskGate::instance().lock); });
    EXPECT_EQ(save.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // The release has to come before save.get(): the save waits for the upkeep group, which waits
    // for this promise, so the opposite order would block for good.
    release.set_value();
    save.get();
    while (!runner.finished())
        std::this_thread::yield();
}

// The world generation's way: no waiting, the clock moved a quarter year per finished batch until past
// the target. A batch still running keeps the runner unfinished, and no day is simulated twice.
TEST(HistorySimulationRunner, ABatchStillRunningKeepsTheRunnerUnfinishedOnTheRealPool)
{
    RunRecord record;
    std::promise<void> release;
    auto groups = recordingGroups(record);
    // The war group is held after its recorder, so the first batch cannot finish until the promise
    // is set, however many threads the shared pool has.
    groups.war.push_back(std::make_unique<LatchedSimulator>(release.get_future().share()));
    HistorySimulationRunner runner(10.0f, std::move(groups), Kelvane::globalThreadPool());
    runner.advanceClock = true;
    runner.targetYear = 0;
    // Steps of 25 days take the clock from day 1 to 26, 51 and 76. Day 76 is the first one past
    // the target of 60, so three batches run.
    runner.targetDay = 60;
    runner.stopped = false;
    WorldClock clock = clockAt(0, 1, 0, 1);

    runner.update(10.0f, clock, false);
    // The clock has already moved to the end of the first quarter while the batch that simulates
    // this quarter is still held.
    EXPECT_EQ(clock.day, 26);
    EXPECT_FALSE(runner.finished());
    // While the batch runs the clock stays and nothing starts.
    for (int i = 0; i < 5; ++i)
        runner.update(10.0f, clock, false);
    EXPECT_EQ(clock.day, 26);
    EXPECT_FALSE(runner.finished());
    // One release is enough for the two later batches as well, since their latches wait on the
    // same future.
    release.set_value();
    while (!runner.stopped)
        runner.update(10.0f, clock, false);
    // Stopped past the target with the last batch perhaps still running.
    while (!runner.finished())
        std::this_thread::yield();
    // Read without the lock, which the wait for finished() just above allows.
    const auto& days = record.economyDays;
    // Days from 0/1 up to the last simulated date: 0 * 100 + 76 - 1 = 75, the sum of three batches
    // of 25. A larger sum would mean days simulated twice, a smaller one days left out.
    const int span = clock.lastSimulatedYear * clock.daysPerYear + clock.lastSimulatedDay - 1;
    EXPECT_EQ(std::accumulate(days.begin(), days.end(), 0), span);
    EXPECT_EQ(clock.lastSimulatedDay, clock.day) << "the last simulated date never moves back to the target";
    EXPECT_EQ(clock.day, 76);
}

TEST(HistorySimulationRunner, KeepsWhatEachSimulatorAndGroupOfTheLastBatchTook)
{
    Kelvane::ThreadPool pool(2);
    RunRecord record;
    HistorySimulationRunner::Groups groups = recordingGroups(record);
    groups.economy.push_back(std::make_unique<NamedSimulator>(record, "economy"));
    // The simulator after a failing one never runs and takes no time.
    groups.war.push_back(std::make_unique<ThrowingSimulator>("broken"));
    groups.war.push_back(std::make_unique<NamedSimulator>(record, "war"));
    HistorySimulationRunner runner(10.0f, std::move(groups), pool);
    runner.stopped = false;
    runner.targetYear = 9;
    WorldClock clock = clockAt(3, 10, 3, 5);

    runner.update(10.0f, clock, true);

    // A reference into the runner, so it is read while the runner lives and after update has
    // waited for the batch.
    const HistorySimulationRunner::RunTimes& times = runner.lastRunTimes();
    // Sizes in the order reset, economy, people, war, upkeep. Economy has one simulator added, and
    // war has the throwing one and one behind it, so war expects three times even though its last
    // simulator is skipped.
    const std::array<std::size_t, 5> sizes{1, 2, 1, 3, 1};
    for (std::size_t group = 0; group < sizes.size(); ++group) {
        SCOPED_TRACE(group);
        ASSERT_EQ(times.simulators[group].size(), sizes[group]);
        double sum = 0.0;
        for (const double each : times.simulators[group]) {
            EXPECT_GE(each, 0.0);
            sum += each;
        }
        // A group's time covers its simulators and whatever passes between them, so it can exceed
        // their sum but not fall below it.
        EXPECT_GE(times.groups[group], sum);
    }
    // Index 3 is the war group. The simulator that throws keeps a time of exactly zero, just like
    // the one after it: a time is stored for a run that returned.
    EXPECT_EQ(times.simulators[3][1], 0.0);
    EXPECT_EQ(times.simulators[3][2], 0.0);
}

TEST(HistorySimulationRunner, TheTableHoldsEveryGroupInRunOrder)
{
    std::map<HistoryGroup, int> perGroup;
    HistoryGroup previous = HistoryGroup::Reset;
    // Rows have to be sorted by group: each row's group must be equal to or greater than the one
    // before. A war row placed among the economy rows would fail at the next economy row.
    for (const SimulatorRow& row : simulatorTable) {
        EXPECT_NE(row.make, nullptr) << row.name << " has no simulator";
        EXPECT_GE(static_cast<int>(row.group), static_cast<int>(previous)) << row.name;
        previous = row.group;
        ++perGroup[row.group];
    }
    // A group without any row would have no key in the map, so this comparison also catches an
    // empty group. Adding a simulator to the table means raising the count here.
    EXPECT_EQ(perGroup, (std::map<HistoryGroup, int>{{HistoryGroup::Reset, 1},
                                                     {HistoryGroup::Economy, 25},
                                                     {HistoryGroup::People, 7},
                                                     {HistoryGroup::War, 6},
                                                     {HistoryGroup::Upkeep, 3}}));
    // Without groups and a pool of its own the runner takes its defaults. One that has not started
    // a batch counts as finished.
    HistorySimulationRunner fromTable(250.0f);
    EXPECT_TRUE(fromTable.finished());
}

// Each named row makes a simulator of its own type.
void expectRowsMake(const std::map<std::string, std::type_index>& built)
{
    // Rows whose name is not in the given map are skipped, so each caller checks just the part it
    // names. The names found are kept as a set and counted at the end: a name that has no row
    // leaves the set smaller than the map and fails.
    std::set<std::string> found;
    for (const SimulatorRow& row : simulatorTable) {
        const auto expected = built.find(row.name);
        if (expected == built.end())
            continue;
        ASSERT_NE(row.make, nullptr) << row.name;
        const std::unique_ptr<SimulatorInterface> simulator = row.make();
        // typeid on a reference to a polymorphic class gives the type of the object behind it,
        // here the simulator that the row made and not SimulatorInterface.
        const SimulatorInterface& made = *simulator;
        EXPECT_EQ(std::type_index(typeid(made)), expected->second) << row.name;
        found.insert(row.name);
    }
    EXPECT_EQ(found.size(), built.size());
}

TEST(HistorySimulationRunner, TheEconomyOfTheWorldHasItsSimulatorsInTheirRows)
{
    // The map holds std::type_index because the type_info that typeid yields cannot be copied into
    // a container. The names are looked up one by one, so their order here says nothing about the
    // order of the rows, nor is a row's group checked.
    expectRowsMake({
        {"FactionStatsSimulator", typeid(FactionStatsSimulator)},
        {"DebugSettlementSimulator", typeid(DebugSettlementSimulator)},
        {"ConsumptionSimulator", typeid(ConsumptionSimulator)},
        {"SettlementFoodPrioritySimulator", typeid(SettlementFoodPrioritySimulator)},
        {"SettlementBirthResourcePriority", typeid(SettlementBirthResourcePriority)},
        {"StorageLimitationSimulator", typeid(StorageLimitationSimulator)},
        {"SpecialLocationSpawnSimulator", typeid(SpecialLocationSpawnSimulator)},
        {"SettlementProductionSimulator", typeid(SettlementProductionSimulator)},
        {"TaxesSimulator", typeid(TaxesSimulator)},
        {"CompanyWagesSimulator", typeid(CompanyWagesSimulator)},
        {"ResourcesToWealthSimulator", typeid(ResourcesToWealthSimulator)},
        {"RegionRemovalSimulator", typeid(RegionRemovalSimulator)},
        {"TrainingSimulator", typeid(TrainingSimulator)},
    });
}

TEST(HistorySimulationRunner, ThePeopleOfTheWorldHaveTheirSimulatorsInTheirRows)
{
    expectRowsMake({
        {"InheritanceSimulator", typeid(InheritanceSimulator)},
        {"FamilyCreationSimulator", typeid(FamilyCreationSimulator)},
        {"BirthSimulator", typeid(BirthSimulator)},
        {"RitualBirthSimulator", typeid(RitualBirthSimulator)},
        {"NaturalDeathSimulator", typeid(NaturalDeathSimulator)},
        {"LeadershipChoiceSimulator", typeid(LeadershipChoiceSimulator)},
        {"FamilyMarriageSimulator", typeid(FamilyMarriageSimulator)},
    });
}

TEST(HistorySimulationRunner, TradeArmiesAndWarsHaveTheirSimulatorsInTheirRows)
{
    expectRowsMake({
        {"FamilyTradingSimulator", typeid(FamilyTradingSimulator)},
        {"CaravanSimulator", typeid(CaravanSimulator)},
        {"CompanyCreationSimulator", typeid(CompanyCreationSimulator)},
        {"CompanyMovementSimulator", typeid(CompanyMovementSimulator)},
        {"WarStartSimulator", typeid(WarStartSimulator)},
        {"WarEndSimulator", typeid(WarEndSimulator)},
        {"BattleCreationSimulator", typeid(BattleCreationSimulator)},
        {"BattleSimulator", typeid(BattleSimulator)},
    });
}

TEST(ResetSimulator, StartsTheYearsConsumptionFromZeroOnce)
{
    FactionRegistry& registry = FactionRegistry::instance();
    WorldClock clock = clockAt(5, 3, 5, 1);
    {
        // The block ends the lock before the simulator runs on the same registry. After the run
        // the lock is taken anew for the checks and the final reset.
        WorldWriteLock guard(registry.lock);
        registry.reset();
        Faction& old = registry.createSettlement("Old", 1, 0, "human");
        old.consumed = {{"wheat", 40}, {"plank", 3}};
        // The clock stands in year 5, so a record of year 4 is out of date and one of year 5 is
        // current. The first settlement should be set to zero and the second keep its 12 wheat.
        old.consumedYear = 4;
        Faction& current = registry.createSettlement("Current", 2, 0, "human");
        current.consumed = {{"wheat", 12}};
        current.consumedYear = 5;
    }
    ResetSimulator(clock).run(2);
    WorldWriteLock guard(registry.lock);
    // The goods keep their keys and only the amounts go to zero, so an emptied map would fail
    // here. The ids 1 and 2 follow from the order of creation after the reset.
    EXPECT_EQ(registry.settlements.at(1).consumed, (std::map<std::string, int>{{"plank", 0}, {"wheat", 0}}));
    EXPECT_EQ(registry.settlements.at(1).consumedYear, 5);
    EXPECT_EQ(registry.settlements.at(2).consumed, (std::map<std::string, int>{{"wheat", 12}}));
    // The registry is shared by the whole process, so it is emptied again for the tests that
    // follow.
    registry.reset();
}

} // namespace
