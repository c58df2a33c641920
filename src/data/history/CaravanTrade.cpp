// What a caravan does at either end of its road: selling to the settlement it reached, buying there
// with its coins, and at home handing everything over or loading the next trip's goods.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "data/history/CaravanRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"

namespace {

// A settlement keeps this much after paying a caravan.
constexpr std::int64_t sellersReserve = 1000;
// What a settlement founded by no player pays of the price: the caravan still gets all of it.
constexpr std::int64_t worldSettlementPaysOneIn = 5;
// The share is taken anew from the coins left at each purchase: 1000 coins give 250, then 750 give
// 187.
constexpr int purchaseShareOfCoins = 4;
// A stock below this many times the yearly use is not sold to caravans.
constexpr int spareStockFactor = 3;
// The limit holds for each good, not for the whole load.
constexpr int mostLoadedUnits = 100;
constexpr std::int64_t leastTripWorth = 10;
// Counted for each element of the path, the start included. A path of 12 costs 24, so the load
// must be worth at least 34 to leave 10.
constexpr std::int64_t tripCostPerRegion = 2;

constexpr double sellingMarkup = 1.1;
constexpr double buyingMarkup = 1.0;
constexpr double loadingMarkup = 0.8;

int addCoins(int coins, std::int64_t more)
{
    // The sum is made in 64 bits and then cut to the int range: 2147483000 + 1000 ends at
    // 2147483647 instead of overflowing.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{coins} + more, 0, std::numeric_limits<int>::max()));
}

// The yearly counters are whole ints and may fall below 0.
int addToCounter(int counter, std::int64_t more)
{
    // Unlike addCoins this lets the result go negative: 50 with -80 gives -30.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{counter} + more, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

Faction* settlementOf(FactionRegistry& factions, int id)
{
    // Looks up without inserting, so an unknown id gives null. The pointer leads into the
    // registry's own record, and changes through it last.
    const auto found = factions.settlements.find(id);
    return found == factions.settlements.end() ? nullptr : &found->second;
}

} // namespace

bool Caravan::carriesGoods() const
{
    // sellGoods leaves sold goods in the map with amount 0, so an empty() test would not answer
    // this.
    return std::any_of(goods.begin(), goods.end(), [](const auto& good) { return good.second > 0; });
}

void Caravan::unloadAtHome(FactionRegistry& factions, int familyId)
{
    factions.lock.assertExclusive();
    const auto family = factions.families.find(familyId);
    // Only a leg whose destination is the home region unloads; otherwise the cargo stays aboard.
    if (targetRegion != homeRegion || family == factions.families.end())
        return;
    Faction* owner = &family->second;
    if (forSettlement) {
        const int settlementId = factions.getFamilySettlementId(familyId);
        // From here the settlement takes the family's place as receiver. If it is not found, the
        // caravan keeps its coins and goods.
        owner = settlementOf(factions, settlementId);
        if (!owner)
            return;
        // The coins count as sales income only where the settlement has a statistics entry
        // already; none is created here.
        if (const auto counted = factions.settlementStatistics.find(settlementId);
            counted != factions.settlementStatistics.end())
            counted->second.wealthSales = addToCounter(counted->second.wealthSales, coins);
    } else {
        settlementsLog()->info("Caravan {} dumps {} wealth to family [{}] {} in settlement {}.", id, coins, familyId,
                               loggedName(owner->name), owner->parentId);
    }
    owner->wealth += coins;
    for (const auto& [good, amount] : goods)
        if (amount > 0)
            owner->resources[good] += amount;
    // Emptied once handed over, so a second call cannot pay out the same load again.
    coins = 0;
    goods.clear();
}

void Caravan::sellGoods(FactionRegistry& factions, int sellerId, const std::map<std::string, int>& values)
{
    factions.lock.assertExclusive();
    // A caravan without goods leaves before the lookup, so it causes no warning about a missing
    // settlement.
    if (goods.empty())
        return;
    // The "seller" is the settlement at the destination; in this method it is the one that pays.
    Faction* seller = settlementOf(factions, sellerId);
    if (!seller) {
        settlementsLog()->warn("Caravan {} reached destination, but no settlement available.", id);
        return;
    }
    for (auto& [good, amount] : goods) {
        const auto value = values.find(good);
        if (amount <= 0 || value == values.end())
            continue;
        // The quote serves only the test of whether the settlement can afford the whole amount. It
        // is divided by 100 to compare with wealth: a quote of 50000 stands for 500, so with the
        // reserve of 1000 the settlement needs at least 1500. Goods are sold whole or not at all.
        const std::int64_t quote = seller->priceOf(value->second, amount, good, sellingMarkup);
        if (seller->wealth - sellersReserve < quote / 100)
            continue;
        // The price charged comes from this call and not from the quote above.
        const std::int64_t price = factions.sellToSettlement(sellerId, good, amount, value->second);
        // At a price of 500 a settlement founded by a player pays 500 and another pays 100, while
        // the caravan receives 500 from both.
        const std::int64_t paid = seller->playerFounded ? price : price / worldSettlementPaysOneIn;
        seller->wealth -= paid;
        FactionStatistics& statistics = factions.getSettlementStatistics(sellerId);
        statistics.wealthSales = addToCounter(statistics.wealthSales, -paid);
        settlementsLog()->info("Caravan {} sold {}x resource {} to settlement {} for {} wealth.", id, amount,
                               loggedName(good), sellerId, price);
        // Set to 0 only after the log line has used it. The entry is kept because the loop is
        // still walking the map.
        amount = 0;
        coins = addCoins(coins, price);
    }
}

void Caravan::buyGoods(FactionRegistry& factions, int sellerId, int homeId, const std::map<std::string, int>& values,
                       const std::map<std::string, int>& foods, const std::set<std::string>& restricted)
{
    factions.lock.assertExclusive();
    Faction* seller = settlementOf(factions, sellerId);
    if (coins <= 0 || forSettlement || !seller)
        return;
    // Without both a settlement and a statistics entry for home, nothing counts as wanted and the
    // loop buys nothing.
    const bool homeKnown = settlementOf(factions, homeId) != nullptr && factions.settlementStatistics.count(homeId) != 0;
    const bool homeHungry = homeKnown && factions.settlementNeedsFood(homeId);
    for (auto& [resource, stock] : seller->resources) {
        const auto used = seller->consumed.find(resource);
        // A resource with no consumption entry is never sold. With a yearly use of 10, a stock of
        // 30 is enough and 29 is not.
        if (restricted.count(resource) || stock <= 0.0 || used == seller->consumed.end() ||
            spareStockFactor * static_cast<double>(used->second) > stock)
            continue;
        const auto food = foods.find(resource);
        // Two reasons to buy: home wants this very resource, or home is hungry and the resource is
        // a food.
        if (!(homeKnown && factions.settlementWantsResource(homeId, resource)) &&
            (food == foods.end() || !homeHungry))
            continue;
        const auto value = values.find(resource);
        const std::int64_t unit = value == values.end() ? 0 : seller->priceOf(value->second, 1, resource, buyingMarkup);
        // Skips resources without a value, and keeps the division below from having a zero
        // divisor.
        if (unit <= 0)
            continue;
        const int spend = coins / purchaseShareOfCoins;
        // Whole units only, limited by both the money share and the stock.
        const auto count =
            static_cast<int>(std::min<std::int64_t>(spend / unit, static_cast<std::int64_t>(std::floor(stock))));
        // With fewer than 4 coins the share is 0, so nothing more can be bought.
        if (count <= 0)
            break;
        settlementsLog()->info("Caravan {} purchased {}x resource {} for {} wealth from settlement [{}] {}.", id, count,
                               loggedName(resource), spend, sellerId, loggedName(seller->name));
        goods[resource] += count;
        // The sale counts as the settlement's own use, which raises the stock it must keep. With
        // use 10 and stock 50, selling 5 leaves use 15 and stock 45, just enough for a further
        // sale.
        used->second += count;
        stock -= count;
        coins -= spend;
        FactionStatistics& statistics = factions.getSettlementStatistics(sellerId);
        if (food != foods.end())
            statistics.foodSoldToCaravans += count * food->second;
        seller->wealth += spend;
        statistics.wealthSales = addToCounter(statistics.wealthSales, spend);
    }
}

void Caravan::loadTradeGoods(FactionRegistry& factions, int homeId, const std::map<std::string, int>& values)
{
    factions.lock.assertExclusive();
    Faction* home = settlementOf(factions, homeId);
    if (!repeat || !forSettlement || targetRegion != homeRegion || !home)
        return;
    std::int64_t worth = 0;
    for (const std::string& good : tradeGoods) {
        const auto stock = home->resources.find(good);
        if (stock == home->resources.end() || stock->second < 1.0)
            continue;
        // The stock is cut to the limit while still a double, so a huge value never reaches the
        // int conversion. 37.9 loads 37 and 250.7 loads 100.
        const int amount = std::min(static_cast<int>(std::min(std::floor(stock->second), double{mostLoadedUnits})),
                                    mostLoadedUnits);
        goods[good] = amount;
        // A good without a value is still loaded but adds nothing to the trip's worth.
        const auto value = values.find(good);
        if (value != values.end())
            worth += static_cast<std::int64_t>(
                std::ceil(static_cast<double>(home->priceOf(value->second, amount, good, loadingMarkup)) / 100.0));
    }
    // So far the goods are only listed, not taken from the stock, so clearing the list is enough
    // to call the trip off.
    if (worth - tripCostPerRegion * static_cast<std::int64_t>(path.size()) < leastTripWorth) {
        goods.clear();
        return;
    }
    // Takes every entry of `goods` from home, so the method expects the caravan to arrive here
    // empty, as unloadAtHome leaves it.
    for (const auto& [good, amount] : goods)
        home->resources[good] -= amount;
}
