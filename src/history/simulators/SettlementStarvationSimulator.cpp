/*
 * Kills part of the population of settlements whose food has run out. starvingSettlements works
 * out under a read lock how many deaths each one is due and copies what is needed into a list. run
 * then takes the death locks, looks each settlement up again and draws a family for every death,
 * and starveMember picks the victim there. The number due is an upper limit, since a draw may hit
 * a family that can lose nobody.
 */
#include "history/simulators/SettlementStarvationSimulator.h"

#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "components/Persona.h"
#include "core/RecentDate.h"
#include "data/history/DeathLocks.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr int starvationCause = 1;
Kelvane::ModuleRandom starvingFamilyChoice;

} // namespace

int starvationDeaths(int days, int population, double draw)
{
    // 10 days with 120 people give 0.4 * 12 = 4.8: four die, and a fifth if the draw is at most
    // 0.8. A draw of 0.5 makes five, one of 0.9 four.
    const double expected = (days / 25.0) * (population / 10.0);
    const double whole = std::trunc(expected);
    const double fraction = expected - whole;
    // The test for a fraction above 0 matters when the expected number is whole: a draw of exactly
    // 0 would otherwise add a death.
    return static_cast<int>(whole) + (fraction > 0.0 && fraction >= draw ? 1 : 0);
}

std::vector<SettlementStarvationSimulator::Starving>
SettlementStarvationSimulator::starvingSettlements(int days)
{
    const auto log = settlementsLog();
    const FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(FactionRegistry::instance().lock);
    std::vector<Starving> starving;
    for (const auto& [id, settlement] : factions.settlements) {
        if (settlement.level == 0 || (settlement.race == factions.playerFactionName && settlement.level <= 1))
            continue;
        const auto counted = factions.settlementStatistics.find(id);
        // Starvation needs a stock of exactly 0; a settlement with any food left, or with no
        // statistics, is passed over.
        if (counted == factions.settlementStatistics.end() || counted->second.availableFood != 0)
            continue;
        const int deaths = starvationDeaths(days, counted->second.population, Kelvane::randomDouble());
        if (deaths < 1)
            continue;
        log->info("Applying starvation to settlement [{}] {}, killing off {} population", id,
                  loggedName(settlement.name), deaths);
        // The family ids are copied because the read lock ends with this function, while the list
        // is used afterwards.
        starving.push_back(
            {std::vector<int>(settlement.childIds.begin(), settlement.childIds.end()), id, deaths});
    }
    return starving;
}

void SettlementStarvationSimulator::starveMember(int days, const Faction& settlement, const Faction& family)
{
    const int player = playerEntityId;
    int victim = 0;
    // Starting from the current year with a strict comparison leaves out anyone born this year. In
    // year 300, members 7, 9 and 12 born in 300, 281 and 281 give 9.
    int oldest = clock.year;
    for (const unsigned member : family.members) {
        const int entity = static_cast<int>(member);
        if (entity == player || !manager.entities.contains(entity) || !manager.has<Persona>(entity))
            continue;
        const Persona& persona = manager.getComponent<Persona>(entity);
        // Members are walked in ascending ids: the first of equal birth years stays chosen.
        if (!persona.dead && persona.birthYear < oldest) {
            oldest = persona.birthYear;
            victim = entity;
        }
    }
    if (victim == 0)
        return;
    // Two draws, in this order: a day of the run, then days back from it.
    const int runDay = runDayFromStart(clock, days);
    const WorldDate date = dateDaysBefore(clock, clock.day - runDay + Kelvane::randomInt(0, days));
    // The death may end the family's record: what the line names is taken first.
    const std::string line =
        fmt::format("Entity {} from family [{}] {} died of starvation in the city [{}] {}", victim, family.id,
                    loggedName(family.name), settlement.id, loggedName(settlement.name));
    manager.recordWorldDeath(victim, date.year, date.day, starvationCause);
    settlementsLog()->info("{}", line);
}

void SettlementStarvationSimulator::run(int days)
{
    const std::vector<Starving> starving = starvingSettlements(days);
    if (starving.empty())
        return;
    DeathLocks locks(manager);
    FactionRegistry& factions = FactionRegistry::instance();
    for (const Starving& entry : starving) {
        if (entry.families.empty())
            continue;
        // Looked up again, as no lock was held between the two passes.
        const auto settlement = factions.settlements.find(entry.settlement);
        if (settlement == factions.settlements.end())
            continue;
        for (int death = 0; death < entry.deaths; ++death) {
            // Each death shuffles a fresh copy and takes its front, so the draws are independent
            // and one family can be hit several times. The family is looked up anew each time
            // because an earlier death may have ended its record.
            std::vector<int> drawn = entry.families;
            starvingFamilyChoice.shuffle(drawn);
            const auto family = factions.families.find(drawn.front());
            if (family == factions.families.end() || family->second.members.empty() ||
                family->second.level <= 0 || !factions.familyStatistics.contains(drawn.front()))
                continue;
            starveMember(days, settlement->second, family->second);
        }
    }
}
