// A building map turned and mirrored for one building of a local map.

#include <algorithm>

#include "Kelvane/util/Random.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/StrictLookup.h"

namespace {

// Code 1: new[x][y] = old[N-1-y][x]; 2: new[x][y] = old[x][N-1-y]; 3: new[x][y] = old[y][N-1-x].
BuildingMap::Grid turnedGrid(const BuildingMap::Grid& old, int code, bool mirror)
{
    // The grid must be square and its columns of equal length, as orientedBuildingMap pads it,
    // because n serves as the limit for both x and y. A code other than 1, 2 or 3 copies the grid
    // unturned.
    const std::size_t n = old.size();
    BuildingMap::Grid turned(n, std::vector<BuildingMap::Cell>(n));
    for (std::size_t x = 0; x < n; ++x) {
        for (std::size_t y = 0; y < n; ++y) {
            std::size_t fromX = x;
            std::size_t fromY = y;
            if (code == 1)
                fromX = n - 1 - y, fromY = x;
            else if (code == 2)
                fromY = n - 1 - y;
            else if (code == 3)
                fromX = y, fromY = n - 1 - x;
            turned[x][y] = old[fromX][fromY];
        }
    }
    // Reversing the outer list swaps whole columns, so x becomes N-1-x and y stays. It has to
    // follow the turn. Code 2 alone flips y; with the mirror it makes a half turn: for N = 3 the
    // cell at (0,0) goes to (0,2), then to (2,2).
    if (mirror)
        std::reverse(turned.begin(), turned.end());
    return turned;
}

} // namespace

BuildingMap BuildingRegistry::orientedBuildingMap(const std::string& mapId, BuildingInstance& placed,
                                                  std::string_view edges, std::mt19937_64& engine) const
{
    BuildingMap map = strictAt(buildingMaps, mapId);
    // Each level is squared by its own size: 3 columns of 5 cells become 5 by 5 with two added
    // columns of default cells.
    for (auto& [z, grid] : map.levels) {
        const std::size_t width = grid.size();
        const std::size_t height = grid.empty() ? 0 : grid.front().size();
        const std::size_t n = std::max(width, height);
        grid.resize(n);
        // A column longer than the first would not fit the square: the turns keep N by N.
        for (auto& column : grid)
            column.resize(n);
    }
    placed.mapName = mapId;

    // Drawn even when an edge replaces it below, so the engine moves on the same way first.
    // Reordering the draws gives other buildings for the same seed.
    int code = Kelvane::randomInt(engine, 0, 3);
    bool mirror = false;
    if (map.atMapEdge && !edges.empty()) {
        std::vector<int> codes;
        for (const auto& [letter, edgeCode] : {std::pair{'w', 2}, {'e', 0}, {'n', 3}, {'s', 1}})
            if (edges.find(letter) != std::string_view::npos)
                codes.push_back(edgeCode);
        // Letters of no edge keep the drawn turn, unmirrored.
        if (!codes.empty()) {
            Kelvane::shuffleList(engine, codes);
            code = codes.back();
            // The west edge takes code 2, which needs the mirror to be a turn and not a flip. The
            // other edge codes are turns already.
            mirror = code == 2;
        }
    } else if (!map.atMapEdge) {
        mirror = Kelvane::randomDouble(engine) > 0.5;
    }
    placed.rotation = code;
    if (mirror)
        placed.mirrored = true;

    // The corner is measured after the turn, since turning moves the filled cells, and over all
    // levels together. It stays at 1000 when no level has a filled cell.
    int x0 = 1000;
    int y0 = 1000;
    int w = 0;
    int h = 0;
    for (auto& [z, grid] : map.levels) {
        grid = turnedGrid(grid, code, mirror);
        w = std::max(w, static_cast<int>(grid.size()));
        h = std::max(h, grid.empty() ? 0 : static_cast<int>(grid.front().size()));
        for (std::size_t x = 0; x < grid.size(); ++x) {
            for (std::size_t y = 0; y < grid[x].size(); ++y) {
                if (grid[x][y].empty())
                    continue;
                x0 = std::min(x0, static_cast<int>(x));
                y0 = std::min(y0, static_cast<int>(y));
            }
        }
    }
    map.used = BuildingMapRect(x0, y0, w, h);
    return map;
}
