/*
 * Joins the buildings of a location by digging corridors, level by level, and then joins the
 * centre to the map's edge. For each level a grid records which cells may be dug or walked; a
 * start is chosen, and every building door that cannot reach it gets a corridor found on that grid
 * and cut into the real tiles. Reachability is read from the level's areas, so these are
 * recomputed before the first level and after each corridor. The random engine is drawn from
 * throughout, so changing the order or number of draws changes the layout a seed gives.
 */
#include "worldgen/CarvedPassages.h"

#include <algorithm>
#include <array>

#include "Kelvane/map/PathFinding.h"
#include "Kelvane/util/Random.h"
#include "components/MapConnector.h"
#include "components/Openable.h"
#include "components/Water.h"
#include "core/maps/RegionMap.h"
#include "data/character/RaceSettlement.h"
#include "data/entities/EntityDatabase.h"
#include "data/locations/SpecialLocation.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/BuildingStamping.h"
#include "worldgen/GenerationTiles.h"
#include "worldgen/TerrainSteps.h"

namespace {

constexpr int kCorridorSearchLimit = 100000;

constexpr std::array<std::pair<int, int>, 4> kCarveSides{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};
constexpr std::array<std::pair<int, int>, 8> kCarveRing{
    {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};
// The centre's own cell and its four sides, in the order the centre's ring tries them.
constexpr std::array<std::pair<int, int>, 5> kCentreRingProbe{{{-1, 0}, {0, -1}, {0, 0}, {0, 1}, {1, 0}}};

bool listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool topIsOpenable(Manager& manager, const LayerStack& stack)
{
    return !stack.empty() && stack.back().entityId != 0 && manager.has<Openable>(stack.back().entityId);
}

// Needs a tile with at least one layer, since the top one is read unchecked.
bool blockedAt(Manager& manager, const LocalMap& level, const Kelvane::GridPosition& cell)
{
    return level.stackAt(cell).back().blocksMovement || !level.canEnter(manager, cell, false, false);
}

// The tests go from certain to doubtful: free ground, then a door, then the race's lists, then
// known rock, and last a look at the neighbours. A name in both lists counts as carvable because
// that list is asked first.
bool judgedPassable(Manager& manager, const LocalMap& level, const Kelvane::GridPosition& cell,
                    const ProceduralMapSettings& settings, const RaceSettlement& race)
{
    const LayerStack& stack = level.stackAt(cell);
    if (stack.empty())
        return false;
    // One layer means that nothing stands on the ground, so being able to enter settles it.
    if (stack.size() == 1 && level.canEnter(manager, cell, false, false))
        return true;
    if (topIsOpenable(manager, stack))
        return true;
    const std::string& top = stack.back().name;
    if (listed(race.carvables, top))
        return true;
    if (listed(race.nonCarvables, top))
        return false;
    if (top == settings.hill_wall || top == settings.underground_wall)
        return true;
    return judgeCarvable(manager, settings, cell, stack.back());
}

bool singleBareLayer(const LocalMap& level, const Kelvane::GridPosition& cell)
{
    if (!level.isInside(cell))
        return false;
    const LayerStack& stack = level.stackAt(cell);
    return stack.size() == 1 && stack.front().entityId == 0;
}

void shuffleForward(std::mt19937_64& engine, std::vector<BuildingMapRect>& rects)
{
    // Each element is swapped with one at or before it: three rects take two draws, from 0 to 1
    // and from 0 to 2. A list of one or none leaves the engine untouched.
    for (std::size_t i = 1; i < rects.size(); ++i)
        std::swap(rects[i], rects[static_cast<std::size_t>(Kelvane::randomUpTo(engine, i))]);
}

// What a wall beside a corridor replaces: the rock's own entity, or the plain rock layers.
void replaceRockWithWall(Manager& manager, LocalMap& level, const Kelvane::GridPosition& cell,
                         const std::string& wallName, int regionIndex)
{
    // The stack must not be empty. An entity id of 0 means that the rock is plain terrain, and the
    // two cases clear opposite layers.
    const int rock = level.stackAt(cell).back().entityId;
    // For rock with an entity, that single entity goes and the rest stays. For plain rock, all
    // terrain layers go while entities stay.
    clearTileKeepingLiving(manager, level, cell, rock == 0, [rock](const TileLayer& layer) {
        return rock == 0 ? layer.entityId != 0 : layer.entityId != rock;
    });
    if (const int wall = EntityDatabase::instance().createEntity(wallName, cell, manager, 0, regionIndex))
        level.pushLayer(makeTileEntry(manager, wall), cell);
}

} // namespace

// Decides whether an unlisted tile is part of solid rock or open land rather than of something
// built. Every neighbour must fit: a brick wall between bricks passes on those sides, but a plank
// floor on another side makes the answer false.
bool judgeCarvable(Manager& manager, const ProceduralMapSettings& settings,
                   const Kelvane::GridPosition& position, const TileLayer& top)
{
    const LocalMap* level = RegionMap::instance().levelAt(position.z);
    if (level == nullptr)
        return true;
    for (const auto& [dx, dy] : kCarveRing) {
        const Kelvane::GridPosition cell{position.x + dx, position.y + dy, position.z};
        // Neighbours off the level or without layers have no say, so a tile at the border is
        // judged by the others.
        if (!level->isInside(cell) || level->stackAt(cell).empty())
            continue;
        const LayerStack& stack = level->stackAt(cell);
        const bool openable = topIsOpenable(manager, stack);
        if (blockedAt(manager, *level, cell)) {
            // Any layer of a blocked neighbour may match, not just its top, so rock with something
            // standing on it still counts as rock.
            const bool wallLike = std::any_of(stack.begin(), stack.end(), [&](const TileLayer& layer) {
                return layer.name == settings.hill_wall || layer.name == settings.underground_wall ||
                       layer.name == top.name;
            });
            if (!wallLike && !openable)
                return false;
        } else {
            // An open neighbour must show bare background, above or below ground, or be a door.
            const std::string& name = stack.back().name;
            if (name != settings.background && name != settings.underground_background && !openable)
                return false;
        }
    }
    return true;
}

Kelvane::MapForCarving initCarvingGrid(Manager& manager, int z, const BuildingInstance& centre,
                                       const ProceduralMapSettings& settings, const RaceSettlement& race)
{
    const LocalMap* level = RegionMap::instance().levelAt(z);
    const LocalMap* ground = RegionMap::instance().levelAt(0);
    // The grid takes the size of its own level, else of the ground level, else the default side. A
    // missing level returns the grid as constructed, with no cell judged.
    const LocalMap* sized = level != nullptr ? level : ground;
    const int width = sized != nullptr ? sized->width() : LocalMap::kLevelSide;
    const int height = sized != nullptr ? sized->height() : LocalMap::kLevelSide;
    Kelvane::MapForCarving grid(width, height);
    if (level == nullptr)
        return grid;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            grid.setCarved(x, y, judgedPassable(manager, *level, {x, y, z}, settings, race));
    // The ring around the centre is opened on the centre's own level only.
    if (z != centre.position.z)
        return grid;
    const BuildingMapRect& rect = centre.footprint;
    // Covers the footprint, whose far edges are inclusive, and one cell around it: x 10 with width
    // 5 occupies 10 to 15, and the loop runs from 9 to 16.
    for (int x = rect.x() - 1; x <= rect.x() + rect.width + 1; ++x)
        for (int y = rect.y() - 1; y <= rect.y() + rect.height + 1; ++y) {
            if (x < 0 || y < 0 || x >= width || y >= height ||
                grid.cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)])
                continue;
            // One bare cell among the cell itself and its four sides is enough. The test reads the
            // level and not the grid, so cells opened here do not make their neighbours open in
            // turn.
            const bool bare =
                std::any_of(kCentreRingProbe.begin(), kCentreRingProbe.end(), [&](const auto& offset) {
                    return singleBareLayer(*level, {x + offset.first, y + offset.second, z});
                });
            if (bare)
                grid.setCarved(x, y, true);
        }
    return grid;
}

// The result is never empty, and callers rely on that by taking front() unchecked: it holds all
// the doors, or one random cell, or the no-position value.
std::vector<Kelvane::GridPosition> findBuildingDoors(std::mt19937_64& engine, Manager& manager,
                                                     const BuildingInstance& building)
{
    const int z = building.position.z;
    const LocalMap* level = RegionMap::instance().levelAt(z);
    std::vector<Kelvane::GridPosition> doors;
    std::vector<Kelvane::GridPosition> edges;
    std::vector<Kelvane::GridPosition> floors;
    if (level != nullptr) {
        const RegionMap& map = RegionMap::instance();
        const BuildingMapRect& rect = building.footprint;
        for (int x = rect.x(); x <= rect.x() + rect.width; ++x)
            for (int y = rect.y(); y <= rect.y() + rect.height; ++y) {
                const Kelvane::GridPosition cell{x, y, z};
                if (!level->isInside(cell))
                    continue;
                const LayerStack& stack = level->stackAt(cell);
                if (topIsOpenable(manager, stack))
                    doors.push_back(cell);
                // A lone layer is taken as floor with nothing on it. Such cells stand in for a
                // door when the building has none.
                if (stack.size() != 1)
                    continue;
                floors.push_back(cell);
                // A floor cell beside something blocked is preferred, as a corridor from there has
                // just the wall to break through.
                const bool atWall =
                    std::any_of(kCarveSides.begin(), kCarveSides.end(), [&](const auto& side) {
                        const Kelvane::GridPosition next{x + side.first, y + side.second, z};
                        return level->isInside(next) && map.isBlocked(manager, next, false, false);
                    });
                if (atWall)
                    edges.push_back(cell);
            }
    }
    if (!doors.empty())
        return doors;
    // Edges are tried before floors. The draw includes its upper bound, hence size minus one,
    // which the empty test keeps from wrapping around. No number is drawn when real doors were
    // found.
    for (const std::vector<Kelvane::GridPosition>* pool : {&edges, &floors})
        if (!pool->empty())
            return {(*pool)[static_cast<std::size_t>(Kelvane::randomUpTo(engine, pool->size() - 1))]};
    return {Kelvane::noPosition};
}

// On the centre's level the start is the centre's first door, and the rect is ignored. On other
// levels it is a random cell of the rect that the grid lets through, or the no-position value when
// there is none.
Kelvane::GridPosition findCarveStart(std::mt19937_64& engine, Manager& manager,
                                     const BuildingInstance& centre, const BuildingMapRect& rect,
                                     const std::map<int, Kelvane::MapForCarving>& grids, int z)
{
    if (z == centre.position.z)
        return findBuildingDoors(engine, manager, centre).front();
    // The level's grid must already be in the map, so carvePassages stores it before calling.
    const auto grid = grids.find(z);
    if (grid == grids.end())
        return Kelvane::noPosition;
    std::vector<Kelvane::GridPosition> candidates;
    for (int y = rect.y(); y <= rect.y() + rect.height; ++y)
        for (int x = rect.x(); x <= rect.x() + rect.width; ++x)
            if (grid->second.isInside({x, y, z}) && grid->second.isPassable(nullptr, {x, y, z}, false, false))
                candidates.push_back({x, y, z});
    if (candidates.empty())
        return Kelvane::noPosition;
    Kelvane::shuffleList(engine, candidates);
    return candidates.back();
}

// Frees the far side of a door that can be approached from one side. For a door at (5, 5) with
// bare floor at (4, 5), the tile at (6, 5) is cleared if it cannot be entered. The four sides
// include both directions of each axis, so either side may be the free one.
void openDoorway(Manager& manager, const Kelvane::GridPosition& position)
{
    LocalMap* level = levelWithTile(position);
    if (level == nullptr || !topIsOpenable(manager, level->stackAt(position)))
        return;
    for (const auto& [dx, dy] : kCarveSides) {
        const Kelvane::GridPosition front{position.x + dx, position.y + dy, position.z};
        const Kelvane::GridPosition back{position.x - dx, position.y - dy, position.z};
        if (!level->isInside(front) || level->stackAt(front).size() != 1 || !level->isInside(back))
            continue;
        // Takes off entities only; the terrain of the tile stays.
        if (!level->canEnter(manager, back, false, false))
            clearTileKeepingLiving(manager, *level, back, false);
    }
}

void carveCorridor(Manager& manager, const Kelvane::MapForCarving& grid, const Kelvane::GridPosition& start,
                   const Kelvane::GridPosition& goal, const ProceduralMapSettings& settings,
                   const std::string& floorName, const std::string& wallName, int regionIndex)
{
    LocalMap* level = RegionMap::instance().levelAt(start.z);
    if (level == nullptr)
        return;
    std::vector<Kelvane::GridPosition> path;
    // The grid describes a single level, so both ends are put at z 0 for the search, and the true
    // level is restored for each step below. If the path stays empty, no tile is touched.
    Kelvane::findPath(Kelvane::PathGraph{}, path, nullptr, grid, {start.x, start.y, 0}, {goal.x, goal.y, 0},
                      kCorridorSearchLimit, false);
    for (const Kelvane::GridPosition& step : path) {
        const Kelvane::GridPosition cell{step.x, step.y, start.z};
        if (!level->isInside(cell))
            continue;
        const LayerStack& stack = level->stackAt(cell);
        const int top = stack.empty() ? 0 : stack.back().entityId;
        // Doors, level connectors and water on the path are left as they are, though the rock
        // beside them is still walled.
        const bool kept = top != 0 && (manager.has<Openable>(top) || manager.has<MapConnector>(top) ||
                                       manager.has<Water>(top));
        if (!kept) {
            // With a floor name the whole tile is emptied to make room for the new ground. Without
            // one only entities come off, since nothing would replace the terrain.
            clearTileKeepingLiving(manager, *level, cell, !floorName.empty());
            // Rock a mod lays as bare terrain bars the way as much as rock with an entity does; the
            // ground beneath stays to walk on.
            if (floorName.empty())
                removeBlockingTerrain(*level, cell);
            if (!floorName.empty())
                if (const auto floor = makeNamedLayer(manager, floorName, cell, regionIndex))
                    RegionMap::instance().insertGroundLayer(*floor, cell);
            level->changed = true;
        }
        if (wallName.empty())
            continue;
        for (const auto& [dx, dy] : kCarveRing) {
            const Kelvane::GridPosition side{cell.x + dx, cell.y + dy, cell.z};
            if (!level->isInside(side) || level->stackAt(side).empty())
                continue;
            const std::string& name = level->stackAt(side).back().name;
            // The ring also covers path cells still ahead. Rock there may become a wall now and be
            // cleared again when the loop reaches it, while cells already dug no longer show rock.
            if (name == settings.hill_wall || name == settings.underground_wall)
                replaceRockWithWall(manager, *level, side, wallName, regionIndex);
        }
    }
}

void connectToMapEdge(std::mt19937_64& engine, Manager& manager, const BuildingInstance& centre,
                      const std::map<int, Kelvane::MapForCarving>& grids)
{
    if (grids.empty())
        return;
    const Kelvane::MapForCarving& sized = grids.begin()->second;
    // All three draws are made before reachability is tested, so the edge point costs the same
    // number of draws whether or not a corridor is needed.
    const bool horizontal = Kelvane::randomBool(engine);
    const bool far = Kelvane::randomBool(engine);
    Kelvane::GridPosition edge{0, 0, centre.position.z};
    // On a 100 by 100 grid, horizontal and far give y 99 with x from 0 to 99; otherwise x is fixed
    // and y is drawn.
    if (horizontal) {
        edge.y = far ? sized.height() - 1 : 0;
        edge.x = Kelvane::randomInt(engine, 0, sized.width() - 1);
    } else {
        edge.x = far ? sized.width() - 1 : 0;
        edge.y = Kelvane::randomInt(engine, 0, sized.height() - 1);
    }
    const Kelvane::GridPosition door = findBuildingDoors(engine, manager, centre).front();
    const LocalMap* level = RegionMap::instance().levelAt(centre.position.z);
    // An edge point that can already be reached from the door needs no digging.
    if (door.z == centre.position.z && level != nullptr && level->isInside(door) && level->isInside(edge) &&
        level->isReachable(edge, door))
        return;
    const auto ground = grids.find(0);
    // Empty floor and wall names make this a bare clearing: obstacles come off, and no floor or
    // wall is laid.
    if (ground != grids.end() && door != Kelvane::noPosition)
        carveCorridor(manager, ground->second, door, edge, ProceduralMapSettings{}, "", "", -1);
}

void carvePassages(std::mt19937_64& engine, Manager& manager, const RaceSettlement& race,
                   std::map<unsigned, BuildingInstance>& instances, const BuildingInstance& centre,
                   const ProceduralMapSettings& settings, int regionIndex, const LocationAlgorithm& algorithm)
{
    // The bounds start crossed over, so if no building and no centre has a position, the level
    // loop does not run and the grids stay empty.
    int lowest = 1000;
    int highest = -1000;
    for (const auto& [id, instance] : instances)
        if (instance.position.z != Kelvane::noPosition.z) {
            lowest = std::min(lowest, instance.position.z);
            highest = std::max(highest, instance.position.z);
        }
    if (instances.empty())
        lowest = highest = centre.position.z;
    // The way out starts at the centre's door, so its level is carved even when every other building
    // went below or above it.
    if (centre.position != Kelvane::noPosition) {
        lowest = std::min(lowest, centre.position.z);
        highest = std::max(highest, centre.position.z);
    }
    // The areas must match the stamped tiles before the first reachability test.
    recomputeLevelAreas(manager);
    std::map<int, Kelvane::MapForCarving> grids;
    for (int z = lowest; z <= highest; ++z) {
        // The grid stays in the map after its level is done, because the edge connection at the
        // end uses it. Adding further levels does not invalidate this reference.
        Kelvane::MapForCarving& grid = grids[z] = initCarvingGrid(manager, z, centre, settings, race);
        std::vector<BuildingMapRect> rects;
        for (const auto& [id, instance] : instances)
            if (instance.position.z == z)
                rects.push_back(instance.footprint);
        shuffleForward(engine, rects);
        // The last rect after the shuffle is a random building of this level; findCarveStart looks
        // inside it on every level but the centre's.
        const Kelvane::GridPosition start = findCarveStart(
            engine, manager, centre, rects.empty() ? BuildingMapRect{} : rects.back(), grids, z);
        if (start == Kelvane::noPosition)
            continue;
        LocalMap* level = RegionMap::instance().levelAt(z);
        for (const auto& [id, instance] : instances) {
            if (instance.position.z != z || instance.position.x == Kelvane::noPosition.x || level == nullptr)
                continue;
            std::vector<Kelvane::GridPosition> kept;
            // All doors of a building are judged before any is dug to, so each one cut off at this
            // point gets its own corridor, even if the first corridor happens to join the others.
            for (const Kelvane::GridPosition& door : findBuildingDoors(engine, manager, instance)) {
                if (door == Kelvane::noPosition || !level->isInside(door) || !level->isInside(start) ||
                    level->isReachable(start, door))
                    continue;
                kept.push_back(door);
                if (topIsOpenable(manager, level->stackAt(door)))
                    continue;
                for (const auto& [dx, dy] : kCarveSides)
                    if (grid.isInside({door.x + dx, door.y + dy, z}))
                        grid.setCarved(door.x + dx, door.y + dy, true);
            }
            // A separate loop, so that every cell opened above is already in the grid when the
            // first path is searched.
            for (const Kelvane::GridPosition& door : kept) {
                openDoorway(manager, door);
                carveCorridor(manager, grid, door, start, settings, algorithm.background, algorithm.wall,
                              regionIndex);
                // A corridor changes its own level alone; the others' areas stand.
                recomputeAreas(manager, *level);
            }
        }
    }
    // Runs last, because the corridors just dug may already have brought the edge within reach.
    connectToMapEdge(engine, manager, centre, grids);
}
