/*
 * Counts each company's path index down once a day under the registry's write lock and, at zero,
 * cuts the path to its destination cell, so later runs pass over a company that has arrived. The
 * arrival then goes to meetBattle, which can move an undecided battle there to a later day, never
 * to an earlier one.
 */
#include "history/simulators/CompanyMovementSimulator.h"

#include <algorithm>
#include <cstdint>

#include "core/RecentDate.h"
#include "core/WorldClock.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/HistoryLog.h"

namespace {

bool isBefore(int year, int day, const WorldDate& date)
{
    return year < date.year || (year == date.year && day < date.day);
}

// The first battle still to be fought at the cell waits for the company at least until it arrives.
void meetBattle(CompanyRegistry& companies, int cell, int daysBack)
{
    for (auto& [id, battle] : companies.battles) {
        if (battle.winnerCompanyId != 0 || battle.regionIndex != cell)
            continue;
        const WorldDate arrival = recentDate(WorldClock::instance(), daysBack);
        if (isBefore(battle.year, battle.day, arrival)) {
            battle.year = arrival.year;
            battle.day = arrival.day;
            settlementsLog()->info("Battle day set as {} of year {}", battle.day, battle.year);
        }
        // One battle at most answers an arrival, even when its date needed no change.
        return;
    }
}

} // namespace

void CompanyMovementSimulator::run(int days)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    WorldWriteLock guard(companies.lock);
    const auto log = settlementsLog();
    for (auto& [id, company] : companies.companies) {
        if (company.path.size() < 2)
            continue;
        // An index saved past the path stands at its start.
        company.pathIndex = std::min<std::uint64_t>(company.pathIndex, company.path.size() - 1);
        for (int day = 0; day < days; ++day) {
            // With index 3 and a run of 5 days, day 0 leaves 2, day 1 leaves 1 and day 2 arrives,
            // so meetBattle gets 5 - 2 = 3 days back. An index already at 0 arrives on day 0.
            if (company.pathIndex > 0)
                --company.pathIndex;
            if (company.pathIndex > 0)
                continue;
            const int cell = company.path.front();
            company.path = {cell};
            log->info("Company [{}] {} moved to position {}", id, loggedName(company.name), cell);
            meetBattle(companies, cell, days - day);
            break;
        }
    }
}
