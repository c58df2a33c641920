/*
 * Finds room for a ready-made building map and writes it onto the region's tiles. placeBuildingMap
 * fetches the turned map, walks a list of corner positions and asks fitsBuildingMap about each;
 * the first that passes goes to stampScenarioBuildingMap, and its position and footprint are
 * recorded in the returned instance. The check looks at one level and changes nothing, while the
 * stamp repeats none of the placement tests, so it has to run after a successful check. Both work
 * on the shared RegionMap, so a building already stamped affects where the next one fits.
 */
#include "worldgen/ScenarioBuildings.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/locations/BuildingMap.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/GenerationTiles.h"
#include "worldgen/LevelMaps.h"

namespace {

constexpr int kBuildingTries = 200;

// Entities the settings scatter over the map count as no obstacle: both the carve and the open
// ground tests let a building replace them.
bool scatteredEntity(const ProceduralMapSettings& settings, const std::string& name)
{
    return std::any_of(settings.entities.begin(), settings.entities.end(),
                       [&](const MapEntityDensity& entry) { return entry.index == name; });
}

} // namespace

bool fitsBuildingMap(Manager& manager, const BuildingMap& map, const Kelvane::GridPosition& at,
                     const ProceduralMapSettings& settings, int placement)
{
    const LocalMap* level = RegionMap::instance().levelAt(at.z);
    if (level == nullptr)
        return false;
    // Width and height are the last offsets, not counts, and one more cell is tested on every
    // side. A map of width 4 at x 10 is stamped on 10 to 14 and tested on 9 to 15.
    for (int cx = at.x - 1; cx <= at.x + map.width + 1; ++cx)
        for (int cy = at.y - 1; cy <= at.y + map.height + 1; ++cy) {
            const Kelvane::GridPosition cell{cx, cy, at.z};
            // This holds for every placement, so even a map that may stand anywhere needs existing
            // ground under itself and its margin.
            if (!level->isInside(cell) || level->stackAt(cell).empty())
                return false;
            const TileLayer& top = level->stackAt(cell).back();
            if (placement == static_cast<int>(ScenarioPlacement::Carve)) {
                const bool live = top.entityId != 0 && manager.entities.contains(top.entityId);
                // A hill wall may be cut only by a map meant for the map's edge; the other walls
                // and slopes give way to any carved map. A top layer without a live entity is no
                // obstacle here.
                const bool cuttable = (top.name == settings.hill_wall && map.atMapEdge) ||
                                      top.name == settings.underground_wall || top.name == settings.hill_slope_up ||
                                      top.name == settings.hill_slope_down || scatteredEntity(settings, top.name);
                if (live && !cuttable)
                    return false;
            } else if (placement == static_cast<int>(ScenarioPlacement::OnBackground)) {
                if (top.blocksMovement && !scatteredEntity(settings, top.name))
                    return false;
            } else {
                // Skips the water test below too, so such a map may stand on a river or the sea.
                continue;
            }
            if (top.name == settings.river || (!map.atMapEdge && top.name == settings.seaEntity))
                return false;
        }
    return true;
}

void stampScenarioBuildingMap(Manager& manager, const ProceduralMapSettings& settings,
                              const Kelvane::GridPosition& at, const BuildingMap& map, int regionIndex)
{
    RegionMap& region = RegionMap::instance();
    EntityDatabase& entities = EntityDatabase::instance();
    // A map of width 4 has five columns, 0 to 4. The stored grids may be shorter than that, so
    // both the column and the row are checked against their real size.
    for (int i = 0; i <= map.width; ++i)
        for (const auto& [offset, grid] : map.levels) {
            if (i >= static_cast<int>(grid.size()))
                continue;
            const auto& column = grid[static_cast<std::size_t>(i)];
            for (int j = 0; j <= map.height && j < static_cast<int>(column.size()); ++j) {
                const int z = at.z + offset;
                // The fit test covered the base level alone; a cellar or upper floor may need its
                // level made here before it is dereferenced below.
                if (region.levelAt(z) == nullptr)
                    createLevelMap(manager, settings, z, regionIndex);
                LocalMap& level = *region.levelAt(z);
                const Kelvane::GridPosition tile{at.x + i, at.y + j, z};
                if (!level.isInside(tile))
                    continue;
                const auto& names = column[static_cast<std::size_t>(j)];
                // The first name decides how much of the old tile goes: a ground name replaces the
                // tile, any other name removes the entities, and an empty cell is cleared only if
                // the map calls it free. Other empty cells keep what they had.
                if (!names.empty() && entities.isLayerDefinition(names.front()))
                    clearTileDestroying(manager, level, tile);
                else if (!names.empty())
                    removeEntitiesDestroying(manager, level, tile);
                else if (map.isFreeNameBelow(offset, i, j))
                    clearTileDestroying(manager, level, tile);
                const auto isWater = [&entities](const std::string& name) { return entities.hasWater(name); };
                // Water anywhere in the cell's list clears the tile, even when the first name is
                // no ground name.
                if (std::any_of(names.begin(), names.end(), isWater))
                    clearTileDestroying(manager, level, tile);
                // The ground names go beneath the tile's layers, the cell's first one lowest, so a wall
                // listed after its floor stands on it.
                for (auto name = names.rbegin(); name != names.rend(); ++name) {
                    if (isWater(*name)) {
                        if (const auto water = makeNamedLayer(manager, *name, tile, regionIndex))
                            region.insertGroundLayer(*water, tile);
                    } else if (entities.isLayerDefinition(*name)) {
                        region.insertGroundLayer(entities.makeTileEntry(*name), tile);
                    }
                }
                // Whatever was neither water nor ground goes on top, in listed order. The two
                // tests mirror the loop above, so no name is placed twice.
                for (const std::string& name : names)
                    if (!isWater(name) && !entities.isLayerDefinition(name))
                        if (const auto layer = makeNamedLayer(manager, name, tile, regionIndex))
                            level.pushLayer(*layer, tile);
            }
        }
}

BuildingInstance placeBuildingMap(std::mt19937_64& engine, const std::string& mapName, Manager& manager,
                                  const LocationRect& area, int z, const ProceduralMapSettings& settings,
                                  int regionIndex, const std::string& seaEdges, int placement)
{
    BuildingInstance instance;
    instance.mapName = mapName;
    BuildingMap map;
    try {
        map = BuildingRegistry::instance().orientedBuildingMap(mapName, instance, seaEdges, engine);
    } catch (const std::out_of_range&) {
        // An unknown map name is no error for the caller: it gets the same unplaced instance as
        // when nothing fits.
        return instance;
    }
    const int w = map.width;
    const int h = map.height;
    // Clamped at zero so that a map larger than the area still gives a valid range. With 21 spare
    // cells the draw lies between 7 and 14.
    const int m = std::max(0, area.width - w);
    const int k = std::max(0, area.height - h);
    const int rx = Kelvane::randomInt(engine, m / 3, 2 * m / 3);
    const int ry = Kelvane::randomInt(engine, k / 3, 2 * k / 3);
    const LocalMap* ground = RegionMap::instance().levelAt(0);
    const int width = ground != nullptr ? ground->width() : LocalMap::kLevelSide;
    const int height = ground != nullptr ? ground->height() : LocalMap::kLevelSide;
    // The tries walk out from the centre along the four diagonals in turn.
    static constexpr std::array<std::pair<int, int>, 4> kDiagonals{{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};
    for (int i = 0; i < kBuildingTries; ++i) {
        int x = 0;
        int y = 0;
        if (area.width <= 0) {
            y = area.y0 + Kelvane::randomInt(engine, 0, ry);
            x = area.x0 + Kelvane::randomInt(engine, 0, rx);
        } else {
            // Try i lies i cells out on both axes: 0 is the centre, 1 is (-1, +1), 2 is (+2, +2),
            // 3 is (+3, -3). Nothing holds the walk inside the area, so the building may end up
            // beyond it.
            const auto [sx, sy] = kDiagonals[static_cast<std::size_t>(i % 4)];
            x = area.x0 + area.width / 2 - w / 2 + sx * i;
            y = area.y0 + area.height / 2 - h / 2 + sy * i;
        }
        // The rotation pins one coordinate near its edge while the other still follows the walk.
        // On a level 100 wide, a map of width 10 with rotation 0 gets x 87: it is stamped up to 97
        // and tested up to 98, clear of the last column, 99.
        if (map.atMapEdge) {
            switch (instance.rotation) {
            case 0: x = width - w - 3; break;
            case 1: y = 2; break;
            case 2: x = 2; break;
            case 3: y = height - h - 3; break;
            default: break;
            }
        }
        const Kelvane::GridPosition at{x, y, z};
        if (!fitsBuildingMap(manager, map, at, settings, placement))
            continue;
        stampScenarioBuildingMap(manager, settings, at, map, regionIndex);
        // Set only after a successful stamp, which is how callers tell a placed building from a
        // failed one.
        instance.position = at;
        instance.footprint = BuildingMapRect(x, y, w, h);
        break;
    }
    return instance;
}
