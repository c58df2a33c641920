/*
 * Goes through the undecided wars, picks a winner by score or by which side still stands, and has
 * the end dated and logged. A `winnerStateId` of 0 marks a war as undecided, so setting it is what
 * closes the war.
 */
#include "history/simulators/WarEndSimulator.h"

#include "core/RecentDate.h"
#include "core/WorldClock.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"

namespace {

constexpr int winningScore = 10;

// A state missing from the registry, or one without settlements, still stands while it has a
// company.
bool stateStands(const CompanyRegistry& companies, const FactionRegistry& factions, int stateId)
{
    const auto state = factions.states.find(stateId);
    const bool settled = state != factions.states.end() && !state->second.childIds.empty();
    return settled || companies.countCompaniesOfState(stateId) > 0;
}

} // namespace

void WarEndSimulator::run(int days)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    const FactionRegistry& factions = FactionRegistry::instance();
    // Wars are written, so the companies are locked exclusively; the factions are only read.
    WorldLockSet locks{{companies.lock, LockMode::Exclusive},
                       {FactionRegistry::instance().lock, LockMode::Shared}};
    for (auto& [id, war] : companies.wars) {
        // Skipping decided wars keeps their winner and end date as they were.
        if (war.winnerStateId != 0)
            continue;
        // Score goes before survival: at 10 the attacker wins even if it has nothing left.
        if (war.score >= winningScore)
            war.winnerStateId = war.attackerStateId;
        else if (war.score <= -winningScore)
            war.winnerStateId = war.defenderStateId;
        else if (!stateStands(companies, factions, war.attackerStateId))
            war.winnerStateId = war.defenderStateId;
        else if (!stateStands(companies, factions, war.defenderStateId))
            war.winnerStateId = war.attackerStateId;
        if (war.winnerStateId != 0)
            endWar(war, days);
    }
}

void WarEndSimulator::endWar(War& war, int days)
{
    const WorldDate end = recentDate(WorldClock::instance(), days);
    war.endYear = end.year;
    war.endDay = end.day;
    logWarEnd(war);
}

// Reads the winner from the war, so that must be set before the call.
void logWarEnd(const War& war)
{
    settlementsLog()->info("War [{}] {} between states {} and {} ended with winning state {}.", war.id,
                           loggedName(war.name), war.attackerStateId, war.defenderStateId, war.winnerStateId);
}
