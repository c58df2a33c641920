#pragma once
// Turns every cell of the world map into its region record.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "data/world/WorldRegion.h"
#include "worldgen/GridMaths.h"
#include "worldgen/WrappedGrid.h"

class RegionBuilder : public WorldStage
{
  public:
    // One region per cell, row by row: the region index of a cell is its cell index.
    std::vector<WorldRegion> build(std::int32_t cellsPerSide, const WorldSettings& runSettings,
                                   const DoubleGrid& heights, const DoubleGrid& temperature,
                                   const DoubleGrid& moisture, const std::vector<glm::ivec2>& rivers,
                                   const std::vector<std::int32_t>& biomes);

    // The edges a river crosses in the cell, flowing in or out, in the order "e", "n", "s", "w". A
    // water cell at a river mouth has no direction of its own but gets the edge the river comes in by.
    std::string riverEdgeLetters(const std::vector<glm::ivec2>& rivers, std::int32_t cell) const;
};

// The temperature and moisture a region of the biome is stored with, each kept within 0..1.
void correctRegionClimate(WorldRegion& region);
