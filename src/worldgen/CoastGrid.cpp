#include "worldgen/CoastGrid.h"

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
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            if (hasEdgeLetter(seaEdges, 'e') && x >= (1.0 - kEdgeBand) * w)
                cell(x, y) = x == width - 1 ? kSea : coinCell(engine, y == 0 || y == height - 1);
            if (hasEdgeLetter(seaEdges, 'w') && x < kEdgeBand * w)
                cell(x, y) = x == 0 ? kSea : coinCell(engine, y == 0 || y == height - 1);
            if (hasEdgeLetter(seaEdges, 'n') && y >= (1.0 - kEdgeBand) * h)
                cell(x, y) = y == height - 1 ? kSea : coinCell(engine, x == 0 || x == width - 1);
            if (hasEdgeLetter(seaEdges, 's') && y < kEdgeBand * h)
                cell(x, y) = y == 0 ? kSea : coinCell(engine, x == 0 || x == width - 1);
        }
}

void CoastGrid::smooth()
{
    std::vector<std::vector<int>> next = cells;
    for (int x = 1; x + 1 < width; ++x)
        for (int y = 1; y + 1 < height; ++y) {
            int sea = 0;
            for (const glm::ivec2& step : TileDirections::four2D)
                sea += at(x + step.x, y + step.y) == kSea ? 1 : 0;
            if (at(x, y) == kLand && sea >= 2)
                next[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = kSea;
            else if (at(x, y) == kSea && sea == 0)
                next[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = kLand;
        }
    cells = std::move(next);
}

void CoastGrid::markShore(std::mt19937_64& engine)
{
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            if (at(x, y) == kSea || at(x, y) == kShore)
                continue;
            for (const glm::ivec2& step : TileDirections::eight2D)
                if (inside(x + step.x, y + step.y) && at(x + step.x, y + step.y) == kSea) {
                    cell(x, y) = kShore;
                    break;
                }
        }
    std::vector<std::vector<int>> next = cells;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            if (at(x, y) == kSea || at(x, y) == kShore)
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
    cells = std::move(next);
}

void CoastGrid::widenShore()
{
    std::vector<std::vector<int>> next = cells;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            if (at(x, y) != kLand)
                continue;
            int shore = 0;
            for (const glm::ivec2& step : TileDirections::four2D)
                shore += inside(x + step.x, y + step.y) && at(x + step.x, y + step.y) == kShore ? 1 : 0;
            if (shore > 1)
                next[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = kShore;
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
            const int value = grid.at(x, y);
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
