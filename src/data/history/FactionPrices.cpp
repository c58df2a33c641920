// What a settlement asks for a resource, and what it wants to buy.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/StockPrice.h"
#include "data/history/StrictLookup.h"
#include "data/json/JsonRead.h"

namespace {

// Stock / demand below the bound: the factor on the price. Between 0.8 and 1.0 inclusive no factor
// applies; above, plenty makes it cheaper.
constexpr std::array<std::pair<double, double>, 5> scarcePriceFactors{{
    {0.1, 1.25},
    {0.2, 1.2},
    {0.4, 1.15},
    {0.6, 1.1},
    {0.8, 1.05},
}};

// Above 1.0: the factor for each whole step of the ratio, from 1 to 7; 8 and more give 0.6.
constexpr std::array<double, 8> plentyPriceFactors{0.95, 0.95, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65};

// Expects a ratio above 1.0. The cast drops the fraction: 1.5 reads entry 1 (0.95) and 2.7 entry 2
// (0.9). Ratios from 8 on must be caught first, as the table ends at entry 7.
double plentyPriceFactor(double ratio)
{
    return ratio >= 8.0 ? 0.6 : plentyPriceFactors[static_cast<std::size_t>(ratio)];
}

auto priceLog()
{
    return settlementsLog();
}

} // namespace

// Goods count as sold at value only if `item.type` is present and a whole number. For food the
// mere presence of a `food` member decides, whatever it holds.
PriceTraits PriceTraits::of(const std::string& resource)
{
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(resource);
    PriceTraits traits;
    if (const nlohmann::json* item = findMember(definition, "item")) {
        const nlohmann::json* type = findMember(*item, "type");
        traits.atValue = type && type->is_number_integer() && type->get<std::int64_t>() == 18;
    }
    traits.food = findMember(definition, "food") != nullptr;
    return traits;
}

// The definition is read only on a miss. The returned reference survives later insertions, because
// an unordered_map does not move its elements when it grows. The cache has no lock of its own.
const PriceTraits& PriceTraitsCache::of(const std::string& resource)
{
    auto found = known.find(resource);
    if (found == known.end())
        found = known.emplace(resource, PriceTraits::of(resource)).first;
    return found->second;
}

std::int64_t Faction::priceOf(std::int64_t unitPrice, std::int64_t amount, const std::string& resource,
                              double markup) const
{
    return priceOf(unitPrice, amount, resource, markup, PriceTraits::of(resource));
}

std::int64_t Faction::priceOf(std::int64_t unitPrice, std::int64_t amount, const std::string& resource,
                              double markup, const PriceTraits& traits) const
{
    // Leaves before the two map searches, whose results such goods would not use.
    if (traits.atValue)
        return unitPrice * amount;
    const auto demanded = consumed.find(resource);
    const auto held = resources.find(resource);
    return priceAtStock(*this, unitPrice, amount, demanded == consumed.end() ? nullptr : &demanded->second,
                        held == resources.end() ? nullptr : &held->second, markup, traits);
}

std::int64_t priceAtStock(const Faction& settlement, std::int64_t unitPrice, std::int64_t amount,
                          const int* demanded, const double* held, double markup, const PriceTraits& traits)
{
    if (traits.atValue)
        return unitPrice * amount;
    // as_const picks the reading overload, for which a shared lock is enough. The other one
    // asserts an exclusive lock and answers a miss with the scratch statistics.
    return priceAtStock(std::as_const(FactionRegistry::instance()).getSettlementStatistics(settlement.id),
                        unitPrice, amount, demanded, held, markup, traits);
}

// The price follows from stock divided by demand. For 10 units at 200 the total is 2000; a stock
// of 30.7 counts as 30, and against a demand of 100 the ratio is 0.3, below the bound 0.4, so the
// factor is 1.15. With a markup of 1.1 the result is 2530.
std::int64_t priceAtStock(const FactionStatistics& statistics, std::int64_t unitPrice, std::int64_t amount,
                          const int* demanded, const double* held, double markup, const PriceTraits& traits)
{
    const std::int64_t total = unitPrice * amount;
    if (traits.atValue)
        return total;
    // Missing or zero demand counts as 1, which also keeps the division below defined. Less than
    // one whole unit in stock counts as none.
    const double demand = demanded && *demanded > 0 ? *demanded : 1.0;
    const double stock = held && *held >= 1.0 ? std::floor(*held) : 0.0;
    // Food is short below 100 units a head: 50 people need 5000, and 4999 raises the markup from,
    // say, 1.1 to 1.6. The 64-bit arithmetic keeps the comparison signed and the product from
    // overflowing.
    if (static_cast<std::int64_t>(statistics.availableFood) < std::int64_t{statistics.population} * 100 &&
        traits.food)
        markup += 0.5;

    const double ratio = stock / demand;
    // Zero stands for "no scarcity bound matched". The bounds ascend, so the first one above the
    // ratio is the right one and the loop must stop there.
    double factor = 0.0;
    for (const auto& [bound, scarce] : scarcePriceFactors) {
        if (ratio < bound) {
            factor = scarce;
            break;
        }
    }
    if (factor == 0.0) {
        // Supply about matches demand: the plain total is the price, and the markup is not applied
        // either.
        if (ratio <= 1.0)
            return std::max<std::int64_t>(total, 1);
        factor = plentyPriceFactor(ratio);
    }
    // The fraction is cut off, and the lower limit of 1 keeps a cheap good from costing nothing.
    const auto price = static_cast<std::int64_t>(static_cast<double>(total) * factor * markup);
    return std::max<std::int64_t>(price, 1);
}

// Makes no entries. The pointers lead into the maps and stay valid while other resources are
// added, but not once their own entry is erased.
Faction::StockEntries Faction::entriesOf(const std::string& resource)
{
    StockEntries entries;
    if (const auto held = resources.find(resource); held != resources.end())
        entries.stock = &held->second;
    if (const auto demanded = consumed.find(resource); demanded != consumed.end())
        entries.demand = &demanded->second;
    return entries;
}

std::int64_t FactionRegistry::sellToSettlement(int settlementId, const std::string& resource, int amount,
                                               int unitPrice)
{
    lock.assertExclusive();
    Faction::StockEntries entries;
    return sellToSettlement(strictAt(settlements, settlementId), resource, entries, amount, unitPrice,
                            PriceTraits::of(resource), *priceLog());
}

// Raises the stock and returns the price in whole gold; no wealth is moved here, so paying is left
// to the caller.
std::int64_t FactionRegistry::sellToSettlement(Faction& settlement, const std::string& resource,
                                               Faction::StockEntries& entries, int amount, int unitPrice,
                                               const PriceTraits& traits, spdlog::logger& log)
{
    lock.assertExclusive();
    // Entries made here are written back to `entries`, so the caller's next sale of the same
    // resource needs no search. A new demand entry of 0 is priced like a demand of 1.
    if (!entries.stock)
        entries.stock = &settlement.resources.try_emplace(resource, 0.0).first->second;
    if (!entries.demand)
        entries.demand = &settlement.consumed.try_emplace(resource, 0).first->second;
    double& stock = *entries.stock;
    // Priced before the amount is added, so the goods being sold do not lower their own price. The
    // division turns hundredths into whole gold and cuts the rest: 2530 becomes 25.
    const std::int64_t price =
        priceAtStock(settlement, unitPrice, amount, entries.demand, &stock, 1.1, traits) / 100;
    stock += amount;
    if (!log.should_log(spdlog::level::info))
        return price;
    // A line for nearly every family's sale each day: put together by hand.
    std::string line = "Settlement ";
    appendNamed(line, settlement.id, settlement.name);
    line += " purchased ";
    appendWhole(line, amount);
    line += "x ";
    appendLoggedName(line, resource);
    line += " for ";
    appendWhole(line, price);
    line += " gold. Now has ";
    appendAmount(line, stock);
    writeLine(log, spdlog::level::info, line += " of this resource");
    return price;
}

bool FactionRegistry::settlementWantsResource(int settlementId, const std::string& resource) const
{
    lock.assertHeld();
    const Faction& settlement = strictAt(settlements, settlementId);
    const bool needsFood = settlementNeedsFood(settlementId);
    const auto stock = settlement.resources.find(resource);
    const auto demand = settlement.consumed.find(resource);
    return settlementWantsResource(needsFood, resource,
                                   stock == settlement.resources.end() ? nullptr : &stock->second,
                                   demand == settlement.consumed.end() ? nullptr : &demand->second);
}

// Food in a shortage is wanted whatever the stock, and so is anything with fewer than 300 units.
// Above that the stock must be less than three times the yearly demand: with 450 held, a demand of
// 200 (600) wants more and one of 150 (450) does not.
bool FactionRegistry::settlementWantsResource(bool needsFood, const std::string& resource, const double* stock,
                                              const int* demand) const
{
    lock.assertHeld();
    if (needsFood && EntityDatabase::instance().isFood(resource))
        return true;
    if (!stock || *stock < 300.0)
        return true;
    // Without a demand entry the limit is 300, which the stock has already reached here, so the
    // answer is no.
    return static_cast<double>(3 * std::int64_t{demand ? *demand : 100}) > *stock;
}
