/*
 * Copies a building map into the region's levels cell by cell, then finds a path from the
 * building's door to the settlement's anchor, paves it and puts a sign beside it. Stamping and
 * paving both empty tiles through clearTileKeepingLiving, which moves creatures and items to a
 * nearby tile and destroys the other entities it takes off. The road is laid on the levels as
 * stamped, because its search starts at a door cell of the map and reads the tiles as they stand.
 * Areas are brought up to date from the written tiles just before that search.
 */
#include "worldgen/BuildingStamping.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "Kelvane/log/Logger.h"
#include "components/Actor.h"
#include "components/Container.h"
#include "components/Item.h"
#include "components/LiquidSource.h"
#include "components/MapConnector.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Ownership.h"
#include "components/Position2D.h"
#include "components/RestingPlace.h"
#include "components/Tool.h"
#include "components/Water.h"
#include "core/maps/PassWalkTiles.h"
#include "core/maps/RegionMap.h"
#include "data/character/RaceSettlement.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/BuildingMap.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/GenerationTiles.h"
#include "worldgen/LevelMaps.h"
#include "worldgen/TerrainSteps.h"

namespace {

constexpr int kBuildingRoadSearchLimit = 10000;

// The sign's neighbours, clockwise from north.
constexpr std::array<std::pair<int, int>, 8> kSignNeighbours{
    {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};

// Items count here too: whatever passes this test is moved aside by clearTileKeepingLiving, and
// whatever fails it is destroyed.
bool isLiving(Manager& manager, int entity)
{
    return manager.has<Actor>(entity) || manager.has<Item>(entity);
}

// Ring by ring outwards; the no-position value when the whole level is full.
Kelvane::GridPosition nearestStandingTile(Manager& manager, const LocalMap& level,
                                          const Kelvane::GridPosition& from)
{
    // Two tiles of one level lie at most its longer side minus one apart, so the rings below reach
    // every tile: on a 50 by 30 level the last ring is 49. The search starts at ring 1, so the
    // tile being cleared is never the answer.
    const int reach = std::max(level.width(), level.height());
    for (int d = 1; d < reach; ++d)
        for (int dx = -d; dx <= d; ++dx)
            for (int dy = -d; dy <= d; ++dy) {
                // Keeps the rim of the square alone, as its inside belongs to earlier rings: for d
                // = 2 that is 16 of the 25 tiles.
                if (std::max(std::abs(dx), std::abs(dy)) != d)
                    continue;
                const Kelvane::GridPosition tile{from.x + dx, from.y + dy, from.z};
                // The bounds test must come first, since the stack is read right after it. A tile
                // without layers has no ground to stand on.
                if (level.isInside(tile) && !level.stackAt(tile).empty() &&
                    level.canEnter(manager, tile, true, false))
                    return tile;
            }
    return Kelvane::noPosition;
}

// The layer must already be off its old tile. It is pushed on top of the new one, and a
// Position2D, where the entity has one, is rewritten to match, so that the component and the tile
// stacks agree.
void stepAside(Manager& manager, LocalMap& level, const TileLayer& layer, const Kelvane::GridPosition& from)
{
    const Kelvane::GridPosition to = nearestStandingTile(manager, level, from);
    if (to == Kelvane::noPosition) {
        // With nowhere to stand, the entity is destroyed instead of being left alive without a
        // tile.
        manager.destroyEntity(layer.entityId);
        return;
    }
    level.pushLayer(layer, to);
    level.changed = true;
    if (manager.has<Position2D>(layer.entityId)) {
        Position2D& position = manager.getComponent<Position2D>(layer.entityId);
        position.x = to.x;
        position.y = to.y;
        position.z = to.z;
    }
}

// The family that holds the building, or 0. Only a settled region's buildings have one.
int owningFamily(int regionIndex, unsigned buildingId)
{
    RegionMap& map = RegionMap::instance();
    if (regionIndex <= 0 || regionIndex >= static_cast<int>(map.worldRegions.regions.size()) ||
        buildingId == 0)
        return 0;
    if (map.worldRegions.regions[static_cast<std::size_t>(regionIndex)].settlementId <= 0)
        return 0;
    FactionRegistry& factions = FactionRegistry::instance();
    // Held until the function returns, so the families cannot change while they are scanned.
    WorldReadLock guard(factions.lock);
    for (const auto& [id, family] : factions.families)
        if (family.buildings.contains(buildingId))
            return id;
    return 0;
}

bool isOwnable(Manager& manager, int entity)
{
    return manager.has<Item>(entity) || manager.has<Container>(entity) || manager.has<Tool>(entity) ||
           manager.has<RestingPlace>(entity);
}

bool topHasWater(Manager& manager, const LayerStack& stack)
{
    return !stack.empty() && stack.back().entityId != 0 && manager.has<Water>(stack.back().entityId);
}

// Clears the tile as far as the cell's contents require, slides the cell's terrain beneath what is
// left, then stacks the cell's entities on top. The level at tile.z must exist, as its pointer is
// used unchecked; stampBuildingMap creates it beforehand.
void stampCell(Manager& manager, const BuildingMap& map, int offset, int column, int row,
               const Kelvane::GridPosition& tile, const RaceSettlement& race, int regionIndex, int family)
{
    RegionMap& region = RegionMap::instance();
    EntityDatabase& entities = EntityDatabase::instance();
    LocalMap& level = *region.levelAt(tile.z);
    const MapTemplate::Cell& names =
        map.levels.at(offset)[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    bool entityBelow = false;
    try {
        entityBelow = map.isFreeNameBelow(offset, column, row);
    } catch (const std::out_of_range&) {
        // A lookup that runs out of range counts as no entity below.
        entityBelow = false;
    }
    // Three degrees of clearing, the first match winning: a cell that starts with terrain replaces
    // the whole tile, any other filled cell removes entities only if they bar the way, and a
    // carving race clears entities at level 0 even under an empty cell, except where water is on
    // top.
    if (!names.empty() && entities.isLayerDefinition(names.front()) && !entityBelow) {
        clearTileKeepingLiving(manager, level, tile, true);
    } else if (!names.empty() && !level.canEnter(manager, tile, false, false)) {
        clearTileKeepingLiving(manager, level, tile, false);
    } else if (race.carve && tile.z == 0 && !level.stackAt(tile).empty() &&
               !topHasWater(manager, level.stackAt(tile))) {
        clearTileKeepingLiving(manager, level, tile, false);
    }
    // A cell that holds water takes the whole tile, whichever branch ran above, so no old ground
    // stays in the stack with it.
    if (std::any_of(names.begin(), names.end(),
                    [&](const std::string& name) { return entities.hasWater(name); }))
        clearTileKeepingLiving(manager, level, tile, true);
    // The cell's tiles go beneath what the tile holds, the cell's first one lowest: a wall listed after
    // its floor stands on the floor, as the map shows it.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (entities.isLayerDefinition(*name))
            region.insertGroundLayer(entities.makeTileEntry(*name), tile);
    // Terrain names were laid above, so only entities remain, and they are pushed in listed order.
    // A cell of floor, wall, chest ends as floor, wall, whatever the tile kept, chest.
    for (const std::string& name : names) {
        if (entities.isLayerDefinition(name))
            continue;
        const int entity = entities.createEntity(name, tile, manager, 0, regionIndex);
        // Zero means no entity was made; the name is logged and the rest of the cell still goes
        // in.
        if (entity == 0) {
            Kelvane::getLogger("")->error("Building map [{}] {} has invalid entity index {}.", map.name,
                                          map.third, name);
            continue;
        }
        level.pushLayer(makeTileEntry(manager, entity), tile);
        if (family != 0 && isOwnable(manager, entity))
            manager.getOrAdd<Ownership>(entity).family = family;
    }
}

// The first openable or level connector on the map's ground level, else its first tile cell.
Kelvane::GridPosition findMapDoor(const BuildingMap& map, const Kelvane::GridPosition& topLeft)
{
    // Throws when the map has no level 0, which is why layBuildingRoad checks for one first.
    const MapTemplate::Grid& ground = map.levels.at(0);
    EntityDatabase& entities = EntityDatabase::instance();
    // The whole level is searched for a door before any plain tile is accepted, so a floor in the
    // first column cannot win over a door further on. Only the last name of each cell is looked
    // at.
    for (bool tileFallback : {false, true})
        for (std::size_t x = 0; x < ground.size(); ++x)
            for (std::size_t y = 0; y < ground[x].size(); ++y) {
                const MapTemplate::Cell& cell = ground[x][y];
                if (cell.empty())
                    continue;
                const bool found = tileFallback ? entities.isLayerDefinition(cell.back())
                                                : entities.isOpenableOrConnector(cell.back());
                if (found)
                    return {topLeft.x + static_cast<int>(x), topLeft.y + static_cast<int>(y), topLeft.z};
            }
    return Kelvane::noPosition;
}

// Distance along the axes times ten, with the level left out: from (2, 3) to (5, 7) it is 10 * (3
// + 4) = 70.
int buildingRoadEstimate(const Kelvane::GridPosition& position, const Kelvane::GridPosition& goal)
{
    return 10 * (std::abs(position.x - goal.x) + std::abs(position.y - goal.y));
}

// Lets a road run through a gate, a well-like source or a stair without removing it. Plain terrain
// has entity 0 and is not kept.
bool survivesBuildingRoad(Manager& manager, const TileLayer& layer)
{
    const int entity = layer.entityId;
    return entity != 0 && (manager.has<Openable>(entity) || manager.has<LiquidSource>(entity) ||
                           manager.has<MapConnector>(entity));
}

// The lowest layer decides. Bare background is cleared and gets the road as its ground, a river
// gets a bridge on top and keeps its water, and any other ground, such as a stamped floor, is left
// as it is.
void paveBuildingRoad(Manager& manager, const ProceduralMapSettings& settings,
                      const Kelvane::GridPosition& cell, int regionIndex, const std::string& roadName)
{
    RegionMap& map = RegionMap::instance();
    LocalMap* level = levelWithTile(cell);
    if (level == nullptr || level->stackAt(cell).empty())
        return;
    const std::string bottom = level->stackAt(cell).front().name;
    if (bottom == settings.background) {
        clearTileKeepingLiving(manager, *level, cell, true, [&manager](const TileLayer& layer) {
            return survivesBuildingRoad(manager, layer);
        });
        if (const auto road = makeNamedLayer(manager, roadName, cell, regionIndex))
            map.insertGroundLayer(*road, cell);
        level->changed = true;
    } else if (bottom == settings.river && !settings.bridge.empty()) {
        if (const auto bridge = makeNamedLayer(manager, settings.bridge, cell, regionIndex))
            level->pushLayer(*bridge, cell);
    }
}

void nameSign(Manager& manager, int sign, unsigned buildingId)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    // Covers the reads through the found entry as well, so it has to last to the end of the
    // function.
    WorldReadLock guard(registry.lock);
    const auto found = registry.buildings.find(buildingId);
    if (found == registry.buildings.end())
        return;
    Name& name = manager.getOrAdd<Name>(sign);
    name.name = "\"" + found->second.givenName + "\"";
    name.customName = found->second.name;
    name.hasCustomName = true;
}

void putBuildingSign(Manager& manager, const ProceduralMapSettings& settings,
                     const std::vector<Kelvane::GridPosition>& doorFirst, int regionIndex,
                     const RaceSettlement& race, unsigned buildingId)
{
    // The path is walked from the door outwards and the first fitting neighbour ends the search,
    // so there is at most one sign and it stands as near the door as the free tiles allow.
    for (const Kelvane::GridPosition& cell : doorFirst)
        for (const auto& [dx, dy] : kSignNeighbours) {
            const Kelvane::GridPosition spot{cell.x + dx, cell.y + dy, cell.z};
            LocalMap* level = levelWithTile(spot);
            // The top layer must be plain background, which rules out tiles where something
            // already stands.
            if (level == nullptr || level->stackAt(spot).empty() ||
                level->stackAt(spot).back().name != settings.background)
                continue;
            const int sign =
                EntityDatabase::instance().createEntity(race.buildingSign, spot, manager, 0, regionIndex);
            // The same sign name would be used at every other spot, so a failure ends the search.
            if (sign == 0)
                return;
            nameSign(manager, sign, buildingId);
            level->pushLayer(makeTileEntry(manager, sign), spot);
            return;
        }
}

} // namespace

// Works in three steps: layers come off the stack, then the doomed entities are destroyed, then
// the living ones are set down elsewhere. Neither later step runs while the stack is being walked,
// so the indices stay valid.
void clearTileKeepingLiving(Manager& manager, LocalMap& level, const Kelvane::GridPosition& position,
                            bool wholeTile, const std::function<bool(const TileLayer&)>& spare)
{
    std::vector<TileLayer> moving;
    std::vector<int> doomed;
    LayerStack& stack = level.stackAt(position);
    // Goes from the top down, so removing layer i does not shift the ones still to be visited. The
    // layer is copied because its slot is gone after the removal.
    for (std::size_t i = stack.size(); i-- > 0;) {
        const TileLayer layer = stack[i];
        if ((layer.entityId == 0 && !wholeTile) || (spare && spare(layer)))
            continue;
        if (layer.entityId != 0 && manager.entities.contains(layer.entityId)) {
            if (isLiving(manager, layer.entityId))
                moving.push_back(layer);
            else
                doomed.push_back(layer.entityId);
        }
        level.removeLayer(position.x, position.y, static_cast<int>(i));
    }
    for (int entity : doomed)
        if (manager.entities.contains(entity))
            manager.destroyEntity(entity);
    // The list was filled from the top down; walking it backwards sets the lowest down first and
    // keeps the stacking order where several land on one tile.
    for (auto it = moving.rbegin(); it != moving.rend(); ++it)
        stepAside(manager, level, *it, position);
}

bool stampBuildingMap(Manager& manager, const ProceduralMapSettings& settings, int side,
                      const Kelvane::GridPosition& topLeft, const BuildingMap& map, int regionIndex,
                      const RaceSettlement& race, unsigned buildingId)
{
    // The width and height are inclusive extents, matching the <= in the loops below. With side
    // 100 and width 10, the largest x is 89 and the last column lands on 99.
    if (topLeft.x < 0 || topLeft.x >= side - map.width || topLeft.y < 0 || topLeft.y >= side - map.height)
        return false;
    // Looked up once per building, since it takes a lock and scans the families.
    const int family = owningFamily(regionIndex, buildingId);
    RegionMap& region = RegionMap::instance();
    for (const auto& [offset, grid] : map.levels) {
        const int z = topLeft.z + offset;
        if (region.levelAt(z) == nullptr)
            createLevelMap(manager, settings, z, regionIndex);
        const LocalMap& level = *region.levelAt(z);
        // The grid's own size is checked as well, so columns or rows shorter than the stated
        // extent are not read past their end.
        for (int column = 0; column <= map.width && column < static_cast<int>(grid.size()); ++column) {
            const int rows = static_cast<int>(grid[static_cast<std::size_t>(column)].size());
            for (int row = 0; row <= map.height && row < rows; ++row) {
                const Kelvane::GridPosition tile{topLeft.x + column, topLeft.y + row, z};
                if (level.isInside(tile))
                    stampCell(manager, map, offset, column, row, tile, race, regionIndex, family);
            }
        }
    }
    return true;
}

void layBuildingRoad(Manager& manager, const ProceduralMapSettings& settings,
                     const Kelvane::GridPosition& anchor, const Kelvane::GridPosition& topLeft,
                     const BuildingMap& map, int regionIndex, const std::string& roadName,
                     const RaceSettlement& race, unsigned buildingId)
{
    // Without a road there is no sign either, because the sign is placed along the path.
    if (roadName.empty() || !race.road)
        return;
    // A map drawn without a ground level has no door to start from.
    if (!map.levels.contains(0)) {
        Kelvane::getLogger("errors.log")
            ->error("Building map {} has no ground level: it gets no road", map.key);
        return;
    }
    const Kelvane::GridPosition door = findMapDoor(map, topLeft);
    RegionMap& region = RegionMap::instance();
    // A road on one level reads that level's areas alone; one to another level reads every level's, as
    // it goes by the stairs between them. The settlement's levels all get theirs once it is laid out.
    // Stamping and paving change what can be entered only by writing tiles, so only those are read again.
    LocalMap* roadLevel = door != Kelvane::noPosition && door.z == anchor.z ? region.levelAt(door.z) : nullptr;
    // Done before the door is tested, so the areas are refreshed even when the building has no
    // door. In that case the level pointer is null and all levels are read.
    if (roadLevel != nullptr)
        recomputeAreasFromWrites(manager, *roadLevel);
    else
        recomputeLevelAreasFromWrites(manager);
    if (door == Kelvane::noPosition)
        return;
    std::vector<Kelvane::GridPosition> path;
    {
        // The search asks about each tile near the road from every side; the pass reads its layers once.
        PassWalkTiles walking;
        // Both objects end with this block, before paving starts to write tiles, so the layers
        // remembered for the search are not used on changed tiles.
        const PassWalkTiles::Open asking(walking, manager, 1);
        path = region.findPath(manager, door, anchor, kBuildingRoadSearchLimit, false, true, buildingRoadEstimate,
                               false);
    }
    // Puts the door's end first, the order putBuildingSign searches in.
    std::reverse(path.begin(), path.end());
    for (const Kelvane::GridPosition& cell : path)
        paveBuildingRoad(manager, settings, cell, regionIndex, roadName);
    // Comes after paving, so that the sign is not put on a tile the road is about to clear. An
    // empty path gives no sign.
    if (!race.buildingSign.empty() && buildingId != 0)
        putBuildingSign(manager, settings, path, regionIndex, race, buildingId);
}
