/*
 * Finds settlements left without grown people and ends them together with whoever remains.
 * deserted only collects ids under its own locks; once those are dropped, run takes the death
 * locks and calls ruin for each id. With no settlement marked, the death locks are never taken.
 * Because deaths can change the very records being worked on, ruin keeps ids and copies across
 * them and looks records up again.
 */
#include "history/simulators/SettlementRuinSimulator.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/maps/RegionMap.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/DeathLocks.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/SettlementQueries.h"
#include "history/HistoryContent.h"

namespace {

constexpr int ruinCause = 5;

} // namespace

std::vector<int> SettlementRuinSimulator::deserted()
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    // Counting the children drops members that no longer exist from their families.
    WorldLockSet locks{{companies.lock, LockMode::Shared},
                       {factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Shared}};
    std::vector<int> marked;
    for (const auto& [id, settlement] : factions.settlements) {
        if (settlement.level == 0 || settlement.race == factions.playerFactionName)
            continue;
        // A settlement without families is marked at once, without asking about its people.
        if (!settlement.childIds.empty() && hasPeopleBeyondChildren(manager, id, clock.year))
            continue;
        marked.push_back(id);
    }
    return marked;
}

void SettlementRuinSimulator::ruin(int settlementId)
{
    FactionRegistry& factions = FactionRegistry::instance();
    CompanyRegistry& companies = CompanyRegistry::instance();
    Faction& settlement = factions.getSettlement(settlementId);
    settlement.level = 0;
    settlementsLog()->info("Settlement [{}] {} fell to ruin", settlementId, loggedName(settlement.name));
    // The level is already 0 here, and the region gets the culture's picture for that level.
    // Without such a picture, or with a region not on the map, the tile stays as it is.
    if (const std::optional<int> picture = culturePicture(settlement.race, 0)) {
        WorldRegions& world = RegionMap::instance().worldRegions;
        if (world.containsRegion(settlement.region))
            world.getRegion(settlement.region).siteTile = *picture;
    }
    // A copy, since the deaths below may change the settlement's own set of families.
    const std::set<int> families = settlement.childIds;
    const bool garrisoned = std::as_const(companies).hasCompanyOfSettlement(settlementId);
    // Only the id is kept, as the company's record may go with its last member; 0 stands for no
    // garrison.
    const unsigned companyId =
        garrisoned ? std::as_const(companies).findCompanyOfSettlement(settlementId).id : 0;
    // The ids are copied before the first death, which may shrink the set they come from. Someone
    // listed twice, say in company and family, is checked against the manager each time and
    // skipped once gone.
    const auto die = [&](const auto& people) {
        for (const unsigned person : std::vector<unsigned>(people.begin(), people.end()))
            if (manager.entities.contains(static_cast<int>(person)))
                manager.recordWorldDeath(static_cast<int>(person), clock.year, clock.day, ruinCause);
    };
    if (garrisoned)
        die(companies.getCompany(companyId).members);
    factions.getSettlement(settlementId).leader = 0;
    die(factions.getSettlement(settlementId).members);
    for (const int familyId : families)
        if (factions.families.contains(familyId))
            die(factions.getFamily(familyId).members);
    // The last soldier's death may already have ended the company.
    if (garrisoned && companies.companies.contains(companyId))
        companies.removeCompany(companyId);
}

void SettlementRuinSimulator::run(int)
{
    const std::vector<int> marked = deserted();
    if (marked.empty())
        return;
    DeathLocks locks(manager);
    for (const int settlementId : marked)
        ruin(settlementId);
}
