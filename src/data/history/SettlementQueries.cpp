/*
 * Counts the buildings that a settlement, its families and its company own, and answers what can
 * be built next, which products stand out and how much nutrition the stock holds. The counting
 * functions all go through countOwnedBuildings, which turns building ids into counts per
 * definition id. Those counts serve listBuildableBuildings as limits, while the region's resources
 * and the settlement's stock decide whether a type could work and be paid for. The registries are
 * read as they stand, so the caller's locks must cover the whole call; the helpers assert the
 * region list and building locks.
 */
#include "data/history/SettlementQueries.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <cstdint>
#include <limits>
#include <utility>

#include "Kelvane/log/Logger.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/StrictLookup.h"
#include "data/world/RegionListLock.h"

namespace {

// Gives a reference into the region itself, not a copy, so it holds only while the region list is
// unchanged and its lock is held. A settlement whose region index is negative or past the end gets
// a shared empty list, which lets callers go on without a null check.
const NamedCountList& settlementResources(const Faction& settlement, const std::vector<WorldRegion>& regions)
{
    regionListLock().assertHeld();
    static const NamedCountList none;
    if (settlement.region < 0 || static_cast<std::size_t>(settlement.region) >= regions.size())
        return none;
    return regions[static_cast<std::size_t>(settlement.region)].features;
}

// Works for both the ordered and the unordered map. A key appears only once a building of that
// type is found, so a missing key means none is owned; listBuildableBuildings relies on this to
// find unbuilt types.
template <class Counts> void countOwnedBuildings(Counts& counts, const std::set<unsigned>& owned, bool skipMissing)
{
    const BuildingRegistry& registry = BuildingRegistry::instance();
    registry.lock.assertHeld();
    for (const unsigned building : owned) {
        // The check must come before strictAt, which throws std::out_of_range for an id without a
        // record. With skipMissing false that exception reaches the caller.
        if (skipMissing && registry.buildings.count(building) == 0)
            continue;
        ++counts[strictAt(registry.buildings, building).id];
    }
}

// The usable test of a type that gathers: a gathering entry every product of which the region still
// offers, as a building claims its region's slots. Letting the last product alone decide built entries
// that could gather nothing of the others. Nothing when the type gathers nothing.
std::optional<bool> gatheringUsable(const BuildingDefinition& definition, const NamedCountList& resources)
{
    // Three answers are possible: empty until a gathering entry is seen, false while the ones seen
    // cannot work, true at the first that can. The caller treats empty and false differently.
    std::optional<bool> usable;
    for (const ProductionEntry& entry : definition.productions) {
        // An entry with inputs processes goods instead of gathering them, so it has no say here.
        if (!entry.inputs.empty())
            continue;
        if (std::all_of(entry.products.begin(), entry.products.end(),
                        [&](const ProductOutput& product) { return resources.isAvailable(product.id); }))
            return true;
        // Not final: a later gathering entry may still return true.
        usable = false;
    }
    return usable;
}

// The product made most; ties to the first in id order.
std::map<std::string, int>::const_iterator mostMade(const std::map<std::string, int>& tally)
{
    // An empty tally gives end(), so callers must check for that before they dereference the
    // result.
    return std::max_element(tally.begin(), tally.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
}

// The shape of the definition is checked before the name is read, so a definition that is no
// object, or whose name is no string, ends in the logged fallback and not in a json exception.
std::string productName(const std::string& id)
{
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(id);
    if (definition.is_object())
        if (const auto name = definition.find("name"); name != definition.end() && name->is_string())
            return name->get<std::string>();
    // A screen shows it: the id stands in rather than the screen failing.
    Kelvane::getLogger("errors.log")->error("Entity definition {} has no name", id);
    return id;
}

} // namespace

// The ordered map makes joinSettlementEntityNames visit the types in id order. The families come
// from the settlement's own childIds, whereas collectSettlementBuildings asks the faction registry
// for them.
std::map<std::string, int> settlementBuildingCounts(const Faction& settlement)
{
    const FactionRegistry& factions = FactionRegistry::instance();
    std::map<std::string, int> counts;
    for (const int familyId : settlement.childIds)
        countOwnedBuildings(counts, factions.getFamily(familyId).buildings, true);
    countOwnedBuildings(counts, settlement.buildings, false);
    // Read only: the company lock held shared is enough.
    const Company& company = std::as_const(CompanyRegistry::instance()).findCompanyOfSettlement(settlement.id);
    countOwnedBuildings(counts, company.buildings, false);
    return counts;
}

std::unordered_map<std::string, int> collectSettlementBuildings(const Faction& settlement)
{
    const FactionRegistry& factions = FactionRegistry::instance();
    std::unordered_map<std::string, int> counts;
    // No record is skipped on this path: one stale building id in a family ends the whole count
    // with std::out_of_range.
    for (const int familyId : factions.getSettlementFamilyIds(settlement.id))
        countOwnedBuildings(counts, factions.getFamily(familyId).buildings, false);
    countOwnedBuildings(counts, settlement.buildings, false);
    // Read only: the company lock held shared is enough.
    const Company& company = std::as_const(CompanyRegistry::instance()).findCompanyOfSettlement(settlement.id);
    countOwnedBuildings(counts, company.buildings, false);
    return counts;
}

std::unordered_map<std::string, int> countCompanyBuildings(const Company& company)
{
    std::unordered_map<std::string, int> counts;
    countOwnedBuildings(counts, company.buildings, false);
    return counts;
}

// The first input that is at hand settles the answer; the others are not looked at. An entry
// without inputs gives false, which is why gathering types are judged by gatheringUsable instead.
bool Faction::hasInputFor(int days, const std::vector<std::string>& extraInputs, const ProductionEntry& entry) const
{
    const EntityDatabase& database = EntityDatabase::instance();
    for (const ProductInput& input : entry.inputs) {
        if (!input.id.empty()) {
            // Extra inputs count as present whatever the stock says, so they are tried first.
            if (std::find(extraInputs.begin(), extraInputs.end(), input.id) != extraInputs.end())
                return true;
            const auto held = resources.find(input.id);
            // The stock must exceed the need, not just meet it: for 10 days at 2 a day, 20 held is
            // not enough and 20.5 is.
            if (held != resources.end() && held->second > static_cast<double>(days) * input.amount)
                return true;
        } else if (input.type > 0) {
            // An input without an id names a resource type, so each stock entry's type is looked
            // up until one matches.
            for (const auto& [name, amount] : resources)
                if (database.getResourceType(name) == input.type)
                    return true;
        }
    }
    return false;
}

std::vector<std::string> listBuildableBuildings(const Faction& settlement, const std::vector<WorldRegion>& regions,
                                                const std::vector<std::string>& candidates, int days,
                                                const std::vector<std::string>& extraInputs,
                                                const std::unordered_map<std::string, int>& counts)
{
    const BuildingRegistry& registry = BuildingRegistry::instance();
    const NamedCountList& resources = settlementResources(settlement, regions);
    std::vector<std::string> buildable;
    for (const std::string& id : candidates) {
        const BuildingDefinition& definition = registry.getBuildingDefinition(id);
        // A settlement without a race can build nothing, even where a definition's race is empty
        // too.
        if (settlement.level < definition.tier || settlement.race.empty() || settlement.race != definition.race)
            continue;
        // A max of -1 means no limit. With a max of 2, one owned building lets the type through
        // and two drop it.
        if (const auto owned = counts.find(id); definition.max != -1 && owned != counts.end() &&
                                                owned->second >= definition.max)
            continue;
        bool usable = false;
        // A type with any gathering entry is judged by gathering alone; the stock is consulted
        // only for types that gather nothing.
        if (const std::optional<bool> gathers = gatheringUsable(definition, resources)) {
            // This drops the type even if it enables something, since the exception for enabling
            // types further down is reached only by types that do not gather.
            if (!*gathers)
                continue;
            usable = true;
        } else {
            usable = std::any_of(
                definition.productions.begin(), definition.productions.end(),
                [&](const ProductionEntry& entry) { return settlement.hasInputFor(days, extraInputs, entry); });
        }
        // A type that cannot work yet is still worth building when it enables something.
        if (!usable && definition.enables.empty())
            continue;
        // One affordable map is enough. Failing that, a map that suits the extra inputs will do,
        // and without extra inputs that second search is not made.
        if (registry.affordableBuildingMaps(id, settlement.resources).empty() &&
            (extraInputs.empty() || registry.buildingMapsForResources(id, extraInputs).empty()))
            continue;
        buildable.push_back(id);
    }
    // With A, B and C buildable and only A in counts, the result is B and C. Once all three are in
    // counts, all three are returned. The candidates' order is kept either way.
    std::vector<std::string> unbuilt;
    std::copy_if(buildable.begin(), buildable.end(), std::back_inserter(unbuilt),
                 [&counts](const std::string& id) { return counts.count(id) == 0; });
    return unbuilt.empty() ? buildable : unbuilt;
}

// Limits are held against the company's own buildings only, while race, level and stock are the
// settlement's. Unlike listBuildableBuildings, it does not ask whether the type could work.
std::vector<std::string> listBuildableCompanyBuildings(const Company& company, const Faction& settlement,
                                                       const std::vector<std::string>& candidates)
{
    const BuildingRegistry& registry = BuildingRegistry::instance();
    const std::unordered_map<std::string, int> counts = countCompanyBuildings(company);
    std::vector<std::string> buildable;
    for (const std::string& id : candidates) {
        const BuildingDefinition& definition = registry.getBuildingDefinition(id);
        if (definition.race != settlement.race || settlement.level < definition.tier)
            continue;
        if (const auto owned = counts.find(id); definition.max != -1 && owned != counts.end() &&
                                                owned->second >= definition.max)
            continue;
        if (!registry.affordableBuildingMaps(id, settlement.resources).empty())
            buildable.push_back(id);
    }
    return buildable;
}

std::string joinSettlementEntityNames(const Faction& settlement, const std::vector<WorldRegion>& regions)
{
    const BuildingRegistry& registry = BuildingRegistry::instance();
    // Used to leave out gathered products that the region does not list. The test is contains, not
    // isAvailable as in gatheringUsable.
    const NamedCountList& resources = settlementResources(settlement, regions);
    std::map<std::string, int> tally;
    for (const auto& [id, count] : settlementBuildingCounts(settlement))
        for (const ProductionEntry& entry : registry.getBuildingDefinition(id).productions)
            for (const ProductOutput& product : entry.products)
                if (!entry.inputs.empty() || resources.contains(product.id))
                    ++tally[product.id];
    if (tally.empty())
        return {};
    const auto first = mostMade(tally);
    // The name must be read before the erase, which invalidates the iterator. With a tally of
    // bread 2, iron 3 and wood 3, iron comes first as the earlier id of the tie, then wood.
    std::string names = productName(first->first);
    tally.erase(first);
    if (!tally.empty())
        names += ", " + productName(mostMade(tally)->first);
    return names;
}

// Military is counted apart from population, so it is added before the children come off: 40 + 10
// - 12 gives 38.
int settlementAdults(const FactionStatistics& statistics)
{
    return statistics.population + statistics.military - statistics.children;
}

// Replaces the previous figure instead of adding to it, so it can be called again after the stock
// changes.
void computeAvailableFood(const NameTable& foods, FactionStatistics& statistics, const Faction& owner)
{
    statistics.availableFood = availableFoodOf(foods, owner);
}

std::uint32_t availableFoodOf(const NameTable& foods, const Faction& owner)
{
    std::uint32_t available = 0;
    for (const auto& [name, amount] : owner.resources) {
        // Less than a whole unit feeds nothing, and stocks keep many empty entries.
        if (amount > -1.0 && amount < 1.0)
            continue;
        // A name missing from the food table is simply not food.
        const int* nutrition = foods.find(name);
        if (!nutrition)
            continue;
        // Whole units; a stock beyond the int range counts as the largest.
        const double whole = std::trunc(std::clamp(amount, static_cast<double>(std::numeric_limits<int>::min()),
                                                   static_cast<double>(std::numeric_limits<int>::max())));
        // Multiplied in 64 bits, because two int values can exceed 32. A stock of 12.7 at
        // nutrition 3 counts as 12 units and gives 36.
        const std::int64_t product = static_cast<std::int64_t>(whole) * *nutrition;
        // A negative stock or nutrition adds nothing, so it cannot reduce what other foods give.
        if (product > 0)
            available += static_cast<std::uint32_t>(product);
    }
    return available;
}
