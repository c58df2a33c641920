#pragma once
// A world made by the world generation screen from a seed text, its history run as the game runs it:
// quarter-year batches while the world is made, one-day runs on the world map. The history bench and
// the world map bench run on the same worlds.

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <numeric>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "CoreDefinitions.h"
#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "components/Persona.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "history/HistorySimulationRunner.h"
#include "history/SimulatorTable.h"
#include "worldgen/NewWorld.h"

namespace historybench {

using BenchClock = std::chrono::steady_clock;

inline double millisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// The size of world and the starting peoples of the form: small "Lonely", medium "Few" (the form's
// preselection), large "Many", largest "Crowded".
inline constexpr int smallWorldPower = 5;
inline constexpr int mediumWorldPower = 6;
inline constexpr int largeWorldPower = 7;
inline constexpr int largestWorldPower = 8;
inline constexpr int historyEndYear = 100;
inline constexpr int smallHistoryEndYear = 300;
inline constexpr double tickMilliseconds = 50.0;
inline constexpr double frameMilliseconds = 16.7;
// What a batch or a world-map day may take with the machine at rest: half of what it has, so that a
// loaded machine still keeps the pace.
inline constexpr double restingBatchMilliseconds = tickMilliseconds / 2.0;
inline constexpr double restingMediumDayMilliseconds = 8.0;
inline constexpr double restingLargeDayMilliseconds = tickMilliseconds / 2.0;

inline int settlementAmountOf(int power)
{
    return power == smallWorldPower ? 1 : power == mediumWorldPower ? 2 : power == largeWorldPower ? 4 : 6;
}

// Each simulator's name in its group's run order, as the runner builds its groups from the table.
inline std::array<std::vector<std::string>, 5> simulatorNamesByGroup()
{
    std::array<std::vector<std::string>, 5> names;
    for (const SimulatorRow& row : simulatorTable)
        if (row.make)
            names[static_cast<std::size_t>(row.group)].push_back(row.name);
    return names;
}

inline double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

inline int personRecords()
{
    Manager& manager = Manager::instance();
    std::shared_lock lock(manager.mutex);
    return static_cast<int>(manager.getEntities(Kelvane::componentTypeId<Persona>).size());
}

// The person records of the living: the dead stay in the records until nobody remembers them, and the
// walks over every person meet them all the same.
inline int livingPersons()
{
    Manager& manager = Manager::instance();
    std::shared_lock lock(manager.mutex);
    int living = 0;
    for (const int entity : manager.getEntities(Kelvane::componentTypeId<Persona>))
        living += manager.getComponent<Persona>(entity).dead ? 0 : 1;
    return living;
}

// How the history's own log runs: as the game runs it by default (debug off: only warnings are put
// together), or with every decision line a debug run writes.
enum class HistoryLogging
{
    AsTheGame,
    Debug,
};

// A generated world and a runner of its own on a pool of the given size; the logs the history does
// not write are quiet, as in a release run with no faults.
class GeneratedHistory
{
  public:
    GeneratedHistory(const std::string& seedText, int power, std::size_t workers,
                     HistoryLogging logging = HistoryLogging::AsTheGame)
        : scope(gpu), pool(workers), runner(tickMilliseconds, pool)
    {
        enterCoreModFolder();
        for (const char* name : {"", "mapgen.txt", "errors.log"})
            Kelvane::getLogger(name)->set_level(spdlog::level::off);
        settlementsLog()->set_level(logging == HistoryLogging::Debug ? spdlog::level::info : spdlog::level::warn);
        world.seedText = seedText;
        world.worldPower = power;
        world.settlementAmount = settlementAmountOf(power);
        generateWorld(world);
        world.historyRunner.stopped = true;
        runner.advanceClock = true;
    }

    ~GeneratedHistory()
    {
        runner.stopped = true;
        while (!runner.finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        resetWorldState();
        for (const char* name : {"", "mapgen.txt", "errors.log"})
            Kelvane::getLogger(name)->set_level(spdlog::level::info);
        settlementsLog()->set_level(spdlog::level::info);
    }

    GeneratedHistory(const GeneratedHistory&) = delete;
    GeneratedHistory& operator=(const GeneratedHistory&) = delete;

    // Quarter-year batches, each waited for, as the world generation screen runs them, up to the day
    // of `year` the world started on.
    void runToYear(int year)
    {
        WorldClock& clock = WorldClock::instance();
        runner.targetYear = year;
        runner.targetDay = clock.day;
        runner.stopped = false;
        while (!runner.stopped) {
            const int daysBefore = simulatedDays(clock);
            const auto start = BenchClock::now();
            runner.update(runner.interval, clock, true);
            const double spent = millisecondsSince(start);
            if (simulatedDays(clock) == daysBefore)
                continue;
            days += simulatedDays(clock) - daysBefore;
            if (batches.empty() || spent > *std::max_element(batches.begin(), batches.end()))
                worstBatch = runner.lastRunTimes();
            batches.push_back(spent);
            addRunTimes();
            noteRecordedKinds();
        }
    }

    // Every kind of event the history recorded so far, with those clean-up has since removed: a
    // long history forgets the dead, and the events of their lives with them.
    const std::map<int, int>& recordedKinds() const { return kindsRecorded; }

    // One-day runs as the world map makes them while the player travels: the clock a day on, then
    // one waited update; the time of each.
    std::vector<double> runDaysOnTheMap(int count)
    {
        WorldClock& clock = WorldClock::instance();
        HistorySimulationRunner map(tickMilliseconds, pool);
        map.maxDaysPerRun = 1;
        std::vector<double> runs;
        for (int i = 0; i < count; ++i) {
            if (++clock.day > clock.daysPerYear) {
                clock.day = 1;
                ++clock.year;
            }
            map.targetYear = clock.year;
            map.targetDay = clock.day;
            map.stopped = false;
            const auto start = BenchClock::now();
            map.update(map.interval, clock, true);
            runs.push_back(millisecondsSince(start));
            mapRuns.push_back(runs.back());
            mapTimes.push_back(map.lastRunTimes());
        }
        return runs;
    }

    // One run of `count` days, timed.
    double runDaysAtOnce(int count)
    {
        WorldClock& clock = WorldClock::instance();
        HistorySimulationRunner once(tickMilliseconds, pool);
        clock.day += count;
        while (clock.day > clock.daysPerYear) {
            clock.day -= clock.daysPerYear;
            ++clock.year;
        }
        once.targetYear = clock.year;
        once.targetDay = clock.day;
        once.stopped = false;
        const auto start = BenchClock::now();
        once.update(once.interval, clock, true);
        return millisecondsSince(start);
    }

    void report(benchmark::State& state) const
    {
        const double total = std::accumulate(batches.begin(), batches.end(), 0.0);
        state.counters["batches"] = static_cast<double>(batches.size());
        state.counters["history_s"] = total / 1000.0;
        state.counters["days_per_s"] = total > 0.0 ? days / (total / 1000.0) : 0.0;
        state.counters["batch_mean_ms"] = batches.empty() ? 0.0 : total / static_cast<double>(batches.size());
        state.counters["batch_p95_ms"] = percentile(batches, 0.95);
        state.counters["batch_max_ms"] = percentile(batches, 1.0);
        // Above 1 the batch outlasts the screen's tick, and the history is bound by its own pace.
        state.counters["batch_max_tick_ratio"] = percentile(batches, 1.0) / tickMilliseconds;
        state.counters["batch_max_limit_ratio"] = percentile(batches, 1.0) / restingBatchMilliseconds;
        const std::array<const char*, 5> groupNames{"reset", "economy", "people", "war", "upkeep"};
        const std::array<std::vector<std::string>, 5> names = simulatorNamesByGroup();
        const double count = std::max<double>(1.0, static_cast<double>(batches.size()));
        for (std::size_t group = 0; group < groupNames.size(); ++group) {
            state.counters[std::string("group_") + groupNames[group] + "_ms"] = groupTimes[group] / count;
            for (std::size_t i = 0; i < simulatorTimes[group].size() && i < names[group].size(); ++i)
                state.counters["sim_" + names[group][i] + "_ms"] = simulatorTimes[group][i] / count;
            // Where the longest batch went.
            for (std::size_t i = 0; i < worstBatch.simulators[group].size() && i < names[group].size(); ++i)
                state.counters["worst_batch_sim_" + names[group][i] + "_ms"] = worstBatch.simulators[group][i];
        }
        reportRecords(state);
    }

    // Each simulator's mean and longest time over the one-day runs on the map so far, and where the
    // slow days went: each simulator's and group's mean over the runs beyond the 95th percentile
    // beside its time on the median run.
    void reportMapRuns(benchmark::State& state) const
    {
        const std::array<std::vector<std::string>, 5> names = simulatorNamesByGroup();
        std::vector<std::size_t> order(mapRuns.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [this](std::size_t a, std::size_t b) { return mapRuns[a] < mapRuns[b]; });
        const std::size_t worstFrom =
            order.empty() ? 0 : static_cast<std::size_t>(0.95 * static_cast<double>(order.size()));
        const std::vector<std::size_t> worst(order.begin() + static_cast<std::ptrdiff_t>(worstFrom),
                                             order.end());
        const auto simulatorTime = [this](std::size_t run, std::size_t group, std::size_t i) {
            const std::vector<double>& times = mapTimes[run].simulators[group];
            return i < times.size() ? times[i] : 0.0;
        };
        const std::array<const char*, 5> groupNames{"reset", "economy", "people", "war", "upkeep"};
        for (std::size_t group = 0; group < names.size(); ++group) {
            if (!order.empty()) {
                double worstTotal = 0.0;
                for (const std::size_t run : worst)
                    worstTotal += mapTimes[run].groups[group];
                state.counters[std::string("map_worst_group_") + groupNames[group] + "_ms"] =
                    worstTotal / static_cast<double>(std::max<std::size_t>(1, worst.size()));
                state.counters[std::string("map_median_group_") + groupNames[group] + "_ms"] =
                    mapTimes[order[order.size() / 2]].groups[group];
            }
            for (std::size_t i = 0; i < names[group].size(); ++i) {
                double total = 0.0;
                double longest = 0.0;
                for (std::size_t run = 0; run < mapTimes.size(); ++run) {
                    const double spent = simulatorTime(run, group, i);
                    total += spent;
                    longest = std::max(longest, spent);
                }
                const double runs = std::max<double>(1.0, static_cast<double>(mapTimes.size()));
                state.counters["map_sim_" + names[group][i] + "_ms"] = total / runs;
                state.counters["map_sim_" + names[group][i] + "_max_ms"] = longest;
                if (order.empty())
                    continue;
                double worstTotal = 0.0;
                for (const std::size_t run : worst)
                    worstTotal += simulatorTime(run, group, i);
                state.counters["map_worst_sim_" + names[group][i] + "_ms"] =
                    worstTotal / static_cast<double>(std::max<std::size_t>(1, worst.size()));
                state.counters["map_median_sim_" + names[group][i] + "_ms"] =
                    simulatorTime(order[order.size() / 2], group, i);
            }
        }
    }

    // Each simulator's mean time over the one-day runs on the map so far, by name.
    std::map<std::string, double> meanMapSimulatorTimes() const
    {
        const std::array<std::vector<std::string>, 5> names = simulatorNamesByGroup();
        std::map<std::string, double> means;
        const double runs = std::max<double>(1.0, static_cast<double>(mapTimes.size()));
        for (std::size_t group = 0; group < names.size(); ++group)
            for (std::size_t i = 0; i < names[group].size(); ++i) {
                double total = 0.0;
                for (const HistorySimulationRunner::RunTimes& times : mapTimes)
                    total += i < times.simulators[group].size() ? times.simulators[group][i] : 0.0;
                means[names[group][i]] = total / runs;
            }
        return means;
    }

    HistorySimulationRunner& historyRunner() { return runner; }
    Kelvane::ThreadPool& workers() { return pool; }

  private:
    static int simulatedDays(const WorldClock& clock)
    {
        return clock.lastSimulatedYear * clock.daysPerYear + clock.lastSimulatedDay;
    }

    void addRunTimes()
    {
        const HistorySimulationRunner::RunTimes& times = runner.lastRunTimes();
        for (std::size_t group = 0; group < times.groups.size(); ++group) {
            groupTimes[group] += times.groups[group];
            simulatorTimes[group].resize(std::max(simulatorTimes[group].size(), times.simulators[group].size()));
            for (std::size_t i = 0; i < times.simulators[group].size(); ++i)
                simulatorTimes[group][i] += times.simulators[group][i];
        }
    }

    // Events are appended in id order, so the new ones since the last look are at the end.
    void noteRecordedKinds()
    {
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldReadLock guard(log.lock);
        unsigned newest = lastNotedEvent;
        for (auto event = log.events.rbegin(); event != log.events.rend() && event->id > lastNotedEvent;
             ++event) {
            ++kindsRecorded[event->kind];
            newest = std::max(newest, event->id);
        }
        lastNotedEvent = newest;
    }

    static void reportRecords(benchmark::State& state)
    {
        {
            FactionRegistry& factions = FactionRegistry::instance();
            CompanyRegistry& companies = CompanyRegistry::instance();
            CaravanRegistry& caravans = CaravanRegistry::instance();
            BuildingRegistry& buildings = BuildingRegistry::instance();
            WorldLockSet locks{{companies.lock, LockMode::Shared},
                               {factions.lock, LockMode::Shared},
                               {caravans.lock, LockMode::Shared},
                               {buildings.lock, LockMode::Shared}};
            state.counters["n_states"] = static_cast<double>(factions.states.size());
            state.counters["n_settlements"] = static_cast<double>(factions.settlements.size());
            state.counters["n_families"] = static_cast<double>(factions.families.size());
            state.counters["n_companies"] = static_cast<double>(companies.companies.size());
            state.counters["n_wars"] = static_cast<double>(companies.wars.size());
            state.counters["n_wars_ended"] = static_cast<double>(std::count_if(
                companies.wars.begin(), companies.wars.end(),
                [](const auto& entry) { return entry.second.winnerStateId != 0; }));
            state.counters["n_battles"] = static_cast<double>(companies.battles.size());
            state.counters["n_caravans"] = static_cast<double>(caravans.caravans.size());
            state.counters["n_buildings"] = static_cast<double>(buildings.buildings.size());
        }
        state.counters["n_persons"] = personRecords();
        state.counters["n_living_persons"] = livingPersons();
        HistoryEventLog& events = HistoryEventLog::instance();
        WorldReadLock guard(events.lock);
        state.counters["n_events"] = static_cast<double>(events.events.size());
        std::map<int, int> kinds;
        for (const HistoryEvent& event : events.events)
            ++kinds[event.kind];
        for (const auto& [kind, count] : kinds)
            state.counters["n_event_kind_" + std::to_string(kind)] = count;
    }

    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope;
    NewWorld world;
    Kelvane::ThreadPool pool;
    HistorySimulationRunner runner;
    std::vector<double> batches;
    double days = 0.0;
    std::array<double, 5> groupTimes{};
    std::array<std::vector<double>, 5> simulatorTimes;
    std::vector<double> mapRuns;
    std::vector<HistorySimulationRunner::RunTimes> mapTimes;
    HistorySimulationRunner::RunTimes worstBatch;
    std::map<int, int> kindsRecorded;
    unsigned lastNotedEvent = 0;
};

} // namespace historybench
