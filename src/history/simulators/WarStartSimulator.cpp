/*
 * Looks at each state in turn and, if it is strong enough and at peace, compares its soldiers with
 * those of its neighbours until one is weak enough to attack. The war is then created in the
 * company registry, named after the attacker's race, dated and logged. Only the declaring side has
 * to be at peace.
 */
#include "history/simulators/WarStartSimulator.h"

#include <limits>

#include "core/RecentDate.h"
#include "core/WorldClock.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/HistoryNameParts.h"

namespace {

constexpr int fewestSoldiersForWar = 20;
constexpr double warAdvantage = 1.25;
constexpr int declaredWarCode = 3;

// Null when the state has no statistics, which rules it out both as attacker and as target. The
// pointer leads into the registry, so it is used only under the lock.
const FactionStatistics* stateSoldiers(const FactionRegistry& factions, int stateId)
{
    const auto found = factions.stateStatistics.find(stateId);
    return found == factions.stateStatistics.end() ? nullptr : &found->second;
}

} // namespace

// Walks all wars, passing over those with a winner.
bool isStateAtWar(const CompanyRegistry& companies, int stateId)
{
    for (const auto& [id, war] : companies.wars)
        if (war.winnerStateId == 0 && (war.attackerStateId == stateId || war.defenderStateId == stateId))
            return true;
    return false;
}

void WarStartSimulator::run(int days)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{companies.lock, LockMode::Exclusive}, {factions.lock, LockMode::Shared}};
    const auto log = settlementsLog();
    for (const auto& [stateId, state] : factions.states) {
        const FactionStatistics* own = stateSoldiers(factions, stateId);
        // Asked anew for each state, because this loop itself creates wars.
        if (!own || own->military < fewestSoldiersForWar || isStateAtWar(companies, stateId))
            continue;
        const auto neighbours = factions.stateNeighbours.find(stateId);
        if (neighbours == factions.stateNeighbours.end())
            continue;
        for (const int other : neighbours->second) {
            const FactionStatistics* theirs = stateSoldiers(factions, other);
            if (other == stateId || !theirs || factions.states.count(other) == 0)
                continue;
            // A neighbour without soldiers counts as infinitely outnumbered, which avoids dividing
            // by zero and passes the test below.
            const double ratio = theirs->military <= 0 ? std::numeric_limits<double>::infinity()
                                                       : static_cast<double>(own->military) /
                                                             static_cast<double>(theirs->military);
            // The advantage must be exceeded: 25 soldiers against 20 is exactly 1.25 and brings no
            // war, 26 against 20 does.
            if (!(ratio > warAdvantage))
                continue;
            War& war = companies.createWar();
            war.name = HistoryNameParts::instance().warName(state.race);
            war.code = declaredWarCode;
            war.attackerStateId = stateId;
            war.defenderStateId = other;
            const WorldDate start = recentDate(WorldClock::instance(), days);
            war.startYear = start.year;
            war.startDay = start.day;
            log->info("War [{}] {} started by state [{}] {} against state {} with {} advantage.", war.id,
                      loggedName(war.name), stateId, loggedName(state.name), other, ratio);
            // The first fitting neighbour ends the search, even if a later one is weaker.
            break;
        }
    }
}
