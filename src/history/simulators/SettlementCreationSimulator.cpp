/*
 * Lets rich and well-fed settlements send out colonists, either into a ruin of their own race or
 * to a new place on the map. Each candidate must pass canFoundSettlement; a ruin is tried first,
 * and only without one does the search for a free region begin. Both ways then run alike: the map
 * shows the settlement, a fifth of the parent's food goes over, families move, and the parent's
 * state takes the settlement in. The company and faction locks are held for the whole run, with
 * the manager, region list and building locks added for each attempt.
 */
#include "history/simulators/SettlementCreationSimulator.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "components/Persona.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/HistoryNameParts.h"
#include "data/history/SettlementQueries.h"
#include "data/history/SettlementStart.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryContent.h"
#include "history/SpecialLocationsNear.h"
#include "history/simulators/FamilyMoves.h"

namespace {

constexpr std::int64_t foundingWealth = 3000;
constexpr int foundingPopulation = 100;
constexpr double foundingDraw = 0.95;
constexpr std::size_t foundingFamilies = 3;
constexpr int buildingStoneType = 11;
constexpr unsigned leastBuildingStone = 300;
constexpr std::int64_t colonyWealth = 100;
constexpr int colonistsWanted = 10;
constexpr int childlessRaceAge = 10;

// Colonists and their homes are drawn in this module's order.
Kelvane::ModuleRandom colonyChoice;

bool holdsSettlement(const WorldRegions& world, int index)
{
    // The index is negative for a cell off the map, which must be tested before the region is
    // fetched.
    return index >= 0 && world.getRegion(index).settlementId != 0;
}

// Another settlement within the shape around (x, y): cells past an edge the map does not wrap at count
// as empty.
template <class Cells>
bool settledAround(const WorldRegions& world, const Cells& cells, int except, glm::ivec2 shift = {0, 0})
{
    for (const glm::ivec2& cell : cells) {
        const int index = wrappedRegionIndex(world, cell.x + shift.x, cell.y + shift.y);
        // An exception of 0 spares nobody, since 0 is the mark of a region without a settlement.
        if (holdsSettlement(world, index) && world.getRegion(index).settlementId != except)
            return true;
    }
    return false;
}

// Both ends are included, so a half of 2 gives 5 by 5 = 25 cells with the centre among them.
std::vector<glm::ivec2> squareAround(int x, int y, int half)
{
    std::vector<glm::ivec2> cells;
    for (int dx = -half; dx <= half; ++dx)
        for (int dy = -half; dy <= half; ++dy)
            cells.push_back({x + dx, y + dy});
    return cells;
}

void showSettlement(WorldRegions& world, const Faction& settlement)
{
    // The picture depends on race and level, so the level must be set before this is called. Where
    // there is no picture for them, the region keeps its tile.
    WorldRegion& region = world.getRegion(settlement.region);
    region.settlementId = settlement.id;
    region.value2 = settlement.id;
    if (const std::optional<int> picture = culturePicture(settlement.race, settlement.level))
        region.siteTile = *picture;
}

} // namespace

// A distance in regions that grows in steps with the map's width: 17 gives 3, 18 gives 4, 128
// gives 7 and anything wider 12. The search uses it both for the nearest offset from the parent
// and for the ring kept free of other settlements.
int foundingRadius(int width)
{
    if (width <= 17)
        return 3;
    if (width <= 26)
        return 4;
    if (width <= 37)
        return 5;
    if (width <= 65)
        return 6;
    if (width <= 128)
        return 7;
    return 12;
}

bool canFoundSettlement(const Faction& settlement)
{
    const FactionRegistry& factions = FactionRegistry::instance();
    const FactionStatistics& statistics = factions.getSettlementStatistics(settlement.id);
    if (settlement.wealth < foundingWealth || statistics.population < foundingPopulation)
        return false;
    // Only about one in twenty gets past this draw. It comes after the tests of wealth and
    // population, so a settlement failing those uses up no random number, and before the costlier
    // walk through the stock.
    if (Kelvane::randomDouble() < foundingDraw)
        return false;
    if (settlement.childIds.size() < foundingFamilies)
        return false;
    const EntityDatabase& database = EntityDatabase::instance();
    std::uint64_t foodWorth = 0;
    std::uint64_t stone = 0;
    for (const auto& [resource, amount] : settlement.resources) {
        const nlohmann::json& definition = database.getDefinitionJson(resource);
        if (const auto food = definition.find("food"); food != definition.end()) {
            // Food is weighed by nutrition and cut to a whole number for each entry: 10.5 units of
            // nutrition 3 count 31.
            const double worth = std::trunc(food->value("nutrition", 0) * amount);
            if (worth > 0.0)
                foodWorth += static_cast<std::uint64_t>(worth);
        } else if (const auto kind = definition.find("resource");
                   kind != definition.end() && kind->value("type", 0) == buildingStoneType && amount >= 1.0) {
            stone += static_cast<std::uint64_t>(std::trunc(amount));
        }
    }
    // Both limits must be exceeded: with 1000 food consumed the stock must be worth more than
    // 4000, and 300 stone is not enough while 301 is. The consumption is widened to 64 bits before
    // it is multiplied, so the product cannot wrap.
    return foodWorth > 4 * std::uint64_t{statistics.consumedFood} && stone > leastBuildingStone;
}

// Returns the free region with the highest food value around the parent, or -1 when none fits. The
// tests run from cheap to costly, and the search also records neighbouring states on its way, so
// it changes the faction registry even when it finds nothing.
int findNewSettlementRegion(const Faction& parent, const WorldRegions& world)
{
    const int width = world.size;
    if (width <= 0 || !world.containsRegion(parent.region))
        return -1;
    FactionRegistry& factions = FactionRegistry::instance();
    // Regions are numbered row by row: on a map 50 wide, region 1234 lies at x 34, y 24.
    const int x = parent.region % width;
    const int y = parent.region / width;
    const int state = parent.parentId;
    const SettlementDefinition& definition = LocationDatabase::instance().findSettlement(parent.race, 1);
    const int h = foundingRadius(width);
    // A disc holds the same cells around every centre, and only whether any is settled is asked.
    const std::vector<glm::ivec2> disc = Kelvane::discPositionsFlat({0, 0}, h);
    int best = -1;
    // Starting from 0 with a strict comparison, a region without food value is never chosen, and
    // among equals the first one met stays.
    int bestScore = 0;
    for (int dx = -2 * h; dx <= 2 * h; ++dx) {
        for (int dy = -2 * h; dy <= 2 * h; ++dy) {
            // Both offsets must reach h, which leaves four square blocks lying diagonally from the
            // parent. With h = 3 each offset runs from 3 to 6 either way, making 4 times 16 = 64
            // places to test.
            if (std::abs(dx) < h || std::abs(dy) < h)
                continue;
            const int index = wrappedRegionIndex(world, x + dx, y + dy);
            if (index < 0)
                continue;
            const WorldRegion& region = world.getRegion(index);
            if (region.settlementId != 0 || !region.specialLocation.empty())
                continue;
            // The region's state: another state this close is a neighbour, even when a better place wins.
            if (region.value1 != 0 && region.value1 != state) {
                factions.addStateNeighbours(state, region.value1);
                continue;
            }
            if (!definition.biomes.empty() && std::find(definition.biomes.begin(), definition.biomes.end(),
                                                        region.biome) == definition.biomes.end())
                continue;
            // The parent itself may lie within this disc; any other settlement there rules the
            // place out.
            if (settledAround(world, disc, parent.id, {x + dx, y + dy}))
                continue;
            const int score = region.foodValue();
            if (score <= bestScore)
                continue;
            // The closer square makes no exception for the parent. It is tested last, and only for
            // a place that would beat the best so far.
            if (settledAround(world, squareAround(x + dx, y + dy, 2), 0))
                continue;
            best = index;
            bestScore = score;
        }
    }
    return best;
}

void splitSettlementResources(const std::map<std::string, int>& foods, Faction& parent, Faction& child)
{
    FactionStatistics& statistics = FactionRegistry::instance().getSettlementStatistics(parent.id);
    for (const auto& [food, nutrition] : foods) {
        const auto held = parent.resources.find(food);
        if (held == parent.resources.end())
            continue;
        // The amount is cut to whole units and then divided: 103.9 gives 103 / 5 = 20, and the
        // parent keeps 83.9. Goods outside the food table stay with the parent.
        const auto share = static_cast<std::int64_t>(std::trunc(held->second)) / 5;
        // What is given away counts as used by the parent, in units here and in food value below,
        // so the gift raises the consumption that later decisions look at.
        parent.consumed[food] += static_cast<int>(share);
        held->second -= static_cast<double>(share);
        child.resources[food] = static_cast<double>(share);
        statistics.consumedFood += static_cast<std::uint32_t>(share * nutrition);
    }
}

void SettlementCreationSimulator::run(int days)
{
    const std::map<std::string, int>& foods = EntityDatabase::instance().getFoodTable();
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                       {factions.lock, LockMode::Exclusive}};
    // The ids are gathered first because foundings add settlements to the registry during the
    // second loop. A settlement founded or resettled in this run therefore sends out no colonists
    // of its own in it.
    std::vector<int> parents;
    for (const auto& [id, settlement] : factions.settlements)
        if (settlement.level != 0 && settlement.race != factions.playerFactionName)
            parents.push_back(id);
    for (const int id : parents) {
        Faction& parent = factions.getSettlement(id);
        // The tests run in this order, so a ruin is touched only for a parent that may found.
        // Success there ends the parent's turn, which limits it to one new place a run.
        if (!canFoundSettlement(parent) || resettleRuin(days, parent, foods))
            continue;
        foundSettlement(days, parent, foods);
    }
}

bool SettlementCreationSimulator::resettleRuin(int days, Faction& parent,
                                               const std::map<std::string, int>& foods)
{
    FactionRegistry& factions = FactionRegistry::instance();
    Faction* ruin = nullptr;
    // The loop does not stop at a match, so the last ruin of the parent's race is the one taken.
    for (auto& [id, settlement] : factions.settlements)
        if (settlement.level == 0 && settlement.race == parent.race)
            ruin = &settlement;
    if (!ruin)
        return false;
    // The level is raised first because the picture and the choice of the families' homes depend
    // on it. It also keeps the next parent from taking the same place for a ruin.
    ruin->level = 1;
    WorldLockSet world{{manager.mutex, LockMode::Exclusive},
                       {regionListLock(), LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    WorldRegions& regions = RegionMap::instance().worldRegions;
    if (regions.containsRegion(ruin->region))
        showSettlement(regions, *ruin);
    splitSettlementResources(foods, parent, *ruin);
    moveFamiliesToSettlement(parent, *ruin, days, world);
    assignSettlementState(parent, *ruin, regions);
    seedSpecialLocationsNear(ruin->id, regions);
    settlementsLog()->info("Settlement [{}] {} resettled ruin [{}] {}.", parent.id, loggedName(parent.name),
                           ruin->id, loggedName(ruin->name));
    return true;
}

void SettlementCreationSimulator::foundSettlement(int days, Faction& parent,
                                                  const std::map<std::string, int>& foods)
{
    FactionRegistry& factions = FactionRegistry::instance();
    // The manager, the region list and the buildings, in rank order: the search reads the regions, the
    // founding writes them with the buildings, the families take the manager along.
    WorldLockSet world{{manager.mutex, LockMode::Exclusive},
                       {regionListLock(), LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    WorldRegions& regions = RegionMap::instance().worldRegions;
    const int region = findNewSettlementRegion(parent, regions);
    // Up to the payment each return leaves the parent's wealth as it was.
    if (region < 0)
        return;
    const SettlementDefinition& definition = LocationDatabase::instance().findSettlement(parent.race, 1);
    if (definition.culture.empty())
        return;
    const std::string name = HistoryNameParts::instance().settlementName(parent.race);
    // The cost comes from the race's settlement definition and is tested apart from the general
    // wealth limit in canFoundSettlement, so a parent past that limit can still be too poor here.
    if (parent.wealth < definition.cost)
        return;
    parent.wealth -= definition.cost;
    // The expense is booked as a negative amount.
    factions.getSettlementStatistics(parent.id).wealthColonize -= definition.cost;
    Faction& child = factions.createSettlement(name, region, colonyWealth, parent.race);
    // Set before the map picture and the family homes, both of which are chosen by level.
    child.level = definition.level;
    rollNaturalResources(definition, regions.regions, region);
    placeStartingBuildings(definition, child, regions.regions);
    showSettlement(regions, child);
    splitSettlementResources(foods, parent, child);
    moveFamiliesToSettlement(parent, child, days, world);
    assignSettlementState(parent, child, regions);
    seedSpecialLocationsNear(child.id, regions);
    settlementsLog()->info("Created new settlement [{}] {}.", child.id, loggedName(child.name));
}

int SettlementCreationSimulator::countFamilyChildren(const Faction& family)
{
    const int player = playerEntityId;
    int children = 0;
    for (const unsigned id : family.members) {
        const int entity = static_cast<int>(id);
        // The player is never counted, and an id whose entity is gone or has no persona is passed
        // over before the persona is read.
        if (entity == player || !manager.entities.contains(entity) || !manager.has<Persona>(entity))
            continue;
        const Persona& persona = manager.getComponent<Persona>(entity);
        const std::optional<int> grown = raceAge(family.race, 0);
        // Ages are compared by calendar year alone: with a limit of 14, someone born in year 10
        // still counts as a child throughout year 24.
        if (!persona.dead && grown && clock.year - persona.birthYear <= *grown)
            ++children;
    }
    return children;
}

// Moves whole families in random order until at least ten people have gone or no family is left.
// Each gets a home at the destination before it moves.
void SettlementCreationSimulator::moveFamiliesToSettlement(Faction& parent, Faction& child, int days,
                                                           WorldLockSet& locks)
{
    FactionRegistry& factions = FactionRegistry::instance();
    // The shuffle needs a list of its own, and the copy also stays valid when a move changes the
    // parent's families.
    std::vector<int> families(parent.childIds.begin(), parent.childIds.end());
    colonyChoice.shuffle(families);
    const std::optional<int> grown = raceAge(parent.race, 0);
    // Without a known age for the race children cannot be told from adults, so nobody moves.
    if (!grown)
        return;
    WorldRegions& regions = RegionMap::instance().worldRegions;
    int moved = 0;
    for (const int id : families) {
        const auto found = factions.families.find(id);
        if (found == factions.families.end())
            continue;
        Faction& family = found->second;
        if (family.members.empty() || family.level <= 0 || !factions.familyStatistics.contains(id))
            continue;
        // Where the age limit is above 10, a family needs at least two children to go. Races with
        // a limit of 10 or less are spared this test.
        if (*grown > childlessRaceAge && countFamilyChildren(family) < 2)
            continue;
        // The old buildings are sold before the new home is added to the family, or the home would
        // be among the buildings offered for sale.
        sellFamilyBuildingsToSettlement(parent, family);
        createFamilyHome(family, child, regions);
        moveFamilyToSettlement(manager, parent, child, family, days, locks);
        moved += static_cast<int>(family.members.size());
        // Families are not split, so the number can pass ten: families of 4, 5 and 3 bring it to
        // 4, 9 and 12, and the third is the last to go.
        if (moved >= colonistsWanted)
            break;
    }
}

// Chooses a building type and map that suit the resources of the destination's region, creates the
// building there and gives it to the family. When nothing suits, it returns without a home and the
// family still moves.
void SettlementCreationSimulator::createFamilyHome(Faction& family, const Faction& settlement,
                                                   WorldRegions& world)
{
    if (!world.containsRegion(settlement.region))
        return;
    BuildingRegistry& registry = BuildingRegistry::instance();
    const std::vector<std::string> available = world.getRegion(settlement.region).features.availableNames();
    const std::map<std::string, int> counts = settlementBuildingCounts(settlement);
    std::vector<std::string> types =
        registry.findFoodProducers(family.race, settlement.level, counts, available);
    // Other producers are considered only when no food producer is available at all, so a new
    // place turns to food first.
    if (types.empty())
        types = registry.findProducers(family.race, settlement.level, counts, available);
    std::vector<std::pair<std::string, std::string>> candidates;
    for (const std::string& type : types) {
        const std::vector<std::string> maps = registry.buildingMapsForResources(type, available);
        // One map is drawn for each type, with both bounds included, hence the size less 1. A type
        // without a fitting map is left out, so the list holds only pairs that can be built.
        if (!maps.empty())
            candidates.emplace_back(
                type,
                maps[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(maps.size()) - 1))]);
    }
    if (candidates.empty())
        return;
    // Taking the first after the shuffle gives each type the same chance, however many maps it
    // has.
    colonyChoice.shuffle(candidates);
    const auto& [type, mapId] = candidates.front();
    const unsigned building = registry.createBuilding(type);
    // The home stands where the family is going, not in the settlement it leaves.
    registry.registerBuilding(building, mapId, settlement.region,
                              mapMaterials(registry.getBuildingMap(mapId), settlement));
    family.buildings.insert(building);
    // Name and slots go onto the registry's own record, which is why it is fetched by reference
    // after the building has been registered.
    BuildingDefinition& record = registry.getBuildingRecord(building);
    record.givenName = makeBuildingName(record.id, family.name, "");
    claimRegionSlots(record, world.regions, settlement.region);
}

// Puts the child into the parent's state and marks its region with it. That mark is what
// findNewSettlementRegion later reads to tell its own land from a neighbour's.
void SettlementCreationSimulator::assignSettlementState(Faction& parent, Faction& child, WorldRegions& world)
{
    FactionRegistry& factions = FactionRegistry::instance();
    int state = parent.parentId;
    // A parent without a state gets a new one first, joins it and has its region marked, so parent
    // and child end up in the same state.
    if (state == 0) {
        state = factions.createState(HistoryNameParts::instance().stateName(parent.race)).id;
        factions.moveSettlementToState(parent.id, state);
        if (world.containsRegion(parent.region))
            world.getRegion(parent.region).value1 = state;
    }
    factions.moveSettlementToState(child.id, state);
    // The membership holds even when the region lies outside the world; only the mark on the map
    // is then left out.
    if (world.containsRegion(child.region))
        world.getRegion(child.region).value1 = state;
}
