#include "worldgen/CoastGrid.h"

#include <array>

#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/world/ProceduralMapSettings.h"
#include "worldgen/GenerationTiles.h"

namespace {

constexpr int kSmoothPasses = 4;
constexpr double kEdgeBand = 0.05;
constexpr double kShoreCreep = 0.33;
constexpr int kTundraBiome = 17;
constexpr int kSnowBiome = 18;

// A draw is made first whatever the condition says.
int coinCell(std::mt19937_64& engine, bool condition)
{
    const double draw = Kelvane::randomDouble(engine);
    return draw > 0.5 || condition ? CoastGrid::kSea : CoastGrid::kLand;
}

bool hasEdgeLetter(const std::string& letters, char letter)
{
    return letters.find(letter) != std::string::npos;
}

} // namespace

CoastGrid::CoastGrid(int width, int height)
    : width(width), height(height),
      cells(static_cast<std::size_t>(width), std::vector<int>(static_cast<std::size_t>(height), kLand))
{
}

void CoastGrid::seedEdges(std::mt19937_64& engine, const std::string& seaEdges)
{
    const double w = width;
    const double h = height;
    const bool east = hasEdgeLetter(seaEdges, 'e');
    const bool west = hasEdgeLetter(seaEdges, 'w');
    const bool north = hasEdgeLetter(seaEdges, 'n');
    const bool south = hasEdgeLetter(seaEdges, 's');
    for (int x = 0; x < width; ++x) {
        int* column = cells[static_cast<std::size_t>(x)].data();
        const bool inEast = east && x >= (1.0 - kEdgeBand) * w;
        const bool inWest = west && x < kEdgeBand * w;
        for (int y = 0; y < height; ++y) {
            if (inEast)
                column[y] = x == width - 1 ? kSea : coinCell(engine, y == 0 || y == height - 1);
            if (inWest)
                column[y] = x == 0 ? kSea : coinCell(engine, y == 0 || y == height - 1);
            if (north && y >= (1.0 - kEdgeBand) * h)
                column[y] = y == height - 1 ? kSea : coinCell(engine, x == 0 || x == width - 1);
            if (south && y < kEdgeBand * h)
                column[y] = y == 0 ? kSea : coinCell(engine, x == 0 || x == width - 1);
        }
    }
}

// The passes read a column and its two neighbours through plain pointers: a region's grid is some
// 37,000 cells and each pass asks every cell's neighbours.
void CoastGrid::smooth()
{
    std::vector<std::vector<int>> next = cells;
    for (int x = 1; x + 1 < width; ++x) {
        const int* west = cells[static_cast<std::size_t>(x - 1)].data();
        const int* here = cells[static_cast<std::size_t>(x)].data();
        const int* east = cells[static_cast<std::size_t>(x + 1)].data();
        int* out = next[static_cast<std::size_t>(x)].data();
        for (int y = 1; y + 1 < height; ++y) {
            const int sea = (west[y] == kSea) + (east[y] == kSea) + (here[y - 1] == kSea) + (here[y + 1] == kSea);
            if (here[y] == kLand && sea >= 2)
                out[y] = kSea;
            else if (here[y] == kSea && sea == 0)
                out[y] = kLand;
        }
    }
    cells = std::move(next);
}

const int* CoastGrid::column(int x) const
{
    return x >= 0 && x < width ? cells[static_cast<std::size_t>(x)].data() : nullptr;
}

void CoastGrid::markShore(std::mt19937_64& engine)
{
    // Shore set here was land, so the cells after it see the same sea.
    for (int x = 0; x < width; ++x) {
        const std::array<const int*, 3> near{column(x - 1), column(x), column(x + 1)};
        int* here = cells[static_cast<std::size_t>(x)].data();
        for (int y = 0; y < height; ++y) {
            if (here[y] == kSea || here[y] == kShore)
                continue;
            bool sea = false;
            for (const int* side : near)
                for (int dy = -1; dy <= 1 && side != nullptr && !sea; ++dy)
                    sea = y + dy >= 0 && y + dy < height && side[y + dy] == kSea;
            if (sea)
                here[y] = kShore;
        }
    }
    std::vector<std::vector<int>> next = cells;
    for (int x = 0; x < width; ++x) {
        const int* west = column(x - 1);
        const int* here = column(x);
        const int* east = column(x + 1);
        for (int y = 0; y < height; ++y) {
            if (here[y] == kSea || here[y] == kShore)
                continue;
            // Only a cell beside the shore draws: once for each shore neighbour until one creeps.
            if (!((west != nullptr && west[y] == kShore) || (east != nullptr && east[y] == kShore) ||
                  (y > 0 && here[y - 1] == kShore) || (y + 1 < height && here[y + 1] == kShore)))
                continue;
            for (const glm::ivec2& step : TileDirections::four2D) {
                if (!inside(x + step.x, y + step.y) || at(x + step.x, y + step.y) != kShore)
                    continue;
                if (Kelvane::randomDouble(engine) < kShoreCreep) {
                    next[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = kShore;
                    break;
                }
            }
        }
    }
    cells = std::move(next);
}

void CoastGrid::widenShore()
{
    std::vector<std::vector<int>> next = cells;
    for (int x = 0; x < width; ++x) {
        const int* west = column(x - 1);
        const int* here = column(x);
        const int* east = column(x + 1);
        int* out = next[static_cast<std::size_t>(x)].data();
        for (int y = 0; y < height; ++y) {
            if (here[y] != kLand)
                continue;
            const int shore = (west != nullptr && west[y] == kShore) + (east != nullptr && east[y] == kShore) +
                              (y > 0 && here[y - 1] == kShore) + (y + 1 < height && here[y + 1] == kShore);
            if (shore > 1)
                out[y] = kShore;
        }
    }
    cells = std::move(next);
}

void placeCoast(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                const std::string& seaEdges, int regionIndex)
{
    RegionMap& map = RegionMap::instance();
    LocalMap* surface = map.levelAt(0);
    if (surface == nullptr)
        return;
    CoastGrid grid(surface->width(), surface->height());
    grid.seedEdges(engine, seaEdges);
    for (int pass = 0; pass < kSmoothPasses; ++pass)
        grid.smooth();
    // Frozen coasts meet the sea without a beach.
    if (settings.biome != kTundraBiome && settings.biome != kSnowBiome) {
        grid.markShore(engine);
        grid.widenShore();
    }
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y) {
            const int value = grid.column(x)[y];
            if (value == CoastGrid::kLand)
                continue;
            const Kelvane::GridPosition at{x, y, 0};
            const LayerStack& stack = surface->stackAt(at);
            if (value == CoastGrid::kShore && !stack.empty() &&
                ((!settings.river.empty() && stack.back().name == settings.river) ||
                 (!settings.hill_wall.empty() && stack.back().name == settings.hill_wall)))
                continue;
            clearTileDestroying(manager, *surface, at);
            const std::string& name = value == CoastGrid::kSea ? settings.seaEntity : settings.shoreEntity;
            if (const std::optional<TileLayer> layer = makeNamedLayer(manager, name, at, regionIndex))
                surface->pushLayer(*layer, at);
        }
}
