#pragma once
// The sea level and the connected areas of water and land; small enclosed waters become the
// shallowest water, so lakes the size of a pond do not dot the map.

#include <cstdint>
#include <vector>

#include "worldgen/GridMaths.h"
#include "worldgen/WrappedGrid.h"

class WaterBodies : public WorldStage
{
  public:
    struct Area
    {
        std::int32_t label = 0;
        std::int32_t cells = 0;
        bool water = false;
    };

    // Labels the areas of `heights` and raises every small water but the largest to the sea level.
    void fillSmallWaters(DoubleGrid& heights, const WorldSettings& runSettings);
    void reset();

    double seaLevel = 0.0;
    std::int32_t areaCells = 0;
    // 0 = not labelled.
    std::vector<std::int32_t> labels;
    std::vector<Area> areas;

  private:
    void fillArea(const DoubleGrid& heights, std::int32_t start, std::int32_t label, bool water);
    std::vector<std::int32_t> queue;
};

// The final heights: every cell next to water takes that water's height, so coasts move a cell inland.
class CoastMap : public WorldStage
{
  public:
    void build(const DoubleGrid& heights, double seaLevel);

    DoubleGrid finalHeights;
};
