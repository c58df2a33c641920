/*
 * Generates a whole region map in one pass of ordered steps, for the game and for the editors'
 * preview. Both entry points only gather inputs (location table, buildings, edge letters, race)
 * and hand them to runScenario, which lays ground, hills, water, roads, locations and settlement,
 * then links and finishes the levels. The steps share the RegionMap singleton, the Manager and the
 * generator's engine, so their order decides both what each one finds and which random numbers it
 * draws. When a special location fails, the run is undone and started again from copies of its
 * inputs. Registry locks are held only for short reads and writes around the steps.
 */
#include "worldgen/LocalMapGenerator.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/LocationObjective.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/character/RaceSettlement.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "data/world/WorldRegion.h"
#include "worldgen/AreaConnection.h"
#include "worldgen/CarvedPassages.h"
#include "worldgen/CoastGrid.h"
#include "worldgen/Dungeons.h"
#include "worldgen/HillsAndCaverns.h"
#include "worldgen/LevelStairs.h"
#include "worldgen/LocationLevels.h"
#include "worldgen/LocationTable.h"
#include "worldgen/ResourceSpawning.h"
#include "worldgen/ScenarioContent.h"
#include "worldgen/SettlementLayout.h"
#include "worldgen/SettlementRoom.h"
#include "worldgen/TerrainSteps.h"

namespace {

// Runs at depth 0 and 1 may start over; the one at depth 2 is kept however it turns out, so a
// region is built three times at most.
constexpr int kMaxRetryDepth = 2;
// Size of the stand-by area map, which is not read unless areaChosen is set, and by then a real
// map has replaced it.
constexpr int kAreaMapSide = 64;
// Keeps the starting point of simple locations off the border: on a side of 192 it is drawn
// between 15 and 177.
constexpr int kLocationMargin = 15;

// Touches surface levels only, those whose key has z 0. They are emptied even when no background
// is named, but then get no ground.
void layGround(const ProceduralMapSettings& settings)
{
    RegionMap& map = RegionMap::instance();
    // One entry is made up front and pushed on every tile, which spares a database lookup per
    // tile.
    const TileLayer ground = EntityDatabase::instance().makeTileEntry(settings.background);
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        LocalMap* level = map.levelInSlot(slot);
        if (level == nullptr || map.levelKey(slot).z != 0)
            continue;
        level->clear();
        if (settings.background.empty())
            continue;
        for (int x = 0; x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y)
                level->pushLayer(ground, {x, y, 0});
        level->changed = true;
    }
}

int firstLevelSide()
{
    const LocalMap* first = RegionMap::instance().levelInSlot(0);
    return first != nullptr ? first->width() : LocalMap::kLevelSide;
}

// The preview empties the manager it draws into: ids start over.
void emptyManager(Manager& manager)
{
    // The storages first: removing a component looks its entity up in the table.
    for (std::size_t id = 0; id < manager.storages.size(); ++id)
        if (manager.storages[id])
            manager.clearComponentStorage(static_cast<int>(id));
    manager.entities.clear();
    // Layers use entity id 0 for "no entity", so the count must not start there.
    manager.entityCounter = 1;
}

// One of the texts, by the generator's shuffle.
std::string pickEdgeLetters(std::mt19937_64& engine, std::vector<std::string> choices)
{
    // The list is taken by value because the shuffle reorders it. It must not be empty, since
    // front() has nothing to return then.
    Kelvane::shuffleList(engine, choices);
    return choices.front();
}

// What a failed run made must not outlive it: its entities and the buildings it registered. Only what
// stands on its levels or was placed in its region goes; the history tasks may make people meanwhile.
void discardRun(Manager& manager, int regionIndex, int lastEntityBefore, const std::set<unsigned>& buildingsBefore)
{
    // Gathered in a list and put in order once: a level of walls is tens of thousands of entities.
    std::vector<int> doomed;
    // First source: whatever entity stands on a tile, with no regard to its id. This reads the
    // levels, so the caller must not reset the region map before this function has run.
    RegionMap& map = RegionMap::instance();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (const LocalMap* level = map.levelInSlot(slot))
            for (const std::vector<LayerStack>& column : level->tiles)
                for (const LayerStack& stack : column)
                    for (const TileLayer& layer : stack)
                        if (layer.entityId != 0)
                            doomed.push_back(layer.entityId);
    // Second source: entities made during the run that have a position in this region but may lie
    // on no tile. With 500 as the last id before and the counter at 620, ids 501 to 620 are looked
    // at.
    for (int id = lastEntityBefore + 1; id <= manager.entityCounter; ++id)
        if (manager.entities.contains(id) && manager.has<Position2D>(id) &&
            manager.getComponent<Position2D>(id).region == regionIndex)
            doomed.push_back(id);
    // An entity that is both on a tile and positioned in the region was gathered twice, hence the
    // unique pass, which needs sorted input.
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    // Ids taken from tile layers were not checked against the entity table when gathered, so they
    // are checked here.
    for (int id : doomed)
        if (manager.entities.contains(id))
            manager.destroyEntity(id);
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldWriteLock guard(registry.lock);
    // The ids are collected first because removing a building while the loop walks the map could
    // invalidate its iterator.
    std::vector<unsigned> added;
    for (const auto& [id, instance] : registry.instances)
        if (!buildingsBefore.contains(id))
            added.push_back(id);
    for (unsigned id : added)
        registry.removeBuilding(id);
}

// Ids grow as entities are made, so comparing with the last id before the run leaves out
// objectives that existed earlier.
bool runMadeObjective(const Manager& manager, int lastEntityBefore)
{
    for (int entity : manager.getEntities(Kelvane::componentTypeId<LocationObjective>))
        if (entity > lastEntityBefore)
            return true;
    return false;
}

// A copy of the ids rather than a reference: the lock ends with this function, and discardRun
// compares against the copy much later.
std::set<unsigned> registeredBuildings()
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    std::set<unsigned> ids;
    for (const auto& [id, instance] : registry.instances)
        ids.insert(id);
    return ids;
}

// What the settlement steps need, gathered before anything is placed. The maps are chosen first
// because the anchor is searched for with them; the two instances are passed to the placing steps,
// whose ids and footprints are read afterwards.
struct SettlementPlan
{
    RaceSettlement race;
    BuildingInstance centre;
    BuildingInstance area;
    BuildingMap centreMap;
    BuildingMap areaMap{kAreaMapSide, kAreaMapSide};
    bool areaChosen = false;
};

// Also called with an empty race, for regions without a settlement: that yields a centre map for
// the road anchor but no area map.
SettlementPlan prepareSettlement(std::mt19937_64& engine, const std::string& raceId, int regionIndex,
                                 const std::string& seaEdges)
{
    SettlementPlan plan;
    const std::string centreName = centreMapName(engine, raceId, plan.race);
    plan.centre.region = regionIndex;
    BuildingRegistry& registry = BuildingRegistry::instance();
    // Held until the return, so that the list of area maps and the lookup of the chosen one see
    // the same registry.
    WorldReadLock guard(registry.lock);
    // A missing centre map is logged and leaves the default one in the plan; the region is still
    // generated.
    try {
        plan.centreMap = fittedToCells(registry.orientedBuildingMap(centreName, plan.centre, seaEdges, engine));
    } catch (const std::out_of_range& missing) {
        Kelvane::getLogger("errors.log")->error("No building map {} for a settlement centre: {}", centreName,
                                                missing.what());
    }
    if (raceId.empty() || plan.race.areaBackgroundId.empty())
        return plan;
    const std::vector<std::string> areaMaps = registry.findBuildingMapsOfType(plan.race.areaBackgroundId);
    if (areaMaps.empty())
        return plan;
    // The engine is drawn from only when there is a map to choose, and the check for an empty list
    // above keeps size() - 1 from wrapping round.
    const std::string& chosen =
        areaMaps[static_cast<std::size_t>(Kelvane::randomUpTo(engine, areaMaps.size() - 1))];
    plan.areaMap = fittedToCells(registry.getBuildingMap(chosen));
    plan.areaChosen = true;
    return plan;
}

} // namespace

std::uint64_t localMapSeed(std::uint64_t worldSeed, int regionIndex)
{
    return Kelvane::mixSeeds(worldSeed, static_cast<std::uint64_t>(regionIndex));
}

void resetLocalMap()
{
    RegionMap& map = RegionMap::instance();
    // Must be read before the clearing, or the size of the level held so far would be lost and the
    // default side used instead.
    const int side = firstLevelSide();
    map.clearLevelMaps();
    map.setLevelMap(LocalMap({side, side}), {0, 0, 0});
}

LocalMapGenerator::LocalMapGenerator(std::uint64_t worldSeed, int regionIndex)
    : engine(localMapSeed(worldSeed, regionIndex))
{
    resetLocalMap();
}

void LocalMapGenerator::generate(Manager& manager, const ProceduralMapSettings& settings,
                                 const std::string& specialLocation, std::string settlementRace)
{
    // Leaves the manager as it was, although the constructor has already replaced the region map.
    if (settings.biome == 0 || settings.background.empty())
        return;
    emptyManager(manager);
    ScenarioTable table = locationTable(engine, settings.biome, !settings.river.empty(), {});
    addRandomLocations(engine, settings.biome, table);
    // A special location rules out a settlement in the preview. The race is cleared before the
    // building set is made from it further down.
    if (!specialLocation.empty()) {
        settlementRace.clear();
        table.try_emplace(specialLocation);
    }
    WorldRegion region;
    region.specialLocation = specialLocation;
    region.biome = settings.biome;
    if (!settings.river.empty())
        region.riverEdges =
            pickEdgeLetters(engine, {"we", "ns", "wn", "en", "ws", "es", "w", "s", "n", "e"});
    if (!settings.road.empty())
        region.roadEdges = pickEdgeLetters(
            engine, {"we", "ns", "wn", "en", "ws", "es", "wes", "wen", "wsn", "esn", "wens"});
    std::map<unsigned, BuildingInstance> buildings = makeRaceBuildingSet(engine, settlementRace);
    std::string seaEdges;
    // One draw decides whether there may be a coast at all, then one per side picks the letters,
    // so the result can be empty either way.
    if (Kelvane::randomBool(engine))
        for (char letter : {'n', 's', 'e', 'w'})
            if (Kelvane::randomBool(engine))
                seaEdges += letter;
    // Region 0 also means a single run, since runScenario starts over only for an index above 0.
    runScenario(manager, settings, table, 0, region, buildings, seaEdges, settlementRace, 0);
}

void LocalMapGenerator::generateRegion(Manager& manager, int regionIndex, const WorldRegion& region,
                                       const ProceduralMapSettings& settings)
{
    ScenarioTable table = locationTable(engine, settings.biome, !settings.river.empty(), region.features.names());
    // A settled region keeps to the locations from its own table and gets no random extras.
    if (region.settlementId <= 0)
        addRandomLocations(engine, settings.biome, table);
    if (!region.specialLocation.empty())
        table.try_emplace(region.specialLocation);
    std::string race;
    if (region.settlementId > 0) {
        // The race is copied out under the lock. as_const picks the read-only access that fits a
        // read lock.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        race = std::as_const(factions).getSettlement(region.settlementId).race;
    }
    std::map<unsigned, BuildingInstance> buildings;
    {
        // This block ends the lock before runScenario, which locks the same registry itself, once
        // for writing.
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        buildings = registry.getBuildingsAt(regionIndex);
    }
    const std::string seaEdges = waterEdgeLetters(RegionMap::instance().worldRegions, regionIndex);
    // runScenario writes the special location's rect into the region it is given, so it gets a
    // copy of the const input.
    WorldRegion working = region;
    runScenario(manager, settings, table, regionIndex, working, buildings, seaEdges, race, 0);
}

void LocalMapGenerator::runScenario(Manager& manager, const ProceduralMapSettings& settings, ScenarioTable& table,
                                    int regionIndex, WorldRegion& region,
                                    std::map<unsigned, BuildingInstance>& buildings, const std::string& seaEdges,
                                    const std::string& settlementRace, int depth)
{
    // Taken before the first step: the table's rects and the building map are changed along the
    // way, and a new try has to begin without those changes.
    const ScenarioTable untouchedTable = table;
    const std::map<unsigned, BuildingInstance> untouchedBuildings = buildings;
    const int lastEntityBefore = manager.entityCounter;
    const std::set<unsigned> buildingsBefore = registeredBuildings();
    RegionMap& map = RegionMap::instance();

    layGround(settings);
    const int side = firstLevelSide();
    generateHills(*this, manager, settings, table, regionIndex, seaEdges);
    scatterEntities(engine, manager, settings, side, regionIndex);
    // Joins up the surface once before water, roads and locations are laid; the pass near the end
    // covers each level again in its final state.
    connectLevelAreas(engine, manager, settings, 0, regionIndex, {}, {}, true);

    SettlementPlan plan = prepareSettlement(engine, settlementRace, regionIndex, seaEdges);
    if (!settings.river.empty() && !region.riverEdges.empty())
        placeRivers(engine, manager, settings, region.riverEdges, regionIndex);
    if (!settings.seaEntity.empty() && !seaEdges.empty())
        placeCoast(engine, manager, settings, seaEdges, regionIndex);
    // Every region draws its anchor, settled or not, so roads bend toward it alike; only a settlement
    // that finds no room is worth a line.
    const BuildingMap& anchorMap = plan.areaChosen ? plan.areaMap : plan.centreMap;
    Kelvane::GridPosition anchor = chooseSettlementAnchor(engine, settings, region.riverEdges, anchorMap, plan.race);
    // A race equal to the player's faction name counts as unsettled here, so none of the
    // settlement's buildings are placed by this run.
    const bool settles = !settlementRace.empty() && settlementRace != FactionRegistry::instance().playerFactionName;
    // Second attempt, only for a settlement: room is made when the search found none. If that
    // fails too, the anchor stays at noPosition and is passed on as such.
    if (settles && anchor == Kelvane::noPosition)
        anchor = makeRoomForSettlement(engine, manager, settings, anchorMap, plan.race, regionIndex);
    if (settles && anchor == Kelvane::noPosition)
        Kelvane::getLogger("errors.log")
            ->error("No room for the settlement map {}: its buildings stay unplaced", anchorMap.key);
    const Kelvane::GridPosition hub = findRoadHub(engine, manager, settings);
    if (!settings.road.empty() && !region.roadEdges.empty() && plan.race.road)
        placeRoads(engine, manager, settings, region.roadEdges, hub, anchor, regionIndex);

    // Stays null when the world has no regions or the index lies outside them; the rect is then
    // kept nowhere, neither in the record nor in the working region.
    WorldRegion* record = nullptr;
    if (!map.worldRegions.regions.empty() && regionIndex >= 0 &&
        regionIndex < static_cast<int>(map.worldRegions.regions.size()))
        record = &map.worldRegions.getRegion(regionIndex);
    for (auto& [name, rect] : table) {
        // The table has already been through generateHills, so an entry that has its rect by now
        // is not built a second time.
        if (!isGenerated(rect)) {
            const SpecialLocation location = LocationDatabase::instance().getSpecialLocation(name);
            checkLocationLevels(location);
            const int start = location.algorithm.startingZLevel;
            switch (static_cast<LocationKind>(location.algorithm.algorithm)) {
            case LocationKind::SimpleSpawn:
            case LocationKind::Clearing: {
                // y is drawn before x. Swapping the two lines would give other positions for the
                // same seed.
                const int y = Kelvane::randomInt(engine, kLocationMargin, side - kLocationMargin);
                const int x = Kelvane::randomInt(engine, kLocationMargin, side - kLocationMargin);
                rect = locationRectAround(engine, location, {x, y, start});
                rect = placeSimpleLocation(engine, manager, rect, location, settings, regionIndex, seaEdges, 0);
                const int levels = location.algorithm.zLevels;
                // Extra levels go one way from the start: zLevels -2 gives the offsets -1 and -2,
                // 2 gives 1 and 2, and 0 gives none. Each level starts from the rect of the one
                // before, and the last rect is the one kept.
                for (int i = 1; i <= std::abs(levels); ++i)
                    rect = placeSimpleLocation(engine, manager, rect, location, settings, regionIndex, seaEdges,
                                               levels > 0 ? i : -i);
                break;
            }
            case LocationKind::Settlement: {
                // A copy, so that nothing done to it while the location is built reaches the plan
                // used by the settlement steps below.
                RaceSettlement race = plan.race;
                const LocationRect built = buildLocationLevels(engine, manager, settings, race, location,
                                                               regionIndex, region.riverEdges, seaEdges);
                if (isGenerated(built))
                    rect = built;
                break;
            }
            case LocationKind::Dungeon:
                rect = buildDungeon(engine, manager, settings, location, regionIndex, seaEdges, start);
                break;
            default:
                break;
            }
            // Tried after each kind of location; a cavern that was made replaces the rect found so
            // far.
            const LocationRect cavern = generateDeepCavern(*this, manager, settings, location, regionIndex, seaEdges);
            if (isGenerated(cavern))
                rect = cavern;
        }
        // Outside the check above, so that a rect that was already in the table is recorded too.
        // The region's copy is the one tested below to decide on a new try.
        if (name == region.specialLocation && record != nullptr) {
            region.specialLocationRect = rect;
            record->specialLocationRect = rect;
        }
    }

    // Success takes both a new objective entity and a generated rect; lacking either starts the
    // region over.
    if (regionIndex > 0 && depth < kMaxRetryDepth && !region.specialLocation.empty() &&
        (!runMadeObjective(manager, lastEntityBefore) || !isGenerated(region.specialLocationRect))) {
        // The order matters: discardRun finds entities through the levels that resetLocalMap then
        // throws away.
        discardRun(manager, regionIndex, lastEntityBefore, buildingsBefore);
        resetLocalMap();
        table = untouchedTable;
        buildings = untouchedBuildings;
        // The engine is not reseeded, so the next try draws other numbers and can succeed where
        // this one failed, yet the same seed still leads to the same map. The nested call does the
        // remaining steps itself, hence the return.
        runScenario(manager, settings, table, regionIndex, region, buildings, seaEdges, settlementRace, depth + 1);
        return;
    }

    if (settles) {
        const bool areaWithCells = plan.areaChosen && !plan.areaMap.levels.empty();
        if (areaWithCells)
            placeAreaBackground(engine, manager, settings, plan.areaMap, plan.area, anchor, regionIndex, side, plan.race);
        // The area background has been dealt with above, so its id is taken out before the
        // remaining buildings are placed. Erasing an id that is not there does nothing.
        buildings.erase(plan.area.id);
        placeCentreBuilding(manager, settings, plan.centreMap, plan.centre, anchor, regionIndex, side, plan.race);
        placeSettlementBuildings(engine, manager, settings, buildings, plan.centreMap, anchor, plan.centre, regionIndex,
                                 plan.race, plan.area, seaEdges);
        // Placing buildings has changed which tiles belong together, so the areas are worked out
        // anew before passages are carved.
        recomputeLevelAreas(manager);
        if (areaWithCells || plan.race.insideHill)
            carvePassages(engine, manager, plan.race, buildings, plan.centre, settings, regionIndex,
                          LocationAlgorithm{});
        // An unplaced centre has no id: registering it would make a building 0.
        if (plan.centre.id != 0)
            buildings[plan.centre.id] = plan.centre;
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        registry.mergeBuildings(buildings);
    }
    // Comes after the placing because it reads the footprints, and after the centre has joined the
    // buildings that set the span of levels. Without buildings it returns at once.
    linkSettlementLevels(engine, manager, settings, plan.race, regionIndex, buildings, plan.area.footprint,
                         plan.centre.footprint);

    ResourceRules rules;
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (LocalMap* level = map.levelInSlot(slot))
            spawnRandomResources(engine, manager, *level, map.levelKey(slot), regionIndex, rules);
    // connectLevelAreas works by z and not by slot, while several slots may share a z. Slots at z
    // 0, 0 and -1 lead to two calls, one for 0 and one for -1.
    std::set<int> connected;
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (map.levelInSlot(slot) != nullptr && connected.insert(map.levelKey(slot).z).second)
            connectLevelAreas(engine, manager, settings, map.levelKey(slot).z, regionIndex, plan.race.carvables,
                              plan.race.nonCarvables, true);
    // Left until the tiles have their final layers, as the steps above still change them.
    map.computeCoveredTiles();
    // The borders between floors, as every load of the region works them out: the first visit looks as
    // the region will after a reload.
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (LocalMap* level = map.levelInSlot(slot))
            level->computeTransitions(manager);
}
