#include "worldgen/HillsAndCaverns.h"

#include <algorithm>
#include <array>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/locations/SpecialLocation.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/AreaConnection.h"
#include "worldgen/CaveGenerator.h"
#include "worldgen/GenerationTiles.h"
#include "worldgen/LevelMaps.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/ScenarioBuildings.h"
#include "worldgen/ScenarioContent.h"

namespace {

using HillRange = std::pair<int, int>;
using HillTiles = std::vector<Kelvane::GridPosition>;

constexpr HillRange kEmptyHillRange{10000, -1};
constexpr int kCavernRegenerations = 10;
constexpr int kDeepCavernMargin = 10;
constexpr int kTunnelSearchLimit = 10000;
constexpr int kTunnelReach = 20;
constexpr int kTunnelLength = 100;
constexpr int kTunnelMaxRadius = 2;

bool topNamed(const LayerStack& stack, const std::string& name)
{
    return !stack.empty() && stack.back().name == name;
}

bool bottomNamed(const LayerStack& stack, const std::string& name)
{
    return !stack.empty() && stack.front().name == name;
}

int hillSide()
{
    const LocalMap* first = RegionMap::instance().levelInSlot(0);
    return first != nullptr ? first->width() : LocalMap::kLevelSide;
}

void ensureLevel(Manager& manager, const ProceduralMapSettings& settings, int z, int regionIndex)
{
    if (RegionMap::instance().levelAt(z) == nullptr)
        createLevelMap(manager, settings, z, regionIndex);
}

void widen(HillRange& range, int value)
{
    range.first = std::min(range.first, value);
    range.second = std::max(range.second, value);
}

// Layers that bar the way go, with their entities.
void clearBlocking(Manager& manager, LocalMap& level, const Kelvane::GridPosition& at)
{
    std::vector<int> doomed;
    std::vector<std::string> terrain;
    for (const TileLayer& layer : level.stackAt(at))
        if (layer.blocksMovement) {
            if (layer.entityId != 0)
                doomed.push_back(layer.entityId);
            else
                terrain.push_back(layer.name);
        }
    for (int entity : doomed)
        removeEntityDestroying(manager, level, entity, at);
    for (const std::string& name : terrain)
        level.removeLayersByName(name, at);
}

bool growHill(LocalMapGenerator& generator, Manager& manager, const ProceduralMapSettings& settings,
              HillTiles& slopeCandidates, HillRange& xRange, HillRange& yRange, int regionIndex)
{
    std::mt19937_64& engine = generator.engine;
    const int side = hillSide();
    const int slopes = Kelvane::randomInt(engine, settings.slope_amount.first, settings.slope_amount.second);
    const int y = Kelvane::randomInt(engine, 0, side - 1);
    const int x = Kelvane::randomInt(engine, 0, side - 1);
    const Kelvane::GridPosition start{x, y, 0};
    if (!raiseHillTile(manager, settings, start, side, regionIndex))
        return false;
    HillTiles hill{start};
    int remaining = Kelvane::randomInt(engine, settings.hill_size.first, settings.hill_size.second);
    xRange = kEmptyHillRange;
    yRange = kEmptyHillRange;
    static constexpr std::array<glm::ivec2, 4> kHillSteps{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};
    while (remaining > 0) {
        Kelvane::shuffleList(engine, hill);
        Kelvane::GridPosition current = hill.back();
        bool grew = false;
        for (const glm::ivec2& step : kHillSteps) {
            const Kelvane::GridPosition next{current.x + step.x, current.y + step.y, current.z};
            if (!raiseHillTile(manager, settings, next, side, regionIndex))
                continue;
            grew = true;
            if (remaining < slopes)
                slopeCandidates.push_back(next);
            hill.push_back(next);
            current = next;
            widen(xRange, next.x);
            widen(yRange, next.y);
            if (remaining == 1)
                return true;
            --remaining;
        }
        if (grew)
            continue;
        hill.pop_back();
        if (hill.empty())
            break;
        --remaining;
    }
    return true;
}

void placeHillSlopes(Manager& manager, const ProceduralMapSettings& settings, const HillTiles& candidates,
                     int regionIndex)
{
    if (settings.hill_slope_up.empty() || settings.hill_slope_down.empty())
        return;
    RegionMap& map = RegionMap::instance();
    static constexpr std::array<glm::ivec2, 8> kSlopeSteps{
        {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};
    for (const Kelvane::GridPosition& candidate : candidates) {
        if (!map.isBlocked(manager, candidate, false, true))
            continue;
        for (const glm::ivec2& step : kSlopeSteps) {
            const Kelvane::GridPosition at{candidate.x + step.x, candidate.y + step.y, candidate.z};
            LocalMap* level = map.levelAt(at.z);
            if (level == nullptr || !level->isInside(at) || !level->canEnter(manager, at, false, true) ||
                !bottomNamed(level->stackAt(at), settings.background))
                continue;
            removeEntitiesDestroying(manager, *level, at);
            if (const auto up = makeNamedLayer(manager, settings.hill_slope_up, at, regionIndex))
                level->pushLayer(*up, at);
            const Kelvane::GridPosition top{at.x, at.y, at.z + 1};
            if (LocalMap* above = map.levelAt(top.z); above != nullptr && above->isInside(top)) {
                if (above->stackAt(top).empty())
                    map.insertGroundLayer(EntityDatabase::instance().makeTileEntry(settings.background), top);
                removeEntitiesDestroying(manager, *above, top);
                if (const auto down = makeNamedLayer(manager, settings.hill_slope_down, top, regionIndex))
                    above->pushLayer(*down, top);
            }
            break;
        }
    }
}

bool hasFloor(const CellGrid& grid)
{
    return std::any_of(grid.begin(), grid.end(),
                       [](const auto& column) { return std::find(column.begin(), column.end(), 0) != column.end(); });
}

bool liveTop(Manager& manager, const LayerStack& stack)
{
    return !stack.empty() && stack.back().entityId != 0 && manager.entities.contains(stack.back().entityId);
}

void refreshLevels(Manager& manager)
{
    RegionMap& map = RegionMap::instance();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (LocalMap* level = map.levelInSlot(slot)) {
            level->changed = true;
            level->computeAreas(manager);
        }
}

// A ground cavern must be walkable from the map's north edge: when no path reaches it, a short
// tunnel is dug towards it from the nearest ground that can be reached.
void digEdgeTunnel(std::mt19937_64& engine, Manager& manager, const std::string& wallName, const HillTiles& carved,
                   const ProceduralMapSettings& settings, int side)
{
    RegionMap& map = RegionMap::instance();
    Kelvane::GridPosition entrance = Kelvane::noPosition;
    for (int x = 0; x < side; ++x)
        if (!map.isBlocked(manager, {x, 0, 0}, false, true))
            entrance = {x, 0, 0};
    if (entrance == Kelvane::noPosition || carved.empty())
        return;
    const Kelvane::GridPosition target = carved.back();
    const auto reaches = [&](const Kelvane::GridPosition& goal) {
        const std::vector<Kelvane::GridPosition> path =
            map.findPath(manager, entrance, goal, kTunnelSearchLimit, false, true, octileDistance, false);
        return !path.empty() && path.front() == goal;
    };
    if (reaches(target))
        return;
    for (const Kelvane::GridPosition& from : Kelvane::discPositions(target, kTunnelReach)) {
        const LocalMap* level = map.levelAt(from.z);
        if (level == nullptr || !level->isInside(from) || map.isBlocked(manager, from, false, true))
            continue;
        const LayerStack& stack = level->stackAt(from);
        if (stack.empty() || std::find(carved.begin(), carved.end(), from) != carved.end() ||
            !bottomNamed(stack, settings.background) || !reaches(from))
            continue;
        for (const Kelvane::GridPosition& step : Kelvane::linePositions(from, target, kTunnelLength)) {
            const int radius = Kelvane::randomInt(engine, 0, kTunnelMaxRadius);
            for (const Kelvane::GridPosition& cell : Kelvane::discPositions(step, radius)) {
                LocalMap* cellLevel = map.levelAt(cell.z);
                if (cellLevel != nullptr && cellLevel->isInside(cell) && topNamed(cellLevel->stackAt(cell), wallName))
                    removeEntitiesDestroying(manager, *cellLevel, cell);
            }
        }
        return;
    }
}

// A building over the cavern's mouth on the surface; the tiles under its enterable ground are where the
// stairs may come up. Those not on plain ground or water are preferred, unless the map stands at the
// map's edge.
HillTiles entranceBuildingCandidates(std::mt19937_64& engine, Manager& manager, const SpecialLocation& location,
                                     const ProceduralMapSettings& settings, const LocationRect& rect, int regionIndex,
                                     const std::string& seaEdges, int z)
{
    HillTiles all;
    const std::string& type = location.algorithm.buildingOnEntrance;
    if (z != -1 || type.empty())
        return all;
    const BuildingRegistry& registry = BuildingRegistry::instance();
    const std::vector<std::string> maps = registry.findBuildingMapsOfType(type);
    if (maps.empty())
        return all;
    const std::string& chosen = maps[static_cast<std::size_t>(Kelvane::randomUpTo(engine, maps.size() - 1))];
    const BuildingInstance placed = placeBuildingMap(engine, chosen, manager, rect, 0, settings, regionIndex, seaEdges,
                                                     static_cast<int>(ScenarioPlacement::Anywhere));
    const LocalMap* ground = RegionMap::instance().levelAt(0);
    if (ground == nullptr)
        return all;
    HillTiles covered;
    const BuildingMapRect& area = placed.footprint;
    for (int x = area.x(); x < area.x() + area.width; ++x)
        for (int y = area.y(); y < area.y() + area.height; ++y) {
            const Kelvane::GridPosition at{x, y, 0};
            if (!ground->isInside(at) || ground->stackAt(at).empty() || !ground->canEnter(manager, at, false, true))
                continue;
            all.push_back({x, y, -1});
            const std::string& top = ground->stackAt(at).back().name;
            if (top != settings.background && top != settings.river && top != settings.seaEntity)
                covered.push_back({x, y, -1});
        }
    if (registry.hasBuildingMap(chosen) && registry.getBuildingMap(chosen).atMapEdge)
        covered.clear();
    return covered.empty() ? all : covered;
}

} // namespace

bool raiseHillTile(Manager& manager, const ProceduralMapSettings& settings, const Kelvane::GridPosition& at,
                   int side, int regionIndex)
{
    RegionMap& map = RegionMap::instance();
    if (at.x < 0 || at.y < 0 || at.x >= side || at.y >= side || map.levelAt(at.z) == nullptr)
        return false;
    if (!topNamed(map.levelAt(at.z)->stackAt(at), settings.background))
        return false;
    if (map.levelAt(at.z + 1) == nullptr) {
        std::lock_guard<std::mutex> guard(map.levelLock);
        map.setLevelMap(LocalMap({side, side}), {0, 0, at.z + 1});
    }
    LocalMap& level = *map.levelAt(at.z);
    EntityDatabase& entities = EntityDatabase::instance();
    if (!settings.underground_background.empty()) {
        clearTileDestroying(manager, level, at);
        map.insertGroundLayer(entities.makeTileEntry(settings.underground_background), at);
    } else {
        removeEntitiesDestroying(manager, level, at);
    }
    if (const auto wall = makeNamedLayer(manager, settings.hill_wall, at, regionIndex))
        level.pushLayer(*wall, at);
    // The hill's top is walkable ground one level up.
    const Kelvane::GridPosition top{at.x, at.y, at.z + 1};
    LocalMap& above = *map.levelAt(at.z + 1);
    if (above.isInside(top)) {
        clearTileDestroying(manager, above, top);
        map.insertGroundLayer(entities.makeTileEntry(settings.background), top);
    }
    return true;
}

bool placeCavernStairs(Manager& manager, const SpecialLocation& location, const ProceduralMapSettings& settings,
                       const Kelvane::GridPosition& position, bool forced, int regionIndex)
{
    const LocationAlgorithmParameters& parameters = location.algorithm;
    if (parameters.stairsUp.empty() || parameters.stairsDown.empty())
        return false;
    RegionMap& map = RegionMap::instance();
    LocalMap* level = map.levelAt(position.z);
    if (level == nullptr || !level->isInside(position))
        return false;
    const Kelvane::GridPosition top{position.x, position.y, position.z + 1};
    LocalMap* above = map.levelAt(top.z);
    if (!forced) {
        if (liveTop(manager, level->stackAt(position)))
            return false;
        if (above != nullptr && above->isInside(top)) {
            const LayerStack& upper = above->stackAt(top);
            if (liveTop(manager, upper) || topNamed(upper, settings.river) || topNamed(upper, settings.seaEntity))
                return false;
        }
    }
    if (!level->canEnter(manager, position, false, true))
        clearBlocking(manager, *level, position);
    if (const auto stairs = makeNamedLayer(manager, parameters.stairsUp, position, regionIndex))
        level->pushLayer(*stairs, position);
    if (above == nullptr || !above->isInside(top))
        return true;
    if (!above->canEnter(manager, top, false, true))
        clearBlocking(manager, *above, top);
    const bool plainStairs =
        (top.z != 0 && !parameters.stairsDown.empty()) || parameters.entryLevelEntrance.empty();
    const std::string& upperEnd = plainStairs ? parameters.stairsDown : parameters.entryLevelEntrance;
    if (const auto end = makeNamedLayer(manager, upperEnd, top, regionIndex))
        above->pushLayer(*end, top);
    return true;
}

LocationRect carveCavern(LocalMapGenerator& generator, Manager& manager, const SpecialLocation& location,
                         const ProceduralMapSettings& settings, std::pair<int, int> xRange, std::pair<int, int> yRange,
                         int regionIndex, const std::string& wallName, const std::string& seaEdges, int z)
{
    std::mt19937_64& engine = generator.engine;
    CaveGenerator cave(engine);
    cave.generateCave(location.algorithm);
    for (int i = 0; i < kCavernRegenerations && !hasFloor(cave.grid); ++i)
        cave.generateCave(location.algorithm);
    const int rows = cave.rows();
    const int cols = cave.cols();
    const int m = std::max(0, (xRange.second - xRange.first) - rows);
    const int k = std::max(0, (yRange.second - yRange.first) - cols);
    const int ox = xRange.first + Kelvane::randomInt(engine, m / 3, 2 * m / 3);
    const int oy = yRange.first + Kelvane::randomInt(engine, k / 3, 2 * k / 3);
    LocationRect rect{ox, oy, ox + rows, oy + cols, rows, cols};

    RegionMap& map = RegionMap::instance();
    const LocalMap* ground = map.levelAt(0);
    const int width = ground != nullptr ? ground->width() : 0;
    const int height = ground != nullptr ? ground->height() : 0;
    LocalMap* level = map.levelAt(z);
    HillTiles carved;
    for (int i = 0; i < rows && level != nullptr; ++i)
        for (int j = 0; j < cols; ++j) {
            const Kelvane::GridPosition at{ox + i, oy + j, z};
            if (at.x <= 0 || at.y <= 0 || at.x >= width - 1 || at.y >= height - 1 || !level->isInside(at) ||
                cave.grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0)
                continue;
            if (topNamed(level->stackAt(at), wallName)) {
                removeEntitiesDestroying(manager, *level, at);
                carved.push_back(at);
            }
        }
    generator.grid = std::move(cave.grid);
    generator.rooms = std::move(cave.rooms);
    if (carved.empty()) {
        Kelvane::getLogger("errors.log")
            ->error("Unable to create cavern, no valid tiles found. Check if biome has underground wall and "
                    "background set up.");
        return {};
    }

    const HillTiles entrance =
        entranceBuildingCandidates(engine, manager, location, settings, rect, regionIndex, seaEdges, z);
    carved.insert(carved.end(), entrance.begin(), entrance.end());
    Kelvane::shuffleList(engine, carved);
    const auto joinAround = [&](const Kelvane::GridPosition& stairs) {
        connectLevelAreas(engine, manager, settings, stairs.z, regionIndex, {}, {}, true);
        connectLevelAreas(engine, manager, settings, stairs.z + 1, regionIndex, {}, {}, true);
    };
    if (z < 0) {
        HillTiles candidates = carved;
        bool placed = false;
        while (!candidates.empty() && !placed) {
            placed = placeCavernStairs(manager, location, settings, candidates.back(), false, regionIndex);
            if (placed)
                joinAround(candidates.back());
            else
                candidates.pop_back();
        }
        if (!placed) {
            HillTiles forced = entrance;
            Kelvane::shuffleList(engine, forced);
            if (!forced.empty()) {
                placeCavernStairs(manager, location, settings, forced.back(), true, regionIndex);
                joinAround(forced.back());
            }
        }
    } else if (z == 0) {
        connectLevelAreas(engine, manager, settings, 0, regionIndex, {}, {}, true);
    }
    refreshLevels(manager);
    if (z == 0)
        digEdgeTunnel(engine, manager, wallName, carved, settings, width);
    // Buildings inside the cavern do not widen what the cavern reports.
    if (!location.scenarios.empty()) {
        LocationRect area = rect;
        placeLocationContent(engine, area, location, manager, settings, z, regionIndex, seaEdges);
    }
    return rect;
}

void generateHills(LocalMapGenerator& generator, Manager& manager, const ProceduralMapSettings& settings,
                   ScenarioTable& table, int regionIndex, const std::string& seaEdges)
{
    if (settings.hill_wall.empty() || settings.hill_size.second <= 0 ||
        settings.hill_amount.second < settings.hill_amount.first)
        return;
    int hills = Kelvane::randomInt(generator.engine, settings.hill_amount.first, settings.hill_amount.second);
    LocationDatabase& locations = LocationDatabase::instance();
    const auto groundCavern = [&](const std::string& name) {
        const SpecialLocation location = locations.getSpecialLocation(name);
        return location.algorithm.algorithm == static_cast<int>(LocationKind::Cavern) &&
               location.algorithm.startingZLevel == 0;
    };
    std::vector<std::string> caverns;
    for (const auto& [name, rect] : table)
        if (groundCavern(name))
            caverns.push_back(name);
    hills = std::max(hills, static_cast<int>(caverns.size()));

    HillTiles slopeCandidates;
    for (int i = 0; i < hills; ++i) {
        HillRange xRange = kEmptyHillRange;
        HillRange yRange = kEmptyHillRange;
        if (!growHill(generator, manager, settings, slopeCandidates, xRange, yRange, regionIndex) || caverns.empty())
            continue;
        const std::string name = caverns.back();
        caverns.pop_back();
        const SpecialLocation location = locations.getSpecialLocation(name);
        if (location.algorithm.algorithm != static_cast<int>(LocationKind::Cavern) ||
            location.algorithm.startingZLevel != 0)
            continue;
        table[name] = carveCavern(generator, manager, location, settings, xRange, yRange, regionIndex,
                                  settings.hill_wall, seaEdges, 0);
        for (int z = -1; z >= location.algorithm.zLevels; --z) {
            ensureLevel(manager, settings, z, regionIndex);
            carveCavern(generator, manager, location, settings, xRange, yRange, regionIndex,
                        settings.underground_wall, seaEdges, z);
        }
    }
    generator.grid.clear();
    generator.rooms.clear();
    placeHillSlopes(manager, settings, slopeCandidates, regionIndex);
}

LocationRect generateDeepCavern(LocalMapGenerator& generator, Manager& manager, const ProceduralMapSettings& settings,
                                const SpecialLocation& location, int regionIndex, const std::string& seaEdges)
{
    const LocationAlgorithmParameters& parameters = location.algorithm;
    const int start = parameters.startingZLevel;
    if (parameters.algorithm != static_cast<int>(LocationKind::Cavern) || start >= 0)
        return {};
    ensureLevel(manager, settings, start, regionIndex);
    const LocalMap* ground = RegionMap::instance().levelAt(0);
    const int width = ground != nullptr ? ground->width() : 0;
    const int height = ground != nullptr ? ground->height() : 0;
    const LocationRect rect =
        carveCavern(generator, manager, location, settings, {kDeepCavernMargin, width - kDeepCavernMargin},
                    {kDeepCavernMargin, height - kDeepCavernMargin}, regionIndex, settings.underground_wall, seaEdges,
                    start);
    for (int z = start - 1; z >= start + parameters.zLevels; --z) {
        ensureLevel(manager, settings, z, regionIndex);
        carveCavern(generator, manager, location, settings, {rect.x0, rect.x1}, {rect.y0, rect.y1}, regionIndex,
                    settings.underground_wall, seaEdges, z);
    }
    generator.grid.clear();
    generator.rooms.clear();
    return rect;
}
