/*
 * Lays out a special location over its z-levels and returns the rectangle it takes.
 * buildLocationLevels leads: it draws one scenario for each level, then the background and centre
 * maps, and asks for an anchor. With an anchor it places the background, creates the absent
 * levels, places the buildings, links the levels and fills them with spawns and rewards. The
 * rectangle starts from the size class and is corrected as footprints become known, so the later
 * steps get its final form. One random engine runs through all the steps, so moving a draw changes
 * everything drawn after it.
 */
#include "worldgen/LocationLevels.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <stdexcept>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/character/RaceSettlement.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/AreaConnection.h"
#include "worldgen/CarvedPassages.h"
#include "worldgen/LevelMaps.h"
#include "worldgen/LevelStairs.h"
#include "worldgen/PlacementRecords.h"
#include "worldgen/ScenarioContent.h"
#include "worldgen/SettlementLayout.h"

namespace {

constexpr int kLocationEdgeGap = 5;
// Sides of the blank maps kept when a location draws no background or no centre building.
constexpr int kLocationAreaSide = 64;
constexpr int kLocationCentreSide = 5;
// Scenarios without a level of their own.
constexpr int kAnyLevel = INT_MAX;
// Group modes as makeLocationInstances reads them: 1 draws an id anew for each building, 2 takes
// each listed id once. A group with another mode makes no building.
constexpr int kOneOf = 1;
constexpr int kAllOf = 2;

// Levels are taken as square, so the ground's width stands for both sides; without a level 0 the
// constant is used.
int levelSide()
{
    const LocalMap* ground = RegionMap::instance().levelAt(0);
    return ground != nullptr ? ground->width() : LocalMap::kLevelSide;
}

// The far corner is origin plus size: a footprint at (10, 20) of 5 by 4 ends at (15, 24).
LocationRect rectOf(const BuildingMapRect& footprint)
{
    return {
        footprint.x(),   footprint.y(),   footprint.x() + footprint.width, footprint.y() + footprint.height,
        footprint.width, footprint.height};
}

// The list must hold something: with an empty one, size() - 1 wraps to a huge bound. The callers
// here check that first. The result refers into the list and lives no longer than it.
template <class T> const T& pickOne(std::mt19937_64& engine, const std::vector<T>& list)
{
    return list[static_cast<std::size_t>(Kelvane::randomUpTo(engine, list.size() - 1))];
}

// The read lock lasts only for this call; the map is returned by value, so the caller can use it
// after the lock is gone.
BuildingMap orientedOrEmpty(const std::string& id, BuildingInstance& instance, const std::string& seaEdges,
                            std::mt19937_64& engine)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    return fittedToCells(registry.orientedBuildingMap(id, instance, seaEdges, engine));
}

// A map name the registry doesn't hold counts as not standing at the edge.
bool standsAtMapEdge(const BuildingInstance& instance)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    const auto found = registry.buildingMaps.find(instance.mapName);
    return found != registry.buildingMaps.end() && found->second.atMapEdge;
}

LocationRect coverInstances(LocationRect rect, const std::map<unsigned, BuildingInstance>& instances)
{
    // A single building at the map's edge replaces the rectangle instead of widening it, so the
    // size-class area around the anchor is dropped.
    if (instances.size() == 1 && standsAtMapEdge(instances.begin()->second))
        return rectOf(instances.begin()->second.footprint);
    for (const auto& [id, instance] : instances)
        rect.include(instance);
    return rect;
}

} // namespace

// Scenarios without a level compete on equal terms with those naming the starting level. With
// levels -1, none and -2 and a start at -1, level -1 draws between the first two, while level -2
// can only get the third.
LocationScenario chooseLevelScenario(std::mt19937_64& engine, const SpecialLocation& location, int level)
{
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < location.scenarios.size(); ++i) {
        const int own = location.scenarios[i].zLevel;
        if (own == level || (own == kAnyLevel && level == location.algorithm.startingZLevel))
            candidates.push_back(i);
    }
    // back() needs an element. The empty scenario returned here has no buildings or spawns, which
    // is how buildScenarioLevels knows to leave the level out.
    if (candidates.empty())
        return LocationScenario{};
    Kelvane::shuffleList(engine, candidates);
    return location.scenarios[candidates.back()];
}

LevelScenarios buildScenarioLevels(std::mt19937_64& engine, const SpecialLocation& location)
{
    LevelScenarios table;
    const int first = location.algorithm.startingZLevel;
    const int last = location.algorithm.zLevels;
    // Both ends are visited: a start of 0 and zLevels of -2 give 0, -1, -2. With equal ends the
    // step is -1, but the loop stops after the one level before using it.
    const int step = first < last ? 1 : -1;
    for (int level = first;; level += step) {
        LocationScenario scenario = chooseLevelScenario(engine, location, level);
        if (!scenario.buildingMaps.empty() || !scenario.spawns.empty())
            table.emplace(level, std::move(scenario));
        if (level == last)
            break;
    }
    return table;
}

// The counter moves on once for each group and once for each building, so keys have gaps and 0 is
// not given out. A first group of two buildings gets 1 and 2, and the next group starts at 4.
std::map<unsigned, BuildingInstance> makeLocationInstances(std::mt19937_64& engine,
                                                           const LevelScenarios& table)
{
    std::map<unsigned, BuildingInstance> instances;
    unsigned counter = 0;
    const auto makeOne = [&](const std::string& mapName, int level) {
        BuildingInstance& instance = instances[counter];
        instance.mapName = mapName;
        instance.position.z = level;
        ++counter;
    };
    for (const auto& [level, scenario] : table)
        for (const MapPlacement& group : scenario.buildingMaps) {
            ++counter;
            if (group.mode == kOneOf && !group.ids.empty()) {
                // A maximum below the minimum gives no buildings rather than a reversed range for
                // the draw. Ids are drawn independently, so one may come up several times.
                const int count = group.countMax >= group.countMin
                                      ? Kelvane::randomInt(engine, group.countMin, group.countMax)
                                      : 0;
                for (int k = 0; k < count; ++k)
                    makeOne(pickOne(engine, group.ids), level);
            } else if (group.mode == kAllOf) {
                for (const std::string& id : group.ids)
                    makeOne(id, level);
            }
        }
    return instances;
}

void createScenarioLevels(Manager& manager, const ProceduralMapSettings& settings, int regionIndex,
                          const LevelScenarios& table)
{
    RegionMap& map = RegionMap::instance();
    const int side = levelSide();
    for (const auto& [level, scenario] : table) {
        // A level that already has a map keeps it, so the tiles on it survive; level 0 is left
        // alone as the ground.
        if (level == 0 || map.levelAt(level) != nullptr)
            continue;
        if (level < 0) {
            createLevelMap(manager, settings, level, regionIndex);
        } else {
            // levelLock is taken only around this direct change of the level table; the branch for
            // lower levels calls createLevelMap without holding it.
            std::lock_guard<std::mutex> guard(map.levelLock);
            map.setLevelMap(LocalMap({side, side}), {0, 0, level});
        }
    }
}

// race is changed in place, and its new stairs, road, hill and carve values stay with the caller
// even when no room is found. settings stays untouched, because the road is cleared in a copy.
LocationRect buildLocationLevels(std::mt19937_64& engine, Manager& manager,
                                 const ProceduralMapSettings& settings, RaceSettlement& race,
                                 const SpecialLocation& location, int regionIndex,
                                 const std::string& riverEdges, const std::string& seaEdges)
{
    const LevelScenarios table = buildScenarioLevels(engine, location);
    const auto starting = table.find(location.algorithm.startingZLevel);
    // The starting scenario supplies the background, centre and environment, so scenarios on other
    // levels alone build nothing.
    if (starting == table.end())
        return {};
    ProceduralMapSettings working = settings;
    const LocationScenario& first = starting->second;
    race.stairsDown = location.algorithm.stairsDown;
    race.stairsUp = location.algorithm.stairsUp;
    if (!location.algorithm.roadIndex.empty()) {
        race.road = false;
        working.road.clear();
    }
    // These two flags move one way only: a scenario can turn insideHill on and carve off, but a
    // race that already has them so keeps them.
    if (first.environment.insideHill)
        race.insideHill = true;
    if (!first.environment.carve)
        race.carve = false;

    BuildingInstance area;
    BuildingInstance centre;
    BuildingMap areaMap(kLocationAreaSide, kLocationAreaSide);
    BuildingMap centreMap(kLocationCentreSide, kLocationCentreSide);
    const bool hasArea = first.areaBackground.countMax > 0 && !first.areaBackground.ids.empty();
    if (hasArea)
        areaMap = orientedOrEmpty(pickOne(engine, first.areaBackground.ids), area, seaEdges, engine);
    // The centre map must be settled before the anchor is chosen, since the choice takes it as
    // input. Without a centre building the blank 5 by 5 map is used.
    if (!first.centerMaps.empty())
        centreMap = orientedOrEmpty(pickOne(engine, first.centerMaps), centre, seaEdges, engine);

    Kelvane::GridPosition anchor = chooseSettlementAnchor(engine, working, riverEdges, centreMap, race);
    // Nothing of the location may stand at no place at all.
    if (anchor == Kelvane::noPosition) {
        Kelvane::getLogger("errors.log")->error("No room for the location {}: nothing of it is placed", location.name);
        return {};
    }
    LocationRect rect = locationRectAround(engine, location, anchor);
    const int side = levelSide();
    if (hasArea) {
        placeAreaBackground(engine, manager, working, areaMap, area, anchor, regionIndex, side, race);
        // A background with a map name sets the rectangle to its own footprint in place of the
        // size-class one, and turns carving off.
        if (!area.mapName.empty()) {
            rect = rectOf(area.footprint);
            race.carve = false;
        }
    }
    // The levels must exist before the buildings are placed, because each instance already carries
    // the z of its scenario's level.
    createScenarioLevels(manager, working, regionIndex, table);
    std::map<unsigned, BuildingInstance> instances = makeLocationInstances(engine, table);
    placeCentreBuilding(manager, working, centreMap, centre, anchor, regionIndex, side, race);
    placeSettlementBuildings(engine, manager, working, instances, centreMap, anchor, centre, regionIndex,
                             race, area, seaEdges);
    // This reads the footprints, so it has to follow the placement and come before the links and
    // spawns that use the rectangle.
    rect = coverInstances(rect, instances);
    linkLocationLevels(engine, manager, working, location, regionIndex, instances, rect);
    if (first.areaBackground.countMax > 0 || race.insideHill)
        carvePassages(engine, manager, race, instances, centre, working, regionIndex, first.environment);
    RegionMap& map = RegionMap::instance();
    // People and rewards come last, when buildings, links and passages are in. A level still
    // without a map is passed over, and each level's areas are connected before anything spawns
    // there.
    for (const auto& [level, scenario] : table) {
        if (map.levelAt(level) == nullptr)
            continue;
        connectLevelAreas(engine, manager, working, level, regionIndex, location.algorithm.carvables, {},
                          true);
        for (const LocationSpawn& spawn : scenario.spawns)
            placeSpawn(engine, spawn, manager, rect, level, working, regionIndex, location, scenario);
        for (const LocationReward& reward : scenario.rewards)
            placeReward(engine, reward, manager, working, rect, level, regionIndex);
    }
    return rect;
}

LocationRect locationRectAround(std::mt19937_64& engine, const SpecialLocation& location,
                                const Kelvane::GridPosition& centre)
{
    const auto [width, height] = locationSizeForClass(engine, location.algorithm.size);
    const int side = levelSide();
    // Five tiles clear of the low edges first; only then of the high ones.
    const auto keepOff = [side](int low, int extent) {
        // On a side of 100 with an extent of 20, a low of 2 becomes 5, and a low of 78 becomes 75,
        // because 78 + 20 passes 95.
        if (low < kLocationEdgeGap)
            return kLocationEdgeGap;
        if (low + extent > side - kLocationEdgeGap)
            return side - kLocationEdgeGap - extent;
        return low;
    };
    LocationRect rect;
    rect.width = width;
    rect.height = height;
    // Half the size is taken off to centre the rectangle: a width of 20 around x 50 runs from 40
    // to 60.
    rect.x0 = keepOff(centre.x - width / 2, width);
    rect.y0 = keepOff(centre.y - height / 2, height);
    rect.x1 = rect.x0 + width;
    rect.y1 = rect.y0 + height;
    return rect;
}

void checkLocationLevels(const SpecialLocation& location)
{
    if (location.scenarios.empty())
        return;
    // The first scenario speaks for all of them; the return above makes front() valid. A message
    // is logged only when it and the algorithm disagree about having levels.
    const bool scenarioHasLevel = location.scenarios.front().zLevel != kAnyLevel;
    const int levels = location.algorithm.zLevels;
    if (levels != 0 && !scenarioHasLevel)
        Kelvane::getLogger("errors.log")
            ->warn(
                "Special Location {} has z-levels defined in algorithm, but scenario doesn't define which "
                "should "
                "spawn on each z-level, which means random scenario may be repeated on all spawned z-levels.",
                location.name);
    else if (levels == 0 && scenarioHasLevel)
        Kelvane::getLogger("errors.log")
            ->warn("Special Location {} has z-levels on scenarios, but not in algorithm. Add 'z_levels' "
                   "property "
                   "under 'algorithm' with a positive number going up or negative going down to generate "
                   "scenarios on other z-levels.",
                   location.name);
}
