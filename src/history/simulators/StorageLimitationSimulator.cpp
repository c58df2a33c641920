/*
 * Takes the same share from a settlement's stock entries once its food far exceeds what it makes.
 * The share is worked out from the statistics as they stood before the run, then applied entry by
 * entry, while the food value lost is added to those same statistics.
 */
#include "history/simulators/StorageLimitationSimulator.h"

#include <algorithm>
#include <array>
#include <utility>

#include "data/entities/EntityDatabase.h"
#include "data/history/AscendingCursor.h"
#include "data/history/FactionRegistry.h"

namespace {

// Food held above this many times the food made (at least 100000): the share lost in 100 days.
constexpr std::array<std::pair<std::uint32_t, double>, 6> spoilingSteps{{
    {15, 0.5},
    {12, 0.4},
    {9, 0.33},
    {7, 0.25},
    {5, 0.2},
    {3, 0.1},
}};

constexpr int smallestSpoilingPopulation = 20;
constexpr std::uint32_t leastSpoilingBase = 100000;
// Entries this large spoil even when they are no food.
constexpr double leastSpoilingAmount = 5.0;

} // namespace

double spoilingShare(const FactionStatistics& statistics, int days)
{
    // Held in 64 bits so that `times * base` cannot wrap: 15 times 400000000 is more than 32 bits
    // hold.
    const std::uint64_t base = std::max(statistics.producedFood, leastSpoilingBase);
    // Steps go from the highest multiple down, so the first match is the largest share. With 50000
    // made the base is 100000; 600000 held passes 5 times but not 7, giving 0.2, or 0.06 over 30
    // days.
    for (const auto& [times, share] : spoilingSteps)
        if (statistics.availableFood > times * base)
            // A run of years loses the stock, never more.
            return std::clamp(days / 100.0 * share, 0.0, 1.0);
    return 0.0;
}

void StorageLimitationSimulator::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    const EntityDatabase& database = EntityDatabase::instance();
    const std::map<std::string, int>& foods = database.getFoodTable();
    for (auto& [id, settlement] : factions.settlements) {
        if (settlement.level == 0 || (settlement.race == factions.playerFactionName && settlement.level < 2))
            continue;
        const auto counted = factions.settlementStatistics.find(id);
        if (counted == factions.settlementStatistics.end())
            continue;
        FactionStatistics& statistics = counted->second;
        // A small settlement is spared only while its food is low too.
        if (statistics.population < smallestSpoilingPopulation &&
            statistics.availableFood < leastSpoilingBase)
            continue;
        const double share = spoilingShare(statistics, days);
        if (share <= 0.0)
            continue;
        AscendingCursor foodOf(foods);
        for (auto& [resource, amount] : settlement.resources) {
            const auto food = foodOf.find(resource);
            if (amount < leastSpoilingAmount && food == foods.end() && !database.isFood(resource))
                continue;
            // Counted before the amount shrinks, in whole units: a share of 0.1 of 57 units worth
            // 3 each adds 5 * 3 = 15.
            if (food != foods.end())
                statistics.spoiledFood +=
                    static_cast<std::uint32_t>(static_cast<std::int64_t>(share * amount) * food->second);
            amount *= 1.0 - share;
        }
    }
}
