/*
 * Turns stock and held items into settlement and family wealth under the exclusive faction lock. A
 * sale lowers the stock entry and raises its demand entry by the same number of units. The
 * proceeds of a settlement's sales and of its held items are gathered into one sum before they
 * reach its wealth and its statistics. Families come afterwards and only cash in items.
 */
#include "history/simulators/ResourcesToWealthSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Kelvane/util/Random.h"
#include "components/Value.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/AscendingCursor.h"
#include "data/history/FactionRegistry.h"
#include "history/HistoryContent.h"

namespace {

constexpr double largeStock = 500.0;
constexpr float leastSoldShare = 0.05f;
constexpr float mostSoldShare = 0.5f;
constexpr std::int64_t heldItemDivisor = 1000;

// A share of the entry between 5 % and min(50 %, 5 % + days %), its value coming in at a tenth.
std::int64_t sellSurplus(int& demand, double& amount, int value, int days)
{
    // The cap grows with the length of the run: 30 days give 0.35, and from 45 days on it stays at
    // 0.5. A draw of 0.5 over 30 days sells a share of about 0.2.
    const float cap = std::min(mostSoldShare, static_cast<float>(days) * 0.01f + leastSoldShare);
    const auto draw = static_cast<float>(Kelvane::randomDouble());
    const float share = draw * (cap - leastSoldShare) + leastSoldShare;
    const auto sold = static_cast<std::int64_t>(std::floor(static_cast<double>(share) * amount));
    amount -= static_cast<double>(sold);
    demand += static_cast<int>(sold);
    // 200 units at value 250 are worth 500 and bring 50. Fractions are cut off at both steps, so a
    // sale worth less than 10 brings nothing although the units leave the stock.
    return static_cast<std::int64_t>(value / 100.0 * static_cast<double>(sold)) / 10;
}

} // namespace

std::int64_t ResourcesToWealthSimulator::cashHeldItems(Faction& owner)
{
    if (owner.items.empty())
        return 0;
    // Taken while run holds the faction lock, so the order is factions first, then the manager.
    WorldWriteLock guard(manager.mutex);
    std::int64_t income = 0;
    for (const unsigned item : owner.items) {
        const int entity = static_cast<int>(item);
        if (entity == 0 || !manager.has<Value>(entity))
            continue;
        // The price has to be read before the entity is destroyed with its components.
        income += manager.getComponent<Value>(entity).price / heldItemDivisor;
        manager.destroyEntity(entity);
    }
    owner.items.clear();
    return income;
}

void ResourcesToWealthSimulator::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    const EntityDatabase& database = EntityDatabase::instance();
    const NameTable& values = database.valueNumbers();
    const NameTable& foods = database.foodNumbers();
    for (auto& [id, settlement] : factions.settlements) {
        if (settlement.level == 0 ||
            (settlement.race == factions.playerFactionName && settlement.level < 2) ||
            settlement.childIds.empty())
            continue;
        FactionStatistics& statistics = factions.getSettlementStatistics(id);
        // The days count for each settlement that gets this far, whether or not it sells anything.
        statistics.conversionDays += days;
        std::int64_t income = 0;
        // Every stock entry gets its demand entry, found in the same order.
        AscendingCursor demands(settlement.consumed);
        for (auto& [resource, amount] : settlement.resources) {
            int& demand = demands.at(resource);
            const int used = demand;
            const int* value = values.find(resource);
            if ((amount >= largeStock || used <= 0) && !foods.contains(resource) && value)
                income += sellSurplus(demand, amount, *value, days);
        }
        if (!settlement.playerFounded)
            income += cashHeldItems(settlement);
        settlement.wealth += income;
        factions.getSettlementStatistics(id).wealthSales += static_cast<int>(income);
    }
    for (auto& [id, family] : factions.families)
        if (isActiveFamily(factions, family))
            family.wealth += cashHeldItems(family);
}
