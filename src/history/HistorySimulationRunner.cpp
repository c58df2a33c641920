#include "history/HistorySimulationRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <random>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "core/WorldTaskGate.h"
#include "data/history/CaravanRegistry.h"
#include "history/HistoryParallel.h"
#include "history/SimulatorTable.h"

namespace {

HistorySimulationRunner::Groups groupsFromTable()
{
    HistorySimulationRunner::Groups groups;
    for (const SimulatorRow& row : simulatorTable) {
        if (!row.make)
            continue;
        switch (row.group) {
        case HistoryGroup::Reset:
            groups.reset.push_back(row.make());
            break;
        case HistoryGroup::Economy:
            groups.economy.push_back(row.make());
            break;
        case HistoryGroup::People:
            groups.people.push_back(row.make());
            break;
        case HistoryGroup::War:
            groups.war.push_back(row.make());
            break;
        case HistoryGroup::Upkeep:
            groups.upkeep.push_back(row.make());
            break;
        }
    }
    return groups;
}

bool isReady(const std::future<void>& task)
{
    return !task.valid() || task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Whole days from the last simulated date to the clock's date.
int daysToSimulate(const WorldClock& clock)
{
    return (clock.year - clock.lastSimulatedYear) * clock.daysPerYear + clock.day - clock.lastSimulatedDay;
}

using RunClock = std::chrono::steady_clock;

double millisecondsSince(RunClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(RunClock::now() - start).count();
}

// The seed of a run's engines: the world's seed and the last day the run simulates.
std::uint64_t historyDateSeed(std::uint64_t worldSeed, const WorldClock& clock)
{
    const std::int64_t day = static_cast<std::int64_t>(clock.lastSimulatedYear) * clock.daysPerYear + clock.lastSimulatedDay;
    return Kelvane::mixSeeds(worldSeed, static_cast<std::uint64_t>(day));
}

bool dateBefore(int year, int day, int otherYear, int otherDay)
{
    return year < otherYear || (year == otherYear && day < otherDay);
}

} // namespace

HistorySimulationRunner::HistorySimulationRunner(float interval)
    : HistorySimulationRunner(interval, groupsFromTable(), Kelvane::globalThreadPool())
{
}

HistorySimulationRunner::HistorySimulationRunner(float interval, Kelvane::ThreadPool& pool)
    : HistorySimulationRunner(interval, groupsFromTable(), pool)
{
}

HistorySimulationRunner::HistorySimulationRunner(float interval, Groups groups, Kelvane::ThreadPool& pool)
    : interval(interval), timer(interval), groups(std::move(groups)), pool(pool)
{
}

HistorySimulationRunner::~HistorySimulationRunner()
{
    // The tasks use the simulators and this runner.
    collect(true);
}

bool HistorySimulationRunner::finished()
{
    if (!stopped)
        return false;
    if (!anyTaskUnfinished())
        collect(false);
    return pendingTasks.empty();
}

bool HistorySimulationRunner::anyTaskUnfinished() const
{
    for (const std::future<void>& task : pendingTasks) {
        if (!isReady(task))
            return true;
    }
    return false;
}

void HistorySimulationRunner::collect(bool block)
{
    for (std::future<void>& task : pendingTasks) {
        if (!task.valid())
            continue;
        if (!block && !isReady(task))
            continue;
        task.get();
    }
    std::erase_if(pendingTasks, [](const std::future<void>& task) { return !task.valid(); });
}

void HistorySimulationRunner::runGroup(const Group& group, std::size_t index, int days, std::uint64_t seed)
{
    // Every draw of the group, in the simulators and whatever they call (the entity factory, a module's
    // shuffle), comes from an engine of its own: what the main thread or another group draws meanwhile
    // never shows in it.
    std::mt19937_64 engine(seed);
    Kelvane::ScopedRandomEngine drawsFromItsOwn(engine);
    const RunClock::time_point groupStart = RunClock::now();
    std::vector<double>& times = runTimes.simulators[index];
    // A simulator the group never reached after a failure took no time.
    times.assign(group.size(), 0.0);
    // Caught here rather than passed through the future: an exception object handed between threads is
    // freed by whichever lets go last, behind reference counts the thread checker cannot see.
    try {
        for (std::size_t i = 0; i < group.size(); ++i) {
            const RunClock::time_point start = RunClock::now();
            group[i]->run(days);
            times[i] = millisecondsSince(start);
        }
    } catch (const std::exception& error) {
        Kelvane::getLogger("errors.log")->critical("Error during history simulation: {}", error.what());
    } catch (...) {
        Kelvane::getLogger("errors.log")->critical("Error during history simulation: {}", "unknown error");
    }
    runTimes.groups[index] = millisecondsSince(groupStart);
}

void HistorySimulationRunner::update(float elapsed, WorldClock& clock, bool wait)
{
    if (stopped)
        return;
    timer -= elapsed;
    if (timer > 0.0f)
        return;
    timer += interval;

    if (advanceClock && !anyTaskUnfinished()) {
        clock.day += clock.daysPerYear / 4;
        if (clock.day > clock.daysPerYear) {
            clock.day -= clock.daysPerYear;
            ++clock.year;
        }
    }
    run(clock, wait);

    if (maxDaysPerRun > 0 &&
        dateBefore(clock.lastSimulatedYear, clock.lastSimulatedDay, clock.year, clock.day)) {
        timer = 0.0f;
        return;
    }
    if (!dateBefore(clock.year, clock.day, targetYear, targetDay)) {
        // The last batch may have run past the target; its days are not simulated again.
        if (dateBefore(clock.lastSimulatedYear, clock.lastSimulatedDay, targetYear, targetDay)) {
            clock.lastSimulatedYear = targetYear;
            clock.lastSimulatedDay = targetDay;
        }
        stopped = true;
    }
}

void HistorySimulationRunner::run(WorldClock& clock, bool wait)
{
    const int behind = daysToSimulate(clock);
    if (behind < 1 || anyTaskUnfinished())
        return;
    collect(false);
    const int days = maxDaysPerRun > 0 ? std::min(behind, maxDaysPerRun) : behind;
    if (days == behind) {
        clock.lastSimulatedYear = clock.year;
        clock.lastSimulatedDay = clock.day;
    } else {
        clock.lastSimulatedDay += days;
        while (clock.lastSimulatedDay > clock.daysPerYear) {
            clock.lastSimulatedDay -= clock.daysPerYear;
            ++clock.lastSimulatedYear;
        }
    }

    {
        // On the calling thread, where a failure reaches the caller.
        const RunClock::time_point start = RunClock::now();
        std::vector<double>& times = runTimes.simulators[0];
        times.clear();
        for (const auto& simulator : groups.reset) {
            const RunClock::time_point before = RunClock::now();
            simulator->run(days);
            times.push_back(millisecondsSince(before));
        }
        runTimes.groups[0] = millisecondsSince(start);
    }
    // The groups read and write the same registries and the same entities (a birth, a death, a battle
    // all take the next entity, faction or event id): side by side, what each finds would depend on the
    // workers' timing. One after another in the order the tasks were pushed (economy, people, war,
    // upkeep), as a pool of one worker takes them, each group sees what the groups before it left.
    const std::uint64_t date = historyDateSeed(RegionMap::instance().worldSeed, clock);
    pendingTasks.push_back(pool.push([this, days, date] {
        // A reset or a save waits until the groups are through.
        WorldReadLock gate(WorldTaskGate::instance().lock);
        const history::ParallelScope idleWorkersHelp(pool);
        const std::array<const Group*, 4> pooled{&groups.economy, &groups.people, &groups.war, &groups.upkeep};
        for (std::size_t i = 0; i < pooled.size(); ++i)
            runGroup(*pooled[i], i + 1, days, Kelvane::mixSeeds(date, i + 1));
    }));

    if (wait) {
        collect(true);
        CaravanRegistry& caravans = CaravanRegistry::instance();
        WorldWriteLock guard(caravans.lock);
        caravans.advance(10000.0f);
    }
}
