#include "history/simulators/FactionStatsSimulator.h"

#include <vector>

#include "components/Member.h"
#include "components/Persona.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/SettlementQueries.h"
#include "data/manager/PlayerEntity.h"

namespace {

// Population, unemployed and military start again; a ruin whose people are already counted out keeps
// its last counts.
void restartSettlementCounts(Manager& manager, FactionRegistry& factions, int year)
{
    for (const auto& [id, settlement] : factions.settlements) {
        FactionStatistics& statistics = factions.getSettlementStatistics(id);
        if (settlement.level == 0 && statistics.population == 0)
            continue;
        statistics.population = 0;
        statistics.unemployed = 0;
        statistics.military = 0;
        const int children = manager.countSettlementChildren(id, year);
        factions.getSettlementStatistics(id).children = children;
    }
}

void countStateCounts(FactionRegistry& factions)
{
    for (auto& [stateId, statistics] : factions.stateStatistics) {
        statistics.population = 0;
        statistics.unemployed = 0;
        statistics.military = 0;
        if (factions.states.count(stateId) == 0)
            continue;
        for (const int settlementId : factions.getStateSettlementIds(stateId)) {
            const auto counted = factions.settlementStatistics.find(settlementId);
            if (counted == factions.settlementStatistics.end())
                continue;
            statistics.military += counted->second.military;
            statistics.population += counted->second.population;
            statistics.unemployed += counted->second.unemployed;
        }
    }
}

} // namespace

void FactionStatsSimulator::run(int /*days*/)
{
    FactionRegistry& factions = FactionRegistry::instance();
    const CompanyRegistry& companies = CompanyRegistry::instance();
    // The soldiers are read from the companies: their lock comes first, before the factions'.
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                       {factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Shared}};
    const auto log = settlementsLog();
    const int year = clock.year;
    const int player = playerEntityId;
    restartSettlementCounts(manager, factions, year);

    const NameTable& foods = EntityDatabase::instance().foodNumbers();
    // A line for every family and settlement each run: put together by hand.
    std::string line;
    for (auto& [id, family] : factions.families) {
        const auto own = factions.familyStatistics.find(id);
        if (family.members.empty() || family.level <= 0 || own == factions.familyStatistics.end())
            continue;
        std::vector<unsigned> gone;
        int unemployed = 0;
        for (const unsigned member : family.members) {
            const int entity = static_cast<int>(member);
            if (entity == player)
                continue;
            if (!manager.has<Member>(entity)) {
                gone.push_back(member);
                continue;
            }
            const Member& work = manager.getComponent<Member>(entity);
            if (work.workplace == Member::noneId && work.caravan == 0 && work.company == 0 &&
                manager.has<Persona>(entity) &&
                year - manager.getComponent<Persona>(entity).birthYear >= workingAge)
                ++unemployed;
        }
        // Counted as they are after the leavers went, not as they were.
        for (const unsigned member : gone)
            family.members.erase(member);
        FactionStatistics& statistics = own->second;
        statistics.population = static_cast<int>(family.members.size());
        statistics.unemployed = unemployed;
        FactionStatistics& home = factions.getSettlementStatistics(family.parentId);
        home.population += statistics.population;
        home.unemployed += unemployed;
        computeAvailableFood(foods, statistics, family);
        if (!log->should_log(spdlog::level::info))
            continue;
        line.assign("Recalculated family ");
        appendNamed(line, id, family.name);
        line += " stats: population ";
        appendWhole(line, statistics.population);
        line += ", unemployed ";
        appendWhole(line, statistics.unemployed);
        line += ", consumed food ";
        appendWhole(line, statistics.consumedFood);
        line += ", available food ";
        appendWhole(line, statistics.availableFood);
        line += ", wealth ";
        appendWhole(line, family.wealth);
        writeLine(*log, spdlog::level::info, line);
    }

    for (const auto& [id, company] : companies.companies) {
        if (company.settlementId < 1)
            continue;
        const auto home = factions.settlementStatistics.find(company.settlementId);
        if (home != factions.settlementStatistics.end())
            home->second.military += static_cast<int>(company.members.size());
    }

    for (const auto& [id, settlement] : factions.settlements) {
        FactionStatistics& statistics = factions.getSettlementStatistics(id);
        computeAvailableFood(foods, statistics, settlement);
        if (!log->should_log(spdlog::level::info))
            continue;
        line.assign("Recalculated settlement ");
        appendNamed(line, id, settlement.name);
        line += " stats: population ";
        appendWhole(line, statistics.population);
        line += ", unemployed ";
        appendWhole(line, statistics.unemployed);
        line += ", consumed food ";
        appendWhole(line, statistics.consumedFood);
        line += ", produced food ";
        appendWhole(line, statistics.producedFood);
        line += ", available food ";
        appendWhole(line, statistics.availableFood);
        line += ", wealth ";
        appendWhole(line, settlement.wealth);
        writeLine(*log, spdlog::level::info, line);
    }
    countStateCounts(factions);
}
