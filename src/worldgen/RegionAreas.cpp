/*
 * Flood-fills the world grid to name its areas, then picks the tiles drawn where biomes meet. Both
 * passes take the regions' biomes as input, so these must be final first, and they write separate
 * fields, name and transitions. Naming steps through a WrappedGrid and can carry an area over a
 * wrapping edge, while the transitions use plain coordinates.
 */
#include "worldgen/RegionAreas.h"

#include <array>
#include <deque>
#include <map>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "Kelvane/util/Random.h"
#include "core/maps/RegionMap.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/WrappedGrid.h"

namespace {

constexpr int mountainBiome = 13;
constexpr int highMountainBiome = 14;

// The order an area grows in; it decides nothing but the queue, as every region of an area gets its name.
constexpr std::array<glm::ivec2, 4> areaNeighbourOffsets{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};
// West, north, east, south: the bits of a transition pattern, in this order.
constexpr std::array<glm::ivec2, 4> transitionSideOffsets{{{-1, 0}, {0, 1}, {1, 0}, {0, -1}}};

// Mountains and high mountains read as one range on the map, so they share a name.
bool joinsArea(int areaBiome, int neighbourBiome)
{
    if (areaBiome == neighbourBiome)
        return true;
    const auto isRange = [](int biome) { return biome == mountainBiome || biome == highMountainBiome; };
    return isRange(areaBiome) && isRange(neighbourBiome);
}

WrappedGrid regionGridOf(const WorldRegions& world)
{
    return WrappedGrid(world.size, world.settings.horizontalWrap, world.settings.verticalWrap);
}

} // namespace

void nameBiomeAreas(WorldRegions& world, const WorldDatabase& database)
{
    const WrappedGrid grid = regionGridOf(world);
    const std::size_t cells = world.regions.size();
    // 0 marks a region no area has reached yet, which is why areas count from 1.
    std::vector<int> label(cells, 0);
    int area = 0;
    std::deque<int> queue;
    for (std::size_t start = 0; start < cells; ++start) {
        if (label[start] != 0)
            continue;
        ++area;
        const int biome = world.regions[start].biome;
        // Drawn once per area, for the biome of its lowest index: a range whose first cell has
        // biome 14 is named for 14 even where the rest is 13.
        const std::string name = database.randomRegionName(biome);
        queue.assign(1, static_cast<int>(start));
        while (!queue.empty()) {
            const int index = queue.front();
            queue.pop_front();
            // A cell is labelled when taken out, not when queued, so several neighbours may have
            // queued it; later copies stop here.
            if (label[static_cast<std::size_t>(index)] != 0)
                continue;
            label[static_cast<std::size_t>(index)] = area;
            world.getRegion(index).name = name;
            const glm::ivec2 at = grid.position(index);
            for (const glm::ivec2& offset : areaNeighbourOffsets) {
                const int neighbour = grid.index(at + offset);
                if (neighbour >= 0 && label[static_cast<std::size_t>(neighbour)] == 0 &&
                    joinsArea(biome, world.getRegion(neighbour).biome))
                    queue.push_back(neighbour);
            }
        }
    }
}

void nameBiomeAreas()
{
    nameBiomeAreas(RegionMap::instance().worldRegions, WorldDatabase::instance());
}

int transitionBaseTile(bool west, bool north, bool east, bool south)
{
    // The index reads the sides as bits: west 8, north 4, east 2, south 1. West and north give 12
    // and so tile 3; west and east give 10 and so tile 0, which is a real tile.
    static constexpr std::array<int, 16> tiles{-1, 11, 5, 9, 1, 10, 14, 8, 7, 4, 0, 12, 3, 13, 2, 6};
    return tiles[(west ? 8u : 0u) | (north ? 4u : 0u) | (east ? 2u : 0u) | (south ? 1u : 0u)];
}

void computeRegionTransitions(WorldRegions& world, const WorldDatabase& database)
{
    const int side = world.size;
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            WorldRegion& region = world.getRegion(x + side * y);
            const int ownHierarchy = database.tileHierarchy(region.biome);
            std::map<int, std::array<bool, 4>> sidesByBiome;
            for (std::size_t k = 0; k < transitionSideOffsets.size(); ++k) {
                const int nx = x + transitionSideOffsets[k].x;
                const int ny = y + transitionSideOffsets[k].y;
                if (nx < 0 || ny < 0 || nx >= side || ny >= side)
                    continue;
                const int biome = world.getRegion(nx + side * ny).biome;
                // Only a strictly higher hierarchy spreads over this region, so of two bordering
                // regions at most one gets the transition, and equal hierarchies give none. A
                // biome's new entry starts with all four sides false.
                if (biome != region.biome && ownHierarchy < database.tileHierarchy(biome))
                    sidesByBiome[biome][k] = true;
            }
            if (sidesByBiome.empty()) {
                region.transitions.clear();
                continue;
            }
            for (const auto& [biome, sides] : sidesByBiome) {
                const Kelvane::Color color = database.tileColor(biome);
                const int variant = Kelvane::randomInt(0, 2);
                const int base = transitionBaseTile(sides[0], sides[1], sides[2], sides[3]);
                // Bases run from 0 to 14, so the variants never overlap: base 3 becomes 3, 33 or
                // 18 for draws 0, 1 and 2.
                const int tile = variant == 0 ? base : variant == 1 ? base + 30 : base + 15;
                region.transitions.push_back({tile, color});
            }
        }
    }
}

void computeRegionTransitions()
{
    computeRegionTransitions(RegionMap::instance().worldRegions, WorldDatabase::instance());
}
