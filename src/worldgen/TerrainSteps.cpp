/*
 * Writes entities, rivers and roads onto the generated surface and refreshes the area data of the
 * stored levels. Rivers and roads share one path: pick free end points along the requested map
 * edges, recompute the areas, search a route between the ends, then lay tiles along it with extra
 * ones beside it. The tile functions decide for themselves what may be overwritten, so the laying
 * code passes them tiles without looking at the contents. Searches and random picks can fail, in
 * which case that river, road or entity is left out.
 */
#include "worldgen/TerrainSteps.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "components/LiquidSource.h"
#include "components/MapConnector.h"
#include "components/Openable.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/AreaConnection.h"
#include "worldgen/GenerationTiles.h"

namespace {

constexpr int kEdgeMargin = 4;
constexpr int kEdgeProbeSteps = 49;
constexpr int kInteriorMargin = 20;
constexpr int kInteriorTries = 49;
constexpr int kRiverSearchLimit = 100000;
constexpr int kRoadSearchLimit = 10000;
constexpr int kHubTries = 500;

// Edges are handled in this order whatever the order of letters in the request, so "ew" and "we"
// use the same draws and give the same result.
constexpr std::array<char, 4> kEdgeOrder{'w', 'e', 'n', 's'};

int signOfStep(int value)
{
    return (value > 0) - (value < 0);
}

// The first slot's width stands for the whole surface; without a level there, the standard side is
// used.
int surfaceSide()
{
    const LocalMap* first = RegionMap::instance().levelInSlot(0);
    return first != nullptr ? first->width() : LocalMap::kLevelSide;
}

bool insideSide(const Kelvane::GridPosition& position, int side)
{
    return position.x >= 0 && position.y >= 0 && position.x < side && position.y < side;
}

// An empty setting names nothing, even the nameless default layer of an empty tile.
bool topIs(const TileLayer& top, const std::string& name)
{
    return !name.empty() && top.name == name;
}

// Probes outwards from start in turns, +1, -1, +2, -2 and so on, so the points found are the
// nearest free ones. The start itself is not probed. The result may hold fewer points than wanted,
// or none.
std::vector<Kelvane::GridPosition> edgePoints(Manager& manager, const Kelvane::GridPosition& start, int wanted,
                                              const std::string& avoid, bool alongY)
{
    const RegionMap& map = RegionMap::instance();
    std::vector<Kelvane::GridPosition> found;
    for (int step = 1; step <= kEdgeProbeSteps && static_cast<int>(found.size()) < wanted; ++step)
        for (int sign : {1, -1}) {
            Kelvane::GridPosition probe = start;
            (alongY ? probe.y : probe.x) += sign * step;
            if (map.isBlocked(manager, probe, false, true) || topIs(map.topLayerAt(probe), avoid))
                continue;
            found.push_back(probe);
            if (static_cast<int>(found.size()) >= wanted)
                break;
        }
    return found;
}

// Where along an edge a river or road ends: (0, f), (S-1, f), (f, S-1) or (f, 0).
std::vector<Kelvane::GridPosition> edgeEnds(std::mt19937_64& engine, Manager& manager, char letter, int side,
                                            int wanted, const std::string& avoid)
{
    // Keeps the end away from the corners: a side of 100 gives the bounds 4 and 95. The draw is
    // made even if no free point is found near it.
    const int f = Kelvane::randomInt(engine, kEdgeMargin, side - 1 - kEdgeMargin);
    switch (letter) {
    case 'w':
        return edgePointsAlongY(manager, {0, f, 0}, wanted, avoid);
    case 'e':
        return edgePointsAlongY(manager, {side - 1, f, 0}, wanted, avoid);
    case 'n':
        return edgePointsAlongX(manager, {f, side - 1, 0}, wanted, avoid);
    default:
        return edgePointsAlongX(manager, {f, 0, 0}, wanted, avoid);
    }
}

// The two sides a three-wide river spreads to, from its direction.
std::array<glm::ivec3, 2> riverBanks(const glm::ivec3& direction)
{
    const auto& cross = TileDirections::four3D;
    // 4 marks a direction that is not in the list; it still leads to valid entries, 3 and 2.
    int index = 4;
    for (int i = 0; i < 4; ++i)
        if (cross[static_cast<std::size_t>(i)] == direction)
            index = i;
    const int before = index == 0 ? 3 : index - 1;
    const int after = index + 1 > 3 ? index - 2 : index + 1;
    return {cross[static_cast<std::size_t>(before)], cross[static_cast<std::size_t>(after)]};
}

glm::ivec3 stepSigns(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to)
{
    return {signOfStep(to.x - from.x), signOfStep(to.y - from.y), signOfStep(to.z - from.z)};
}

// Lays the path tile by tile and, for a wide river, a tile on two further sides of each. Bank
// tiles past the map side are skipped, so a river may be narrower along an edge.
void layRiver(Manager& manager, const ProceduralMapSettings& settings, const std::vector<Kelvane::GridPosition>& path,
              bool wide, int regionIndex)
{
    const int side = surfaceSide();
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Kelvane::GridPosition& tile = path[i];
        placeRiverTile(manager, settings, side, tile, regionIndex);
        if (!wide || path.size() < 2)
            continue;
        // The last tile has no successor and reuses the direction that led to it. The size check
        // above guarantees that it has a predecessor.
        const glm::ivec3 direction =
            i + 1 < path.size() ? stepSigns(tile, path[i + 1]) : stepSigns(path[i - 1], tile);
        for (const glm::ivec3& bank : riverBanks(direction)) {
            const Kelvane::GridPosition beside{tile.x + bank.x, tile.y + bank.y, tile.z + bank.z};
            if (insideSide(beside, side))
                placeRiverTile(manager, settings, side, beside, regionIndex);
        }
    }
}

// Counts 10 per straight step and 14 per diagonal one: 5 across and 3 up give 80 - 18 = 62, the
// same as 3 * 14 + 2 * 10. Height differences are ignored.
int roadEstimate(const Kelvane::GridPosition& position, const Kelvane::GridPosition& goal)
{
    const int dx = std::abs(position.x - goal.x);
    const int dy = std::abs(position.y - goal.y);
    return 10 * (dx + dy) - 6 * std::min(dx, dy);
}

// Roads are two tiles wide: beside each step, the ring neighbour before its direction.
void layRoad(Manager& manager, const ProceduralMapSettings& settings, const std::vector<Kelvane::GridPosition>& path,
             int regionIndex)
{
    const int side = surfaceSide();
    const auto& ring = TileDirections::eight3D;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Kelvane::GridPosition& tile = path[i];
        placeRoadTile(manager, settings, side, tile, regionIndex);
        if (i + 1 >= path.size())
            continue;
        // The last tile has no direction and so gets no second tile. The ring is treated as
        // closed: the first direction takes the last entry as its neighbour.
        const glm::ivec3 direction = stepSigns(tile, path[i + 1]);
        const auto found = std::find(ring.begin(), ring.end(), direction);
        if (found == ring.end())
            continue;
        const glm::ivec3& offset = found == ring.begin() ? ring.back() : *(found - 1);
        placeRoadTile(manager, settings, side, {tile.x + offset.x, tile.y + offset.y, tile.z + offset.z},
                      regionIndex);
    }
}

// Layers whose entity opens, supplies liquid or connects maps stay when a road is laid. A layer
// without an entity, such as plain ground, does not.
bool survivesRoad(Manager& manager, const TileLayer& layer)
{
    const int entity = layer.entityId;
    return entity != 0 &&
           (manager.has<Openable>(entity) || manager.has<LiquidSource>(entity) || manager.has<MapConnector>(entity));
}

template <class Visit> void forEachStoredLevel(Visit&& visit)
{
    RegionMap& map = RegionMap::instance();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (LocalMap* level = map.levelInSlot(slot))
            visit(*level);
}

} // namespace

// Marks the level as changed before computing and counts the run in a shared counter.
// recomputeAreasFromWrites counts as well but does not set the mark itself.
void recomputeAreas(Manager& manager, LocalMap& level)
{
    level.changed = true;
    level.computeAreas(manager);
    ++areaRecomputations();
}

void recomputeLevelAreas(Manager& manager)
{
    forEachStoredLevel([&](LocalMap& level) { recomputeAreas(manager, level); });
}

void recomputeAreasFromWrites(Manager& manager, LocalMap& level)
{
    level.computeAreasFromWrites(manager);
    ++areaRecomputations();
}

void recomputeLevelAreasFromWrites(Manager& manager)
{
    forEachStoredLevel([&](LocalMap& level) { recomputeAreasFromWrites(manager, level); });
}

// An entry's density is a number of attempts, not of entities: an attempt that hits an unsuitable
// tile is lost. Only tiles with the background as their single layer qualify, so a tile that
// received an entity on top is not used again. The layer is made last, once the tile has passed
// the checks.
void scatterEntities(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings, int side,
                     int regionIndex)
{
    LocalMap* surface = RegionMap::instance().levelAt(0);
    if (surface == nullptr || side <= 0)
        return;
    for (const MapEntityDensity& entry : settings.entities) {
        for (int attempt = 0; attempt < entry.density; ++attempt) {
            const int y = Kelvane::randomInt(engine, 0, side - 1);
            const int x = Kelvane::randomInt(engine, 0, side - 1);
            const Kelvane::GridPosition at{x, y, 0};
            if (!insideSide(at, std::min(surface->width(), surface->height())))
                continue;
            const LayerStack& stack = surface->stackAt(at);
            if (stack.size() != 1 || stack.front().name != settings.background)
                continue;
            const std::optional<TileLayer> layer = makeNamedLayer(manager, entry.index, at, regionIndex);
            if (!layer)
                continue;
            // A layer without an entity is plain ground and takes the background's place; one with
            // an entity lies on top of it.
            if (layer->entityId == 0)
                surface->replaceGroundLayer(*layer, at);
            else
                surface->pushLayer(*layer, at);
        }
    }
}

std::vector<Kelvane::GridPosition> edgePointsAlongY(Manager& manager, const Kelvane::GridPosition& start, int wanted,
                                                    const std::string& avoid)
{
    return edgePoints(manager, start, wanted, avoid, true);
}

std::vector<Kelvane::GridPosition> edgePointsAlongX(Manager& manager, const Kelvane::GridPosition& start, int wanted,
                                                    const std::string& avoid)
{
    return edgePoints(manager, start, wanted, avoid, false);
}

// Tries random tiles well away from the edges, bounds 20 and 80 on a side of 100, until one can be
// entered and is not topped by the layer to avoid. An empty name avoids nothing. Callers must
// expect noPosition, after the tries run out or without a surface.
Kelvane::GridPosition randomInteriorPoint(std::mt19937_64& engine, Manager& manager, const std::string& avoid)
{
    const LocalMap* surface = RegionMap::instance().levelAt(0);
    if (surface == nullptr)
        return Kelvane::noPosition;
    for (int attempt = 0; attempt < kInteriorTries; ++attempt) {
        const int y = Kelvane::randomInt(engine, kInteriorMargin, surface->height() - kInteriorMargin);
        const int x = Kelvane::randomInt(engine, kInteriorMargin, surface->width() - kInteriorMargin);
        const Kelvane::GridPosition at{x, y, 0};
        if (!surface->isInside(at) || !surface->canEnter(manager, at, false, true))
            continue;
        const LayerStack& stack = surface->stackAt(at);
        if (stack.empty() || !topIs(stack.back(), avoid))
            return at;
    }
    return Kelvane::noPosition;
}

// Returns false and leaves the tile alone if it is off the map or topped by a hill wall, river or
// sea, so overlapping banks do not stack water. Otherwise the tile is emptied before the river
// goes on. The top layer is a reference into the tile, so it must be read before the clearing.
bool placeRiverTile(Manager& manager, const ProceduralMapSettings& settings, int side,
                    const Kelvane::GridPosition& position, int regionIndex)
{
    LocalMap* surface = RegionMap::instance().levelAt(0);
    if (surface == nullptr || !insideSide(position, side) || !surface->isInside(position))
        return false;
    const TileLayer& top = RegionMap::instance().topLayerAt(position);
    if (topIs(top, settings.hill_wall) || topIs(top, settings.river) || topIs(top, settings.seaEntity))
        return false;
    clearTileDestroying(manager, *surface, position);
    if (const std::optional<TileLayer> river = makeNamedLayer(manager, settings.river, position, regionIndex))
        surface->pushLayer(*river, position);
    return true;
}

// The first edge with free points supplies the starts, later edges the ends, up to two points
// each. The request "we" therefore gives up to two wide rivers, west to east. A single edge has no
// opposite, so its river runs to a random interior point and is one tile wide.
void placeRivers(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                 const std::string& riverEdges, int regionIndex)
{
    const int side = surfaceSide();
    std::vector<Kelvane::GridPosition> starts;
    std::vector<Kelvane::GridPosition> ends;
    for (char letter : kEdgeOrder) {
        if (riverEdges.find(letter) == std::string::npos)
            continue;
        const std::vector<Kelvane::GridPosition> found = edgeEnds(engine, manager, letter, side, 2, "");
        if (starts.empty())
            starts = found;
        else
            ends.insert(ends.end(), found.begin(), found.end());
    }
    const bool single = riverEdges.size() == 1;
    if (single && ends.empty()) {
        const Kelvane::GridPosition inside = randomInteriorPoint(engine, manager, "");
        if (inside != Kelvane::noPosition)
            ends.push_back(inside);
    }
    // Starts and ends are paired by index, so there must not be more starts than ends. With the
    // single edge, two starts shrink to one.
    if (starts.size() > ends.size())
        starts.resize(ends.size());
    if (ends.empty())
        return;
    recomputeLevelAreas(manager);
    const RegionMap& map = RegionMap::instance();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::vector<Kelvane::GridPosition> path =
            map.findPath(manager, starts[i], ends[i], kRiverSearchLimit, false, false, manhattanDistance, false);
        if (path.empty())
            continue;
        // The start is added to the route so that it gets water as well.
        path.push_back(starts[i]);
        layRiver(manager, settings, path, !single, regionIndex);
    }
}

// Looks for a hub in the middle third of the map, bounds 30 and 60 on a side of 90. Blocked tiles,
// river and sea are refused. If the tries run out it returns noPosition, which placeRoads takes as
// no target.
Kelvane::GridPosition findRoadHub(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings)
{
    (void)manager;
    const int side = surfaceSide();
    const RegionMap& map = RegionMap::instance();
    for (int attempt = 0; attempt < kHubTries; ++attempt) {
        const int x = Kelvane::randomInt(engine, side / 3, 2 * side / 3);
        const int y = Kelvane::randomInt(engine, side / 3, 2 * side / 3);
        const TileLayer& top = map.topLayerAt({x, y, 0});
        if (!top.blocksMovement && !topIs(top, settings.river) && !topIs(top, settings.seaEntity))
            return {x, y, 0};
    }
    return Kelvane::noPosition;
}

// On a river the water stays and a bridge is put on top; this counts as success even when no
// bridge is configured. Hill walls and sea refuse the road. Elsewhere the tile is stripped down to
// the layers that survivesRoad keeps, and the road goes in as ground. The level comes from the
// position's z, unlike placeRiverTile, which writes to level 0.
bool placeRoadTile(Manager& manager, const ProceduralMapSettings& settings, int side,
                   const Kelvane::GridPosition& position, int regionIndex)
{
    RegionMap& map = RegionMap::instance();
    LocalMap* surface = map.levelAt(position.z);
    if (surface == nullptr || !insideSide(position, side) || !surface->isInside(position))
        return false;
    const TileLayer& top = map.topLayerAt(position);
    if (topIs(top, settings.river)) {
        if (!settings.bridge.empty())
            if (const std::optional<TileLayer> bridge = makeNamedLayer(manager, settings.bridge, position, regionIndex))
                surface->pushLayer(*bridge, position);
        return true;
    }
    if (topIs(top, settings.hill_wall) || topIs(top, settings.seaEntity))
        return false;
    std::vector<int> doomed;
    LayerStack& stack = surface->stackAt(position);
    // Goes from the top down, so removing a layer does not shift the indices still to be visited.
    for (std::size_t i = stack.size(); i-- > 0;) {
        if (survivesRoad(manager, stack[i]))
            continue;
        if (stack[i].entityId != 0)
            doomed.push_back(stack[i].entityId);
        surface->removeLayer(position.x, position.y, static_cast<int>(i));
    }
    // Entities are destroyed only after their layers are gone from the stack. The check covers an
    // id that no longer exists, for instance because two layers shared it.
    for (int entity : doomed) {
        surface->entities.erase(entity);
        if (manager.entities.contains(entity))
            manager.destroyEntity(entity);
    }
    if (const std::optional<TileLayer> road = makeNamedLayer(manager, settings.road, position, regionIndex))
        map.insertGroundLayer(*road, position);
    return true;
}

// Picks one end per requested edge, off the river, and leads each to a target: the anchor if there
// is one, otherwise the hub. An end without a target or a route gets no road. The areas are
// recomputed once before the first search, not between roads.
void placeRoads(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                const std::string& roadEdges, const Kelvane::GridPosition& hub, const Kelvane::GridPosition& anchor,
                int regionIndex)
{
    const int side = surfaceSide();
    std::vector<Kelvane::GridPosition> ends;
    for (char letter : kEdgeOrder) {
        if (roadEdges.find(letter) == std::string::npos)
            continue;
        const std::vector<Kelvane::GridPosition> found = edgeEnds(engine, manager, letter, side, 1, settings.river);
        ends.insert(ends.end(), found.begin(), found.end());
    }
    recomputeLevelAreas(manager);
    const RegionMap& map = RegionMap::instance();
    // Two ends without an anchor are joined directly and the hub is ignored. One route from the
    // first end to the second is enough, so the loop returns after its first pass.
    const bool joinTwoEnds = anchor == Kelvane::noPosition && ends.size() == 2;
    for (const Kelvane::GridPosition& end : ends) {
        Kelvane::GridPosition target = anchor;
        if (target == Kelvane::noPosition)
            target = joinTwoEnds ? ends[1] : hub;
        if (target == Kelvane::noPosition)
            continue;
        std::vector<Kelvane::GridPosition> path =
            map.findPath(manager, end, target, kRoadSearchLimit, true, true, roadEstimate, false);
        if (!path.empty()) {
            path.push_back(end);
            layRoad(manager, settings, path, regionIndex);
        }
        if (joinTwoEnds)
            return;
    }
}
