#pragma once
// What a consumption run reads before anyone buys: the tables of foods and fuels, each settlement's
// foods and fuels in stock, the food each family needs and what its crafters could make. A settlement's
// reads are worked out for every settlement of the run at once, on the history pool's idle workers, and
// the buying then goes settlement by settlement on the run's own thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/WorldClock.h"
#include "data/entities/NameTable.h"
#include "data/history/Faction.h"
#include "data/manager/Manager.h"
#include "history/simulators/CraftableGoods.h"

class FactionRegistry;

// What a stock entry is to the families: a food, with its nutrition and whether it is eaten raw, a fuel,
// or both.
struct StockKind
{
    // Above 0 for a food.
    int nutrition = 0;
    bool raw = false;
    bool fuel = false;
    // A fuel with a burning time and a value.
    bool burns = false;
};

// The entity database's tables for one run, with what each food and fuel is to a stock, so that a
// stock's entry is looked up once, not in each table.
struct ConsumptionTables
{
    const NameTable& values;
    const NameTable& fuels;
    // Keyed by the database's own ids, which outlast the run.
    std::unordered_map<std::string_view, StockKind> kinds;
    // Every family and soldier buys from the same few. Filled as they buy: never from a worker.
    mutable PriceTraitsCache priceTraits;
};

ConsumptionTables consumptionTables();

// The foods and fuels of a settlement's stock, in stock order, with the tables read for them once a run.
// Buying only ever adds stock entries, never removes one: a stock that grew is read again.
struct StockKinds
{
    struct Entry
    {
        const std::string* name = nullptr;
        double* amount = nullptr;
        // A raw food; a fuel with a value and a burning time.
        bool flag = false;
        // A food's nutrition, and its price traits once it has been bought.
        int nutrition = 0;
        const PriceTraits* traits = nullptr;
    };

    std::size_t entries = 0;
    std::vector<Entry> foods;
    std::vector<Entry> fuels;

    void read(Faction& settlement, const ConsumptionTables& tables);
};

// The food a family needs for the days: 10 a day for each member, 3 for one older than the "adult"
// age of its race. The player and members of no race need nothing; a race without that age is a gap of
// the content, told once, and its members are left out.
int familyFoodNeed(const Manager& manager, const WorldClock& clock, int days, const Faction& family);
// The same, telling nothing: none where familyFoodNeed would tell of a gap.
std::optional<int> familyFoodNeedUntold(const Manager& manager, const WorldClock& clock, int days,
                                        const Faction& family);

// A family of the settlement that eats this run, with the settlement it buys from.
struct FamilyReads
{
    Faction* family = nullptr;
    int homeId = 0;
    Faction* home = nullptr;
    // None where working it out would tell of a gap: then it is worked out again in its turn.
    std::optional<int> need;
};

// A settlement's reads at the start of the run. The goods are listed from the stock and the crafters'
// waiting orders as they were then: valid in the settlement's turn while both are as they were.
struct SettlementReads
{
    int id = 0;
    Faction* settlement = nullptr;
    std::vector<FamilyReads> families;
    StockKinds stock;
    // Every crafter of its families with the orders waiting for each, and those who take orders.
    OrderTakers crafters;
    OrderTakers takers;
    std::vector<CraftableGoods> goods;
    // A gap met in listing them, which the settlement's turn lists again to tell.
    bool goodsUntold = false;
};

// The families, their needs, the stock, the crafters and the goods of the recipes (none for none) of
// each settlement. Reads only (the registry is taken as it is to hand out its families for the buying):
// safe on any worker while the run's locks are held.
void readSettlements(const Manager& manager, const WorldClock& clock, FactionRegistry& factions,
                     const ConsumptionTables& tables, const RecipeIndex& recipes, int days,
                     std::vector<SettlementReads>& settlements, std::size_t begin, std::size_t end);

// A company's base as the soldiers' turn begins, and whether its order takers could make any armour or
// weapon from its stock then: valid in the company's turn while the stock and the orders waiting are
// as they were.
struct CompanyReads
{
    Faction* base = nullptr;
    const OrderTakers* crafters = nullptr;
    OrderTakers takers;
    bool offers = false;
    // A gap met in looking, which the company's turn looks again to tell.
    bool untold = false;
};

// What each company's turn would find first, before any of them orders. Reads only.
void readCompanyOffers(const RecipeIndex& armour, const RecipeIndex& weapons, int days,
                       std::vector<CompanyReads>& companies, std::size_t begin, std::size_t end);
