/*
 * Holds the loaded building types beside the world's own buildings, and turns the first into the
 * second. createBuilding copies a definition into a numbered record, registerBuilding ties that
 * record to a map and a region, and mergeBuildings later brings in where it stands; buildingPrice
 * then joins the placement with its map's costs. Records, placements and orders share the building
 * id as their key, so removeBuilding clears all three. Methods touching world data assert that the
 * caller already holds the lock, while the two that change single maps take it themselves and must
 * not be called with it held.
 */
#include "data/history/BuildingRegistry.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "data/history/StrictLookup.h"

BuildingRegistry& BuildingRegistry::instance()
{
    // Built on the first call; the language makes that safe even when several threads arrive at
    // once.
    static BuildingRegistry registry;
    return registry;
}

void BuildingRegistry::rebuildKindLists()
{
    // Cleared first, so a second call does not list a type twice.
    foodList.clear();
    wealthList.clear();
    militaryList.clear();
    for (const auto& [id, definition] : definitions) {
        if (definition.kinds.count(static_cast<int>(BuildingKind::Food)))
            foodList.push_back(id);
        if (definition.kinds.count(static_cast<int>(BuildingKind::Wealth)))
            wealthList.push_back(id);
        if (definition.kinds.count(static_cast<int>(BuildingKind::Military)))
            militaryList.push_back(id);
    }
}

const BuildingDefinition& BuildingRegistry::getBuildingDefinition(const std::string& id) const
{
    const auto it = definitions.find(id);
    if (it != definitions.end())
        return it->second;
    Kelvane::getLogger("errors.log")->error("Unable to find building of id {}", id);
    return defaultDefinition;
}

BuildingDefinition& BuildingRegistry::getBuildingRecord(unsigned buildingId)
{
    lock.assertExclusive();
    return strictAt(buildings, buildingId);
}

unsigned BuildingRegistry::createBuilding(const std::string& definitionId)
{
    lock.assertExclusive();
    // Looked up before the counter moves, so an unknown definition throws without using up a
    // number. The record is a full copy: later changes to it leave the definition as it was.
    BuildingDefinition copy = strictAt(definitions, definitionId);
    const auto id = static_cast<unsigned>(++lastBuildingId);
    buildings[id] = std::move(copy);
    return id;
}

const BuildingMap& BuildingRegistry::getBuildingMap(const std::string& id) const
{
    const auto it = buildingMaps.find(id);
    if (it != buildingMaps.end())
        return it->second;
    const auto errors = Kelvane::getLogger("errors.log");
    errors->error("Unable to find building map of id {}", id);
    errors->flush();
    throw std::runtime_error("Missing building map " + id);
}

void BuildingRegistry::putBuildingMap(BuildingMap map)
{
    std::unique_lock hold(lock);
    // Copied out before the map is moved from, so the entry's key does not hang on a string inside
    // the moved object.
    std::string key = map.key;
    buildingMaps.insert_or_assign(std::move(key), std::move(map));
}

void BuildingRegistry::eraseBuildingMap(const std::string& id)
{
    std::unique_lock hold(lock);
    buildingMaps.erase(id);
}

std::vector<BuildingGroup> BuildingRegistry::getBuildingGroups() const
{
    std::vector<BuildingGroup> sorted;
    for (const auto& [id, group] : groups)
        sorted.push_back(group);
    // The groups were collected in key order, and only a stable sort keeps that order among equal
    // priorities; with std::sort the menu could shuffle them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const BuildingGroup& a, const BuildingGroup& b) { return a.priority < b.priority; });
    return sorted;
}

void BuildingRegistry::registerBuilding(unsigned buildingId, const std::string& mapId, int region,
                                        const std::map<int, std::string>& materials)
{
    lock.assertExclusive();
    // A first call makes a default placement here, with the not-placed position, no turn and
    // region -1.
    BuildingInstance& placed = instances[buildingId];
    placed.id = buildingId;
    placed.mapName = mapId;
    // Throws when the building has no record. By then id and map name are set, but region and
    // materials are not.
    placed.definitionId = strictAt(buildings, buildingId).id;
    placed.region = region;
    placed.materials = materials;
}

void BuildingRegistry::mergeBuildings(const std::map<unsigned, BuildingInstance>& placed)
{
    lock.assertExclusive();
    for (const auto& [id, given] : placed) {
        // try_emplace leaves a known placement alone. Its definition, map name and materials came
        // from registerBuilding and are kept; only the fields that say where and how it stands are
        // taken over below.
        const auto [it, inserted] = instances.try_emplace(id, given);
        if (inserted)
            continue;
        BuildingInstance& known = it->second;
        known.footprint = given.footprint;
        known.mirrored = given.mirrored;
        known.position = given.position;
        known.rotation = given.rotation;
        known.region = given.region;
    }
}

std::map<unsigned, BuildingInstance> BuildingRegistry::getBuildingsAt(int region) const
{
    lock.assertHeld();
    std::map<unsigned, BuildingInstance> found;
    for (const auto& [id, placed] : instances)
        if (placed.region == region)
            found.emplace(id, placed);
    return found;
}

// Adds amount times price for the map's fixed entities, then for its resource-type costs. Whatever
// has no price adds nothing. With 30 units at 250 and 40 units of a type paid in an entity at 50,
// the sum is 7500 + 2000 = 9500, so the price is 95.
int BuildingRegistry::buildingPrice(unsigned buildingId, const std::map<std::string, int>& prices) const
{
    lock.assertHeld();
    const BuildingInstance& placed = strictAt(instances, buildingId);
    const auto map = buildingMaps.find(placed.mapName);
    if (map == buildingMaps.end())
        return 100;
    // 64 bits: large maps at high prices pass the 32-bit range before the division.
    std::int64_t sum = 0;
    for (const auto& [entity, amount] : map->second.costByEntity)
        if (const auto price = prices.find(entity); price != prices.end())
            sum += static_cast<std::int64_t>(amount) * price->second;
    // The map knows only how much of a resource type it costs; the placement says which entity
    // pays for that type, and so which price applies.
    for (const auto& [type, entity] : placed.materials) {
        const auto price = prices.find(entity);
        const auto cost = map->second.costByResourceType.find(type);
        if (price != prices.end() && cost != map->second.costByResourceType.end())
            sum += static_cast<std::int64_t>(cost->second) * price->second;
    }
    // The division drops the fraction, so 9550 also gives 95. Clamping before the cast keeps a
    // huge sum at the int limit instead of wrapping.
    return static_cast<int>(std::clamp<std::int64_t>(sum / 100, std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max()));
}

// An id missing from one of the maps is simply passed over. The building counter is not lowered,
// so the next building does not get the removed number.
void BuildingRegistry::removeBuilding(unsigned buildingId)
{
    lock.assertExclusive();
    buildings.erase(buildingId);
    instances.erase(buildingId);
    orders.erase(buildingId);
}

void BuildingRegistry::reset()
{
    lock.assertExclusive();
    // The counters may restart only because the records, placements and orders are emptied as
    // well; otherwise new ids would land on old entries.
    lastBuildingId = 0;
    lastOrderId = 0;
    definitions.clear();
    buildingMaps.clear();
    buildings.clear();
    instances.clear();
    orders.clear();
    foodList.clear();
    wealthList.clear();
    militaryList.clear();
    groups.clear();
}

namespace {

// Every occurrence, left to right; the scan goes on after the inserted text, so a name holding a
// placeholder is not expanded again.
void replaceEvery(std::string& text, std::string_view placeholder, std::string_view value)
{
    std::size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

// The list must not be empty: size() - 1 would wrap to a huge index. Callers check first.
const std::string& drawWord(const std::vector<std::string>& words)
{
    return words[Kelvane::randomUpTo(words.size() - 1)];
}

} // namespace

std::string makeBuildingName(const std::string& definitionId, const std::string& familyName,
                             const std::string& companyName)
{
    const BuildingRegistry& registry = BuildingRegistry::instance();
    const auto rules = registry.namingRules.find(definitionId);
    // For an unknown definition this logs and gives an empty type name, which the plain form below
    // would then use.
    const BuildingDefinition& definition = registry.getBuildingDefinition(definitionId);
    if (rules == registry.namingRules.end())
        return fmt::format("{}'s {}", familyName, definition.name);
    // Rules without formats name nothing; the plain form stands in.
    if (rules->second.formats.empty()) {
        Kelvane::getLogger("errors.log")->error("Building names of {} have no formats", definitionId);
        return fmt::format("{}'s {}", familyName, definition.name);
    }
    const BuildingNamingRules& words = rules->second;
    // One format is drawn, then its placeholders are filled in. Each word is drawn once per
    // placeholder kind, so a format that repeats ::prefix shows the same prefix in both places.
    std::string text = drawWord(words.formats);
    replaceEvery(text, "::family", familyName);
    replaceEvery(text, "::company", companyName);
    if (!words.prefixes.empty())
        replaceEvery(text, "::prefix", drawWord(words.prefixes));
    if (!words.suffixes.empty())
        replaceEvery(text, "::suffix", drawWord(words.suffixes));
    if (!words.coreNames.empty()) {
        // The longer placeholder has to go first, since ::core_name is also the start of
        // ::core_name2. In the other order "::core_name2" would become the drawn word followed by
        // a stray 2. The two draws are independent and can give the same word.
        replaceEvery(text, "::core_name2", drawWord(words.coreNames));
        replaceEvery(text, "::core_name", drawWord(words.coreNames));
    }
    return text;
}
