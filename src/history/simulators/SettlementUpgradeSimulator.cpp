/*
 * Raises settlements to the next level of their race when they have the wealth and the people. run
 * holds the faction lock for writing, finds the definition through nextLevel, checks wealth before
 * population, and books the cost and the new level. Only then does raise change the region and the
 * buildings under two further locks. Each settlement is visited once, so it climbs at most one
 * level a run.
 */
#include "history/simulators/SettlementUpgradeSimulator.h"

#include <cstdint>
#include <optional>

#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/SettlementStart.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryContent.h"
#include "history/SpecialLocationsNear.h"

namespace {

// The log line in run spells this 500 out in its text, so the two must be changed together.
constexpr std::int64_t upgradeReserve = 500;

// The first definition of the race's next level; none at its top level.
const SettlementDefinition* nextLevel(const Faction& settlement)
{
    // The level must be exactly one higher: if a race has levels 1 and 3 but no 2, its settlements
    // stay at 1.
    for (const SettlementDefinition& definition : LocationDatabase::instance().settlements)
        if (definition.culture == settlement.race && definition.level == settlement.level + 1)
            return &definition;
    return nullptr;
}

void raise(Faction& settlement, const SettlementDefinition& definition)
{
    WorldLockSet world{{regionListLock(), LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    WorldRegions& regions = RegionMap::instance().worldRegions;
    // With a region that is not on the map nothing is placed; the cost and the level were booked
    // before the call.
    if (!regions.containsRegion(settlement.region))
        return;
    rollNaturalResources(definition, regions.regions, settlement.region);
    placeStartingBuildings(definition, settlement, regions.regions);
    // This relies on run having set the new level already, as the picture is chosen by
    // settlement.level.
    if (const std::optional<int> picture = culturePicture(settlement.race, settlement.level))
        regions.getRegion(settlement.region).siteTile = *picture;
    seedSpecialLocationsNear(settlement.id, regions);
}

} // namespace

void SettlementUpgradeSimulator::run(int)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    const auto log = settlementsLog();
    for (auto& [id, settlement] : factions.settlements) {
        if (settlement.level == 0 || settlement.race == factions.playerFactionName)
            continue;
        const SettlementDefinition* definition = nextLevel(settlement);
        if (!definition)
            continue;
        // With a cost of 2000 the settlement needs 2500 and keeps at least 500 after paying. The
        // sum is made in 64 bits so that a large cost cannot overflow it.
        if (settlement.wealth < std::int64_t{definition->cost} + upgradeReserve) {
            log->info("Settlement [{}] {} lacks wealth to upgrade. Has {}, needs {} + 500.", id,
                      loggedName(settlement.name), settlement.wealth, definition->cost);
            continue;
        }
        FactionStatistics& statistics = factions.getSettlementStatistics(id);
        if (statistics.population < definition->minPopulation) {
            log->info("Settlement [{}] {} lacks population to upgrade. Has {}, needs {}.", id,
                      loggedName(settlement.name), statistics.population, definition->minPopulation);
            continue;
        }
        log->info("Settlement [{}] {} upgrades from level {} to {}.", id, loggedName(settlement.name),
                  settlement.level, definition->level);
        // The cost leaves the wealth and is also booked as a negative amount in the statistics.
        settlement.wealth -= definition->cost;
        settlement.level = definition->level;
        statistics.wealthUpgrade -= definition->cost;
        raise(settlement, *definition);
    }
}
