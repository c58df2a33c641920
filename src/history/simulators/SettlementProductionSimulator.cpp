/*
 * Turns the idle days of a settlement's unemployed into stock and counted food production. run
 * holds the faction lock for writing throughout and, for each settlement that qualifies, copies
 * the resource names of its region under the region list lock. It then either puts all the work
 * into the food bestFood picks or spreads it by random draws. Both ways end in gather, which
 * changes the stock and the production figure.
 */
#include "history/simulators/SettlementProductionSimulator.h"

#include <cstdint>
#include <vector>

#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/world/RegionListLock.h"

namespace {

constexpr double gatheredPerDay = 0.25;
// Below this the unemployed gather the best food only.
constexpr std::uint32_t hungryBelow = 2000;

std::vector<std::string> regionResources(int region)
{
    WorldReadLock guard(regionListLock());
    const std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    // A region number outside the list gives no names, and run then passes the settlement over.
    if (region < 0 || static_cast<std::size_t>(region) >= regions.size())
        return {};
    return regions[static_cast<std::size_t>(region)].features.availableNames();
}

// The first of the highest nutrition; null when none of them feeds.
const std::string* bestFood(const std::vector<std::string>& names, const std::map<std::string, int>& foods)
{
    // The result points into names, so that list must outlive it. A food of nutrition 0 is never
    // picked, as the comparison starts from 0 and is strict.
    const std::string* best = nullptr;
    int highest = 0;
    for (const std::string& name : names) {
        const auto food = foods.find(name);
        if (food != foods.end() && food->second > highest) {
            best = &name;
            highest = food->second;
        }
    }
    return best;
}

void gather(Faction& settlement, FactionStatistics& statistics, const std::string& resource,
            std::int64_t units, const std::map<std::string, int>& foods)
{
    if (units <= 0)
        return;
    // The stock keeps fractions, the food figure does not: nutrition times 0.25 is cut to a whole
    // number before it is multiplied. With nutrition 10 and 40 units the stock grows by 10.0 and
    // producedFood by 2 * 40 = 80.
    settlement.resources[resource] += gatheredPerDay * static_cast<double>(units);
    const auto food = foods.find(resource);
    if (food != foods.end() && food->second > 0)
        statistics.producedFood +=
            static_cast<std::uint32_t>(static_cast<std::int64_t>(food->second * gatheredPerDay) * units);
}

} // namespace

void SettlementProductionSimulator::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    const std::map<std::string, int>& foods = EntityDatabase::instance().getFoodTable();
    for (auto& [id, settlement] : factions.settlements) {
        if (settlement.level == 0 || (settlement.race == factions.playerFactionName && settlement.level <= 1))
            continue;
        const auto counted = factions.settlementStatistics.find(id);
        if (counted == factions.settlementStatistics.end())
            continue;
        FactionStatistics& statistics = counted->second;
        const std::vector<std::string> names = regionResources(settlement.region);
        // One unit is one person's day, widened to 64 bits before multiplying: 30 unemployed over
        // 7 days make 210 units, or 52.5 of stock in all.
        const std::int64_t units = std::int64_t{statistics.unemployed} * days;
        if (names.empty() || units <= 0)
            continue;
        // A hungry settlement whose region offers nothing nourishing falls through to the random
        // draw.
        if (const std::string* best = bestFood(names, foods);
            best && statistics.availableFood < hungryBelow) {
            gather(settlement, statistics, *best, units, foods);
            continue;
        }
        // One draw a unit, all under one hold of the engine.
        std::vector<std::int64_t> drawn(names.size(), 0);
        {
            // The hold ends with this block, before anything is gathered. The names are known not
            // to be empty here, so the upper bound is at least 0, and the counts add up to units.
            auto engine = Kelvane::globalRandomEngine.hold();
            const int last = static_cast<int>(names.size()) - 1;
            for (std::int64_t unit = 0; unit < units; ++unit)
                ++drawn[static_cast<std::size_t>(Kelvane::randomInt(engine, 0, last))];
        }
        for (std::size_t i = 0; i < names.size(); ++i)
            gather(settlement, statistics, names[i], drawn[i], foods);
    }
}
