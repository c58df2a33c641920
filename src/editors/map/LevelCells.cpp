/*
 * Converts between a building map's grids of definition ids and the live layers of the level being
 * edited. Stored levels have two forms: cropped to the used rectangle, or full size with indexes
 * equal to map coordinates. expandLevels has to run before a level is filled or synced by map
 * coordinates, and cropBuildingMap turns the full form back. Both rely on map.used, which
 * syncLevel recomputes after copying the edited tiles into the map. Grids are indexed by column
 * first, then row.
 */
#include "editors/map/LevelCells.h"

#include <algorithm>
#include <climits>

#include "core/maps/LocalMap.h"
#include "data/entities/EntityDatabase.h"

namespace {

// Shared by the check and the cleaning below, so a cleaned name always passes isStorableMapText.
constexpr std::string_view kMapSeparators = "|*&,\r\n";

MapTemplate::Grid emptyEditorGrid(int width, int height)
{
    // Negative sizes count as zero, because converting them to size_t would ask for an enormous
    // vector.
    return MapTemplate::Grid(static_cast<std::size_t>(std::max(width, 0)),
                             std::vector<MapTemplate::Cell>(static_cast<std::size_t>(std::max(height, 0))));
}

} // namespace

std::vector<TileLayer> buildLayersFromIds(Kelvane::Manager& manager, const MapTemplate::Cell& ids,
                                          const Kelvane::GridPosition& position)
{
    EntityDatabase& database = EntityDatabase::instance();
    std::vector<TileLayer> layers;
    layers.reserve(ids.size());
    for (const std::string& id : ids) {
        TileLayer layer;
        // Creating the entity can fail with 0; the layer is then made from the id alone, as for a
        // definition that needs no entity.
        if (database.needsEntity(id)) {
            const int entity = database.createEntity(id, position, manager);
            layer = entity != 0 ? makeTileEntry(manager, entity) : database.makeTileEntry(id);
        } else {
            layer = database.makeTileEntry(id);
        }
        // The map stores the id; a layer that fell back to the default still names what was placed.
        layer.name = id;
        layer.visible = true;
        layer.remembered = true;
        layers.push_back(std::move(layer));
    }
    return layers;
}

// The inverse of buildLayersFromIds: it works because each layer built there carries its id as its
// name.
MapTemplate::Cell layerIds(const LayerStack& stack)
{
    MapTemplate::Cell ids;
    for (const TileLayer& layer : stack)
        ids.push_back(layer.name);
    return ids;
}

void setTileIds(Kelvane::Manager& manager, LocalMap& level, int x, int y, const MapTemplate::Cell& ids)
{
    const Kelvane::GridPosition position(x, y, 0);
    // The tile is emptied before new entities are created, so clearing cannot touch them. The
    // layers are then pushed in the order of the ids.
    level.clearTile(position);
    for (const TileLayer& layer : buildLayersFromIds(manager, ids, position))
        level.pushLayer(layer, position);
}

void fillLevelMap(Kelvane::Manager& manager, const BuildingMap& map, LocalMap& target, int z)
{
    auto found = map.levels.find(z);
    if (found == map.levels.end()) {
        target.clear();
        return;
    }
    const MapTemplate::Grid& grid = found->second;
    // Only cells that both the grid and the target have are written, which keeps the indexes in
    // range when the sizes differ. The target holds one level at a time, so its tiles are at z 0
    // whatever z was asked for.
    const int columns = std::min<int>(static_cast<int>(grid.size()), target.width());
    for (int x = 0; x < columns; ++x) {
        const int rows = std::min<int>(static_cast<int>(grid[static_cast<std::size_t>(x)].size()), target.height());
        for (int y = 0; y < rows; ++y)
            setTileIds(manager, target, x, y, grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
    }
}

void expandLevels(BuildingMap& map)
{
    const BuildingMapRect& used = map.used;
    for (auto& [z, grid] : map.levels) {
        // A level already in full form must be skipped: moving it by the used origin again would
        // put every tile in the wrong place. The height is judged by the first column.
        const bool full = static_cast<int>(grid.size()) == map.width &&
                          (grid.empty() || static_cast<int>(grid.front().size()) == map.height);
        if (full)
            continue;
        MapTemplate::Grid expanded = emptyEditorGrid(map.width, map.height);
        for (std::size_t column = 0; column < grid.size(); ++column)
            for (std::size_t row = 0; row < grid[column].size(); ++row) {
                // Cropped indexes count from the used corner. With used at (10, 20), cell [2][3]
                // goes to (12, 23); cells that would fall outside the map are dropped.
                const long x = used.x() + static_cast<long>(column);
                const long y = used.y() + static_cast<long>(row);
                if (x >= 0 && y >= 0 && x < map.width && y < map.height)
                    expanded[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = grid[column][row];
            }
        grid = std::move(expanded);
    }
}

void cropBuildingMap(BuildingMap& map)
{
    const BuildingMapRect& used = map.used;
    for (auto& [z, grid] : map.levels) {
        // The used width and height are the distance between the first and last used cell, hence
        // the + 1: columns 3 to 7 give a width of 4 and five columns. The levels must be in full
        // form here, since cells are read by map coordinates.
        MapTemplate::Grid cropped = emptyEditorGrid(used.width + 1, used.height + 1);
        for (int column = 0; column <= used.width; ++column)
            for (int row = 0; row <= used.height; ++row) {
                const long x = used.x() + column;
                const long y = used.y() + row;
                if (x >= 0 && y >= 0 && static_cast<std::size_t>(x) < grid.size() &&
                    static_cast<std::size_t>(y) < grid[static_cast<std::size_t>(x)].size())
                    cropped[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] =
                        grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            }
        grid = std::move(cropped);
    }
}

void syncLevel(BuildingMap& map, const LocalMap& level, int z)
{
    // Creates the level when the map has none at z. The grid is enlarged to the level's size where
    // needed but never shrunk.
    MapTemplate::Grid& grid = map.levels[z];
    if (static_cast<int>(grid.size()) < level.width())
        grid.resize(static_cast<std::size_t>(level.width()));
    for (auto& column : grid)
        if (static_cast<int>(column.size()) < level.height())
            column.resize(static_cast<std::size_t>(level.height()));
    for (int x = 0; x < level.width(); ++x)
        for (int y = 0; y < level.height(); ++y)
            grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                layerIds(level.stackAt(Kelvane::GridPosition(x, y, 0)));

    // The scan covers the other levels too, because one rectangle serves them all. Their indexes
    // are taken as map coordinates, so they have to be in full form.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const auto& [levelZ, cells] : map.levels)
        for (std::size_t x = 0; x < cells.size(); ++x)
            for (std::size_t y = 0; y < cells[x].size(); ++y)
                if (!cells[x][y].empty()) {
                    minX = std::min(minX, static_cast<int>(x));
                    maxX = std::max(maxX, static_cast<int>(x));
                    minY = std::min(minY, static_cast<int>(y));
                    maxY = std::max(maxY, static_cast<int>(y));
                }
    // An untouched minimum means that no cell holds anything. The rectangle at (-1, -1) then makes
    // cropping produce a single empty cell per level.
    map.used = minX == INT_MAX ? BuildingMapRect(-1, -1, 0, 0) : BuildingMapRect(minX, minY, maxX - minX, maxY - minY);
}

bool isStorableMapText(std::string_view text)
{
    // Empty text passes, since it contains no separator.
    return text.find_first_of(kMapSeparators) == std::string_view::npos;
}

std::string cleanMapName(std::string_view typed)
{
    // Characters, not bytes: a name is never cut inside one.
    std::string name;
    std::size_t characters = 0;
    for (char c : typed) {
        if (kMapSeparators.find(c) != std::string_view::npos)
            continue;
        // In UTF-8 every byte after a character's first has the form 10xxxxxx. For "é", C3 starts
        // a character and A9 does not, so the two bytes count once.
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // Stops at the start of character 49, after all bytes of the 48th have been added.
        // Separators were skipped earlier and do not use up the limit: "a,b|c" becomes "abc" and
        // counts as three.
        if (starts && characters++ == kMapNameLimit)
            break;
        name += c;
    }
    return name;
}
