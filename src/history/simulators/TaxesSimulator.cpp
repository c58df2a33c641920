/*
 * Moves wealth from richer families to their settlements, then from the settlements to poorer
 * families. Taxes come first, so welfare is reckoned from wealth that already holds this run's
 * tax. Where a settlement has statistics, `wealthTaxes` follows both flows: up by the tax
 * received, down by the welfare paid.
 */
#include "history/simulators/TaxesSimulator.h"

#include <algorithm>
#include <cstdint>

#include "data/history/FactionRegistry.h"

namespace {

constexpr std::int64_t taxedFrom = 1000;
constexpr double settlementsShareOfTax = 0.4;

void collectTaxes(FactionRegistry& factions, int days)
{
    for (auto& [id, family] : factions.families) {
        if (family.wealth < taxedFrom)
            continue;
        // However long the run, a family is never taxed into debt.
        const std::int64_t tax = std::min(std::int64_t{days} * (family.wealth / taxedFrom), family.wealth);
        // A family with 2500 pays 2 * 30 = 60 over 30 days and its settlement receives 24. The tax
        // is taken even when no settlement is found to receive it.
        family.wealth -= tax;
        const auto share = static_cast<std::int64_t>(static_cast<double>(tax) * settlementsShareOfTax);
        const auto home = factions.settlements.find(family.parentId);
        if (home == factions.settlements.end())
            continue;
        home->second.wealth += share;
        if (const auto counted = factions.settlementStatistics.find(home->first);
            counted != factions.settlementStatistics.end())
            counted->second.wealthTaxes += static_cast<int>(share);
    }
}

void payWelfare(FactionRegistry& factions)
{
    for (auto& [id, settlement] : factions.settlements) {
        // The check for families also keeps the division below from dividing by zero.
        if (settlement.wealth < taxedFrom || settlement.level == 0 ||
            (settlement.race == factions.playerFactionName && settlement.level <= 1) ||
            settlement.childIds.empty())
            continue;
        // Fixed before any payment and divided by all families, paid or not: 5000 over 4 families
        // makes 125 each, so two poor ones cost the settlement 250.
        const std::int64_t portion =
            settlement.wealth / 10 / static_cast<std::int64_t>(settlement.childIds.size());
        const auto counted = factions.settlementStatistics.find(id);
        for (const int familyId : settlement.childIds) {
            const auto family = factions.families.find(familyId);
            if (family == factions.families.end() || family->second.wealth > taxedFrom)
                continue;
            family->second.wealth += portion;
            settlement.wealth -= portion;
            if (counted != factions.settlementStatistics.end())
                counted->second.wealthTaxes -= static_cast<int>(portion);
        }
    }
}

} // namespace

void TaxesSimulator::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    collectTaxes(factions, days);
    payWelfare(factions);
}
