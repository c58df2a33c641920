/*
 * Joins the separate walkable areas of a level so that they can be reached from one another.
 * connectLevelAreas floods the level into areas, can wall up tiny pockets, turns the rest into
 * rooms with the largest as the main one, and hands them to connectClosestRooms. That links near
 * rooms first and then ties the remaining groups to the main room, digging a passage for each
 * link. carvePassage digs a single passage between two given tiles. Both share a grid of diggable
 * cells that is updated after each dig, and the passage widths come from the caller's random
 * engine, so the order of digs affects the result.
 */
#include "worldgen/AreaConnection.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/map/MapForCarving.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "components/Openable.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/GenerationTiles.h"

namespace {

// An area with more tiles than this is kept as a room even when it is bare ground.
constexpr int kLargestPocket = 4;
constexpr int kPassageSearchLimit = 10000;
constexpr int kPassageMaxRadius = 2;

bool namedIn(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether each tile of a level can be entered, creatures and doors allowed: read once for a whole walk
// over the level rather than once per neighbour test, which looked the component storages up each time.
class EnterableTiles
{
  public:
    // Takes a snapshot: changes made to the level afterwards do not show in the answers.
    EnterableTiles(Manager& manager, const LocalMap& level) : height(static_cast<std::size_t>(level.height()))
    {
        level.walkAnswers(manager, answers);
    }

    bool operator()(int x, int y) const
    {
        // Answers lie column by column: with a height of 50, tile (3, 7) is at 3 * 50 + 7 = 157.
        // There is no bounds check, so callers test the coordinates first.
        return (answers[static_cast<std::size_t>(x) * height + static_cast<std::size_t>(y)] &
                LocalMap::walkAnswerBit(false, true)) != 0;
    }

  private:
    std::size_t height;
    std::vector<std::uint8_t> answers;
};

// The area's list is its own queue: the fill takes the tiles in the order it finds them.
CellList floodWalkableArea(const EnterableTiles& enterable, const LocalMap& level, int x, int y,
                           std::vector<std::uint8_t>& visited)
{
    const int width = level.width();
    const int height = level.height();
    std::uint8_t* const seen = visited.data();
    CellList area{{x, y}};
    // The start is marked without a test; walkableAreas has already found it unvisited and
    // enterable.
    seen[static_cast<std::size_t>(x) * static_cast<std::size_t>(height) + static_cast<std::size_t>(y)] = 1;
    for (std::size_t head = 0; head < area.size(); ++head) {
        // Copied, not referenced: emplace_back below can reallocate the list while the coordinates
        // are still in use.
        const auto [cx, cy] = area[head];
        // Four directions only, so areas that touch just at a corner stay separate.
        for (const glm::ivec2& step : TileDirections::four2D) {
            const int nx = cx + step.x;
            const int ny = cy + step.y;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            std::uint8_t& mark =
                seen[static_cast<std::size_t>(nx) * static_cast<std::size_t>(height) + static_cast<std::size_t>(ny)];
            if (mark != 0 || !enterable(nx, ny))
                continue;
            // Marked when queued rather than when taken out, so a tile with several neighbours in
            // the area enters the list once.
            mark = 1;
            area.emplace_back(nx, ny);
        }
    }
    return area;
}

// A pocket of a few bare ground tiles that nobody would miss.
bool isFillablePocket(const LocalMap& level, const CellList& tiles, const std::string& background)
{
    if (tiles.size() > kLargestPocket)
        return false;
    for (const auto& [x, y] : tiles) {
        const LayerStack& stack = level.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        // Exactly one layer, and that the background ground: anything lying on top keeps the
        // pocket open. An empty stack fails the size test before front() is read.
        if (stack.size() != 1 || stack.front().name != background)
            return false;
    }
    return true;
}

// Replaces each pocket tile with the wall that suits the depth, underground below level 0 and hill
// otherwise. The level at z must exist, as it is used without a null test; the one above may be
// missing.
void fillPocket(Manager& manager, RegionMap& map, const ProceduralMapSettings& settings, const CellList& tiles,
                int z, int regionIndex)
{
    const std::string& wallName = z < 0 ? settings.underground_wall : settings.hill_wall;
    LocalMap* level = map.levelAt(z);
    LocalMap* above = map.levelAt(z + 1);
    for (const auto& [x, y] : tiles) {
        const Kelvane::GridPosition at{x, y, z};
        const std::optional<TileLayer> wall = makeNamedLayer(manager, wallName, at, regionIndex);
        removeEntitiesDestroying(manager, *level, at);
        if (wall)
            level->pushLayer(*wall, at);
        // The pocket's ceiling, so the level above has no hole over a wall.
        if (above != nullptr && above->stackAt({x, y, z + 1}).empty())
            map.insertGroundLayer(EntityDatabase::instance().makeTileEntry(settings.background), {x, y, z + 1});
    }
}

// Which cells a passage may be dug through. Kept for a whole round of joins on one level and mended
// where a passage was dug, rather than read again from every tile for each passage.
class CarvingGrid
{
  public:
    // Reads every tile of the level once. The grid keeps references to the level, the settings and
    // both name lists, so they must outlive it.
    CarvingGrid(Manager& manager, LocalMap& level, const ProceduralMapSettings& settings,
                const std::vector<std::string>& carvables, const std::vector<std::string>& nonCarvables)
        : manager(manager), level(level), settings(settings), carvables(carvables),
          nonCarvables(nonCarvables), search(level.width(), level.height())
    {
        for (int x = 0; x < level.width(); ++x)
            for (int y = 0; y < level.height(); ++y)
                mend(x, y);
    }

    // Works out one cell again from its top layer. Must be called after a tile changes, or later
    // searches go by the old state.
    void mend(int x, int y)
    {
        const LayerStack& stack = std::as_const(level).stackAt({x, y, 0});
        // Comes first, so a name in nonCarvables closes the cell even if it does not block
        // movement or is also listed in carvables.
        if (stack.empty() || namedIn(nonCarvables, stack.back().name)) {
            search.setCarved(x, y, false);
            return;
        }
        const TileLayer& top = stack.back();
        // Open cells are those already passable, both wall kinds, the listed carvables, and a
        // blocking layer whose entity is Openable. A path may thus run through a closed door,
        // which digPassage leaves standing unless its name is carvable.
        search.setCarved(x, y,
                         !top.blocksMovement || top.name == settings.hill_wall ||
                             top.name == settings.underground_wall || namedIn(carvables, top.name) ||
                             (top.entityId != 0 && manager.has<Openable>(top.entityId)));
    }

    Manager& manager;
    LocalMap& level;
    const ProceduralMapSettings& settings;
    const std::vector<std::string>& carvables;
    const std::vector<std::string>& nonCarvables;
    Kelvane::MapForCarving search;
};

// Digs along the path the grid allows from `from` to `to`, mending the grid where it dug.
void digPassage(std::mt19937_64& engine, CarvingGrid& grid, int z, std::pair<int, int> from,
                std::pair<int, int> to)
{
    LocalMap& level = grid.level;
    const ProceduralMapSettings& settings = grid.settings;
    std::vector<Kelvane::GridPosition> path;
    // The grid is flat, so the search runs at height 0 and the real z is put in when the discs are
    // laid. An empty path digs nothing.
    Kelvane::findPath(Kelvane::PathGraph{}, path, nullptr, grid.search, {from.first, from.second, 0},
                      {to.first, to.second, 0}, kPassageSearchLimit, false);
    for (const Kelvane::GridPosition& step : path) {
        // Drawn for each step of the path, even where nothing needs digging, so the engine moves
        // on by the length of the path.
        const int radius = Kelvane::randomInt(engine, 0, kPassageMaxRadius);
        for (const Kelvane::GridPosition& cell : Kelvane::discPositions({step.x, step.y, z}, radius)) {
            if (cell.x < 0 || cell.y < 0 || cell.x >= level.width() || cell.y >= level.height())
                continue;
            const Kelvane::GridPosition at{cell.x, cell.y, z};
            const LayerStack& stack = level.stackAt(at);
            // A disc reaches past the path into cells the search never approved, so the exclusions
            // are tested again here.
            if (stack.empty() || namedIn(grid.nonCarvables, stack.back().name))
                continue;
            // Refers to a name inside the stack, so it is used up before the layers are removed.
            const std::string& top = stack.back().name;
            if (top == settings.hill_wall || top == settings.underground_wall ||
                namedIn(grid.carvables, top)) {
                removeEntitiesDestroying(grid.manager, level, at);
                // A hill laid as bare terrain is rock all the same: a passage left under it digs nothing.
                removeBlockingTerrain(level, at);
                // Follows both removals, because mend reads whatever layer is then on top. Later
                // passages in the same round can use the opened cell.
                grid.mend(cell.x, cell.y);
            }
        }
    }
}

// The best candidate so far. A null source means none was found, and the largest int as distance
// lets the first real pair win.
struct RoomPair
{
    Room* source = nullptr;
    Room* target = nullptr;
    std::pair<int, int> from;
    std::pair<int, int> to;
    int distance = std::numeric_limits<int>::max();
};

// Keeps the first closest pair of edge tiles, both lists in order.
void closerPair(Room& source, Room& target, RoomPair& best)
{
    for (const auto& a : source.edgeTiles)
        for (const auto& b : target.edgeTiles) {
            // The larger of the two axis gaps: (2, 3) and (7, 5) are max(5, 2) = 5 apart.
            const int distance = std::max(std::abs(a.first - b.first), std::abs(a.second - b.second));
            // Strictly less, so a tie keeps the earlier pair. best carries over between calls,
            // which lets a caller compare many rooms with one RoomPair.
            if (distance < best.distance) {
                best = {&source, &target, a, b, distance};
            }
        }
}

// Records the link in both rooms and then digs it. Without a grid the rooms are linked but no tile
// changes.
void joinRooms(std::mt19937_64& engine, CarvingGrid* grid, int z, const RoomPair& pair)
{
    pair.source->connect(*pair.target);
    pair.target->connect(*pair.source);
    if (grid != nullptr)
        digPassage(engine, *grid, z, pair.from, pair.to);
}

std::vector<CellList> walkableAreas(const EnterableTiles& enterable, const LocalMap& level)
{
    // Counts one computation for each pass over a level, not one per area.
    ++areaRecomputations();
    std::vector<CellList> areas;
    const std::size_t height = static_cast<std::size_t>(level.height());
    std::vector<std::uint8_t> visited(static_cast<std::size_t>(level.width()) * height, 0);
    // Scans column by column with one visited table for all floods, so no tile falls into two
    // areas and the areas come in the order of their first tile.
    for (int x = 0; x < level.width(); ++x)
        for (int y = 0; y < level.height(); ++y)
            if (visited[static_cast<std::size_t>(x) * height + static_cast<std::size_t>(y)] == 0 && enterable(x, y))
                areas.push_back(floodWalkableArea(enterable, level, x, y, visited));
    return areas;
}

// Tiles of the area with a neighbour inside the level that cannot be entered, each once, in area order.
CellList areaEdgeTiles(const EnterableTiles& enterable, const LocalMap& level, const CellList& area)
{
    CellList edges;
    for (const auto& [x, y] : area)
        for (const glm::ivec2& step : TileDirections::four2D) {
            const int nx = x + step.x;
            const int ny = y + step.y;
            // Neighbours outside the level are skipped, so lying on the map border does not by
            // itself make a tile an edge.
            if (nx < 0 || ny < 0 || nx >= level.width() || ny >= level.height())
                continue;
            if (!enterable(nx, ny)) {
                edges.emplace_back(x, y);
                // One blocked neighbour is enough; going on would add the same tile again.
                break;
            }
        }
    return edges;
}

} // namespace

// Each thread has its own count, and the reference lets the caller reset it as well as read it.
std::uint64_t& areaRecomputations()
{
    thread_local std::uint64_t count = 0;
    return count;
}

std::vector<CellList> findWalkableAreas(Manager& manager, int z)
{
    const LocalMap* level = RegionMap::instance().levelAt(z);
    // A missing level still adds to the count, though the result is empty.
    if (level == nullptr) {
        ++areaRecomputations();
        return {};
    }
    return walkableAreas(EnterableTiles(manager, *level), *level);
}

// Pockets are filled before any room exists, so they never become targets for a passage. Does
// nothing if the level is missing, and digs nothing if fewer than two rooms remain.
void connectLevelAreas(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings, int z,
                       int regionIndex, const std::vector<std::string>& carvables,
                       const std::vector<std::string>& nonCarvables, bool fillPockets)
{
    RegionMap& map = RegionMap::instance();
    const LocalMap* level = map.levelAt(z);
    if (level == nullptr)
        return;
    RoomList rooms;
    // Walling up a pocket changes its own tiles only, which no other area has for a neighbour.
    const EnterableTiles enterable(manager, *level);
    for (CellList& area : walkableAreas(enterable, *level)) {
        if (fillPockets && isFillablePocket(*level, area, settings.background)) {
            fillPocket(manager, map, settings, area, z, regionIndex);
            continue;
        }
        // Has to come before the next line, which moves the area's tiles away.
        const CellList edges = areaEdgeTiles(enterable, *level, area);
        rooms.push_back(std::make_unique<RoomCave>(std::move(area), edges));
    }
    if (rooms.size() < 2)
        return;
    // Largest first, with equal sizes left in scan order, so the same level and engine state give
    // the same joins. The casts hold because each room in this list was made as a RoomCave above.
    std::stable_sort(rooms.begin(), rooms.end(), [](const auto& a, const auto& b) {
        return static_cast<const RoomCave&>(*a).tiles.size() > static_cast<const RoomCave&>(*b).tiles.size();
    });
    // Set before the joining, whose second stage measures reachability from this room.
    rooms.front()->isMainRoom = true;
    connectClosestRooms(engine, manager, settings, z, rooms, carvables, nonCarvables);
}

// Works in two stages. First, each room without a link is joined to its nearest other room, which
// can leave separate groups: A with B, and C with D. Then the closest pair between a room cut off
// from the main one and a room that reaches it is joined, until no such pair is left. The caller
// marks the main room beforehand.
void connectClosestRooms(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings, int z,
                         RoomList& rooms, const std::vector<std::string>& carvables,
                         const std::vector<std::string>& nonCarvables)
{
    LocalMap* level = RegionMap::instance().levelAt(z);
    std::optional<CarvingGrid> grid;
    if (level != nullptr)
        grid.emplace(manager, *level, settings, carvables, nonCarvables);
    // Null when the level does not exist; joinRooms then only records the links.
    CarvingGrid* dig = grid ? &*grid : nullptr;
    for (auto& source : rooms) {
        // A room already joined as an earlier room's target is passed over, so this stage does not
        // give every room a passage of its own.
        if (!source->connectedRooms.empty())
            continue;
        RoomPair best;
        for (auto& target : rooms)
            if (target.get() != source.get() && !source->isConnected(*target))
                closerPair(*source, *target, best);
        if (best.source != nullptr)
            joinRooms(engine, dig, z, best);
    }
    // The pair is searched afresh after each join, since one link can bring a whole group within
    // reach of the main room.
    while (true) {
        RoomPair best;
        for (auto& source : rooms) {
            if (source->isAccessibleFromMainRoom())
                continue;
            for (auto& target : rooms)
                if (target->isAccessibleFromMainRoom())
                    closerPair(*source, *target, best);
        }
        // No pair left: either every room reaches the main one, or those that remain have no edge
        // tiles to measure from.
        if (best.source == nullptr)
            return;
        joinRooms(engine, dig, z, best);
    }
}

// Builds a grid of the whole level for this one passage and drops it afterwards. Does nothing if
// the level is missing.
void carvePassage(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings, int z,
                  std::pair<int, int> from, std::pair<int, int> to, const std::vector<std::string>& carvables,
                  const std::vector<std::string>& nonCarvables)
{
    LocalMap* level = RegionMap::instance().levelAt(z);
    if (level == nullptr)
        return;
    // The search runs on a private grid so the level stays untouched until the passage is known.
    CarvingGrid grid(manager, *level, settings, carvables, nonCarvables);
    digPassage(engine, grid, z, from, to);
}
