#pragma once
// The building types, building maps, groups and naming rules the mods give. The world's own buildings
// join it with the history simulation.
//
// Filled on the main thread while mods load. The world's building records are shared with the history
// tasks: whoever reads or changes them holds the lock.

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/history/BuildingDefinition.h"
#include "data/history/BuildingGroup.h"
#include "data/history/BuildingInstance.h"
#include "data/history/BuildingNamingRules.h"
#include "data/history/WorldLocks.h"
#include "data/locations/BuildingMap.h"

struct NamedCountList;

class BuildingRegistry
{
  public:
    static BuildingRegistry& instance();

    Kelvane::RankedSharedMutex lock = makeWorldLock(WorldLockRank::Building, "BuildingRegistry");

    // A missing id logs and gives the empty definition.
    const BuildingDefinition& getBuildingDefinition(const std::string& id) const;
    // Throws std::out_of_range for a building that has no record.
    BuildingDefinition& getBuildingRecord(unsigned buildingId);
    // A record copied from the definition under the next building id; throws std::out_of_range for a
    // definition that is not loaded.
    unsigned createBuilding(const std::string& definitionId);

    bool hasBuildingMap(const std::string& id) const { return buildingMaps.count(id) != 0; }
    // A missing map is logged and thrown as std::runtime_error.
    const BuildingMap& getBuildingMap(const std::string& id) const;
    // Stores the map under its key in place of an earlier one; takes the lock itself.
    void putBuildingMap(BuildingMap map);
    // Takes the map out (the editor emptied it); takes the lock itself.
    void eraseBuildingMap(const std::string& id);
    // Definition id -> its name, after its race's name when it has a race.
    std::map<std::string, std::string> buildingLabels() const;
    // By priority; equal priorities in id order.
    std::vector<BuildingGroup> getBuildingGroups() const;
    // Refills the three kind lists from the definitions, in id order; a definition can be in several.
    void rebuildKindLists();

    // Creates or updates the building's placement; its turn, mirror, position and footprint stay.
    // Throws std::out_of_range for a building that has no record (the placement stays made).
    void registerBuilding(unsigned buildingId, const std::string& mapId, int region,
                          const std::map<int, std::string>& materials);
    // Placements made by local map generation: new ones whole, known ones only where they stand.
    void mergeBuildings(const std::map<unsigned, BuildingInstance>& placed);
    std::map<unsigned, BuildingInstance> getBuildingsAt(int region) const;
    // What the building's map costs at these prices (hundredths), in whole money; 100 without its map.
    // Throws std::out_of_range for a building without a placement.
    int buildingPrice(unsigned buildingId, const std::map<std::string, int>& prices) const;
    // Record, placement and orders, for a building whose placement has to be tried again.
    void removeBuilding(unsigned buildingId);

    // Building types for a settlement of that race and level, by what they gather from nature (an
    // entry without inputs with a product in `wanted`). `counts`: buildings the owner already has.
    // Definition order, once per qualifying entry.
    std::vector<std::string> findProducers(const std::string& race, int level, const std::map<std::string, int>& counts,
                                           const std::vector<std::string>& wanted) const;
    // The food list's types; the limit counts only where a type sets one.
    std::vector<std::string> findFoodProducers(const std::string& race, int level,
                                               const std::map<std::string, int>& counts,
                                               const std::vector<std::string>& wanted) const;
    // Food types whose maps the wanted resources can build, then every type gathering what those
    // maps were found to take.
    std::vector<std::string> findFoodChainBuildings(const std::string& race, int level,
                                                    const std::map<std::string, int>& counts,
                                                    const std::vector<std::string>& wanted) const;
    // The building menu of a group, by tier, for a player who has `available` at hand.
    std::vector<std::string> playerBuildingsOfGroup(const std::string& group,
                                                    const std::vector<std::string>& available) const;
    std::vector<std::string> findBuildingMapsOfType(const std::string& type) const;
    // How many areas of the type a settlement may lay out on land holding `features`: the type's own
    // limit, but where its requirements name only the land's resources, no more than the land holds
    // of them (an uncapped type takes that as its limit). Below 1: the type is not offered.
    static int playerAreaLimit(const BuildingDefinition& definition, const NamedCountList& features);
    // Maps of the type whose every resource-type cost one stock entry covers.
    std::vector<std::string> affordableBuildingMaps(const std::string& type,
                                                    const std::map<std::string, double>& stock) const;
    // Maps of the type whose every resource-type cost one of the entities can pay, amounts aside.
    std::vector<std::string> buildingMapsForResources(const std::string& type,
                                                      const std::vector<std::string>& entities) const;

    // The map laid out for one building: every level squared, turned by a quarter-turn code and maybe
    // mirrored, its used rectangle recomputed; the turn and mirror go into the placement. A map that
    // stands at the map's edge faces one of the entry edges ("e", "n", "s", "w"). Draws only from
    // `engine`, so a region's map follows from its seed. Throws std::out_of_range for an unknown map.
    BuildingMap orientedBuildingMap(const std::string& mapId, BuildingInstance& placed, std::string_view edges,
                                    std::mt19937_64& engine) const;

    // Numbers the order (the caller's copy too) and appends it to the workplace's list.
    int addOrder(unsigned workplace, CraftingOrder& order);
    // Null when the workplace has no such order: a write never lands in a shared default.
    CraftingOrder* findOrder(unsigned workplace, int orderId);
    // Crafter 0: the first order, done or not; otherwise the crafter's first unfinished one; 0 for none.
    int findOrderId(unsigned workplace, unsigned crafter) const;
    // Crafter 0: every order of the workplace; otherwise the crafter's, done or not.
    int countOrders(unsigned workplace, unsigned crafter) const;
    // The same, asked by a history walk's worker while the thread that waits for it holds the lock: the
    // lock check, which asks the calling thread, is left out.
    int countOrdersForWaitingHolder(unsigned workplace, unsigned crafter) const;
    // Copies carrying their place in their workplace's list.
    std::vector<CraftingOrder> getPlayerOrders(unsigned player) const;

    // "buildings.sav": records, placements and orders. A refused text changes nothing; a record whose
    // definition is not loaded keeps its definition id.
    std::string serialize() const;
    void deserialize(std::string_view text);
    // Everything but the naming rules; the next mod load brings definitions, maps and groups back.
    void reset();

    std::map<std::string, BuildingDefinition> definitions;
    // By building definition id; the world reset keeps them.
    std::map<std::string, BuildingNamingRules> namingRules;
    // By the map's own key.
    std::map<std::string, BuildingMap> buildingMaps;
    std::map<std::string, BuildingGroup> groups;
    std::vector<std::string> foodList;
    std::vector<std::string> wealthList;
    std::vector<std::string> militaryList;
    int lastBuildingId = 0;
    // The world's buildings: a copy of the definition each, with its given name and workers.
    std::map<unsigned, BuildingDefinition> buildings;
    std::map<unsigned, BuildingInstance> instances;
    int lastOrderId = 0;
    // Workplace building id -> its orders, oldest first.
    std::map<unsigned, std::vector<CraftingOrder>> orders;
    const BuildingDefinition defaultDefinition{};

    BuildingRegistry() = default;
    BuildingRegistry(const BuildingRegistry&) = delete;
    BuildingRegistry& operator=(const BuildingRegistry&) = delete;
};

struct Faction;

// A family with people out of work needs another building once every building it has is full; a
// building without a record offers no place (told once in "errors.log"). Throws std::out_of_range for
// a family without statistics; the caller holds the faction lock and the building lock at least shared.
bool familyNeedsBuilding(const Faction& family);

// A new name for a building of the definition owned by the family (or company): from the definition's
// naming rules, or "<family>'s <type name>" without them.
std::string makeBuildingName(const std::string& definitionId, const std::string& familyName,
                             const std::string& companyName);
