#pragma once
// What a player meets in each settlement of a world's history, people by people: families with goods
// to sell (most of a settlement's families), a market (the settlement's own stock to trade with) and
// a building its people can build from the settlement's stock. A family raises a building the day the stock pays for one, so where
// families wait for work the stock mostly stands below the cheapest map: a building raised there in
// the last year shows the stock paid for one as well. Where no family waits for a building (every
// grown member at work, or a free place left), the stock is not yet called on to pay for one.
// Stocks stay bounded: watched batch by batch over the last years of the run, no family of a settlement
// holds a store of one good past `familyStoreBound`, and no market holds food past its last spoiling step.

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementQueries.h"
#include "data/history/WorldLocks.h"
#include "history/simulators/StorageLimitationSimulator.h"

struct PeopleEconomy
{
    int settlements = 0;
    int withSellingFamilies = 0;
    int withMarket = 0;
    int withBuildable = 0;
    int families = 0;
    int sellingFamilies = 0;
    // Of the families with nothing to sell: those without a building, and those whose buildings have
    // no worker.
    int idleWithoutBuilding = 0;
    int idleWithoutWorkers = 0;
    // Families with a member out of work and no free place in their buildings.
    int waitingForBuilding = 0;
    // Who holds no gold to pay a player with: families, and the settlements' markets.
    int familiesWithoutGold = 0;
    int marketsWithoutGold = 0;
};

// Nothing spoils or sells out of a family's own store, and a family sells a store of 500 to its market
// wanted or not: a family store past this at the end of a batch grows run after run.
constexpr double familyStoreBound = 2000.0;

// A settlement's largest store of one good, in units, and who held it when.
struct LargestStore
{
    std::string good;
    double amount = 0.0;
    std::string holder;
    int year = 0;
};

// Watched after each batch: each settlement's largest family store of one good, and its market's food at
// its most (nutrition) with the share of it spoiling then, which reaches one half a hundred days only past
// the last spoiling step.
struct StoreWatch
{
    // By settlement id.
    std::map<int, LargestStore> familyStores;
    std::map<int, std::pair<std::uint32_t, double>> marketFood;

    void look(int year)
    {
        const NameTable& foods = EntityDatabase::instance().foodNumbers();
        FactionRegistry& factions = FactionRegistry::instance();
        WorldLockSet locks{{factions.lock, LockMode::Shared}};
        for (const auto& [id, settlement] : factions.settlements) {
            if (settlement.level <= 0 || settlement.playerFounded || settlement.race == factions.playerFactionName)
                continue;
            LargestStore& largest = familyStores[id];
            for (const int familyId : settlement.childIds) {
                const auto family = factions.families.find(familyId);
                if (family == factions.families.end())
                    continue;
                for (const auto& [good, amount] : family->second.resources)
                    if (amount > largest.amount)
                        largest = {good, amount, family->second.name, year};
            }
            const auto counted = factions.settlementStatistics.find(id);
            if (counted == factions.settlementStatistics.end())
                continue;
            FactionStatistics now = counted->second;
            computeAvailableFood(foods, now, settlement);
            auto& most = marketFood[id];
            if (now.availableFood > most.first)
                most = {now.availableFood, spoilingShare(now, 100)};
        }
    }
};

struct EconomyReport
{
    // By the people's name.
    std::map<std::string, PeopleEconomy> peoples;
    // One line per settlement that lacks something.
    std::vector<std::string> gaps;
    // One line per settlement: its largest family store and its market's food at their most.
    std::vector<std::string> stores;

    std::string counts() const
    {
        std::ostringstream out;
        for (const auto& [people, e] : peoples)
            out << people << ": " << e.settlements << " settlements, " << e.withSellingFamilies
                << " with families selling (" << e.sellingFamilies << " of " << e.families << " families), "
                << e.withMarket << " with a market, " << e.withBuildable << " with a building to build; of the "
                << e.families - e.sellingFamilies << " families with nothing to sell " << e.idleWithoutBuilding
                << " have no building, " << e.idleWithoutWorkers << " no one at work in theirs; "
                << e.waitingForBuilding << " families waiting for a building; " << e.familiesWithoutGold
                << " families and " << e.marketsWithoutGold << " markets without gold\n";
        return out.str();
    }
};

// Whether the stock holds a unit of anything the trading lists show.
inline bool holdsTradeGoods(const Faction& holder, const std::set<std::string>& tradeGoods)
{
    if (!holder.items.empty())
        return true;
    for (const auto& [id, amount] : holder.resources)
        if (amount >= 1.0 && tradeGoods.contains(id))
            return true;
    return false;
}

// The ids of the buildings standing now, to tell later which were raised since.
inline std::set<unsigned> standingBuildings()
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{buildings.lock, LockMode::Shared}};
    std::set<unsigned> standing;
    for (const auto& [id, record] : buildings.buildings)
        standing.insert(id);
    return standing;
}

// Every living settlement of the peoples of the world (the player's own are left out); `standingBefore`
// the buildings that stood a while ago.
inline EconomyReport economyReport(const std::set<unsigned>& standingBefore, const StoreWatch& stores)
{
    std::set<std::string> tradeGoods;
    for (const nlohmann::json& definition : EntityDatabase::instance().tradeGoods())
        if (definition.contains("id") && definition["id"].is_string())
            tradeGoods.insert(definition["id"].get<std::string>());
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Shared}, {buildings.lock, LockMode::Shared}};
    EconomyReport report;
    for (const auto& [id, settlement] : factions.settlements) {
        if (settlement.level <= 0 || settlement.playerFounded || settlement.race == factions.playerFactionName)
            continue;
        const std::string people = CharacterDatabase::instance().getRaceById(settlement.race).name;
        PeopleEconomy& economy = report.peoples[people.empty() ? "race " + settlement.race : people];
        ++economy.settlements;
        economy.marketsWithoutGold += settlement.wealth <= 0 ? 1 : 0;
        int families = 0;
        int selling = 0;
        // A building to work in, raised since `standingBefore`.
        const auto raisedHere = [&](const std::set<unsigned>& owned) {
            return std::any_of(owned.begin(), owned.end(), [&](unsigned building) {
                const auto record = buildings.buildings.find(building);
                return !standingBefore.contains(building) && record != buildings.buildings.end() &&
                       !record->second.productions.empty();
            });
        };
        bool raised = raisedHere(settlement.buildings);
        int waiting = 0;
        for (const int familyId : settlement.childIds) {
            const auto family = factions.families.find(familyId);
            if (family == factions.families.end() || family->second.members.empty() || family->second.level <= 0)
                continue;
            ++families;
            economy.familiesWithoutGold += family->second.wealth <= 0 ? 1 : 0;
            raised = raised || raisedHere(family->second.buildings);
            waiting += factions.familyStatistics.contains(familyId) && familyNeedsBuilding(family->second) ? 1 : 0;
            if (holdsTradeGoods(family->second, tradeGoods)) {
                ++selling;
                continue;
            }
            bool working = false;
            for (const unsigned building : family->second.buildings)
                if (const auto record = buildings.buildings.find(building);
                    record != buildings.buildings.end() && !record->second.workerIds.empty())
                    working = true;
            economy.idleWithoutBuilding += family->second.buildings.empty() ? 1 : 0;
            economy.idleWithoutWorkers += !family->second.buildings.empty() && !working ? 1 : 0;
        }
        economy.families += families;
        economy.waitingForBuilding += waiting;
        economy.sellingFamilies += selling;
        const bool market = holdsTradeGoods(settlement, tradeGoods);
        // A building whose map the settlement's stock pays for, as the history builds them.
        bool buildable = raised;
        for (const auto& [definitionId, definition] : buildings.definitions)
            if (definition.race == settlement.race && definition.tier <= settlement.level &&
                !definition.productions.empty() &&
                !buildings.affordableBuildingMaps(definitionId, settlement.resources).empty())
                buildable = true;
        economy.withSellingFamilies += selling > 0 ? 1 : 0;
        economy.withMarket += market ? 1 : 0;
        economy.withBuildable += buildable ? 1 : 0;
        std::string lacks;
        // A player meets one family at a time: most of them, not one, must have something to sell.
        if (selling == 0 || 2 * selling < families)
            lacks += ", " + std::to_string(selling) + " of " + std::to_string(families) +
                     " families with goods to sell";
        if (!market)
            lacks += ", nothing at its market";
        if (!buildable && waiting > 0)
            lacks += ", no building its people can build for the " + std::to_string(waiting) +
                     " families waiting for one";
        {
            const auto store = stores.familyStores.find(id);
            const auto food = stores.marketFood.find(id);
            report.stores.push_back(
                settlement.name + " (" + people + "): largest family store " +
                (store == stores.familyStores.end() ? std::string("none")
                                                    : std::to_string(static_cast<long long>(store->second.amount)) +
                                                          " " + store->second.good) +
                ", market food at most " +
                std::to_string(food == stores.marketFood.end() ? 0U : food->second.first));
        }
        if (const auto store = stores.familyStores.find(id);
            store != stores.familyStores.end() && store->second.amount > familyStoreBound)
            lacks += ", a store growing without bound: the family " + store->second.holder + " held " +
                     std::to_string(static_cast<long long>(store->second.amount)) + " " + store->second.good +
                     " in year " + std::to_string(store->second.year) + " (at most " +
                     std::to_string(static_cast<int>(familyStoreBound)) + ")";
        if (const auto food = stores.marketFood.find(id); food != stores.marketFood.end() && food->second.second >= 0.5)
            lacks += ", a market holding food past its last spoiling step (" + std::to_string(food->second.first) +
                     " food)";
        if (!lacks.empty())
            report.gaps.push_back(settlement.name + " (" + people + ", level " + std::to_string(settlement.level) +
                                  ")" + lacks);
    }
    return report;
}
