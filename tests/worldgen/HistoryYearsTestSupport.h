#pragma once
// A world's history run some years on, batch by batch as the world generation screen runs it.

#include <cstddef>
#include <functional>

#include "Kelvane/app/ThreadPool.h"
#include "core/WorldClock.h"
#include "history/HistorySimulationRunner.h"
#include "worldgen/NewWorld.h"

// Runs `runner` until the clock stands `years` years on from today; `eachBatch` sees the clock after
// every batch.
inline void runHistoryYears(HistorySimulationRunner& runner, int years,
                            const std::function<void(WorldClock&)>& eachBatch = {})
{
    WorldClock& clock = WorldClock::instance();
    runner.targetYear = clock.year + years;
    runner.targetDay = clock.day;
    runner.stopped = false;
    while (!runner.stopped) {
        runner.update(runner.interval, clock, true);
        if (eachBatch)
            eachBatch(clock);
    }
}

// A world generated from its settings whose history then runs `years` years on a pool of `workers`,
// the world's own runner left stopped.
inline void generateAndRunHistory(NewWorld& world, int years, std::size_t workers)
{
    generateWorld(world);
    world.historyRunner.stopped = true;
    Kelvane::ThreadPool pool(workers);
    HistorySimulationRunner runner(world.historyRunner.interval, pool);
    runner.advanceClock = true;
    runHistoryYears(runner, years);
}
