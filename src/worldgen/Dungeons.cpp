#include "worldgen/Dungeons.h"

#include <algorithm>
#include <set>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/locations/SpecialLocation.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/GenerationTiles.h"
#include "worldgen/LevelMaps.h"
#include "worldgen/ScenarioContent.h"

namespace {

constexpr int kDungeonEdgeMargin = 10;

bool dungeonLiveTop(Manager& manager, const LayerStack& stack)
{
    return !stack.empty() && stack.back().entityId != 0 && manager.entities.contains(stack.back().entityId);
}

bool nextToFloor(const CellGrid& grid, int i, int j)
{
    const int rows = static_cast<int>(grid.size());
    const int cols = rows > 0 ? static_cast<int>(grid.front().size()) : 0;
    for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
            const int ni = i + di;
            const int nj = j + dj;
            if ((di != 0 || dj != 0) && ni >= 0 && nj >= 0 && ni < rows && nj < cols &&
                grid[static_cast<std::size_t>(ni)][static_cast<std::size_t>(nj)] == 0)
                return true;
        }
    return false;
}

void reportMissingScenarios(const SpecialLocation& location)
{
    // Once per location: the generator retries a region, and one line says it all.
    static std::set<std::string> reported;
    if (reported.insert(location.id).second)
        Kelvane::getLogger("errors.log")->error("Dungeon {} has no scenario and is not built.", location.name);
}

} // namespace

void placeDungeonDoors(Manager& manager, int regionIndex, int z, const CellList& doors, std::pair<int, int> offset,
                       const LocationScenario& scenario)
{
    const std::string& door = scenario.environment.door;
    if (door.empty())
        return;
    LocalMap* level = RegionMap::instance().levelAt(z);
    for (const auto& [dx, dy] : doors) {
        const Kelvane::GridPosition at{offset.first + dx, offset.second + dy, z};
        // A door off the level would live on with no tile to stand on.
        if (level == nullptr || !level->isInside(at))
            continue;
        if (const auto layer = makeNamedLayer(manager, door, at, regionIndex))
            level->pushLayer(*layer, at);
    }
}

Kelvane::GridPosition placeDungeonStairs(Manager& manager, const ProceduralMapSettings& settings,
                                         const SpecialLocation& location, const LocationScenario& scenario,
                                         int regionIndex, int z, std::vector<Kelvane::GridPosition>& floor)
{
    RegionMap& map = RegionMap::instance();
    const LocationAlgorithm& environment = scenario.environment;
    const LocationAlgorithmParameters& parameters = location.algorithm;
    const std::string& lower = environment.stairsUp.empty() ? parameters.stairsUp : environment.stairsUp;
    const bool toSurface = z + 1 == 0;
    std::string upper = toSurface ? environment.entryLevelEntrance : environment.stairsDown;
    if (upper.empty())
        upper = toSurface ? parameters.entryLevelEntrance : parameters.stairsDown;
    LocalMap* level = map.levelAt(z);
    LocalMap* above = map.levelAt(z + 1);
    while (!floor.empty() && level != nullptr && above != nullptr) {
        const Kelvane::GridPosition at = floor.back();
        const Kelvane::GridPosition top{at.x, at.y, z + 1};
        if (level->isInside(at) && above->isInside(top) && !dungeonLiveTop(manager, level->stackAt(at)) &&
            !dungeonLiveTop(manager, above->stackAt(top)) &&
            (above->stackAt(top).empty() || above->stackAt(top).back().name != settings.road)) {
            if (const auto stairs = makeNamedLayer(manager, lower, at, regionIndex))
                level->pushLayer(*stairs, at);
            if (const auto end = makeNamedLayer(manager, upper, top, regionIndex))
                above->pushLayer(*end, top);
            return top;
        }
        floor.pop_back();
    }
    return Kelvane::noPosition;
}

LocationRect buildDungeon(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                          const SpecialLocation& location, int regionIndex, const std::string& seaEdges, int z)
{
    if (location.scenarios.empty()) {
        reportMissingScenarios(location);
        return {};
    }
    RegionMap& map = RegionMap::instance();
    const LocalMap* ground = map.levelAt(0);
    const int width = ground != nullptr ? ground->width() : 0;
    const int height = ground != nullptr ? ground->height() : 0;
    if (map.levelAt(z) == nullptr)
        createLevelMap(manager, settings, z, regionIndex);

    CaveGenerator dungeon(engine);
    const CellGrid grid = dungeon.generateDungeon(location.algorithm);
    const int rows = dungeon.rows();
    const int cols = dungeon.cols();
    const int m = std::max(0, width - rows - 2 * kDungeonEdgeMargin);
    const int k = std::max(0, height - cols - 2 * kDungeonEdgeMargin);
    const int ox = Kelvane::randomInt(engine, m / 3, 2 * m / 3) + kDungeonEdgeMargin;
    const int oy = Kelvane::randomInt(engine, k / 3, 2 * k / 3) + kDungeonEdgeMargin;
    const auto pick = static_cast<std::size_t>(Kelvane::randomUpTo(engine, location.scenarios.size() - 1));
    const LocationScenario& scenario = location.scenarios[pick];
    const LocationAlgorithm& environment = scenario.environment;

    LocalMap* level = map.levelAt(z);
    EntityDatabase& entities = EntityDatabase::instance();
    std::vector<Kelvane::GridPosition> floor;
    int xMin = 1000;
    int xMax = -1;
    int yMin = 1000;
    int yMax = -1;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const bool isFloor = grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] == 0;
            if (isFloor) {
                xMin = std::min(xMin, i);
                xMax = std::max(xMax, i);
                yMin = std::min(yMin, j);
                yMax = std::max(yMax, j);
            }
            const Kelvane::GridPosition at{ox + i, oy + j, z};
            if (at.x <= 0 || at.y <= 0 || at.x >= width - 1 || at.y >= height - 1 || !level->isInside(at) ||
                level->stackAt(at).empty())
                continue;
            if (isFloor) {
                if (environment.background.empty()) {
                    removeEntitiesDestroying(manager, *level, at);
                } else {
                    clearTileDestroying(manager, *level, at);
                    if (entities.isLayerDefinition(environment.background))
                        map.insertGroundLayer(entities.makeTileEntry(environment.background), at);
                    else if (const auto layer = makeNamedLayer(manager, environment.background, at, regionIndex))
                        map.insertGroundLayer(*layer, at);
                }
                floor.push_back(at);
            } else if (!environment.wall.empty() && nextToFloor(grid, i, j)) {
                removeEntitiesDestroying(manager, *level, at);
                if (const auto wall = makeNamedLayer(manager, environment.wall, at, regionIndex))
                    level->pushLayer(*wall, at);
            }
        }
    placeDungeonDoors(manager, regionIndex, z, dungeon.doors, {ox, oy}, scenario);
    Kelvane::shuffleList(engine, floor);
    if (z < 0)
        placeDungeonStairs(manager, settings, location, scenario, regionIndex, z, floor);
    // No floor at all: the all-zero rectangle, which the generator reads as not made and retries.
    if (xMax < 0)
        return {};
    LocationRect rect{xMin + ox, yMin + oy, xMax + ox, yMax + oy, xMax - xMin, yMax - yMin};
    placeScenarioContent(engine, rect, location, scenario, manager, settings, z, regionIndex, seaEdges);
    return rect;
}
