// The economy check: a world made from the core mod by its seed, its history run as the world
// generation screen runs it, then every settlement of every people must have families with goods to
// sell, a market and a building its people can build from its stock, or a player arriving there finds
// nothing to trade or build. The counts per people are printed. tools/economy_check.sh runs it on a
// Medium world (world power 6) to year 100, some thirty seconds in the sanitised build;
// TOLVREN_ECONOMY="<seed> <world power> <year>" runs another world.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "core/WorldClock.h"
#include "economy_check/EconomyCheck.h"
#include "worldgen/CoreModFolder.h"
#include "worldgen/HistoryYearsTestSupport.h"
#include "worldgen/NewWorld.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

struct EconomyRun
{
    std::string seed = "market day";
    int power = 6;
    int year = 100;
};

EconomyRun economyRun()
{
    EconomyRun run;
    if (const char* asked = std::getenv("TOLVREN_ECONOMY")) {
        std::istringstream in(asked);
        EconomyRun read;
        if (in >> read.seed >> read.power >> read.year)
            run = read;
    }
    return run;
}

class GeneratedEconomy : public RecordingGpuTest
{
  protected:
    TempWorkFolder folder;
    CoreModFolder core{folder};
    QuietWorldLog quiet;
    NewWorld world;
};

TEST_F(GeneratedEconomy, EverySettlementOfEveryPeopleHasGoodsAMarketAndABuildingByTheYearPlayStarts)
{
    const EconomyRun run = economyRun();
    world.seedText = run.seed;
    world.worldPower = run.power;
    world.settlementAmount = run.power <= 5 ? 1 : run.power == 6 ? 2 : 4;
    generateWorld(world);
    world.historyRunner.stopped = true;
    Kelvane::ThreadPool pool(2);
    HistorySimulationRunner runner(world.historyRunner.interval, pool);
    runner.advanceClock = true;
    runHistoryYears(runner, run.year - WorldClock::instance().year);

    const EconomyReport report = economyReport();
    std::cout << "World \"" << run.seed << "\", power " << run.power << ", year " << WorldClock::instance().year
              << ":\n"
              << report.counts();
    ASSERT_FALSE(report.peoples.empty()) << "the world has no settlement of any people";
    for (const std::string& gap : report.gaps)
        ADD_FAILURE() << gap;
}

} // namespace
