/*
 * Recounts people, unemployed adults, soldiers, children and food for families, settlements and
 * states under one set of locks. Workers read first the settlements and then the families in
 * chunks, each filling only its own records of a vector, and the serial parts between and after
 * them change the registries. The order matters: settlement totals are cleared, families add their
 * people, companies add their soldiers, and the states sum up the finished settlements last. The
 * records keep pointers into the registries, so the entries they point to must stay in place until
 * the run ends.
 */
#include "history/simulators/FactionStatsSimulator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Kelvane/ecs/StorageLists.h"
#include "components/Member.h"
#include "components/Persona.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/SettlementQueries.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryParallel.h"

namespace {

// Grains of tens of microseconds: settlements hold a hundred people or so, families a handful.
constexpr std::size_t settlementsPerChunk = 4;
// The size only decides how the work is shared out: a family's count does not depend on which
// others are in its chunk.
constexpr std::size_t familiesPerChunk = 32;

// What a settlement's walk reads, on any worker; `restarted` comes from the serial part.
struct SettlementCount
{
    int id = 0;
    const Faction* settlement = nullptr;
    bool restarted = false;
    // Empty when the settlement is not restarted or the walk could not finish its count; zero
    // children is a real result and is stored as such.
    std::optional<int> children;
    // Noted by the worker and dropped later, because other workers are reading the families at the
    // same time.
    std::vector<std::pair<int, unsigned>> gone;
    std::uint32_t food = 0;
};

struct FamilyCount
{
    int id = 0;
    Faction* family = nullptr;
    // Points into the registry, so the serial part writes without a second lookup.
    FactionStatistics* statistics = nullptr;
    std::vector<unsigned> gone;
    int unemployed = 0;
    std::uint32_t food = 0;
};

// The lowest id of each settlement's companies, as findCompanyOfSettlement finds it.
std::map<int, const Company*> companiesBySettlement(const CompanyRegistry& companies)
{
    std::map<int, const Company*> first;
    // emplace leaves an existing key alone, so the first company met stays: with companies 3 and 7
    // both in settlement 5, the entry keeps 3.
    for (const auto& [id, company] : companies.companies)
        first.emplace(company.settlementId, &company);
    return first;
}

std::vector<SettlementCount> settlementsToCount(FactionRegistry& factions)
{
    std::vector<SettlementCount> counts;
    counts.reserve(factions.settlements.size());
    for (const auto& [id, settlement] : factions.settlements) {
        const auto counted = factions.settlementStatistics.find(id);
        // No statistics reads as population 0. A level 0 settlement still showing 12 people is
        // therefore restarted, while one showing 0 is not.
        const int population = counted == factions.settlementStatistics.end() ? 0 : counted->second.population;
        // A ruin whose people are already counted out keeps its last counts.
        counts.push_back({id, &settlement, settlement.level != 0 || population != 0, {}, {}, 0});
    }
    return counts;
}

// Population, unemployed and military start again; the children are counted from the walk, or counted
// again here where the walk met a race it could not tell.
void restartSettlementCounts(Manager& manager, FactionRegistry& factions, const std::vector<SettlementCount>& counts,
                             int year)
{
    for (const SettlementCount& count : counts) {
        if (!count.restarted)
            continue;
        FactionStatistics& statistics = factions.getSettlementStatistics(count.id);
        statistics.population = 0;
        statistics.unemployed = 0;
        statistics.military = 0;
        if (count.children) {
            // The walk that gave this count has already judged these people gone, so they leave
            // the registry together with the storing of its result.
            dropLeavers(factions, count.gone);
            statistics.children = *count.children;
        } else {
            // The walk's list of leavers is not used on this path. The statistics are looked up
            // again after the call instead of going through the reference taken before it.
            const int children = manager.countSettlementChildren(count.id, year);
            factions.getSettlementStatistics(count.id).children = children;
        }
    }
}

// Sums the settlements into the states that have a statistics entry and creates none. It reads the
// settlement totals as they stand, so they must be complete: settlements of 40 and 25 people give
// a state of 65.
void countStateCounts(FactionRegistry& factions)
{
    for (auto& [stateId, statistics] : factions.stateStatistics) {
        statistics.population = 0;
        statistics.unemployed = 0;
        statistics.military = 0;
        // The statistics of a state that is no longer registered stay at zero.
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
    const NameTable& foods = EntityDatabase::instance().foodNumbers();

    // The members are read on every worker, and what the reads found is applied here in the walk's order.
    std::vector<SettlementCount> settlementCounts = settlementsToCount(factions);
    {
        const std::map<int, const Company*> companyOf = companiesBySettlement(companies);
        const ChildrenSources sources{factions.families, CharacterDatabase::instance().races};
        history::forEachChunk(settlementCounts.size(), settlementsPerChunk, [&](std::size_t begin, std::size_t end) {
            for (std::size_t at = begin; at < end; ++at) {
                SettlementCount& count = settlementCounts[at];
                // The stock is left alone until the settlements' lines below.
                count.food = availableFoodOf(foods, *count.settlement);
                if (!count.restarted)
                    continue;
                const auto company = companyOf.find(count.id);
                count.children = countSettlementChildrenReading(
                    manager, sources, *count.settlement, company == companyOf.end() ? nullptr : company->second,
                    year, count.gone);
            }
        });
    }
    // Has to come before the families add their people below, or it would wipe their sums. It also
    // drops leavers, so the list of families with members is built only after it.
    restartSettlementCounts(manager, factions, settlementCounts, year);

    std::vector<FamilyCount> familyCounts;
    familyCounts.reserve(factions.families.size());
    for (auto& [id, family] : factions.families) {
        const auto own = factions.familyStatistics.find(id);
        // A family left out here keeps its old statistics and adds nothing to its settlement's
        // totals.
        if (!family.members.empty() && family.level > 0 && own != factions.familyStatistics.end())
            familyCounts.push_back({id, &family, &own->second, {}, 0, 0});
    }
    {
        const Kelvane::StorageLists<const Member> members(manager.getStorage<Member>());
        const Kelvane::StorageLists<const Persona> personas(manager.getStorage<Persona>());
        history::forEachChunk(familyCounts.size(), familiesPerChunk, [&](std::size_t begin, std::size_t end) {
            for (std::size_t at = begin; at < end; ++at) {
                FamilyCount& count = familyCounts[at];
                for (const unsigned member : count.family->members) {
                    const int entity = static_cast<int>(member);
                    // The player is neither dropped nor counted as unemployed, but stays among the
                    // members and so counts in the population.
                    if (entity == player)
                        continue;
                    if (entity == 0 || !members.contains(entity)) {
                        count.gone.push_back(member);
                        continue;
                    }
                    const Member& work = members.of(entity);
                    // In year 200 a person born in 190 is 10 and can count, one born in 191
                    // cannot. Without a Persona there is no age to test, so the member is not
                    // counted.
                    if (work.workplace == Member::noneId && work.caravan == 0 && work.company == 0 &&
                        personas.contains(entity) && year - personas.of(entity).birthYear >= workingAge)
                        ++count.unemployed;
                }
                count.food = availableFoodOf(foods, *count.family);
            }
        });
    }

    // A line for every family and settlement each run: put together by hand.
    std::string line;
    for (const FamilyCount& count : familyCounts) {
        Faction& family = *count.family;
        // Counted as they are after the leavers went, not as they were.
        for (const unsigned member : count.gone)
            family.members.erase(member);
        FactionStatistics& statistics = *count.statistics;
        // A family of five with one leaver and two unemployed gets population 4 and unemployed 2,
        // and the same 4 and 2 are added to its settlement.
        statistics.population = static_cast<int>(family.members.size());
        statistics.unemployed = count.unemployed;
        FactionStatistics& home = factions.getSettlementStatistics(family.parentId);
        home.population += statistics.population;
        home.unemployed += count.unemployed;
        statistics.availableFood = count.food;
        // The numbers are stored before this test, so the log level only decides whether the text
        // is built.
        if (!log->should_log(spdlog::level::info))
            continue;
        // assign replaces the text of the round before, so one string serves both loops.
        line.assign("Recalculated family ");
        appendNamed(line, count.id, family.name);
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
        // Looked up with find, so a company whose settlement has no statistics is passed over and
        // no entry is made for it.
        const auto home = factions.settlementStatistics.find(company.settlementId);
        if (home != factions.settlementStatistics.end())
            home->second.military += static_cast<int>(company.members.size());
    }

    for (const SettlementCount& count : settlementCounts) {
        const Faction& settlement = *count.settlement;
        FactionStatistics& statistics = factions.getSettlementStatistics(count.id);
        // Set for settlements that were not restarted too, as the workers read the food before
        // testing that flag.
        statistics.availableFood = count.food;
        if (!log->should_log(spdlog::level::info))
            continue;
        line.assign("Recalculated settlement ");
        appendNamed(line, count.id, settlement.name);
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
    // Comes last, since the soldiers have only just been added to the settlements it sums.
    countStateCounts(factions);
}
