/*
 * Fills a special location's area with the content of one scenario. placeSimpleLocation clears the
 * ground where needed and hands over to placeLocationContent, which picks a scenario for the
 * level; placeScenarioContent then sets the buildings, connects the level, and places spawns and
 * rewards in that order. Tiles are chosen by spawnCandidates or filterSpawnPositions, which share
 * the test in fitsSpawn, and spawnAt puts the entity on the map. The steps share the RegionMap and
 * one random engine, so each sees the tiles earlier ones changed, and adding or moving a draw
 * changes everything generated after it.
 */
#include "worldgen/ScenarioContent.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Craftable.h"
#include "components/LocationObjective.h"
#include "components/MapConnector.h"
#include "components/Openable.h"
#include "components/Value.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/locations/SpecialLocation.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/AreaConnection.h"
#include "worldgen/GenerationTiles.h"
#include "worldgen/ScenarioBuildings.h"

namespace {

using SpawnPositions = std::vector<Kelvane::GridPosition>;

// The numbers are those stored in a spawn's placement, which placeSpawn casts to this type, so
// they must not be renumbered. A value outside the list matches no case there and places nothing.
enum class SpawnKind {
    Default = 0,
    RandomSpread = 1,
    RandomSpreadKeepClose = 2,
    Ring = 3,
    FullCircle = 4,
    NearWall = 5,
};

bool spawnNamed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether an entry with this chance is placed: a draw not above it.
bool drawPasses(std::mt19937_64& engine, double chance)
{
    return Kelvane::randomDouble(engine) <= chance;
}

// An entity id of 0, or one the manager no longer holds, counts as neither; that is settled before
// any component is asked for.
bool doorOrStairs(Manager& manager, const TileLayer& top)
{
    return top.entityId != 0 && manager.entities.contains(top.entityId) &&
           (manager.has<Openable>(top.entityId) || manager.has<MapConnector>(top.entityId));
}

// The tile tests every spawn position passes; nothing about the map's outer ring.
bool fitsSpawn(Manager& manager, const LocalMap& level, const LocationSpawn& spawn, const Kelvane::GridPosition& at,
               const ProceduralMapSettings& settings)
{
    if (!level.isInside(at) || level.stackAt(at).empty())
        return false;
    const TileLayer& top = level.stackAt(at).back();
    // A list of wanted tiles decides alone: the entry, door, water and road tests below are
    // skipped, so a spawn that names the river can stand in it.
    if (!spawn.spawnOn.empty())
        return spawnNamed(spawn.spawnOn, top.name);
    if (!level.canEnter(manager, at, false, true) || doorOrStairs(manager, top))
        return false;
    if (top.name == settings.river || top.name == settings.seaEntity || top.name == settings.bridge)
        return false;
    // Roads stay free, except where the road shares its name with the underground floor; there the
    // test would refuse every floor tile of that name.
    return top.name != settings.road || settings.road == settings.underground_background;
}

// The list must not be empty, or the range would end at -1; placeSpawn returns early for an empty
// one. The result refers into the spawn and lives as long as it does.
const std::string& randomSpawnEntity(std::mt19937_64& engine, const LocationSpawn& spawn)
{
    return spawn.entities[static_cast<std::size_t>(
        Kelvane::randomInt(engine, 0, static_cast<int>(spawn.entities.size()) - 1))];
}

// Both ends are possible: 2 to 4 gives 2, 3 or 4.
int drawAmount(std::mt19937_64& engine, const LocationSpawn& spawn)
{
    return Kelvane::randomInt(engine, spawn.amountMin, spawn.amountMax);
}

// Settlement-like locations without a level per scenario spread their spawns over all their levels.
int spawnLevel(std::mt19937_64& engine, const SpecialLocation& location, const LocationScenario& scenario, int level)
{
    // INT_MAX marks a scenario tied to no level. Any other value, or another kind of location,
    // keeps the level it was given and makes no draw.
    if (location.algorithm.algorithm != static_cast<int>(LocationKind::Settlement) || scenario.zLevel != INT_MAX)
        return level;
    const int last = location.algorithm.zLevels;
    // The level count may be negative for levels below ground, so the ends are sorted: -3 gives -3
    // to 0, and 2 gives 0 to 2.
    return Kelvane::randomInt(engine, std::min(0, last), std::max(0, last));
}

// Places a group one entity at a time. The frontier holds the positions still open; after each
// entity the open side neighbours may join it, it is shuffled, and its last position comes next.
// All of them share the starting level, since the steps change x and y only.
void spreadSpawn(std::mt19937_64& engine, const LocationSpawn& spawn, Manager& manager, const LocationRect& area,
                 int level, const ProceduralMapSettings& settings, int regionIndex, const LocationScenario& scenario)
{
    // The list comes back shuffled, so its last entry is a random start, and the remaining
    // candidates stay in the frontier.
    SpawnPositions frontier = spawnCandidates(engine, manager, spawn, area, level, settings);
    if (frontier.empty())
        return;
    const int amount = drawAmount(engine, spawn);
    Kelvane::GridPosition current = frontier.back();
    frontier.pop_back();
    const Kelvane::GridPosition origin = current;
    const bool keepClose = spawn.placement == static_cast<int>(SpawnKind::RandomSpreadKeepClose);
    RegionMap& map = RegionMap::instance();
    static constexpr std::array<glm::ivec2, 4> kSpreadSteps{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};
    for (int i = 0; i < amount; ++i) {
        // The result is 0 for terrain names as well as for failures, so the objective below is
        // given to real entities alone.
        const int entity = spawnAt(manager, randomSpawnEntity(engine, spawn), current, regionIndex);
        // A group is the goal only where no reward is.
        if (entity != 0 && scenario.rewards.empty() && manager.has<Actor>(entity) &&
            !manager.has<LocationObjective>(entity))
            manager.addComponent(entity, LocationObjective{});
        int best = 1000;
        for (const glm::ivec2& step : kSpreadSteps) {
            const Kelvane::GridPosition next{current.x + step.x, current.y + step.y, current.z};
            const LocalMap* nextLevel = map.levelAt(next.z);
            if (nextLevel == nullptr || !nextLevel->isInside(next) || !nextLevel->canEnter(manager, next, false, true))
                continue;
            const LayerStack& stack = nextLevel->stackAt(next);
            // Both ends of the stack are compared because spawnAt puts a terrain name at the
            // bottom and an entity on top; either way the tile already has its share of the group.
            if (stack.empty() || spawnNamed(spawn.entities, stack.back().name) ||
                spawnNamed(spawn.entities, stack.front().name) ||
                (!spawn.spawnOn.empty() && !spawnNamed(spawn.spawnOn, stack.front().name)) ||
                std::find(frontier.begin(), frontier.end(), next) != frontier.end() ||
                doorOrStairs(manager, stack.back()))
                continue;
            const std::string& top = stack.back().name;
            if (top == settings.river || top == settings.seaEntity || top == settings.bridge || top == settings.road)
                continue;
            if (keepClose) {
                // Counted in steps along the axes: from an origin of (5, 5), the cell (7, 4) on
                // the same level is 2 + 1 = 3 away.
                const int distance =
                    std::abs(next.x - origin.x) + std::abs(next.y - origin.y) + std::abs(next.z - origin.z);
                if (distance > best)
                    continue;
                if (distance < best)
                    frontier.clear();
                best = distance;
            }
            frontier.push_back(next);
        }
        // With no position left the group stays smaller than the drawn amount.
        if (frontier.empty())
            return;
        Kelvane::shuffleList(engine, frontier);
        current = frontier.back();
        frontier.pop_back();
    }
}

// Places random entities of the spawn on the positions from the back, at most `amount` of them.
void spawnFromBack(std::mt19937_64& engine, const LocationSpawn& spawn, Manager& manager, SpawnPositions& positions,
                   int amount, int regionIndex, bool shuffleEach)
{
    // Fewer are placed when the positions run out. A position is used up even if spawnAt made
    // nothing there.
    for (int i = 0; i < amount && !positions.empty(); ++i) {
        if (shuffleEach)
            Kelvane::shuffleList(engine, positions);
        const std::string& name = randomSpawnEntity(engine, spawn);
        spawnAt(manager, name, positions.back(), regionIndex);
        positions.pop_back();
    }
}

} // namespace

int spawnAt(Manager& manager, const std::string& name, const Kelvane::GridPosition& position, int regionIndex)
{
    EntityDatabase& entities = EntityDatabase::instance();
    LocalMap* level = RegionMap::instance().levelAt(position.z);
    // Terrain has no entity, so 0 here does not mean failure: the ground was changed if the
    // position is on the level.
    if (entities.isLayerDefinition(name)) {
        if (level != nullptr && level->isInside(position))
            level->replaceGroundLayer(entities.makeTileEntry(name), position);
        return 0;
    }
    // Off the level the entity would live with no tile: it is not made at all.
    if (level == nullptr || !level->isInside(position))
        return 0;
    const int entity = entities.createEntity(name, position, manager, 0, regionIndex);
    if (entity == 0)
        return 0;
    // The layer is built from the entity's id, so the entity has to exist first. This layer is
    // what later tile tests see of it.
    level->pushLayer(makeTileEntry(manager, entity), position);
    return entity;
}

std::vector<Kelvane::GridPosition> spawnCandidates(std::mt19937_64& engine, Manager& manager, const LocationSpawn& spawn,
                                                   const LocationRect& area, int level,
                                                   const ProceduralMapSettings& settings)
{
    SpawnPositions found;
    RegionMap& map = RegionMap::instance();
    const LocalMap* tiles = map.levelAt(level);
    const LocalMap* ground = map.levelAt(0);
    // Level 0 must exist too, whatever level is searched, because the map's outer ring is measured
    // on it.
    if (tiles == nullptr || ground == nullptr)
        return found;
    // The area's own border is left out on all sides: an area from 10 to 20 gives 11 to 19.
    for (int x = area.x0 + 1; x < area.x1; ++x)
        for (int y = area.y0 + 1; y < area.y1; ++y) {
            // On a ground level 100 wide, x may run from 1 to 98.
            if (x <= 0 || y <= 0 || x >= ground->width() - 1 || y >= ground->height() - 1)
                continue;
            const Kelvane::GridPosition at{x, y, level};
            if (fitsSpawn(manager, *tiles, spawn, at, settings))
                found.push_back(at);
        }
    // Callers take positions from the back, so the shuffle is what makes their choice random.
    Kelvane::shuffleList(engine, found);
    return found;
}

std::vector<Kelvane::GridPosition> filterSpawnPositions(std::mt19937_64& engine, Manager& manager,
                                                        const LocationSpawn& spawn,
                                                        const std::vector<Kelvane::GridPosition>& positions, int level,
                                                        const ProceduralMapSettings& settings)
{
    SpawnPositions found;
    const LocalMap* tiles = RegionMap::instance().levelAt(level);
    if (tiles == nullptr)
        return found;
    for (const Kelvane::GridPosition& position : positions) {
        // The given positions may carry another height, such as that of a circle drawn round the
        // area's centre, so only their x and y are used. Neither the area nor the map's outer ring
        // limits them here, unlike in spawnCandidates.
        const Kelvane::GridPosition at{position.x, position.y, level};
        if (fitsSpawn(manager, *tiles, spawn, at, settings))
            found.push_back(at);
    }
    Kelvane::shuffleList(engine, found);
    return found;
}

// Draws the spawn's chance, then places it in the way its placement asks for. The chance is drawn
// before the empty list is checked, so a spawn with no entities still uses up one draw.
void placeSpawn(std::mt19937_64& engine, const LocationSpawn& spawn, Manager& manager, const LocationRect& area,
                int level, const ProceduralMapSettings& settings, int regionIndex, const SpecialLocation& location,
                const LocationScenario& scenario)
{
    if (!drawPasses(engine, spawn.chance) || spawn.entities.empty())
        return;
    // Used by the near-wall placement: the scenario's own wall if it names one, otherwise the
    // usual wall below or above ground.
    std::string wall = scenario.environment.wall;
    if (wall.empty())
        wall = level < 0 ? settings.underground_wall : settings.hill_wall;
    // Halves are rounded down: an area starting at 10 with width 21 has its centre at 20.
    const Kelvane::GridPosition centre{area.x0 + area.width / 2, area.y0 + area.height / 2, level};
    switch (static_cast<SpawnKind>(spawn.placement)) {
    case SpawnKind::Default: {
        // This first search on the given level must find something, or nothing is placed on any
        // level.
        SpawnPositions candidates = spawnCandidates(engine, manager, spawn, area, level, settings);
        if (candidates.empty())
            return;
        const int amount = drawAmount(engine, spawn);
        for (int i = 0; i < amount; ++i) {
            // With several levels each entity may draw its own, so the candidates are searched
            // again every time, which also takes in the entities just placed. A level without room
            // costs that one entity, not the rest.
            if (location.algorithm.zLevels != 0) {
                const int at = spawnLevel(engine, location, scenario, level);
                candidates = spawnCandidates(engine, manager, spawn, area, at, settings);
                if (candidates.empty())
                    continue;
            } else if (candidates.empty()) {
                // On a single level one list serves the whole amount. Each position is used once,
                // and the loop ends when none is left.
                return;
            }
            spawnAt(manager, randomSpawnEntity(engine, spawn), candidates.back(), regionIndex);
            candidates.pop_back();
        }
        return;
    }
    case SpawnKind::RandomSpread:
    case SpawnKind::RandomSpreadKeepClose:
        // The level is drawn once for the whole group, which keeps its members together on it.
        spreadSpawn(engine, spawn, manager, area, spawnLevel(engine, location, scenario, level), settings,
                    regionIndex, scenario);
        return;
    case SpawnKind::Ring: {
        const int at = spawnLevel(engine, location, scenario, level);
        // The circle is computed round the area's centre and then moved to the drawn level. Cells
        // unfit for the spawn drop out, so a small or blocked ring may hold fewer than the drawn
        // amount.
        SpawnPositions ring = filterSpawnPositions(
            engine, manager, spawn, Kelvane::circlePositions(centre, spawn.placementRadius), at, settings);
        spawnFromBack(engine, spawn, manager, ring, drawAmount(engine, spawn), regionIndex, false);
        return;
    }
    case SpawnKind::FullCircle: {
        const int at = spawnLevel(engine, location, scenario, level);
        SpawnPositions disc = filterSpawnPositions(
            engine, manager, spawn, Kelvane::discPositions(centre, spawn.placementRadius), at, settings);
        // Every fitting cell of the disc gets an entity; the spawn's amounts are not drawn here.
        for (const Kelvane::GridPosition& position : disc)
            spawnAt(manager, randomSpawnEntity(engine, spawn), position, regionIndex);
        return;
    }
    case SpawnKind::NearWall: {
        const int at = spawnLevel(engine, location, scenario, level);
        const LocalMap* tiles = RegionMap::instance().levelAt(at);
        if (tiles == nullptr)
            return;
        SpawnPositions nearWall;
        static constexpr std::array<glm::ivec2, 4> kWallSteps{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};
        // Unlike spawnCandidates, this search includes the area's border cells.
        for (int x = area.x0; x <= area.x1; ++x)
            for (int y = area.y0; y <= area.y1; ++y) {
                const Kelvane::GridPosition tile{x, y, at};
                if (!tiles->isInside(tile) || !tiles->canEnter(manager, tile, false, true))
                    continue;
                int walls = 0;
                for (const glm::ivec2& step : kWallSteps) {
                    const Kelvane::GridPosition side{x + step.x, y + step.y, at};
                    if (tiles->isInside(side) && !tiles->stackAt(side).empty() &&
                        tiles->stackAt(side).back().name == wall)
                        ++walls;
                }
                // Exactly one wall among the four sides: a cell along a straight wall counts 1 and
                // is kept, while a corner or a passage one cell wide counts 2 and is left out.
                if (walls == 1)
                    nearWall.push_back(tile);
            }
        // The cells found so far can be entered and lie by a wall; this adds the spawn's own tile
        // rules, such as doors, water and wanted ground.
        SpawnPositions positions = filterSpawnPositions(engine, manager, spawn, nearWall, at, settings);
        spawnFromBack(engine, spawn, manager, positions, drawAmount(engine, spawn), regionIndex, true);
        return;
    }
    }
}

void placeReward(std::mt19937_64& engine, const LocationReward& reward, Manager& manager,
                 const ProceduralMapSettings& settings, const LocationRect& area, int level, int regionIndex)
{
    if (!drawPasses(engine, reward.chance))
        return;
    // A spawn of a single entity lets the reward use the same tile tests as creatures. Its chance
    // was already drawn above and is not drawn again.
    LocationSpawn spawn;
    spawn.entities = {reward.entity};
    spawn.amountMin = 1;
    spawn.amountMax = 1;
    spawn.chance = 1.0;
    spawn.spawnOn = reward.spawnOn;
    const SpawnPositions candidates = spawnCandidates(engine, manager, spawn, area, level, settings);
    if (candidates.empty())
        return;
    const int entity = spawnAt(manager, reward.entity, candidates.back(), regionIndex);
    // A reward that is terrain ends here as well: it lies on the map but carries no price or
    // objective.
    if (entity == 0)
        return;
    // Added only if missing, so that the entity has a value component to write the price into.
    if (!manager.has<Value>(entity))
        manager.addComponent(entity, Value{});
    manager.getComponent<Value>(entity).price = reward.value;
    // A crafted reward's numbers are rebuilt from its definition after each load; the price stays.
    if (manager.has<Craftable>(entity))
        manager.getComponent<Craftable>(entity).price = reward.value;
    if (reward.objective && !manager.has<LocationObjective>(entity))
        manager.addComponent(entity, LocationObjective{});
}

// The order matters: buildings come first because they overwrite tiles and widen the area, and
// creatures and rewards are then placed inside the widened area.
void placeScenarioContent(std::mt19937_64& engine, LocationRect& area, const SpecialLocation& location,
                          const LocationScenario& scenario, Manager& manager, const ProceduralMapSettings& settings,
                          int level, int regionIndex, const std::string& seaEdges)
{
    // The area grows after each building, so the next one starts its search from the centre of the
    // grown area.
    const auto place = [&](const std::string& id, int placement) {
        area.include(placeBuildingMap(engine, id, manager, area, level, settings, regionIndex, seaEdges, placement));
    };
    for (const MapPlacement& group : scenario.buildingMaps) {
        if (group.ids.empty())
            continue;
        // Mode 1 places random picks from the list, and the same map can come up more than once.
        // Mode 2 places each listed map once, in order. Any other mode places nothing.
        if (group.mode == 1) {
            // A highest count of 1 or less means one building, whatever the lowest count says, and
            // makes no draw.
            const int count = group.countMax > 1 ? Kelvane::randomInt(engine, group.countMin, group.countMax) : 1;
            for (int i = 0; i < count; ++i)
                place(group.ids[static_cast<std::size_t>(
                          Kelvane::randomInt(engine, 0, static_cast<int>(group.ids.size()) - 1))],
                      group.placement);
        } else if (group.mode == 2) {
            for (const std::string& id : group.ids)
                place(id, group.placement);
        }
    }
    // Runs once the buildings stand, so that they are part of the level being connected, and
    // before any spawn looks for tiles.
    connectLevelAreas(engine, manager, settings, level, regionIndex, location.algorithm.carvables, {}, true);
    for (const LocationSpawn& spawn : scenario.spawns)
        placeSpawn(engine, spawn, manager, area, level, settings, regionIndex, location, scenario);
    // Rewards come last and therefore search the tiles as the buildings and creatures left them.
    for (const LocationReward& reward : scenario.rewards)
        placeReward(engine, reward, manager, settings, area, level, regionIndex);
}

void placeLocationContent(std::mt19937_64& engine, LocationRect& area, const SpecialLocation& location,
                          Manager& manager, const ProceduralMapSettings& settings, int level, int regionIndex,
                          const std::string& seaEdges)
{
    std::vector<std::size_t> fitting;
    // A scenario fits if it names this level or, with INT_MAX, no level at all. Without a fitting
    // one the area stays as it is.
    for (std::size_t i = 0; i < location.scenarios.size(); ++i)
        if (location.scenarios[i].zLevel == level || location.scenarios[i].zLevel == INT_MAX)
            fitting.push_back(i);
    if (fitting.empty())
        return;
    // The shuffle is the random choice: the first index after it names the one scenario used for
    // this level.
    Kelvane::shuffleList(engine, fitting);
    placeScenarioContent(engine, area, location, location.scenarios[fitting.front()], manager, settings, level,
                         regionIndex, seaEdges);
}

LocationRect placeSimpleLocation(std::mt19937_64& engine, Manager& manager, const LocationRect& area,
                                 const SpecialLocation& location, const ProceduralMapSettings& settings,
                                 int regionIndex, const std::string& seaEdges, int level)
{
    // A copy, because the caller's area is const; the buildings widen the copy and the caller gets
    // it back.
    LocationRect grown = area;
    if (location.algorithm.algorithm == static_cast<int>(LocationKind::Clearing)) {
        // The clearing happens on the location's starting level, while the content below goes to
        // the level passed in.
        const int z = location.algorithm.startingZLevel;
        if (LocalMap* tiles = RegionMap::instance().levelAt(z))
            for (int x = area.x0; x <= area.x1; ++x)
                for (int y = area.y0; y <= area.y1; ++y) {
                    const Kelvane::GridPosition at{x, y, z};
                    // A single layer is bare ground with nothing to clear. The same test keeps
                    // empty stacks away from the access to the top layer.
                    if (!tiles->isInside(at) || tiles->stackAt(at).size() <= 1)
                        continue;
                    const TileLayer& top = tiles->stackAt(at).back();
                    const bool scattered =
                        std::any_of(settings.entities.begin(), settings.entities.end(),
                                    [&](const MapEntityDensity& entry) { return entry.index == top.name; });
                    // Only the top layer is looked at, so a scattered entity under another one
                    // stays. The layer refers into the stack, so it must not be read again after
                    // the removal.
                    if (scattered && top.entityId != 0)
                        removeEntityDestroying(manager, *tiles, top.entityId, at);
                }
    }
    // Comes after the clearing so that the freed tiles are open to buildings and spawns.
    placeLocationContent(engine, grown, location, manager, settings, level, regionIndex, seaEdges);
    return grown;
}
