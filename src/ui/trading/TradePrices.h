#pragma once
// What a trader asks for goods and pays for them. Both start from the settlement's market price and give
// gold with its fraction; whole gold is formed only for a deal's totals. The caller holds the faction
// registry's lock (shared is enough), since the market price reads the settlement's statistics.

#include <cstdint>
#include <string>

class Manager;
struct Faction;

// What the buyer brings to every price of one frame: the trade passive's factor, the intelligence that
// counts and the buyer's own family.
struct TradeBuyer
{
    // Product of (1 - v) over the effect entries of the first passive that lowers purchase prices.
    double passiveFactor = 1.0;
    int intelligence = 0;
    int ownFamily = 0;
};

// The highest intelligence the player has shown while trading with one settlement keeps counting until
// the player trades with another.
struct TradeIntelligenceCache
{
    int settlement = -1;
    int intelligence = 0;

    // The intelligence that counts now.
    int take(int settlementId, int current);
};

// The buyer as the player stands now; the intelligence passes through the cache for the partner's
// settlement.
TradeBuyer tradeBuyerOf(Manager& manager, int player, int partnerSettlement, TradeIntelligenceCache& cache);

// Gold asked for `amount` units of a definition of base value `value` (hundredths of a gold piece).
double askingPrice(const TradeBuyer& buyer, int familyId, const Faction& settlement, const std::string& definition,
                   std::int64_t value, std::int64_t amount);

// Gold paid for `amount` units of the item: its market share (0.7 for resources, food, type 16 and goods
// that are no item, else 0.3), never above what the trader would ask for the same goods.
double sellingPrice(Manager& manager, int item, const TradeBuyer& buyer, int familyId, const Faction& settlement,
                    std::int64_t amount);

// Gold changes hands whole, so every price the lists and the deal show is the whole gold that moves: a
// trader asks the next whole gold and pays the nearest, and `amount` units of goods of any base `value`
// change hands for `amount` gold at the least (the smallest coin), so nothing worth something is sold or
// bought for nothing, and a pack sold unit by unit brings no more than it cost as a whole.
double wholeAskingPrice(double gold, std::int64_t amount, std::int64_t value);
double wholeSellingPrice(double gold, std::int64_t amount, std::int64_t value);

// Whole gold of a price or total; beyond what 64 bits hold it stays at the bound.
std::int64_t saturatedGold(double gold);
