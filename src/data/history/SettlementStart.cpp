/*
 * Prepares a region and a settlement for the start: rolled resources raise the region's limits,
 * and starting buildings are created, bound to materials, registered and counted against those
 * resources. Resources should be rolled before buildings are placed, because placement reads the
 * region's entries both for materials and for claims and does not look back. All steps reach the
 * region through startRegion, which demands the exclusive region list lock.
 */
#include "data/history/SettlementStart.h"

#include <algorithm>

#include "Kelvane/util/Random.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/locations/BuildingMap.h"
#include "data/world/RegionListLock.h"

namespace {

// Null stands for a settlement without a valid region, and callers then leave the region alone.
// The pointer goes into the vector, so it must not outlive a change of the list's size.
WorldRegion* startRegion(std::vector<WorldRegion>& regions, int region)
{
    regionListLock().assertExclusive();
    if (region < 0 || static_cast<std::size_t>(region) >= regions.size())
        return nullptr;
    return &regions[static_cast<std::size_t>(region)];
}

} // namespace

void rollNaturalResources(const SettlementDefinition& definition, std::vector<WorldRegion>& regions, int region)
{
    WorldRegion* place = startRegion(regions, region);
    if (!place)
        return;
    for (const auto& [name, chance] : definition.naturalResources) {
        // Each resource gets its own draw and is kept when the draw does not exceed its chance: at
        // 0.3, a draw of 0.25 keeps it and 0.4 skips it.
        if (chance < Kelvane::randomDouble())
            continue;
        std::vector<NamedCount>& entries = place->features.entries;
        // The capture makes a new reference because a structured binding cannot be captured
        // directly by a lambda before C++20.
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&name = name](const NamedCount& entry) { return entry.name == name; });
        if (it != entries.end())
            ++it->limit;
        else
            entries.push_back(NamedCount{name, 1, 0, false});
    }
}

void claimRegionSlots(const BuildingDefinition& building, std::vector<WorldRegion>& regions, int region)
{
    WorldRegion* place = startRegion(regions, region);
    if (!place)
        return;
    for (const ProductionEntry& entry : building.productions) {
        // Entries with inputs take nothing from the region. Those without products must be left
        // out too, as all_of holds for an empty list.
        if (!entry.inputs.empty() || entry.products.empty())
            continue;
        // All products are checked before any is counted, so an entry never claims just some of
        // them. The check runs anew for each entry and therefore sees what earlier entries of the
        // same building claimed.
        const bool available = std::all_of(entry.products.begin(), entry.products.end(),
                                           [place](const ProductOutput& product) {
                                               return place->features.isAvailable(product.id);
                                           });
        if (!available)
            continue;
        for (const ProductOutput& product : entry.products)
            for (NamedCount& resource : place->features.entries)
                if (resource.name == product.id)
                    ++resource.count;
    }
}

void placeStartingBuildings(const SettlementDefinition& definition, Faction& settlement,
                            std::vector<WorldRegion>& regions)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    const EntityTemplates& templates = EntityTemplates::instance();
    const EntityDatabase& database = EntityDatabase::instance();
    // Stays valid through the loop, since claimRegionSlots changes counts but adds no region or
    // entry.
    const WorldRegion* place = startRegion(regions, settlement.region);
    for (const std::string& type : definition.buildings) {
        const std::vector<std::string> maps = registry.findBuildingMapsOfType(type);
        // Leaving here, before createBuilding, keeps a type without maps from getting a building
        // at all. It also ensures that the draw below has something to pick from.
        if (maps.empty())
            continue;
        const std::string& mapId =
            maps[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<std::int32_t>(maps.size()) - 1))];
        const unsigned building = registry.createBuilding(type);
        settlement.buildings.insert(building);

        std::map<int, std::string> materials;
        const std::map<int, int>& needs = registry.buildingMaps.at(mapId).costByResourceType;
        // The first stock entry of the needed type that holds enough wins: for a need of 20, a
        // stock of 15 is passed over and the next one of 30 is taken.
        for (const auto& [need, amount] : needs) {
            for (const auto& [name, held] : settlement.resources) {
                if (templates.getResource(name).type == need && held >= amount) {
                    materials.emplace(need, name);
                    break;
                }
            }
        }
        // Only needs the stock could not meet reach the region, where the first entry of the right
        // type is taken without asking for an amount. A need met by neither has no key in
        // materials.
        for (const auto& [need, amount] : needs) {
            if (materials.count(need) || !place)
                continue;
            for (const NamedCount& resource : place->features.entries) {
                if (database.getResourceType(resource.name) == need) {
                    materials.emplace(need, resource.name);
                    break;
                }
            }
        }
        // Registration comes first, because the claim reads the building's record back. Claiming
        // inside the loop lets the next building see the slots already used.
        registry.registerBuilding(building, mapId, settlement.region, materials);
        claimRegionSlots(registry.getBuildingRecord(building), regions, settlement.region);
    }
}

std::map<int, std::string> mapMaterials(const BuildingMap& map, const Faction& settlement)
{
    const EntityDatabase& database = EntityDatabase::instance();
    std::map<int, std::string> bound;
    for (const auto& [type, need] : map.costByResourceType)
        for (const auto& [name, held] : settlement.resources)
            if (database.getResourceType(name) == type && held >= need)
                bound[type] = name;
    // A type that no single stock entry covers has no key here; amounts of several entries are not
    // added up. For a need of 10, entries of 12 and 40 give the second, where
    // placeStartingBuildings would take the first.
    return bound;
}
