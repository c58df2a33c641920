#include "history/simulators/BuildingProductionSimulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "components/Member.h"
#include "components/Name.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/StockPrice.h"
#include "data/history/StrictLookup.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryContent.h"
#include "history/HistoryParallel.h"

namespace {

constexpr std::size_t recentValuesKept = 4;

double stockOf(const Faction& owner, const std::string& resource)
{
    const auto held = owner.resources.find(resource);
    return held == owner.resources.end() ? 0.0 : held->second;
}

// The first stock entry of the resource type (above 0), by id; null when there is none. Its id and
// amount stay where they are while the stock keeps its entries.
ResourceTypes::Typed* firstOfType(const Faction& settlement, int type, ResourceTypes& types)
{
    for (ResourceTypes::Typed& held : types.typedStock(settlement))
        if (held.type == type)
            return held.name->empty() ? nullptr : &held;
    return nullptr;
}

std::int64_t wholeUnits(double amount)
{
    if (!(amount > 0.0))
        return 0;
    return amount >= static_cast<double>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(amount);
}

const NamedCountList& regionNature(int region)
{
    static const NamedCountList none;
    const std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    if (region < 0 || static_cast<std::size_t>(region) >= regions.size())
        return none;
    return regions[static_cast<std::size_t>(region)].features;
}

} // namespace

namespace production {

// A product of a building as its workers make it: where it goes in the family's stock (null until the
// building's first working turn adds it) and what it feeds (0 when it is no food).
struct ProductStock
{
    double* familyStock = nullptr;
    // The settlement has an entry of it; one is added at the building's first working turn otherwise.
    bool settlementHeld = false;
    int nutrition = 0;
};

// An input of a building's entry named by id, found once for all the building's workers: its value and
// price traits, and the settlement's stock and demand entries. An entry the settlement lacks is looked
// for again once its table has grown, as a worker's inputs may add it; one found stays where it is,
// since nothing in a run removes one.
struct NamedInput
{
    bool valued = false;
    const int* value = nullptr;
    const PriceTraits* traits = nullptr;
    double* stock = nullptr;
    int* demand = nullptr;
    // The size of the stock and demand tables at the last miss: nothing in a run removes an entry, so a
    // table of that size still lacks it.
    std::size_t stockMissedAt = missedNever;
    std::size_t demandMissedAt = missedNever;
    static constexpr std::size_t missedNever = static_cast<std::size_t>(-1);
    // What a unit of it feeds, 0 for no food; -1 until read.
    int nutrition = -1;
};

// A production entry of one building with what its workers look up alike: gathering days follow from
// the region alone, and the settlement's stock of its first product is where scarcity is read.
struct EntryStock
{
    int gatheringDays = 0;
    const double* settlementStock = nullptr;
    std::vector<ProductStock> products;
    // By input, in the entry's order.
    std::vector<NamedInput> inputs;
};

struct BuildingWork
{
    unsigned id = 0;
    // Null when it had no record: looked for again (and the gap told) at its turn.
    BuildingDefinition* record = nullptr;
    // Whether `entries` holds the record's productions; found only for a building with workers.
    bool found = false;
    // By production, the room kept from run to run.
    std::vector<EntryStock> entries;
};

// What a family's buildings read before any of them works, found for all families side by side; null
// settlement: the family does not work this run.
struct FamilyWork
{
    Faction* settlement = nullptr;
    FactionStatistics* statistics = nullptr;
    std::size_t buildingCount = 0;
    // The family's buildings in id order, the room kept from run to run.
    std::vector<BuildingWork> buildings;
};

} // namespace production

namespace {

using production::BuildingWork;
using production::EntryStock;
using production::FamilyWork;
using production::NamedInput;
using production::ProductStock;

// For how many of the days an entry that takes nothing can be gathered in a region of that nature.
int gatheringDays(int days, const ProductionEntry& entry, const NamedCountList& nature)
{
    const bool natural =
        std::all_of(entry.products.begin(), entry.products.end(),
                    [&nature](const ProductOutput& product) { return nature.contains(product.id); });
    return natural ? days : 0;
}

template <class Value>
Value* entryOf(std::map<std::string, Value>& entries, const std::string& id, Value*& known)
{
    if (!known)
        if (const auto found = entries.find(id); found != entries.end())
            known = &found->second;
    return known;
}

// The same, not looked for again while the table has the size it had at the last miss.
template <class Value>
Value* entryOf(std::map<std::string, Value>& entries, const std::string& id, Value*& known, std::size_t& missedAt)
{
    if (!known && missedAt != entries.size() && !entryOf(entries, id, known))
        missedAt = entries.size();
    return known;
}

// The entry, added (empty) when the settlement lacks it.
template <class Value>
Value& madeEntryOf(std::map<std::string, Value>& entries, const std::string& id, Value*& known)
{
    if (!known)
        known = &entries[id];
    return *known;
}

template <class Value>
Value* findEntry(std::map<std::string, Value>& entries, const std::string& id)
{
    const auto found = entries.find(id);
    return found == entries.end() ? nullptr : &found->second;
}

// Finds the stock entries and gathering days of every production of the building; reads only,
// so it runs beside the other families' finds. What is missing is added at the building's turn.
void findEntryStocks(BuildingWork& work, const BuildingDefinition& building, Faction& family,
                     Faction& settlement, int days, const NamedCountList& nature, const NameTable& foods)
{
    if (work.entries.size() < building.productions.size())
        work.entries.resize(building.productions.size());
    for (std::size_t index = 0; index < building.productions.size(); ++index) {
        const ProductionEntry& entry = building.productions[index];
        EntryStock& stock = work.entries[index];
        stock.gatheringDays = entry.inputs.empty() ? gatheringDays(days, entry, nature) : 0;
        stock.settlementStock = nullptr;
        stock.products.clear();
        for (const ProductOutput& product : entry.products) {
            const double* held = findEntry(settlement.resources, product.id);
            const int* food = foods.find(product.id);
            stock.products.push_back({findEntry(family.resources, product.id), held != nullptr, food ? *food : 0});
            if (stock.products.size() == 1)
                stock.settlementStock = held;
        }
        stock.inputs.assign(entry.inputs.size(), NamedInput{});
        for (std::size_t input = 0; input < entry.inputs.size(); ++input) {
            const std::string& id = entry.inputs[input].id;
            NamedInput& named = stock.inputs[input];
            if (!(named.stock = findEntry(settlement.resources, id)))
                named.stockMissedAt = settlement.resources.size();
            if (!(named.demand = findEntry(settlement.consumed, id)))
                named.demandMissedAt = settlement.consumed.size();
        }
    }
    work.found = true;
}

void findFamilyWork(FamilyWork& work, Faction& family, FactionRegistry& factions, BuildingRegistry& buildings,
                    int days, const NameTable& foods)
{
    work.settlement = nullptr;
    work.buildingCount = 0;
    if (!isActiveFamily(factions, family))
        return;
    const auto settlement = factions.settlements.find(family.parentId);
    const auto statistics = factions.settlementStatistics.find(family.parentId);
    if (settlement == factions.settlements.end() || statistics == factions.settlementStatistics.end())
        return;
    work.settlement = &settlement->second;
    work.statistics = &statistics->second;
    if (work.buildings.size() < family.buildings.size())
        work.buildings.resize(family.buildings.size());
    const NamedCountList& nature = regionNature(work.settlement->region);
    for (const unsigned id : family.buildings) {
        BuildingWork& building = work.buildings[work.buildingCount++];
        building.id = id;
        building.found = false;
        const auto record = buildings.buildings.find(id);
        building.record = record == buildings.buildings.end() ? nullptr : &record->second;
        if (building.record && !building.record->workerIds.empty())
            findEntryStocks(building, *building.record, family, *work.settlement, days, nature, foods);
    }
}

// Adds the family's and the settlement's entries of the products that lack them, empty, as the first
// working turn of the building always did: no entry's days change by them.
void addMissingProducts(std::vector<EntryStock>& entries, const BuildingDefinition& building, Faction& family,
                        Faction& settlement)
{
    for (std::size_t index = 0; index < building.productions.size(); ++index) {
        const ProductionEntry& entry = building.productions[index];
        EntryStock& stock = entries[index];
        for (std::size_t i = 0; i < entry.products.size(); ++i) {
            ProductStock& product = stock.products[i];
            const std::string& id = entry.products[i].id;
            if (!product.familyStock)
                product.familyStock = &family.resources.try_emplace(id, 0.0).first->second;
            if (!product.settlementHeld) {
                const double* held = &settlement.resources.try_emplace(id, 0.0).first->second;
                if (i == 0)
                    stock.settlementStock = held;
                product.settlementHeld = true;
            }
        }
    }
}

} // namespace

int ResourceTypes::of(const std::string& id)
{
    const auto known = known_.find(id);
    if (known != known_.end())
        return known->second;
    const int type = EntityDatabase::instance().getResourceType(id);
    known_.emplace(id, type);
    return type;
}

std::vector<ResourceTypes::Typed>& ResourceTypes::typedStock(const Faction& settlement)
{
    if (lastSettlement_ != &settlement) {
        lastStock_ = &stocks_[&settlement];
        lastSettlement_ = &settlement;
    }
    Stock& stock = *lastStock_;
    if (stock.entries == settlement.resources.size() && stock.entries != 0)
        return stock.typed;
    stock.entries = settlement.resources.size();
    stock.typed.clear();
    for (const auto& [name, amount] : settlement.resources)
        if (const int type = of(name); type > 0)
            stock.typed.push_back({&name, &amount, type, false, nullptr, nullptr, 0, nullptr, nullptr});
    return stock.typed;
}

namespace {

// For how many of the days the entry can be made from the settlement's stock, each input's stock of its
// own id read through `heldOf` (by input).
template <class HeldOf>
int daysFromStock(int days, const Faction& settlement, const ProductionEntry& entry,
                  const NamedCountList& nature, ResourceTypes& types, HeldOf&& heldOf)
{
    if (entry.inputs.empty())
        return gatheringDays(days, entry, nature);
    int result = days;
    for (std::size_t index = 0; index < entry.inputs.size(); ++index) {
        const ProductInput& input = entry.inputs[index];
        double available = heldOf(index);
        if (input.type > 0)
            for (const ResourceTypes::Typed& held : types.typedStock(settlement))
                if (held.type == input.type)
                    available = std::max(available, *held.amount);
        if (input.amount > 0 && std::int64_t{input.amount} * days > available)
            result = static_cast<int>(std::min<std::int64_t>(result, wholeUnits(available) / input.amount));
        if (available < 1.0)
            result = 0;
    }
    return result;
}

void reportUnvalued(const std::string& id)
{
    reportHistoryGap("value of " + id,
                     "Entity definition " + id + " has no value: production takes it for nothing");
}

// The tables' entries of a stock entry taken by a typed input, read at its first use.
ResourceTypes::Typed& readTypedInput(ResourceTypes::Typed& typed, Faction& settlement, const NameTable& values,
                                     const NameTable& foods, PriceTraitsCache& prices)
{
    if (typed.inputRead)
        return typed;
    typed.value = values.find(*typed.name);
    typed.traits = typed.value ? &prices.of(*typed.name) : nullptr;
    const int* food = foods.find(*typed.name);
    typed.nutrition = food ? *food : 0;
    typed.stock = &strictAt(settlement.resources, *typed.name);
    typed.inputRead = true;
    return typed;
}

// The price (hundredths) of one day's inputs at the settlement; lowers `units` to the days `wealth`
// pays for. An input whose resource has no value is left out, told once in "errors.log".
std::int64_t dailyInputCost(const NameTable& values, const NameTable& foods, Faction& settlement,
                            const FactionStatistics& statistics, const ProductionEntry& entry,
                            std::vector<NamedInput>& named, std::int64_t wealth, int& units,
                            ResourceTypes& types, PriceTraitsCache& prices)
{
    std::int64_t total = 0;
    for (std::size_t index = 0; index < entry.inputs.size(); ++index) {
        const ProductInput& input = entry.inputs[index];
        if (input.type > 0) {
            // Priced as the first stock entry of its type, which a worker's inputs may change.
            ResourceTypes::Typed* typed = firstOfType(settlement, input.type, types);
            if (!typed) {
                const std::string& priced = input.id;
                if (priced.empty())
                    continue;
                if (const int* value = values.find(priced))
                    total += settlement.priceOf(*value, input.amount, priced, 1.1, prices.of(priced));
                else
                    reportUnvalued(priced);
                continue;
            }
            const ResourceTypes::Typed& read = readTypedInput(*typed, settlement, values, foods, prices);
            if (!read.value)
                reportUnvalued(*read.name);
            else
                total += priceAtStock(statistics, *read.value, input.amount,
                                      entryOf(settlement.consumed, *read.name, typed->demand), read.amount, 1.1,
                                      *read.traits);
            continue;
        }
        if (input.id.empty())
            continue;
        NamedInput& known = named[index];
        if (!known.valued) {
            known.value = values.find(input.id);
            known.traits = known.value ? &prices.of(input.id) : nullptr;
            known.valued = true;
        }
        if (!known.value) {
            reportUnvalued(input.id);
            continue;
        }
        total += priceAtStock(statistics, *known.value, input.amount,
                              entryOf(settlement.consumed, input.id, known.demand, known.demandMissedAt),
                              entryOf(settlement.resources, input.id, known.stock, known.stockMissedAt), 1.1,
                              *known.traits);
    }
    if (total == 0)
        return 0;
    if (wealth * 100 < std::int64_t{units} * total)
        units = static_cast<int>(std::max<std::int64_t>(wealth, 0) * 100 / total);
    return total;
}

// Takes the inputs of `units` days out of the settlement's stock, never more than it holds.
void consumeInputs(const NameTable& values, const NameTable& foods, Faction& settlement,
                   FactionStatistics& statistics, const ProductionEntry& entry, std::vector<NamedInput>& named,
                   int units, ResourceTypes& types, PriceTraitsCache& prices)
{
    for (std::size_t index = 0; index < entry.inputs.size(); ++index) {
        const ProductInput& input = entry.inputs[index];
        std::int64_t amount = std::int64_t{units} * input.amount;
        ResourceTypes::Typed* typed =
            input.id.empty() && input.type > 0 ? firstOfType(settlement, input.type, types) : nullptr;
        const std::string& taken = typed ? *typed->name : input.id;
        if (taken.empty() || amount <= 0)
            continue;
        NamedInput& known = named[index];
        if (typed)
            readTypedInput(*typed, settlement, values, foods, prices);
        else if (known.nutrition < 0) {
            const int* food = foods.find(taken);
            known.nutrition = food ? *food : 0;
        }
        double& stock = typed ? *typed->stock : madeEntryOf(settlement.resources, taken, known.stock);
        amount = std::min(amount, wholeUnits(stock));
        int& consumed = typed ? madeEntryOf(settlement.consumed, taken, typed->demand)
                              : madeEntryOf(settlement.consumed, taken, known.demand);
        consumed = static_cast<int>(
            std::min<std::int64_t>(std::int64_t{consumed} + amount, std::numeric_limits<int>::max()));
        stock -= static_cast<double>(amount);
        if (const int nutrition = typed ? typed->nutrition : known.nutrition; nutrition > 0)
            statistics.consumedFood += static_cast<std::uint32_t>(amount * nutrition);
    }
}

} // namespace

int productionDays(int days, const Faction& settlement, const ProductionEntry& entry,
                   const NamedCountList& nature, ResourceTypes& types)
{
    return daysFromStock(days, settlement, entry, nature, types,
                         [&](std::size_t input) { return stockOf(settlement, entry.inputs[input].id); });
}

BuildingProductionSimulator::BuildingProductionSimulator(Manager& manager) : manager(manager) {}

BuildingProductionSimulator::~BuildingProductionSimulator() = default;

void BuildingProductionSimulator::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldWriteLock factionGuard(factions.lock);
    ResourceTypes types;
    prices = {};
    namedFamily = nullptr;
    const auto log = settlementsLog();
    for (auto& [id, statistics] : factions.settlementStatistics) {
        statistics.recentValues.push_back(0);
        if (statistics.recentValues.size() > recentValuesKept)
            statistics.recentValues.erase(statistics.recentValues.begin(),
                                          statistics.recentValues.end() - recentValuesKept);
    }
    // Making things only reads the buildings and touches no entity: the entity registry is taken only
    // when an idle worker moves, so the people's simulators need not wait for the whole production. The
    // reading locks are taken once for the buildings up to the next move, whatever family's.
    std::optional<WorldLockSet> reading;
    reading.emplace(std::initializer_list<WorldLockSet::Need>{{regionListLock(), LockMode::Shared},
                                                              {buildings.lock, LockMode::Shared}});
    // Whoever removes a building record holds the faction lock first, and this run holds it
    // throughout: the records found here stay where they are through the moves' unlocked gaps.
    families.clear();
    for (auto& [id, family] : factions.families)
        families.push_back(&family);
    if (work.size() < families.size())
        work.resize(families.size());
    const EntityDatabase& database = EntityDatabase::instance();
    // Some tens of microseconds of finding a chunk: a family has a few buildings of a few entries.
    constexpr std::size_t familiesAChunk = 16;
    history::forEachChunk(families.size(), familiesAChunk, [&](std::size_t begin, std::size_t end) {
        for (std::size_t index = begin; index < end; ++index)
            findFamilyWork(work[index], *families[index], factions, buildings, days, database.foodNumbers());
    });
    for (std::size_t index = 0; index < families.size(); ++index)
        if (work[index].settlement)
            produceForFamily(days, *families[index], work[index], types, *log, reading);
}

const std::string& BuildingProductionSimulator::familyNameOf(const Faction& family)
{
    if (namedFamily != &family) {
        familyName = loggedName(family.name);
        namedFamily = &family;
    }
    return familyName;
}

void BuildingProductionSimulator::produceForFamily(int days, Faction& family, FamilyWork& found,
                                                   ResourceTypes& types, spdlog::logger& log,
                                                   std::optional<WorldLockSet>& reading)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    Faction& settlement = *found.settlement;
    for (std::size_t index = 0; index < found.buildingCount; ++index) {
        BuildingWork& work = found.buildings[index];
        if (!reading)
            reading.emplace(std::initializer_list<WorldLockSet::Need>{{regionListLock(), LockMode::Shared},
                                                                      {buildings.lock, LockMode::Shared}});
        BuildingDefinition* building = work.record ? work.record : ownedBuildingRecord(work.id, "family", family.id);
        if (!building)
            continue;
        // A record that was missing, or a building that has gained its first worker since, is read now.
        if (!work.found && !building->workerIds.empty())
            findEntryStocks(work, *building, family, settlement, days, regionNature(settlement.region),
                            EntityDatabase::instance().foodNumbers());
        const std::vector<unsigned> idle =
            produceInBuilding(days, *building, work.entries, family, settlement, *found.statistics, types, log);
        if (idle.empty())
            continue;
        reading.reset();
        WorldLockSet locks{{manager.mutex, LockMode::Exclusive},
                           {regionListLock(), LockMode::Shared},
                           {buildings.lock, LockMode::Exclusive}};
        // The family's records, found once for all the building's idle workers.
        familyBuildings.clear();
        for (std::size_t other = 0; other < found.buildingCount; ++other) {
            const BuildingWork& kept = found.buildings[other];
            BuildingDefinition* record = kept.record ? kept.record : ownedBuildingRecord(kept.id, "family", family.id);
            if (record)
                familyBuildings.emplace_back(kept.id, record);
        }
        for (const unsigned worker : idle)
            reassignIdleWorker(family, *building, worker, settlement, days, locks);
    }
}

std::vector<unsigned> BuildingProductionSimulator::produceInBuilding(
    int days, const BuildingDefinition& building, std::vector<EntryStock>& stocks, Faction& family,
    Faction& settlement, FactionStatistics& statistics, ResourceTypes& types, spdlog::logger& log)
{
    const EntityDatabase& database = EntityDatabase::instance();
    const NameTable& values = database.valueNumbers();
    const NameTable& foods = database.foodNumbers();
    std::vector<unsigned> idle;
    if (building.workerIds.empty()) {
        if (log.should_log(spdlog::level::info)) {
            (line.assign("Building [") += building.id) += "] ";
            appendLoggedName(line, building.name);
            line += " of family [";
            appendWhole(line, family.id);
            (line += "] ").append(familyNameOf(family)).append(" has no workers. Nothing produced");
            writeLine(log, spdlog::level::info, line);
        }
        return idle;
    }
    const NamedCountList& nature = regionNature(settlement.region);
    addMissingProducts(stocks, building, family, settlement);
    // The building and family as every line of its workers names them, written once.
    where.clear();
    const auto workedAt = [&]() -> const std::string& {
        if (where.empty()) {
            (where.assign("from building [") += building.id) += "] ";
            appendLoggedName(where, building.name);
            where += " for family [";
            appendWhole(where, family.id);
            (where += "] ").append(familyNameOf(family));
        }
        return where;
    };
    // The entries' days follow from the settlement's stock alone, which only a worker's inputs change:
    // the next worker reads the same list until then.
    bool stockTaken = true;
    for (const unsigned worker : building.workerIds) {
        // Each entry that can be made, with its days.
        if (stockTaken) {
            candidates.clear();
            candidateDays.clear();
            for (std::size_t index = 0; index < building.productions.size(); ++index) {
                const ProductionEntry& entry = building.productions[index];
                std::vector<NamedInput>& named = stocks[index].inputs;
                const int made =
                    entry.inputs.empty()
                        ? stocks[index].gatheringDays
                        : daysFromStock(days, settlement, entry, nature, types, [&](std::size_t input) {
                              const double* held = entryOf(settlement.resources, entry.inputs[input].id,
                                                           named[input].stock, named[input].stockMissedAt);
                              return held ? *held : 0.0;
                          });
                if (made > 0) {
                    candidates.push_back(index);
                    candidateDays.push_back(made);
                }
            }
            stockTaken = false;
        }
        if (candidates.empty()) {
            if (log.should_log(spdlog::level::info))
                writeLine(log, spdlog::level::info,
                          (line.assign("Producing nothing ") += workedAt()) += " - no worthwhile products.");
            if (building.enables.empty())
                idle.push_back(worker);
            continue;
        }
        // What the settlement holds least of; the earlier entry on equal stocks.
        const auto heldOf = [&stocks](std::size_t index) {
            const double* held = stocks[index].settlementStock;
            return held ? *held : 0.0;
        };
        const auto scarcest =
            std::min_element(candidates.begin(), candidates.end(),
                             [&](std::size_t a, std::size_t b) { return heldOf(a) < heldOf(b); });
        const ProductionEntry& entry = building.productions[*scarcest];
        int units = candidateDays[static_cast<std::size_t>(scarcest - candidates.begin())];
        std::vector<NamedInput>& named = stocks[*scarcest].inputs;
        const std::int64_t cost = dailyInputCost(values, foods, settlement, statistics, entry, named,
                                                 family.wealth, units, types, prices);
        const std::int64_t price = std::int64_t{units} * cost / 100;
        if (family.wealth < 0 || family.wealth < price) {
            if (log.should_log(spdlog::level::warn))
                writeLine(log, spdlog::level::warn,
                          (line.assign("Produced nothing ") += workedAt()) += " - no wealth.");
            continue;
        }
        family.wealth -= price;
        const std::int64_t tax = price / 10;
        settlement.wealth += tax;
        statistics.wealthTaxes += static_cast<int>(tax);
        consumeInputs(values, foods, settlement, statistics, entry, named, units, types, prices);
        stockTaken = !entry.inputs.empty();
        const std::vector<ProductStock>& made = stocks[*scarcest].products;
        for (std::size_t i = 0; i < entry.products.size(); ++i) {
            const double amount = units * entry.products[i].daily;
            *made[i].familyStock += amount;
            if (made[i].nutrition != 0 && amount > 0.0)
                statistics.producedFood += static_cast<std::uint32_t>(std::trunc(made[i].nutrition * amount));
            if (!log.should_log(spdlog::level::info))
                continue;
            line.assign("Produced ");
            appendTenths(line, amount);
            line += "x ";
            appendLoggedName(line, entry.products[i].id);
            (line += " ").append(workedAt()).append(" in ");
            appendWhole(line, units);
            line += " days for ";
            appendWhole(line, price);
            writeLine(log, spdlog::level::info, line += " wealth");
        }
    }
    return idle;
}

void BuildingProductionSimulator::reassignIdleWorker(const Faction& family, BuildingDefinition& current,
                                                     unsigned worker, const Faction& settlement, int days,
                                                     WorldLockSet& locks)
{
    const FactionRegistry& factions = FactionRegistry::instance();
    // The player chooses its own work.
    if (static_cast<int>(worker) == playerEntityId)
        return;
    for (const auto& [id, other] : familyBuildings) {
        if (other->id == current.id || other->productions.empty() ||
            static_cast<int>(other->workerIds.size()) >= other->workers[1])
            continue;
        const bool wanted = std::any_of(
            other->productions.begin(), other->productions.end(), [&](const ProductionEntry& entry) {
                return std::any_of(entry.products.begin(), entry.products.end(),
                                   [&](const ProductOutput& product) {
                                       return factions.settlementWantsResource(settlement.id, product.id);
                                   });
            });
        if (!wanted)
            continue;
        const int entity = static_cast<int>(worker);
        if (entity != 0 && manager.has<Name>(entity) && manager.has<Member>(entity))
            manager.moveEntityToBuilding(entity, settlement, family.id, current, *other, id, days, locks);
        else
            current.workerIds.erase(worker);
        return;
    }
}
