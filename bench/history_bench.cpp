// The world history's fixed costs: a waited run of the runner with nothing to simulate, and writing and
// reading the four history save files of a large world against a world a quarter of its size.
// Each row prints its limits as ratios (at most 1 when met) against a baseline of the same run.

#include <chrono>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "history/HistorySimulationRunner.h"

namespace historybench {

using BenchClock = std::chrono::steady_clock;

double millisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

void addMarkers(int count)
{
    CaravanRegistry& caravans = CaravanRegistry::instance();
    WorldWriteLock guard(caravans.lock);
    for (int i = 1; i <= count; ++i) {
        Caravan& caravan = caravans.caravan(static_cast<unsigned>(i));
        caravan.path.assign(40, i);
        caravan.pathIndex = 39;
        caravans.addCaravanMarker(caravan.id, 3);
    }
}

// Four empty tasks pushed and waited for: what the pool alone costs a run.
double bareRoundTripMilliseconds(int rounds)
{
    const auto start = BenchClock::now();
    for (int i = 0; i < rounds; ++i) {
        std::vector<std::future<void>> tasks;
        for (int task = 0; task < 4; ++task)
            tasks.push_back(Kelvane::globalThreadPool().push([] {}));
        for (auto& task : tasks)
            task.get();
    }
    return millisecondsSince(start) / rounds;
}

void BM_HistoryWaitedRunOfEmptyGroups(benchmark::State& state)
{
    constexpr double limitMilliseconds = 0.5;
    const double bare = bareRoundTripMilliseconds(200);
    HistorySimulationRunner runner(1.0f, HistorySimulationRunner::Groups{}, Kelvane::globalThreadPool());
    WorldClock clock;
    double measured = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        addMarkers(200);
        clock.day = clock.day % clock.daysPerYear + 1;
        if (clock.day == 1)
            ++clock.year;
        runner.targetYear = clock.year;
        runner.targetDay = clock.day;
        runner.stopped = false;
        state.ResumeTiming();
        const auto start = BenchClock::now();
        runner.update(1.0f, clock, true);
        measured += millisecondsSince(start);
    }
    const double perRun = measured / static_cast<double>(state.iterations());
    state.counters["run_ms"] = perRun;
    state.counters["limit_ratio"] = perRun / limitMilliseconds;
    state.counters["bare_pool_ratio"] = perRun / bare;
}
BENCHMARK(BM_HistoryWaitedRunOfEmptyGroups)->Iterations(2000);

// A world of `settlements` settlements with 62.5 members and 500 events each, as the history leaves it.
void fillHistoryWorld(int settlements)
{
    std::mt19937_64 engine(17);
    FactionRegistry& factions = FactionRegistry::instance();
    CompanyRegistry& companies = CompanyRegistry::instance();
    CaravanRegistry& caravans = CaravanRegistry::instance();
    HistoryEventLog& events = HistoryEventLog::instance();
    WorldWriteLock companyGuard(companies.lock);
    WorldWriteLock factionGuard(factions.lock);
    WorldWriteLock caravanGuard(caravans.lock);
    factions.reset();
    companies.reset();
    caravans.reset();
    unsigned entity = 2;
    for (int s = 0; s < settlements; ++s) {
        Faction& settlement =
            factions.createSettlement("Settlement " + std::to_string(s), s * 7, 5000, "human");
        for (const char* resource :
             {"wheat", "oak_log", "iron_ore", "apple", "stone", "bread", "plank", "tool"}) {
            settlement.resources[resource] = static_cast<double>(engine() % 100000) / 100.0;
            settlement.consumed[resource] = static_cast<int>(engine() % 500);
        }
        // 62 or 63 members in families of eight or so: 25,000 over 400 settlements.
        const int members = s % 2 == 0 ? 62 : 63;
        for (int first = 0; first < members; first += 8) {
            std::set<unsigned> family;
            for (int m = first; m < std::min(members, first + 8); ++m)
                family.insert(entity++);
            factions.createFamily(family, settlement.id, static_cast<std::int64_t>(engine() % 3000), "human");
        }
        Company& company = companies.createCompany("Company " + std::to_string(s));
        company.settlementId = settlement.id;
        company.path = {s * 7};
        for (unsigned m = 0; m < 10; ++m)
            company.members.insert(entity - 1 - m);
        Caravan& caravan = caravans.createCaravan();
        caravan.path.assign(12, s);
        caravan.goods = {{"wheat", 40}, {"plank", 12}};
    }
    factionGuard.unlock();
    companyGuard.unlock();
    caravanGuard.unlock();
    WorldWriteLock eventGuard(events.lock);
    events.reset();
    for (int e = 0; e < settlements * 500; ++e) {
        HistoryEvent event(e / 1000, e % 100 + 1, static_cast<unsigned>(engine() % entity),
                           e % 3 ? "" : "mill", static_cast<int>(engine() % 3000));
        event.id = ++events.eventCounter;
        events.addEvent(event);
    }
}

struct HistoryFileTimes
{
    double write = 0.0;
    double read = 0.0;
};

HistoryFileTimes timeHistoryFiles(int settlements, int rounds)
{
    fillHistoryWorld(settlements);
    FactionRegistry& factions = FactionRegistry::instance();
    CompanyRegistry& companies = CompanyRegistry::instance();
    CaravanRegistry& caravans = CaravanRegistry::instance();
    HistoryEventLog& events = HistoryEventLog::instance();
    HistoryFileTimes times;
    for (int round = 0; round < rounds; ++round) {
        WorldWriteLock companyGuard(companies.lock);
        WorldWriteLock factionGuard(factions.lock);
        WorldWriteLock caravanGuard(caravans.lock);
        WorldWriteLock eventGuard(events.lock);
        auto start = BenchClock::now();
        const std::string factionText = factions.serialize();
        const std::string companyText = companies.serialize();
        const std::string caravanText = caravans.serialize();
        const std::string eventText = events.serialize();
        times.write += millisecondsSince(start);
        start = BenchClock::now();
        factions.deserialize(factionText);
        companies.deserialize(companyText);
        caravans.deserialize(caravanText);
        events.deserialize(eventText);
        times.read += millisecondsSince(start);
    }
    times.write /= rounds;
    times.read /= rounds;
    return times;
}

void BM_HistoryFilesOfALargeWorld(benchmark::State& state)
{
    HistoryFileTimes large;
    HistoryFileTimes quarter;
    for (auto _ : state) {
        quarter = timeHistoryFiles(100, 3);
        large = timeHistoryFiles(400, 3);
    }
    state.counters["write_ms"] = large.write;
    state.counters["read_ms"] = large.read;
    state.counters["write_limit_ratio"] = large.write / 100.0;
    state.counters["read_limit_ratio"] = large.read / 300.0;
    // At most 4.5 times a world a quarter of the size.
    state.counters["write_quarter_ratio"] = large.write / quarter.write / 4.5;
    state.counters["read_quarter_ratio"] = large.read / quarter.read / 4.5;
}
BENCHMARK(BM_HistoryFilesOfALargeWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace historybench
