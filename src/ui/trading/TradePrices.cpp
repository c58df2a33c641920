/*
 * Turns a settlement's market price into what the trader asks and pays, then into whole gold. A
 * buyer is built first, and the price functions apply its discounts to the market price in
 * fractional gold. The rounding helpers come last, so fractions are not lost between the steps.
 */
#include "ui/trading/TradePrices.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/Food.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Resource.h"
#include "components/Value.h"
#include "data/history/Faction.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"

namespace {

constexpr double kAskingMarkup = 1.2;
constexpr double kRawSaleShare = 0.7;
constexpr double kMadeSaleShare = 0.3;
constexpr double kOwnFamilyShare = 0.75;
constexpr double kDiscountPerIntelligence = 0.005;
constexpr double kMostIntelligenceDiscount = 0.5;
// Trade passives count whatever the player holds.
constexpr int kAnyWeapon = 9;
constexpr int kResourceItemType = 16;

} // namespace

int TradeIntelligenceCache::take(int settlementId, int current)
{
    // A new settlement starts from the current value. After 12 and then 8 in one settlement 12
    // still counts, but moving on to another with 8 gives 8.
    if (settlementId != settlement) {
        settlement = settlementId;
        intelligence = 0;
    }
    intelligence = std::max(intelligence, current);
    return intelligence;
}

TradeBuyer tradeBuyerOf(Manager& manager, int player, int partnerSettlement, TradeIntelligenceCache& cache)
{
    TradeBuyer buyer;
    // A missing player gets the default buyer, with factor 1 and no discounts.
    if (player == 0 || !manager.entities.contains(player))
        return buyer;
    const Passive passive = SkillDatabase::instance().findPassiveWithEffect(
        manager, player, PassivePropertyKind::PurchasePrices, kAnyWeapon);
    // Effects multiply instead of adding up: 0.1 and 0.2 give 0.9 * 0.8 = 0.72.
    for (const PassiveProperty& property : passive.properties)
        if (property.kind == PassivePropertyKind::PurchasePrices)
            buyer.passiveFactor -= buyer.passiveFactor * static_cast<double>(property.value.asFloat());
    buyer.intelligence = cache.take(partnerSettlement, getIntelligence(manager, player));
    buyer.ownFamily = manager.has<Member>(player) ? manager.getComponent<Member>(player).family : 0;
    return buyer;
}

double askingPrice(const TradeBuyer& buyer, int familyId, const Faction& settlement, const std::string& definition,
                   std::int64_t value, std::int64_t amount)
{
    // The market price comes in hundredths. For 1200, a factor of 0.9, intelligence 20 and the
    // buyer's own family: 12 * 0.9 * 0.9 * 0.75 = 7.29 gold. The intelligence discount stops at
    // one half, reached at 100.
    double price = static_cast<double>(settlement.priceOf(value, amount, definition, kAskingMarkup)) / 100.0;
    price *= buyer.passiveFactor;
    price *= 1.0 - std::min(kMostIntelligenceDiscount, kDiscountPerIntelligence * buyer.intelligence);
    // Family 0 means none, so a buyer without a family does not match a trader without one.
    if (familyId != 0 && familyId == buyer.ownFamily)
        price *= kOwnFamilyShare;
    return price;
}

double sellingPrice(Manager& manager, int item, const TradeBuyer& buyer, int familyId, const Faction& settlement,
                    std::int64_t amount)
{
    // The test for a missing Item comes before its type is read, so the component is not fetched
    // when absent.
    const bool raw = manager.has<Resource>(item) || manager.has<Food>(item) || !manager.has<Item>(item) ||
                     manager.getComponent<Item>(item).itemType == kResourceItemType;
    const std::string definition = manager.has<Name>(item) ? manager.getComponent<Name>(item).definitionId : "";
    const std::int64_t value = manager.has<Value>(item) ? manager.getComponent<Value>(item).price : 0;
    const double market =
        static_cast<double>(settlement.priceOf(value, amount, definition, raw ? kRawSaleShare : kMadeSaleShare)) /
        100.0;
    // Large discounts can push the asking price below the market share. Without this limit goods
    // could be bought and sold back at a profit.
    return std::min(askingPrice(buyer, familyId, settlement, definition, value, amount), market);
}

namespace {

double leastCoins(double whole, std::int64_t amount, std::int64_t value)
{
    // Worthless goods may cost nothing, and a price that is not finite passes through so that the
    // totals can refuse it.
    if (value <= 0 || amount <= 0 || !std::isfinite(whole))
        return whole;
    return std::max(whole, static_cast<double>(amount));
}

} // namespace

double wholeAskingPrice(double gold, std::int64_t amount, std::int64_t value)
{
    return leastCoins(std::isfinite(gold) ? std::ceil(gold) : gold, amount, value);
}

double wholeSellingPrice(double gold, std::int64_t amount, std::int64_t value)
{
    // 7.29 pays 7 and 7.5 pays 8, while one unit at 0.3 rounds to 0 and is then raised to 1.
    return leastCoins(std::isfinite(gold) ? std::round(gold) : gold, amount, value);
}

std::int64_t saturatedGold(double gold)
{
    // 2^63 as a double; anything at or past it stays at the bound.
    constexpr double bound = 9223372036854775808.0;
    // Casting a double outside the 64-bit range is undefined, so NaN and both bounds are dealt
    // with before the cast, which drops any fraction.
    if (std::isnan(gold))
        return 0;
    if (gold >= bound)
        return std::numeric_limits<std::int64_t>::max();
    if (gold <= -bound)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(gold);
}
