/*
 * Moves gold from settlements to their companies, one company at a time in registry order, with
 * both registries locked exclusively because both are written. Each payment lowers the wealth by
 * which the next company of the same settlement is judged, so an earlier one can take it below the
 * paying threshold or out of the triple rate.
 */
#include "history/simulators/CompanyWagesSimulator.h"

#include <cstdint>

#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"

namespace {

constexpr int settlementArmy = 2;
constexpr std::int64_t paysWagesFrom = 1000;
constexpr std::int64_t richAbove = 1000000;

} // namespace

void CompanyWagesSimulator::run(int days)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{companies.lock, LockMode::Exclusive}, {factions.lock, LockMode::Exclusive}};
    const auto log = settlementsLog();
    for (auto& [id, company] : companies.companies) {
        if (company.kind != settlementArmy)
            continue;
        const auto base = factions.settlements.find(company.settlementId);
        if (base == factions.settlements.end() || base->second.level == 0 ||
            base->second.wealth < paysWagesFrom)
            continue;
        Faction& settlement = base->second;
        const std::int64_t wages = std::int64_t{days} * static_cast<std::int64_t>(company.members.size());
        std::int64_t charge = settlement.wealth > richAbove ? 3 * wages : wages;
        std::int64_t paid = wages;
        // Short of the charge after a long run: what it has, the company getting that share.
        if (charge > settlement.wealth) {
            // Wages of 500,000 at the triple rate charge 1,500,000; coffers of 1,200,000 then pay
            // 500,000 * 1,200,000 / 1,500,000 = 400,000 and are left empty. The product is taken
            // in 128 bits because it can outgrow 64.
            paid = static_cast<std::int64_t>(static_cast<__int128>(wages) * settlement.wealth / charge);
            charge = settlement.wealth;
        }
        company.wealth += paid;
        settlement.wealth -= charge;
        // The statistics take the charge, not what the company received, and a settlement without
        // an entry gets none made.
        if (const auto counted = factions.settlementStatistics.find(settlement.id);
            counted != factions.settlementStatistics.end())
            counted->second.wealthWages -= static_cast<int>(charge);
        log->info(
            "Company [{}] {} paid {} gold wages from settlement [{}] {} coffers. Settlement wealth left {}.",
            company.id, loggedName(company.name), paid, settlement.id, loggedName(settlement.name),
            settlement.wealth);
    }
}
