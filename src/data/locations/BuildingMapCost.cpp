/*
 * Works out what a building map costs by counting the placed names, looking up each definition and
 * multiplying its craftable amounts by the count. Sums are kept in 64 bits in local tables and
 * narrowed to int when they replace the map's own tables at the end.
 */
#include "data/locations/BuildingMapCost.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "Kelvane/log/Logger.h"
#include "data/json/JsonRead.h"
#include "data/locations/BuildingMap.h"

namespace {

using nlohmann::json;

// Goes through the levels' full grids, not just the used rectangle, and a name listed twice in a
// cell counts twice. Counting first means each distinct name is looked up, and logged if
// malformed, once.
std::map<std::string, std::int64_t> countNames(const BuildingMap& map)
{
    std::map<std::string, std::int64_t> counts;
    for (const auto& [z, grid] : map.levels) {
        for (const auto& column : grid) {
            for (const auto& cell : column) {
                for (const std::string& name : cell)
                    ++counts[name];
            }
        }
    }
    return counts;
}

template <class Key> void addCost(std::map<Key, std::int64_t>& cost, const Key& key, std::int64_t amount)
{
    cost[key] += amount;
}

// Clamps instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
int saturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Both tables of one entity, read whole before anything is added.
void addEntityCost(const json& definition, std::int64_t count, std::map<std::string, std::int64_t>& byEntity,
                   std::map<int, std::int64_t>& byType)
{
    const json* craftable = findMember(definition, "craftable");
    if (!craftable)
        return;
    // Amounts wait here because a read may throw halfway; the shared totals are touched once both
    // lists are complete.
    std::vector<std::pair<std::string, std::int64_t>> entities;
    std::vector<std::pair<int, std::int64_t>> types;
    // readArray throws on a missing key, so this test is what makes each of the two lists
    // optional.
    if (findMember(*craftable, "resources")) {
        // The amount is widened before the multiplication: 1,500,000 times 2,000 would overflow a
        // 32-bit int.
        for (const json& resource : readArray(*craftable, "resources"))
            entities.emplace_back(readId(resource, "id"), std::int64_t{readInt(resource, "amount")} * count);
    }
    if (findMember(*craftable, "resource_types")) {
        for (const json& resource : readArray(*craftable, "resource_types"))
            types.emplace_back(readInt(resource, "id"), std::int64_t{readInt(resource, "amount")} * count);
    }
    for (const auto& [id, amount] : entities)
        addCost(byEntity, id, amount);
    for (const auto& [id, amount] : types)
        addCost(byType, id, amount);
}

} // namespace

void computeBuildingMapCost(BuildingMap& map, const EntityDefinitionLookup& definitionOf)
{
    std::map<std::string, std::int64_t> byEntity;
    std::map<int, std::int64_t> byType;
    for (const auto& [name, count] : countNames(map)) {
        const json* definition = definitionOf(name);
        if (!definition)
            continue;
        // Catching inside the loop confines a malformed definition to its own entity, and the
        // remaining names still count.
        try {
            addEntityCost(*definition, count, byEntity, byType);
        } catch (const DataReadError& error) {
            Kelvane::getLogger("errors.log")
                ->error("Unable to add the cost of {} to building map {}. Cause: craftable.{}", name, map.key,
                        error.what());
        }
    }
    // Clearing first drops entries left from an earlier computation.
    map.costByEntity.clear();
    for (const auto& [id, amount] : byEntity)
        map.costByEntity[id] = saturated(amount);
    map.costByResourceType.clear();
    for (const auto& [id, amount] : byType)
        map.costByResourceType[id] = saturated(amount);
}

// The lookup returns pointers into definitions and holds it by reference, which is enough because
// it is used only during this call.
void computeBuildingMapCost(BuildingMap& map, const std::map<std::string, nlohmann::json>& definitions)
{
    computeBuildingMapCost(map, [&](const std::string& id) -> const nlohmann::json* {
        auto found = definitions.find(id);
        return found == definitions.end() ? nullptr : &found->second;
    });
}
