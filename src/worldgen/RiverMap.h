#pragma once
// Rivers: every land cell drains to a random lower side neighbour, and where the moisture gathered from
// upstream passes a threshold the drain is a river.

#include <cstdint>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "worldgen/GridMaths.h"
#include "worldgen/WrappedGrid.h"

// (-1, -1) stands for no direction.
inline constexpr glm::ivec2 noDirection{-1, -1};

class RiverMap : public WorldStage
{
  public:
    // One draw of the global engine per land cell with two or more ways down.
    void generate(std::int32_t cellsPerSide, const WorldSettings& runSettings, const DoubleGrid& heights,
                  const DoubleGrid& moisture, double seaLevel);
    void reset();

    // -100 for water; for land the highest side neighbour, at least 0.
    DoubleGrid neighbourHeights;
    std::vector<glm::ivec2> flowDirections;
    DoubleGrid flowAccumulation;
    std::vector<glm::ivec2> riverDirections;

  private:
    void findNeighbourHeights(const DoubleGrid& heights, double seaLevel);
    void chooseFlowDirections();
    void accumulate(const DoubleGrid& moisture);
};
