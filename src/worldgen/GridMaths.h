#pragma once
// The grid operations every stage of the world-map generator shares.

#include <cstdint>
#include <vector>

#include "data/world/WorldSettings.h"

using DoubleGrid = std::vector<double>;

// Every value v becomes (v - lo) / (hi - lo), lo and hi the extremes with 0 included; a grid of equal
// values (all zero, as a rain grid with no water upwind) gives zeros.
DoubleGrid normalizeGrid(const DoubleGrid& grid);

// The value that leaves `share` of the non-zero cells above it (above = true) or below it, within
// `tolerance`; cells holding exactly 0 take no part. Gives up after 500 steps with the value reached.
double findShareThreshold(const DoubleGrid& grid, double share, double tolerance, bool above);

// The same search asked of one grid several times: the grid is read and sorted once.
class ShareThresholds
{
  public:
    explicit ShareThresholds(const DoubleGrid& grid);
    double find(double share, double tolerance, bool above) const;

  private:
    // Non-zero values, ascending.
    std::vector<double> values;
    std::int64_t cells = 0;
    double lowest = 100.0;
    double highest = 0.0;
    std::int64_t aboveLowest = 0;
    std::int64_t atLowest = 0;
};

// Latitude in whole degrees of row y (row 0 the southern edge) of a map of `size` rows.
std::int32_t rowLatitude(std::int32_t y, std::int32_t size, const WorldSettings& settings);
