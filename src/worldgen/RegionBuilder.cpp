/*
 * Gathers the separate per-cell results of world generation into one record per cell, adding the
 * row's latitude and the river's edges and adjusting the climate to the biome. The configure call
 * comes first because the size, settings and grid used afterwards, also by riverEdgeLetters, are
 * members of the stage. Each input is indexed by cell without a check, so it needs an entry for
 * every cell.
 */
#include "worldgen/RegionBuilder.h"

#include <algorithm>

std::vector<WorldRegion> RegionBuilder::build(std::int32_t cellsPerSide, const WorldSettings& runSettings,
                                              const DoubleGrid& heights, const DoubleGrid& temperature,
                                              const DoubleGrid& moisture,
                                              const std::vector<glm::ivec2>& rivers,
                                              const std::vector<std::int32_t>& biomes)
{
    configure(cellsPerSide, runSettings);
    std::vector<WorldRegion> regions;
    regions.reserve(static_cast<std::size_t>(grid.cells()));
    for (std::int32_t y = 0; y < size; ++y) {
        const std::int32_t latitude = rowLatitude(y, size, settings);
        for (std::int32_t x = 0; x < size; ++x) {
            const std::int32_t i = x + size * y;
            WorldRegion region;
            region.height = heights[i];
            region.riverDirection = rivers[i];
            region.riverEdges = riverEdgeLetters(rivers, i);
            region.biome = biomes[i];
            region.latitude = latitude;
            region.moisture = moisture[i];
            region.temperature = temperature[i];
            // Needs the biome, moisture and temperature already set, since it picks its shift by
            // the first and adds to the other two.
            correctRegionClimate(region);
            regions.push_back(std::move(region));
        }
    }
    return regions;
}

std::string RegionBuilder::riverEdgeLetters(const std::vector<glm::ivec2>& rivers, std::int32_t cell) const
{
    const glm::ivec2 at = grid.position(cell);
    std::string letters;
    // The inflow is the neighbour's offset reversed: the cell to the west, at (-1, 0), feeds this
    // one only if its river runs (1, 0).
    struct Crossing
    {
        glm::ivec2 neighbour;
        glm::ivec2 inflow;
        char letter;
    };
    // Rivers flowing in from each side.
    for (const Crossing& crossing : {Crossing{{-1, 0}, {1, 0}, 'w'}, Crossing{{0, 1}, {0, -1}, 'n'},
                                     Crossing{{1, 0}, {-1, 0}, 'e'}, Crossing{{0, -1}, {0, 1}, 's'}}) {
        const std::int32_t n = grid.index(at + crossing.neighbour);
        if (n >= 0 && rivers[n] == crossing.inflow)
            letters += crossing.letter;
    }
    // The river flowing out.
    const glm::ivec2 own = rivers[cell];
    if (own == glm::ivec2{1, 0})
        letters += 'e';
    else if (own == glm::ivec2{0, 1})
        letters += 'n';
    else if (own == glm::ivec2{-1, 0})
        letters += 'w';
    else if (own == glm::ivec2{0, -1})
        letters += 's';
    // Sorting makes the result independent of flow direction: in from the west and out to the
    // south is collected as "ws" and returned as "sw".
    std::sort(letters.begin(), letters.end());
    return letters;
}

void correctRegionClimate(WorldRegion& region)
{
    // Biomes without a case are only clamped. The shift is added to the stored value, so a second
    // call would shift again.
    switch (region.biome) {
    case 4:
        region.temperature += 0.4;
        break;
    case 17:
    case 18:
        region.temperature -= 0.2;
        break;
    case 7:
        region.moisture += 0.3;
        region.temperature += 0.2;
        break;
    case 10:
        region.moisture += 0.5;
        break;
    case 8:
    case 9:
    case 16:
        region.moisture += 0.2;
        break;
    default:
        break;
    }
    // Clamped after the shift, which can overshoot: biome 7 with moisture 0.8 reaches 1.1 and is
    // stored as 1.0.
    region.moisture = std::clamp(region.moisture, 0.0, 1.0);
    region.temperature = std::clamp(region.temperature, 0.0, 1.0);
}
