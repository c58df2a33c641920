// The economy check: a world made from the core mod by its seed, its history run as the world
// generation screen runs it, then every settlement of every people must have families with goods to
// sell, a market and a building its people can build from its stock, or a player arriving there finds
// nothing to trade or build; nor may a stock there grow without bound over the run. The counts per
// people and each settlement's largest stores are printed. tools/economy_check.sh runs it on a Medium
// world (world power 6) to year 100, some thirty seconds in the sanitised build;
// TOLVREN_ECONOMY="<seed> <world power> <year>" runs another world (the seed may hold spaces).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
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

// "<seed> <world power> <year>": the seed is every word before the last two, spaces and all, as a
// seed text may hold them. Anything else leaves the default run.
EconomyRun readEconomyRun(const std::string& text)
{
    const std::size_t end = text.find_last_not_of(' ');
    const std::size_t yearAt = end == std::string::npos ? std::string::npos : text.find_last_of(' ', end);
    const std::size_t powerEnd = yearAt == std::string::npos ? std::string::npos : text.find_last_not_of(' ', yearAt);
    const std::size_t powerAt = powerEnd == std::string::npos ? std::string::npos : text.find_last_of(' ', powerEnd);
    const std::size_t seedEnd = powerAt == std::string::npos ? std::string::npos : text.find_last_not_of(' ', powerAt);
    const std::size_t seedAt = text.find_first_not_of(' ');
    if (seedEnd == std::string::npos || seedAt > seedEnd)
        return {};
    EconomyRun read;
    read.seed = text.substr(seedAt, seedEnd - seedAt + 1);
    std::istringstream numbers(text.substr(powerAt));
    std::string rest;
    if (!(numbers >> read.power >> read.year) || numbers >> rest)
        return {};
    return read;
}

EconomyRun economyRun()
{
    const char* asked = std::getenv("TOLVREN_ECONOMY");
    return asked ? readEconomyRun(asked) : EconomyRun{};
}

TEST(EconomyRunText, TheSeedIsEveryWordBeforeThePowerAndTheYear)
{
    struct Case
    {
        std::string text;
        std::string seed;
        int power;
        int year;
    };
    const Case cases[] = {
        {"market day 6 100", "market day", 6, 100},
        {"  old  stone road 4 30 ", "old  stone road", 4, 30},
        {"rain 5 60", "rain", 5, 60},
        // Not a run: the defaults stand.
        {"market day", "market day", 6, 100},
        {"6 100", "market day", 6, 100},
        {"harbour six 100", "market day", 6, 100},
        {"", "market day", 6, 100},
    };
    for (const Case& c : cases) {
        const EconomyRun run = readEconomyRun(c.text);
        EXPECT_EQ(run.seed, c.seed) << '"' << c.text << '"';
        EXPECT_EQ(run.power, c.power) << '"' << c.text << '"';
        EXPECT_EQ(run.year, c.year) << '"' << c.text << '"';
    }
}

// The last years of the run, watched batch by batch for stores growing without bound.
constexpr int watchedYears = 20;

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
    const int before = std::max(0, run.year - WorldClock::instance().year - 1);
    const int unwatched = std::max(0, before - (watchedYears - 1));
    runHistoryYears(runner, unwatched);
    StoreWatch stores;
    const auto look = [&](const WorldClock& clock) { stores.look(clock.year); };
    runHistoryYears(runner, before - unwatched, look);
    const std::set<unsigned> standing = standingBuildings();
    runHistoryYears(runner, 1, look);

    const EconomyReport report = economyReport(standing, stores);
    std::cout << "World \"" << run.seed << "\", power " << run.power << ", year " << WorldClock::instance().year
              << ":\n"
              << report.counts();
    for (const std::string& line : report.stores)
        std::cout << "  " << line << '\n';
    ASSERT_FALSE(report.peoples.empty()) << "the world has no settlement of any people";
    for (const std::string& gap : report.gaps)
        ADD_FAILURE() << gap;
}

} // namespace
