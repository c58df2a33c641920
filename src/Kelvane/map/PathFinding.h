#pragma once
// A* searches over a level's positions and over the world grid's cells. Both expand the open node of
// least f = g + h, f read as an unsigned 32-bit number (so a negative sum comes last), the most recently
// queued of equal ones first; paths run from the goal (or the last expanded node) back to the start.

#include <cstdint>
#include <functional>
#include <vector>

#include "Kelvane/map/BaseMap.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/GridPosition.h"

// 10 per straight step; z is ignored.
int manhattanDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b);
// 10 per straight and 14 per diagonal step; z is ignored.
int octileDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b);
// Cells of a grid of the given width; negative for a diagonal step, so world-map paths are not the
// shortest ones.
int gridIndexDistance(int start, int goal, int width);

namespace Kelvane {

using PositionHeuristic = std::function<int(const GridPosition& position, const GridPosition& goal)>;
using CellHeuristic = std::function<int(int cell, int goal, int width)>;
// The biome number of a world cell.
using CellBiome = std::function<int(int cell)>;

struct PathGraph
{
    PositionHeuristic heuristic = manhattanDistance;
    bool eightDirections = true;
    // Clear: cells on the map's border are kept out of paths whose goal is not on the border itself.
    bool edgeAllowed = true;
    TileDirections directions;
};

struct GridPathGraph
{
    GridPathGraph() = default;
    explicit GridPathGraph(CellHeuristic cellHeuristic) : heuristic(std::move(cellHeuristic)) {}

    CellHeuristic heuristic = gridIndexDistance;
    bool eightDirections = false;
};

// Biomes 1 to 3 are the oceans.
inline constexpr int kLandCellsOnly = 0;
inline constexpr int kOceanCellsOnly = 1;

// What this thread's level searches have cost so far; the turn benchmark reads it apart from the
// rest of a turn.
struct PathSearchStats
{
    std::uint64_t searches = 0;
    std::uint64_t expansions = 0;
    double milliseconds = 0.0;
};
PathSearchStats& levelSearchStats();

// `limit` caps the closed entries (expanded nodes and impassable neighbours) of one search; the
// blocking flag and the context go to the map's isPassable unchanged. The start is never tested; the
// goal is entered from any neighbour, passable or not, inside the map or not.
std::vector<GridPosition>& findPath(const PathGraph& graph, std::vector<GridPosition>& result,
                                    Manager* context, const BaseMap& map, const GridPosition& start,
                                    const GridPosition& goal, int limit, bool blocking);

// Whether the goal lies in a pocket the start cannot enter: the passable cells joined to the goal's
// neighbours, under the graph's steps and border rule and never through the goal, number at most
// `pocketCells`, and neither they nor the goal lie next to the start. A search between the two would
// then fail only after expanding all it can reach. False for a larger pocket: only a search can tell.
bool goalWalledOff(const PathGraph& graph, Manager* context, const BaseMap& map, const GridPosition& start,
                   const GridPosition& goal, int pocketCells, bool blocking);

// Cells of a width × width grid, index = row × width + column. Mode: kLandCellsOnly, kOceanCellsOnly,
// any other value every cell.
std::vector<int>& findGridPath(const GridPathGraph& graph, std::vector<int>& result, int width,
                               const CellBiome& biomes, int start, int goal, bool wrapHorizontally,
                               bool wrapVertically, int limit, int mode);

} // namespace Kelvane
