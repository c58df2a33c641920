/*
 * Puts up new buildings for families first and for companies after them. Both halves filter their
 * owners, list what the settlement could build and leave the choice, the payment and the
 * registration to buildRandomCandidate. Payment is worked out on a copy of the settlement and
 * written back only when the building goes ahead, so a refused attempt changes neither stock nor
 * wealth. For families the lists are remembered per settlement and thrown away after each new
 * building, because stock, region slots and counts have then changed.
 */
#include "history/simulators/BuildingCreationSimulator.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "Kelvane/util/TextUtils.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/SettlementQueries.h"
#include "data/history/SettlementStart.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryContent.h"

namespace {

constexpr std::int64_t companyBuildingWealth = 1000;
constexpr double foodShortShare = 0.75;
constexpr double buildingMaterialMarkup = 1.2;

// The choices must not be empty, since the upper bound would be -1; buildRandomCandidate checks
// this before both draws. The result refers into the container, so that has to outlive it.
template <class Container> const auto& drawnFrom(const Container& choices)
{
    return choices[static_cast<std::size_t>(
        Kelvane::randomInt(0, static_cast<std::int32_t>(choices.size()) - 1))];
}

// Named materials only; costs by resource type are not looked at here. A material without a stock
// entry fails the map, which also keeps takeMaterial from driving a named stock below 0.
bool holdsEntityCosts(const BuildingMap& map, const Faction& settlement)
{
    for (const auto& [entity, amount] : map.costByEntity) {
        const auto held = settlement.resources.find(entity);
        if (held == settlement.resources.end() || held->second < amount)
            return false;
    }
    return true;
}

// The money `amount` of the material is worth at the settlement; it then leaves the stock and counts as used.
std::int64_t takeMaterial(Faction& settlement, const std::string& material, int amount,
                          const std::map<std::string, int>& values)
{
    std::int64_t price = 0;
    // The price comes in hundredths and the division drops the rest: 1250 counts as 12. It is
    // asked for before the stock goes down. A material without a value costs 0 but is still taken
    // below.
    if (const auto value = values.find(material); value != values.end())
        price = settlement.priceOf(value->second, amount, material, buildingMaterialMarkup) / 100;
    else
        reportHistoryGap("value of " + material,
                         "Entity definition " + material + " has no value: buildings take it for nothing");
    settlement.consumed[material] += amount;
    settlement.resources[material] -= amount;
    return price;
}

// Every named material, then for each resource type every stock entry that holds enough of it; the
// last of those is the building's material of that type.
std::int64_t payForMap(const BuildingMap& map, Faction& settlement, std::map<int, std::string>& materials)
{
    const EntityDatabase& database = EntityDatabase::instance();
    const std::map<std::string, int>& values = database.getValueTable();
    std::int64_t cost = 0;
    // Named costs go first, so the search by type sees what is left: an entry of 10 that pays 4 by
    // name has 6 and no longer qualifies for a type cost of 8.
    for (const auto& [entity, amount] : map.costByEntity)
        cost += takeMaterial(settlement, entity, amount, values);
    for (const auto& [type, amount] : map.costByResourceType) {
        // The names are collected before anything is taken, so the walk over the stock is finished
        // when takeMaterial writes to it.
        std::vector<std::string> paying;
        for (const auto& [name, held] : settlement.resources)
            if (held >= amount && database.getResourceType(name) == type)
                paying.push_back(name);
        // Each listed entry pays the full amount: for a cost of 30, entries of 50 and 80 fall to
        // 20 and 50, and both prices are added.
        for (const std::string& name : paying) {
            cost += takeMaterial(settlement, name, amount, values);
            materials[type] = name;
        }
    }
    return cost;
}

void considerLine(const Faction& settlement, const char* kind, const std::vector<std::string>& candidates,
                  const std::unordered_map<std::string, int>& counts, int year)
{
    if (!GlobalSettings::instance().debugEnabled)
        return;
    settlementsLog()->warn(
        "Settlement [{}] {} considers buildings ({}) for creation: {}, current buildings: {} in year {}",
        settlement.id, loggedName(settlement.name), kind, loggedName(Kelvane::joinStrings(candidates, ", ")),
        loggedName(Kelvane::formatCountList(counts, ":", ", ")), year);
}

} // namespace

unsigned buildRandomCandidate(const std::vector<std::string>& candidates, Faction& settlement,
                              std::vector<WorldRegion>& regions, std::int64_t& cost, std::int64_t budget)
{
    // Set before any return, so that a caller may subtract the cost without checking whether
    // something was built.
    cost = 0;
    if (candidates.empty())
        return 0;
    BuildingRegistry& registry = BuildingRegistry::instance();
    const std::string type = drawnFrom(candidates);
    std::vector<std::string> maps;
    for (const std::string& mapId : registry.affordableBuildingMaps(type, settlement.resources))
        if (holdsEntityCosts(registry.buildingMaps.at(mapId), settlement))
            maps.push_back(mapId);
    // One type is drawn and no other is tried after it: if none of its maps can be paid, the
    // attempt ends here even if another candidate could have been built.
    if (maps.empty())
        return 0;
    const std::string mapId = drawnFrom(maps);
    // Paid on a copy first: a company that cannot afford the materials leaves the stock as it was.
    Faction paid = settlement;
    std::map<int, std::string> materials;
    const std::int64_t price = payForMap(registry.buildingMaps.at(mapId), paid, materials);
    // A price equal to the budget passes, so a company may spend its wealth down to exactly 0.
    // With the default budget, the largest 64-bit number, no price is refused.
    if (price > budget)
        return 0;
    // Created only after the last refusal, so an attempt that fails leaves no building record
    // behind.
    const unsigned building = registry.createBuilding(type);
    claimRegionSlots(registry.getBuildingRecord(building), regions, settlement.region);
    registry.registerBuilding(building, mapId, settlement.region, materials);
    // takeMaterial writes just these two fields of the copy, so they are all that has to come
    // back.
    settlement.resources = std::move(paid.resources);
    settlement.consumed = std::move(paid.consumed);
    cost = price;
    const BuildingDefinition& record = registry.getBuildingRecord(building);
    settlementsLog()->info("Built building [{}] {} in settlement [{}] {}", loggedName(record.id),
                           loggedName(record.name), settlement.id, loggedName(settlement.name));
    return building;
}

namespace {

// Only what the purchase hands to families counts. It never hands out a military building, so a
// settlement holding just its barracks left every new family of it without a building for good.
bool ownsBuildingForFamilies(const Faction& settlement, const BuildingRegistry& buildings)
{
    constexpr int military = static_cast<int>(BuildingKind::Military);
    // One recorded building that is not military is enough. An id without a record does not count
    // as a building here.
    for (const unsigned id : settlement.buildings)
        if (const auto record = buildings.buildings.find(id);
            record != buildings.buildings.end() && record->second.kinds.count(military) == 0)
            return true;
    return false;
}

} // namespace

// Each half takes its own locks and lets them go at its end. Families come first, so companies
// choose from the stock and region slots that are left.
void BuildingCreationSimulator::run(int days)
{
    buildForFamilies(days);
    buildForCompanies();
}

void BuildingCreationSimulator::buildForFamilies(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Claiming a region's resources writes the region: its lock is held exclusively.
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                       {factions.lock, LockMode::Exclusive},
                       {regionListLock(), LockMode::Exclusive},
                       {buildings.lock, LockMode::Exclusive}};
    std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    // The families of one settlement all ask what it can build, and the answer changes only when
    // something is built: worked out once for each settlement until then.
    struct Choices
    {
        bool unrecorded = false;
        std::unordered_map<std::string, int> counts;
        std::optional<std::vector<std::string>> food;
        std::optional<std::vector<std::string>> wealth;
    };
    std::map<int, Choices> known;
    for (auto& [id, family] : factions.families) {
        if (!isActiveFamily(factions, family) || !familyNeedsBuilding(family))
            continue;
        const auto found = factions.settlements.find(family.parentId);
        // A settlement's own buildings go to its families by purchase instead.
        if (found == factions.settlements.end() || found->second.level == 0 ||
            ownsBuildingForFamilies(found->second, buildings) || found->second.race == factions.playerFactionName)
            continue;
        Faction& settlement = found->second;
        // Fresh only for the first family of a settlement since the last building went up; the
        // families after it reuse the counts and lists.
        auto [choices, fresh] = known.try_emplace(settlement.id);
        if (fresh) {
            try {
                choices->second.counts = collectSettlementBuildings(settlement);
            } catch (const std::out_of_range&) {
                // Remembered, so the settlement's other families are turned away without
                // collecting the buildings again.
                choices->second.unrecorded = true;
            }
        }
        if (choices->second.unrecorded) {
            reportHistoryGap("buildings of settlement " + std::to_string(settlement.id),
                             "A building of settlement " + std::to_string(settlement.id) +
                                 " has no record: its families build nothing");
            continue;
        }
        const std::unordered_map<std::string, int>& counts = choices->second.counts;
        const FactionStatistics& statistics = std::as_const(factions).getSettlementStatistics(settlement.id);
        // The comparison is strict: with 1000 produced, eating 750 leads to a wealth building and
        // 751 to a food one. With nothing produced, any food eaten counts as short.
        const bool shortOfFood = static_cast<double>(statistics.consumedFood) >
                                 foodShortShare * static_cast<double>(statistics.producedFood);
        for (const bool food : {true, false}) {
            if (food && !shortOfFood)
                continue;
            std::optional<std::vector<std::string>>& listed = food ? choices->second.food : choices->second.wealth;
            // No value means not asked yet, while an empty list is a remembered answer and is not
            // worked out again. A settlement short of food with no food candidate goes on to the
            // wealth list.
            if (!listed)
                listed = listBuildableBuildings(settlement, regions, food ? buildings.foodList : buildings.wealthList,
                                                days, {}, counts);
            // This and counts refer into known, so neither may be used after the clear below; the
            // break right after it ends their use.
            const std::vector<std::string>& candidates = *listed;
            if (candidates.empty())
                continue;
            considerLine(settlement, food ? "food" : "wealth", candidates, counts, clock.year);
            std::int64_t cost = 0;
            // The family pays nothing from its own wealth: no budget is passed and cost is not
            // used afterwards. The settlement's stock alone bears the building.
            if (const unsigned built = buildRandomCandidate(candidates, settlement, regions, cost)) {
                family.buildings.insert(built);
                BuildingDefinition& record = buildings.getBuildingRecord(built);
                record.givenName = makeBuildingName(record.id, family.name, "");
                // The stock, the region's slots and the counts have moved.
                known.clear();
            }
            // One try a run: a food candidate that could not be built is not followed by a wealth one.
            break;
        }
    }
}

void BuildingCreationSimulator::buildForCompanies()
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Exclusive on the companies here, unlike in the family half, because their wealth and
    // building sets are written.
    WorldLockSet locks{{companies.lock, LockMode::Exclusive},
                       {factions.lock, LockMode::Exclusive},
                       {regionListLock(), LockMode::Exclusive},
                       {buildings.lock, LockMode::Exclusive}};
    std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    for (auto& [id, company] : companies.companies) {
        if (company.members.empty() || company.wealth < companyBuildingWealth)
            continue;
        // All places count, taken or free, and a building without a record adds none. With 20
        // soldiers, buildings of 10 and 8 places give 18 and the company goes on; two of 10 give
        // 20 and it stops.
        std::int64_t places = 0;
        for (const unsigned building : company.buildings)
            if (const BuildingDefinition* record =
                    ownedBuildingRecord(building, "company", static_cast<int>(id)))
                places += record->workers[1];
        if (places >= static_cast<std::int64_t>(company.members.size()))
            continue;
        const auto settlement = factions.settlements.find(company.settlementId);
        if (settlement == factions.settlements.end() || settlement->second.level == 0)
            continue;
        std::vector<std::string> candidates;
        // A failed lookup passes over this company only; the loop goes on with the next one.
        try {
            candidates = listBuildableCompanyBuildings(company, settlement->second, buildings.militaryList);
        } catch (const std::out_of_range&) {
            continue;
        }
        if (candidates.empty())
            continue;
        if (GlobalSettings::instance().debugEnabled)
            settlementsLog()->warn("Company [{}] {} considers buildings for creation: {} in year {}", id,
                                   loggedName(company.name),
                                   loggedName(Kelvane::joinStrings(candidates, ", ")), clock.year);
        std::int64_t cost = 0;
        // The settlement's stock gives the materials while the company's whole wealth is the
        // budget.
        const unsigned built =
            buildRandomCandidate(candidates, settlement->second, regions, cost, company.wealth);
        // Right even when nothing was built, as cost is then 0. Otherwise it is at most the
        // budget, so wealth does not fall below 0.
        company.wealth -= cost;
        if (built == 0)
            continue;
        company.buildings.insert(built);
        BuildingDefinition& record = buildings.getBuildingRecord(built);
        record.givenName = makeBuildingName(record.id, company.name, company.name);
    }
}
