#include "history/simulators/ConsumptionSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Skills.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/NameTable.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/StockPrice.h"
#include "data/json/JsonRead.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "history/HistoryContent.h"
#include "history/HistoryParallel.h"
#include "history/simulators/ConsumptionReads.h"
#include "history/simulators/CraftableGoods.h"

namespace {

// The food a family eats is chosen by a shuffle of this file's own.
Kelvane::ModuleRandom foodChoice;

// The settlement bought from, with its statistics.
struct Market
{
    Faction& settlement;
    FactionStatistics& statistics;
    StockKinds& kinds;
    const ConsumptionTables& tables;

    StockKinds& stock()
    {
        if (kinds.entries != settlement.resources.size())
            kinds.read(settlement, tables);
        return kinds;
    }
};

// The lists a family's meal and fuel are chosen from, kept for the run so that each family's choice
// reuses them rather than making its own.
struct ChoiceLists
{
    std::vector<StockKinds::Entry*> prepared;
    std::vector<StockKinds::Entry*> raw;
    std::vector<const std::string*> fuels;
};

void earn(Market& market, std::int64_t income)
{
    market.settlement.wealth += income;
    market.statistics.wealthSales += static_cast<int>(income);
}

// A value below 0 is taken as none: no purchase pays anyone by taking money.
std::int64_t valueOf(const ConsumptionTables& tables, const std::string& id)
{
    const int* value = tables.values.find(id);
    return value ? std::max(0, *value) : 0;
}

// What the settlement asks for `amount` of `id` at its value.
std::int64_t priceFor(const Faction& settlement, const ConsumptionTables& tables, const std::string& id,
                      std::int64_t amount, double markup)
{
    return settlement.priceOf(valueOf(tables, id), amount, id, markup, tables.priceTraits.of(id));
}

// Each member orders in a run of 25 days and more; in a shorter one with a chance of 4 in 100 a day.
bool everyoneOrders(int days)
{
    return days * 0.04 >= 1.0;
}

bool ordersThisRun(int days)
{
    return everyoneOrders(days) || days * 0.04 > Kelvane::randomDouble();
}

void feedFamily(Market& market, Faction& family, int need, const ConsumptionTables& tables, ChoiceLists& lists,
                spdlog::logger& log)
{
    // Stock entries of the market's foods: nothing below adds one, so they stay put for the choice.
    std::vector<StockKinds::Entry*>& prepared = lists.prepared;
    std::vector<StockKinds::Entry*>& raw = lists.raw;
    while (need > 0) {
        prepared.clear();
        raw.clear();
        for (StockKinds::Entry& food : market.stock().foods)
            if (*food.amount >= 1.0)
                (food.flag ? raw : prepared).push_back(&food);
        std::vector<StockKinds::Entry*>& choice = prepared.empty() ? raw : prepared;
        if (choice.empty())
            return;
        foodChoice.shuffle(choice);
        StockKinds::Entry& chosen = *choice.front();
        const std::string& food = *chosen.name;
        const int nutrition = chosen.nutrition;
        const int wanted = static_cast<int>(std::ceil(static_cast<double>(need) / nutrition));
        double& stock = *chosen.amount;
        const int eaten = std::min(wanted, static_cast<int>(stock));
        if (eaten < 1)
            return;
        if (!chosen.traits)
            chosen.traits = &tables.priceTraits.of(food);
        // The demand is what was wanted, whatever the stock held. An entry made empty prices as none.
        int& demand = market.settlement.consumed[food];
        const std::int64_t paid = priceAtStock(market.settlement, valueOf(tables, food), eaten, &demand, &stock,
                                               0.9, *chosen.traits) /
                                  100;
        demand += wanted;
        stock -= eaten;
        market.statistics.consumedFood += static_cast<std::uint32_t>(eaten * nutrition);
        family.wealth = std::max<std::int64_t>(0, family.wealth - paid);
        earn(market, std::max<std::int64_t>(1, paid / 10));
        if (log.should_log(spdlog::level::info)) {
            // A line for nearly every family each day: put together by hand.
            std::string line = "Family ";
            appendNamed(line, family.id, family.name);
            line += " consumed ";
            appendWhole(line, eaten);
            line += "x ";
            appendLoggedName(line, food);
            line += " units (";
            appendWhole(line, nutrition);
            line += " Food per unit) and paid ";
            appendWhole(line, paid);
            writeLine(log, spdlog::level::info, line += ".");
        }
        need -= eaten * nutrition;
    }
}

void buyFamilyFuel(Market& market, Faction& family, int days, const WorldClock& clock,
                   const ConsumptionTables& tables, ChoiceLists& lists, spdlog::logger& log)
{
    std::vector<const std::string*>& candidates = lists.fuels;
    candidates.clear();
    for (const StockKinds::Entry& fuel : market.stock().fuels) {
        if (*fuel.amount < 1.0)
            continue;
        const std::string& name = *fuel.name;
        if (!fuel.flag) {
            reportHistoryGap("fuel " + name, "Fuel \"" + name +
                                                 "\" has no value or no burning time: families burn "
                                                 "something else");
            continue;
        }
        candidates.push_back(&name);
    }
    if (candidates.empty())
        return;
    // Fires burn two hours a day until the cold last quarter of the year, then all day.
    const int minutes = clock.day < (clock.daysPerYear / 4) * 3 ? 120 : clock.minutesPerDay;
    const std::string& fuel =
        *candidates[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(candidates.size()) - 1))];
    double& stock = market.settlement.resources[fuel];
    const std::int64_t burnt =
        std::int64_t{days} * static_cast<std::int64_t>(family.buildings.size()) * minutes;
    const auto wanted =
        static_cast<std::int64_t>(std::ceil(static_cast<double>(burnt) / *tables.fuels.find(fuel)));
    const std::int64_t units = std::min(static_cast<std::int64_t>(stock), wanted);
    const std::int64_t paid = priceFor(market.settlement, tables, fuel, units, 0.9) / 100;
    if (family.wealth < paid)
        return;
    market.settlement.consumed[fuel] += static_cast<int>(units);
    stock -= static_cast<double>(units);
    family.wealth -= paid;
    earn(market, paid / 10);
    if (!log.should_log(spdlog::level::info))
        return;
    std::string line = "Family ";
    appendNamed(line, family.id, family.name);
    line += " purchased ";
    appendLoggedName(line, fuel);
    line += " and paid ";
    appendWhole(line, paid);
    writeLine(log, spdlog::level::info, line += " for fuel consumption.");
}

// The ingredients the stock holds in their amount; one of them, at random, for a small purchase.
const std::string* smallPurchaseIngredient(const Faction& settlement, const CraftableGoods& goods)
{
    std::vector<const std::string*> held;
    for (const auto& [ingredient, amount] : *goods.ingredients) {
        const auto stock = settlement.resources.find(ingredient);
        if (stock != settlement.resources.end() && stock->second >= std::max(amount, 1))
            held.push_back(&ingredient);
    }
    if (held.empty())
        return nullptr;
    return held[static_cast<std::size_t>(Kelvane::randomUpTo(held.size() - 1))];
}

Faction* crafterFamily(const CraftableGoods& goods)
{
    FactionRegistry& factions = FactionRegistry::instance();
    const auto family = factions.families.find(goods.familyId);
    return family == factions.families.end() ? nullptr : &family->second;
}

// A member who has what the goods would give buys a little of an ingredient from the crafter instead.
void familySmallPurchase(Market& market, Faction& family, const CraftableGoods& goods,
                         const ConsumptionTables& tables)
{
    const std::string* ingredient = smallPurchaseIngredient(market.settlement, goods);
    if (!ingredient)
        return;
    const std::int64_t unit = priceFor(market.settlement, tables, *ingredient, 1, 1.0) / 100;
    if (family.wealth < 2 * unit + 3)
        return;
    family.wealth -= 2 * unit + 3;
    if (Faction* crafters = crafterFamily(goods))
        crafters->wealth += unit + 3;
}

void companySmallPurchase(Market& market, Company& company, const CraftableGoods& goods,
                          const ConsumptionTables& tables)
{
    const std::string* ingredient = smallPurchaseIngredient(market.settlement, goods);
    if (!ingredient)
        return;
    const std::int64_t unit = priceFor(market.settlement, tables, *ingredient, 1, 1.0) / 100;
    if (company.wealth < unit + 3)
        return;
    market.settlement.consumed[*ingredient] += 1;
    market.settlement.resources[*ingredient] -= 1.0;
    company.wealth -= unit + 3;
    if (Faction* crafters = crafterFamily(goods))
        crafters->wealth += 3;
}

// The crafter's fee and what the ingredients cost, each divided on its own.
struct OrderBill
{
    std::int64_t fee = 0;
    std::int64_t ingredients = 0;
    std::int64_t total() const { return fee + ingredients; }
};

OrderBill billOf(const Faction& settlement, const CraftableGoods& goods, const ConsumptionTables& tables)
{
    OrderBill bill;
    bill.fee = valueOf(tables, goods.item) / 100;
    for (const auto& [ingredient, amount] : *goods.ingredients)
        bill.ingredients += priceFor(settlement, tables, ingredient, amount, 1.0) / 100;
    return bill;
}

// The customer has paid: the ingredients leave the stock, the crafter's family gets its fee and the
// order joins the workplace's list, and the crafter's count in the run's lists of crafters.
void placeOrder(Market& market, const CraftableGoods& goods, int customer, const OrderBill& bill,
                std::map<int, OrderTakers>& crafters)
{
    for (const auto& [ingredient, amount] : *goods.ingredients) {
        market.settlement.consumed[ingredient] += amount;
        market.settlement.resources[ingredient] -= amount;
    }
    if (Faction* crafters = crafterFamily(goods))
        crafters->wealth += bill.fee;
    earn(market, bill.ingredients / 10);
    market.settlement.consumed[goods.item] += 1;
    CraftingOrder order;
    order.kind = 1;
    order.item = goods.item;
    order.quantity = 1;
    order.ingredients = *goods.ingredients;
    order.customer = static_cast<unsigned>(customer);
    order.crafter = goods.crafter;
    BuildingRegistry::instance().addOrder(goods.workplace, order);
    countPlacedOrder(crafters, goods.workplace, goods.crafter);
}

void orderForFamilyMembers(const Manager& manager, Market& market, Faction& family, int days,
                           const std::vector<CraftableGoods>& goods, const ConsumptionTables& tables,
                           std::map<int, OrderTakers>& crafters, spdlog::logger& log)
{
    if (goods.empty())
        return;
    const int player = playerEntityId;
    for (const unsigned member : family.members) {
        const int entity = static_cast<int>(member);
        if (entity == player || manager.has<Party>(entity) || !manager.has<Equipment>(entity))
            continue;
        if (!ordersThisRun(days))
            continue;
        const CraftableGoods& chosen =
            goods[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(goods.size()) - 1))];
        if (!needsItem(manager, entity, chosen)) {
            familySmallPurchase(market, family, chosen, tables);
            continue;
        }
        if (!stockHolds(market.settlement, *chosen.ingredients))
            continue;
        const OrderBill bill = billOf(market.settlement, chosen, tables);
        // Too poor for this one: nobody else of the family orders this run.
        if (family.wealth < bill.total())
            return;
        family.wealth -= bill.total();
        placeOrder(market, chosen, entity, bill, crafters);
        log.info("Member {} of Family [{}] {} ordered {} and paid {}.", entity, family.id,
                 loggedName(family.name), loggedName(chosen.item), bill.ingredients);
    }
}

// What a company's soldiers may order: armour, and weapons by weapon kind.
struct CompanyGoods
{
    std::vector<CraftableGoods> armour;
    std::map<int, std::vector<CraftableGoods>> byKind;

    bool empty() const { return armour.empty() && byKind.empty(); }
};

// The weapon kinds of the member's skills above level 1 that the crafters can make, once per skill, and
// how many goods they offer together.
std::vector<int> weaponKindsOf(const Manager& manager, int entity,
                               const std::map<int, std::vector<CraftableGoods>>& byKind, std::size_t& offered)
{
    std::vector<int> kinds;
    offered = 0;
    if (!manager.has<Skills>(entity))
        return kinds;
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const auto& [skill, level] : manager.getComponent<Skills>(entity).levels) {
        if (level <= 1)
            continue;
        const int kind = skills.getSkill(skill).weaponType;
        const auto goods = byKind.find(kind);
        if (kind == kAnyWeaponType || goods == byKind.end())
            continue;
        kinds.push_back(kind);
        offered += goods->second.size();
    }
    return kinds;
}

const CraftableGoods* soldiersChoice(const Manager& manager, int entity,
                                     const std::vector<CraftableGoods>& armour,
                                     const std::map<int, std::vector<CraftableGoods>>& byKind)
{
    std::size_t offered = 0;
    const std::vector<int> kinds = weaponKindsOf(manager, entity, byKind, offered);
    if (armour.empty() && offered == 0)
        return nullptr;
    if (Kelvane::randomDouble() > 0.7 && offered > 0) {
        const int kind =
            kinds[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(kinds.size()) - 1))];
        const std::vector<CraftableGoods>& weapons = byKind.at(kind);
        return &weapons[static_cast<std::size_t>(Kelvane::randomUpTo(weapons.size() - 1))];
    }
    if (armour.empty())
        return nullptr;
    return &armour[static_cast<std::size_t>(Kelvane::randomUpTo(armour.size() - 1))];
}

} // namespace

// What both passes of a run share. Its locks stay held from the families' pass through the soldiers',
// so the settlements' crafters are walked once.
struct ConsumptionSimulator::RunState
{
    WorldLockSet locks;
    ConsumptionTables tables;
    std::shared_ptr<const OrderRecipes> recipes;
    std::shared_ptr<spdlog::logger> log;
    // By settlement id, each crafter's waiting orders kept up as the run places more.
    std::map<int, OrderTakers> crafters;
    std::map<int, StockKinds> stocks;
    ChoiceLists lists;

    const OrderTakers& craftersOf(const Manager& manager, int id, const Faction& settlement)
    {
        auto [known, added] = crafters.try_emplace(id);
        if (added)
            known->second = settlementCrafters(manager, settlement);
        return known->second;
    }
};

void ConsumptionSimulator::run(int days)
{
    RunState state{{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                    {FactionRegistry::instance().lock, LockMode::Exclusive},
                    {manager.mutex, LockMode::Shared},
                    {BuildingRegistry::instance().lock, LockMode::Exclusive}},
                   consumptionTables(),
                   orderRecipes(),
                   settlementsLog(),
                   {},
                   {},
                   {}};
    settlementsConsume(days, state);
    companiesOrder(days, state);
}

void ConsumptionSimulator::settlementsConsume(int days, RunState& state)
{
    FactionRegistry& factions = FactionRegistry::instance();
    const ConsumptionTables& tables = state.tables;
    spdlog::logger& log = *state.log;
    const RecipeIndex& familyRecipes = state.recipes->family;
    std::vector<SettlementReads> reads = readSettlements(days, state);
    // Stocks bought from by another settlement's families before their own turn, whose goods listed
    // at the start are listed again.
    std::set<int> boughtFrom;
    for (SettlementReads& settlement : reads) {
        std::vector<CraftableGoods> goods;
        if (!familyRecipes.empty()) {
            const OrderTakers takers =
                orderTakers(state.craftersOf(manager, settlement.id, *settlement.settlement), days);
            if (settlement.goodsUntold || takers != settlement.takers || boughtFrom.count(settlement.id) != 0)
                goods = listCraftableGoods(*settlement.settlement, takers, familyRecipes);
            else
                goods = std::move(settlement.goods);
        }
        state.stocks.try_emplace(settlement.id, std::move(settlement.stock));
        for (const FamilyReads& visit : settlement.families) {
            Faction& family = *visit.family;
            if (visit.homeId != settlement.id)
                boughtFrom.insert(visit.homeId);
            Market market{*visit.home, factions.getSettlementStatistics(visit.homeId), state.stocks[visit.homeId],
                          tables};
            const int need = visit.need ? *visit.need : familyFoodNeed(manager, clock, days, family);
            feedFamily(market, family, need, tables, state.lists, log);
            buyFamilyFuel(market, family, days, clock, tables, state.lists, log);
            orderForFamilyMembers(manager, market, family, days, goods, tables, state.crafters, log);
        }
    }
}

std::vector<SettlementReads> ConsumptionSimulator::readSettlements(int days, RunState& state)
{
    FactionRegistry& factions = FactionRegistry::instance();
    std::vector<SettlementReads> reads;
    for (auto& [id, settlement] : factions.settlements) {
        if (settlement.level == 0 || (settlement.race == factions.playerFactionName && settlement.level < 2))
            continue;
        SettlementReads& read = reads.emplace_back();
        read.id = id;
        read.settlement = &settlement;
    }
    // A settlement's reads take some tens of microseconds.
    history::forEachChunk(reads.size(), 2, [&](std::size_t begin, std::size_t end) {
        ::readSettlements(manager, clock, factions, state.tables, state.recipes->family, days, reads, begin, end);
    });
    // Kept up from here by each order placed.
    if (!state.recipes->family.empty())
        for (SettlementReads& settlement : reads)
            state.crafters.try_emplace(settlement.id, std::move(settlement.crafters));
    return reads;
}

void ConsumptionSimulator::companiesOrder(int days, RunState& state)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    const ConsumptionTables& tables = state.tables;
    const auto& log = state.log;
    const int player = playerEntityId;
    const RecipeIndex& armourRecipes = state.recipes->company;
    const RecipeIndex& weaponRecipes = state.recipes->weapons;
    std::vector<CompanyReads> reads = readCompanies(days, state);
    // Bases whose stock or crafters a company's soldiers may have changed: what was read of them before
    // is looked at again.
    std::set<int> orderedAt;
    std::size_t next = 0;
    for (auto& [id, company] : companies.companies) {
        const auto base = factions.settlements.find(company.settlementId);
        if (company.members.empty() || base == factions.settlements.end() || base->second.level == 0)
            continue;
        const CompanyReads* read = reads.empty() ? nullptr : &reads[next++];
        Market market{base->second, factions.getSettlementStatistics(base->first), state.stocks[base->first],
                      tables};
        const OrderTakers takers = orderTakers(state.craftersOf(manager, base->first, market.settlement), days);
        const auto offered = [&] {
            if (read && !read->untold && read->takers == takers && orderedAt.count(base->first) == 0)
                return read->offers;
            return anyCraftableGoods(market.settlement, takers, armourRecipes) ||
                   anyCraftableGoods(market.settlement, takers, weaponRecipes);
        };
        // Listed when the first soldier orders, from the stock as it was before anyone did: in a short
        // run mostly nobody of a company orders at all.
        std::optional<CompanyGoods> goods;
        const auto listed = [&]() -> const CompanyGoods& {
            if (!goods)
                goods = CompanyGoods{listCraftableGoods(market.settlement, takers, armourRecipes),
                                     listCraftableGoodsByType(market.settlement, takers, weaponRecipes)};
            return *goods;
        };
        if (everyoneOrders(days) ? listed().empty() : !offered())
            continue;
        orderedAt.insert(base->first);
        for (const unsigned member : company.members) {
            const int entity = static_cast<int>(member);
            if (entity == player || manager.has<Party>(entity) || !ordersThisRun(days))
                continue;
            const CompanyGoods& offered = listed();
            const CraftableGoods* chosen = soldiersChoice(manager, entity, offered.armour, offered.byKind);
            if (!chosen)
                continue;
            if (!needsItem(manager, entity, *chosen)) {
                companySmallPurchase(market, company, *chosen, tables);
                continue;
            }
            if (!stockHolds(market.settlement, *chosen->ingredients))
                continue;
            const OrderBill bill = billOf(market.settlement, *chosen, tables);
            if (company.wealth < bill.total())
                break;
            company.wealth -= bill.total();
            placeOrder(market, *chosen, entity, bill, state.crafters);
            log->info("Member {} of Company [{}] {} ordered {} and paid {}.", entity, company.id,
                      loggedName(company.name), loggedName(chosen->item), bill.ingredients);
        }
    }
}

std::vector<CompanyReads> ConsumptionSimulator::readCompanies(int days, RunState& state)
{
    std::vector<CompanyReads> reads;
    // A long run lists every company's goods as its soldiers order.
    if (everyoneOrders(days))
        return reads;
    FactionRegistry& factions = FactionRegistry::instance();
    for (auto& [id, company] : CompanyRegistry::instance().companies) {
        const auto base = factions.settlements.find(company.settlementId);
        if (company.members.empty() || base == factions.settlements.end() || base->second.level == 0)
            continue;
        reads.push_back({&base->second, &state.craftersOf(manager, base->first, base->second), {}, false, false});
    }
    // A company's look takes some microseconds.
    history::forEachChunk(reads.size(), 4, [&](std::size_t begin, std::size_t end) {
        readCompanyOffers(state.recipes->company, state.recipes->weapons, days, reads, begin, end);
    });
    return reads;
}
