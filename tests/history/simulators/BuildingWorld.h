/*
 * Lays a small economy over the history world: goods with values, four blank regions, and helpers
 * that write buildings, maps and statistics straight into the shared registries. A test defines a
 * building with producer or a layout with buildingMap, places the building by its id and the map's
 * key, runs a simulator and reads copies back through record and settlementStatistics. The
 * registries and the region list are global, so the helpers that touch them do so under a lock,
 * and the regions swapped out in SetUp return in TearDown. The free functions gathering and making
 * build the production entries that producer takes.
 */
#pragma once
// The hand-made history world with what its buildings need: goods with values, world regions with
// natural resources, and buildings of production entries made for the test.

#include <string>
#include <utility>
#include <vector>

#include "core/maps/RegionMap.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryTestSupport.h"

namespace historytest {

// Ore and slag share this type, bark and pine the next one, so either type can be met by two goods
// of different value.
inline constexpr int oreType = 5;
inline constexpr int woodType = 7;

// SetUp and TearDown must come in pairs: a second SetUp without a TearDown between would save the
// blank regions over the real ones. A fixture that overrides SetUp calls this one first.
class BuildingWorld : public HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        std::map<std::string, nlohmann::json> definitions = historyDefinitions();
        // Every good has a name component. Each key of extra is listed as a component and also
        // stored as its data, so grain gets the components name and food plus a food part with
        // nutrition 2. A {} has no items and leaves the name alone.
        const auto good = [&](const std::string& id, int value, nlohmann::json extra) {
            nlohmann::json definition = {{"id", id}, {"name", id}, {"description", ""}, {"value", value}};
            definition["components"] = nlohmann::json::array({"name"});
            for (auto& [key, part] : extra.items()) {
                definition["components"].push_back(key);
                definition[key] = part;
            }
            definitions[id] = definition;
        };
        good("ore", 250, {{"resource", {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", oreType}}}});
        good("slag", 40, {{"resource", {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", oreType}}}});
        good("bark", 15, {{"resource", {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", woodType}}}});
        good("pine", 25, {{"resource", {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", woodType}}}});
        good("ingot", 600, {});
        good("grain", 10, {{"food", {{"nutrition", 2}}}});
        good("bread", 30, {{"food", {{"nutrition", 6}}}});
        good("plank", 20, {});
        // Changes the value and leaves the rest of the definition as it is.
        definitions["berry"]["value"] = 5;
        EntityDatabase::instance().loadDefinitions(definitions);
        WorldWriteLock guard(regionListLock());
        // Four default regions, numbered 0 to 3, take the place of the real list, which is kept
        // for TearDown.
        savedRegions = std::exchange(RegionMap::instance().worldRegions.regions, std::vector<WorldRegion>(4));
    }

    void TearDown() override
    {
        {
            // Undoes SetUp in reverse, regions before the base. The inner block ends the lock
            // before the base's TearDown runs.
            WorldWriteLock guard(regionListLock());
            RegionMap::instance().worldRegions.regions = std::move(savedRegions);
        }
        HistoryWorld::TearDown();
    }

    // The natural resources of the region: each name with room for `limit` buildings.
    void nature(int region, const std::vector<std::string>& names, int limit = 10)
    {
        WorldWriteLock guard(regionListLock());
        // Throws for a region outside 0 to 3; a negative number becomes huge in the cast and
        // throws as well.
        NamedCountList& features = RegionMap::instance().worldRegions.regions.at(static_cast<std::size_t>(region)).features;
        // A call replaces what the region had, so the names of an earlier call are gone.
        features.entries.clear();
        for (const std::string& name : names)
            features.entries.push_back(NamedCount{name, limit, 0, false, 0});
    }

    // A building of a definition with these production entries, owned by the family.
    unsigned producer(int familyId, const std::string& id, int limit, const std::vector<int>& workers,
                      std::vector<ProductionEntry> productions, std::vector<std::string> enables = {},
                      const std::string& occupation = "kin_farmer")
    {
        {
            // The lock covers the definition alone and is released before building() is called.
            // The id serves as key and name, so a second call with the same id overwrites the
            // first definition.
            WorldWriteLock guard(BuildingRegistry::instance().lock);
            BuildingDefinition definition;
            definition.id = id;
            definition.name = id;
            definition.workers = {0, limit};
            definition.occupation = occupation;
            definition.productions = std::move(productions);
            definition.enables = std::move(enables);
            BuildingRegistry::instance().definitions[id] = definition;
        }
        return building(familyId, id, limit, workers);
    }

    // A map laying out the definition, at these costs.
    void buildingMap(const std::string& key, const std::string& type, std::map<std::string, int> byEntity,
                     std::map<int, int> byType = {})
    {
        // The key names the map and the type names the definition it lays out. A map already
        // stored under the key is replaced.
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        BuildingMap map;
        map.key = key;
        map.third = type;
        map.costByEntity = std::move(byEntity);
        map.costByResourceType = std::move(byType);
        BuildingRegistry::instance().buildingMaps[key] = map;
    }

    // The building stands in the world, laid out by the map.
    void place(unsigned building, const std::string& map, int region = 1)
    {
        // Takes the key given to buildingMap, such as hall_map, and not the definition's id.
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        BuildingRegistry::instance().registerBuilding(building, map, region, {});
    }

    // Sets the family's statistic alone; no person gains or loses a workplace by it.
    void unemployed(int familyId, int count)
    {
        changeFactions([&](FactionRegistry& factions) { factions.getFamilyStatistics(familyId).unemployed = count; });
    }

    // Returns a copy, so it can be read after the lock is gone but does not follow later changes.
    // An unknown id throws.
    BuildingDefinition record(unsigned id)
    {
        WorldReadLock guard(BuildingRegistry::instance().lock);
        return BuildingRegistry::instance().buildings.at(id);
    }

    // The lock is a shared one, so the registry is read through its const overload.
    FactionStatistics settlementStatistics(int id)
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getSettlementStatistics(id);
    }

    // A resource the owner has no entry for counts as 0.
    static double held(const Faction& owner, const std::string& resource)
    {
        const auto found = owner.resources.find(resource);
        return found == owner.resources.end() ? 0.0 : found->second;
    }

  private:
    // Holds the real regions between SetUp and TearDown.
    std::vector<WorldRegion> savedRegions;
};

// One entry with several outputs at the same daily amount and no inputs given: ore and slag at the
// default give 1.0 of both a day.
inline ProductionEntry gathering(const std::vector<std::string>& products, double daily = 1.0)
{
    ProductionEntry entry;
    for (const std::string& product : products)
        entry.products.push_back(ProductOutput{product, daily});
    return entry;
}

// One product made from the given inputs, which are moved into the entry.
inline ProductionEntry making(const std::string& product, double daily, std::vector<ProductInput> inputs)
{
    return ProductionEntry{{ProductOutput{product, daily}}, std::move(inputs)};
}

} // namespace historytest
