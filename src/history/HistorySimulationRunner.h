#pragma once
// Brings the world history up to the clock: every `interval` ms it simulates the whole days since the
// last simulated date, the reset group on the calling thread, then the four other groups in one task on
// the thread pool, one after another (economy, people, war, upkeep), behind the registries' own locks.
// Each group draws from an engine of its own, seeded from the world's seed, the day and the group, so a
// seed gives one history in every process, whatever else the program draws meanwhile. Used from the
// main thread only.
//
// A run is skipped while a task of the previous one is unfinished. `finished()` holds only when the
// runner is stopped and no task of it is pending, so a save, a world entry or a reset waits for it;
// the destructor waits for its tasks.

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "Kelvane/app/ThreadPool.h"
#include "core/WorldClock.h"
#include "history/SimulatorInterface.h"

class HistorySimulationRunner
{
  public:
    using Group = std::vector<std::unique_ptr<SimulatorInterface>>;

    struct Groups
    {
        Group reset;
        Group economy;
        Group people;
        Group war;
        Group upkeep;
    };

    // Every simulator the game has, from the simulator table, on the program's pool.
    explicit HistorySimulationRunner(float interval);
    // The same on another pool (the benchmark's and the tests' of a chosen size).
    HistorySimulationRunner(float interval, Kelvane::ThreadPool& pool);
    HistorySimulationRunner(float interval, Groups groups, Kelvane::ThreadPool& pool);
    ~HistorySimulationRunner();

    HistorySimulationRunner(const HistorySimulationRunner&) = delete;
    HistorySimulationRunner& operator=(const HistorySimulationRunner&) = delete;

    // What each part of the last batch took, in wall-clock milliseconds, for the history benchmark:
    // per group (reset, economy, people, war, upkeep) and per simulator in its group's order. Each
    // group writes its own entries; read them only while no task is pending (after a waited
    // run, or finished()).
    struct RunTimes
    {
        std::array<double, 5> groups{};
        std::array<std::vector<double>, 5> simulators;
    };
    const RunTimes& lastRunTimes() const { return runTimes; }

    void update(float elapsed, WorldClock& clock, bool wait);
    // Stopped, with every task of the last batch collected (those found done are collected here).
    bool finished();

    // While set, update does nothing; a new runner starts stopped.
    bool stopped = true;
    // The runner moves the clock on a quarter year after each finished batch.
    bool advanceClock = false;
    // At most this many days a run, 0 for no limit. A runner further behind runs again at its next
    // update instead of waiting for the interval, until it has caught up.
    int maxDaysPerRun = 0;
    int targetYear = -1;
    int targetDay = -1;
    float interval;
    float timer;

  private:
    void run(WorldClock& clock, bool wait);
    bool anyTaskUnfinished() const;
    // Takes every task's outcome, logging failures; waits for each when `block` is set.
    void collect(bool block);
    void runGroup(const Group& group, std::size_t index, int days, std::uint64_t seed);

    std::vector<std::future<void>> pendingTasks;
    Groups groups;
    Kelvane::ThreadPool& pool;
    RunTimes runTimes;
};
