// The faction operations that change several records at once, and a settlement's prices.

#include <array>
#include <cmath>
#include <utility>

#include "Kelvane/log/Logger.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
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

double plentyPriceFactor(double ratio)
{
    return ratio >= 8.0 ? 0.6 : plentyPriceFactors[static_cast<std::size_t>(ratio)];
}

auto historyLog()
{
    return Kelvane::getLogger("settlements.log");
}

} // namespace

std::int64_t Faction::priceOf(std::int64_t unitPrice, std::int64_t amount, const std::string& resource,
                              double markup) const
{
    const std::int64_t total = unitPrice * amount;
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(resource);
    if (const nlohmann::json* item = findMember(definition, "item")) {
        const nlohmann::json* type = findMember(*item, "type");
        if (type && type->is_number_integer() && type->get<std::int64_t>() == 18)
            return total;
    }
    double demand = 1.0;
    if (const auto it = consumed.find(resource); it != consumed.end() && it->second > 0)
        demand = it->second;
    double stock = 0.0;
    if (const auto it = resources.find(resource); it != resources.end() && it->second >= 1.0)
        stock = std::floor(it->second);
    const FactionStatistics& statistics = std::as_const(FactionRegistry::instance()).getSettlementStatistics(id);
    if (static_cast<std::int64_t>(statistics.availableFood) < std::int64_t{statistics.population} * 100 &&
        findMember(definition, "food"))
        markup += 0.5;

    const double ratio = stock / demand;
    double factor = 0.0;
    for (const auto& [bound, scarce] : scarcePriceFactors) {
        if (ratio < bound) {
            factor = scarce;
            break;
        }
    }
    if (factor == 0.0) {
        if (ratio <= 1.0)
            return std::max<std::int64_t>(total, 1);
        factor = plentyPriceFactor(ratio);
    }
    const auto price = static_cast<std::int64_t>(static_cast<double>(total) * factor * markup);
    return std::max<std::int64_t>(price, 1);
}

std::int64_t FactionRegistry::sellToSettlement(int settlementId, const std::string& resource, int amount,
                                               int unitPrice)
{
    lock.assertExclusive();
    Faction& settlement = strictAt(settlements, settlementId);
    settlement.resources.try_emplace(resource, 0.0);
    settlement.consumed.try_emplace(resource, 0);
    const std::int64_t price = settlement.priceOf(unitPrice, amount, resource, 1.1) / 100;
    double& stock = settlement.resources[resource];
    stock += amount;
    historyLog()->info("Settlement [{}] {} purchased {}x {} for {} gold. Now has {} of this resource", settlementId,
                       settlement.name, amount, resource, price, stock);
    return price;
}

bool FactionRegistry::settlementWantsResource(int settlementId, const std::string& resource) const
{
    lock.assertHeld();
    const Faction& settlement = strictAt(settlements, settlementId);
    if (settlementNeedsFood(settlementId) && EntityDatabase::instance().isFood(resource))
        return true;
    const auto stock = settlement.resources.find(resource);
    if (stock == settlement.resources.end() || stock->second < 300.0)
        return true;
    const auto consumed = settlement.consumed.find(resource);
    const int demand = consumed == settlement.consumed.end() ? 100 : consumed->second;
    return static_cast<double>(3 * std::int64_t{demand}) > stock->second;
}

void FactionRegistry::addFamilyMember(unsigned entity, int familyId)
{
    lock.assertExclusive();
    Faction& family = strictAt(families, familyId);
    family.members.insert(entity);
    strictAt(familyStatistics, familyId).population = static_cast<int>(family.members.size());
    historyLog()->info("Added entity {} from family {}.", entity, familyId);
}

void FactionRegistry::removeFamilyMember(unsigned entity, int familyId)
{
    lock.assertExclusive();
    Faction& family = strictAt(families, familyId);
    family.members.erase(entity);
    if (const auto statistics = familyStatistics.find(familyId); statistics != familyStatistics.end())
        statistics->second.population = static_cast<int>(family.members.size());
    BuildingRegistry& buildings = BuildingRegistry::instance();
    buildings.lock.assertExclusive();
    for (unsigned buildingId : family.buildings) {
        // A building without a record has no workers to leave; no empty record is made for it.
        if (const auto record = buildings.buildings.find(buildingId); record != buildings.buildings.end())
            record->second.workerIds.erase(entity);
    }
    if (family.members.empty())
        pendingInheritances[familyId] = entity;
    historyLog()->info("Removed entity {} from family {}.", entity, familyId);
}

void FactionRegistry::bequeathToSettlement(int familyId)
{
    lock.assertExclusive();
    const int settlementId = getFamilySettlementId(familyId);
    Faction& settlement = strictAt(settlements, settlementId);
    Faction& family = strictAt(families, familyId);
    historyLog()->info("Inheritance of family [{}] {} sent to city [{}] {}: buildings: {}, wealth: {}", familyId,
                       family.name, settlementId, settlement.name, family.buildings.size(), family.wealth);
    settlement.wealth += family.wealth;
    BuildingRegistry& buildings = BuildingRegistry::instance();
    for (unsigned buildingId : family.buildings) {
        settlement.buildings.insert(buildingId);
        buildings.getBuildingRecord(buildingId).givenName.clear();
    }
    settlement.childIds.erase(familyId);
    family.level = 0;
    family.buildings.clear();
    familyStatistics.erase(familyId);
}

void FactionRegistry::bequeathToFamilies(int familyId, const std::vector<int>& heirs)
{
    if (heirs.empty())
        return;
    lock.assertExclusive();
    Faction& family = strictAt(families, familyId);
    // Whole coins: every heir gets wealth / n, the first the remainder too, so no coin is made or lost.
    const auto heirCount = static_cast<std::int64_t>(heirs.size());
    const std::int64_t share = family.wealth < 1 ? 0 : family.wealth / heirCount;
    const std::int64_t remainder = family.wealth < 1 ? 0 : family.wealth % heirCount;
    historyLog()->info("Inheritance of family [{}] {} sent to family (count: {}): buildings: {}, wealth per "
                       "family: {}",
                       familyId, family.name, heirs.size(), family.buildings.size(), share);
    const std::vector<unsigned> buildingIds(family.buildings.begin(), family.buildings.end());
    BuildingRegistry& buildings = BuildingRegistry::instance();
    const auto giveBuilding = [&buildings](Faction& heir, unsigned buildingId) {
        heir.buildings.insert(buildingId);
        BuildingDefinition& record = buildings.getBuildingRecord(buildingId);
        record.givenName = makeBuildingName(record.id, heir.name, "");
    };
    for (std::size_t i = 0; i < heirs.size(); ++i) {
        Faction& heir = strictAt(families, heirs[i]);
        heir.wealth += share + (i == 0 ? remainder : 0);
        if (i < buildingIds.size())
            giveBuilding(heir, buildingIds[i]);
    }
    for (std::size_t i = heirs.size(); i < buildingIds.size(); ++i)
        giveBuilding(strictAt(families, heirs.front()), buildingIds[i]);
    strictAt(settlements, getFamilySettlementId(familyId)).childIds.erase(familyId);
    family.level = 0;
    family.buildings.clear();
    familyStatistics.erase(familyId);
}

Faction& FactionRegistry::createFamily(const std::set<unsigned>& members, int settlementId, std::int64_t wealth,
                                       const std::string& race)
{
    lock.assertExclusive();
    const int region = getSettlement(settlementId).region;
    const int id = ++lastFamilyId;
    Faction family;
    family.id = id;
    family.name = "Family " + std::to_string(id);
    family.kind = static_cast<int>(FactionKind::Family);
    family.wealth = wealth;
    family.race = race;
    family.region = region;
    family.members = members;
    family.parentId = settlementId;
    FactionStatistics statistics;
    statistics.population = static_cast<int>(members.size());
    if (const auto settlement = settlements.find(settlementId); settlement != settlements.end())
        settlement->second.childIds.insert(id);
    const auto [stored, inserted] = families.try_emplace(id, std::move(family));
    familyStatistics.try_emplace(id, statistics);
    for (unsigned member : members)
        historyLog()->debug("- Family {} created with member {}.", id, member);
    return stored->second;
}

Faction& FactionRegistry::createSettlement(const std::string& name, int region, std::int64_t wealth,
                                           const std::string& race)
{
    lock.assertExclusive();
    const int id = ++lastSettlementId;
    Faction settlement;
    settlement.id = id;
    settlement.name = name;
    settlement.kind = static_cast<int>(FactionKind::Settlement);
    settlement.wealth = wealth;
    settlement.region = region;
    settlement.race = race;
    const auto [stored, inserted] = settlements.try_emplace(id, std::move(settlement));
    settlementStatistics.try_emplace(id);
    return stored->second;
}

Faction& FactionRegistry::createState(const std::string& name)
{
    lock.assertExclusive();
    const int id = ++lastStateId;
    Faction state;
    state.id = id;
    state.name = name;
    state.kind = static_cast<int>(FactionKind::State);
    const auto [stored, inserted] = states.try_emplace(id, std::move(state));
    stateStatistics.try_emplace(id);
    return stored->second;
}

bool FactionRegistry::removePlayerSettlement(int settlementId)
{
    lock.assertExclusive();
    const Faction& settlement = strictAt(settlements, settlementId);
    if (!settlement.playerFounded || !settlement.childIds.empty())
        return false;
    settlements.erase(settlementId);
    settlementStatistics.erase(settlementId);
    return true;
}

void FactionRegistry::addStateNeighbours(int a, int b)
{
    lock.assertExclusive();
    stateNeighbours[a].insert(b);
    stateNeighbours[b].insert(a);
}
