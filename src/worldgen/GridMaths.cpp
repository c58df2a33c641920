/*
 * Scales grids, searches for the value that splits a grid in a wanted share, and turns map rows
 * into latitudes. The search sorts the non-zero values once in the ShareThresholds constructor;
 * find then only reads them, so it can be called repeatedly with different shares.
 */
#include "worldgen/GridMaths.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/log/Logger.h"

DoubleGrid normalizeGrid(const DoubleGrid& grid)
{
    // Starting both at 0 keeps 0 in the range: 2 and 4 become 0.5 and 1, not 0 and 1. Only a grid
    // of zeros leaves the two equal.
    double hi = 0.0;
    double lo = 0.0;
    for (double v : grid) {
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    DoubleGrid result(grid.size(), 0.0);
    if (hi - lo == 0.0)
        return result;
    for (std::size_t i = 0; i < grid.size(); ++i)
        result[i] = (grid[i] - lo) / (hi - lo);
    return result;
}

double findShareThreshold(const DoubleGrid& grid, double share, double tolerance, bool above)
{
    return ShareThresholds(grid).find(share, tolerance, above);
}

ShareThresholds::ShareThresholds(const DoubleGrid& grid) : cells(static_cast<std::int64_t>(grid.size()))
{
    values.reserve(grid.size());
    for (double v : grid) {
        if (v == 0.0)
            continue;
        values.push_back(v);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // Needs the final lowest value, hence a second pass. Both counts cover zero cells too and
    // serve only the log.
    for (double v : grid) {
        aboveLowest += v > lowest;
        atLowest += v == lowest;
    }
    // Counting above or below a value is then a binary search, and the counts are those of a scan.
    std::sort(values.begin(), values.end());
}

double ShareThresholds::find(double share, double tolerance, bool above) const
{
    const auto n = static_cast<std::int64_t>(values.size());
    double threshold = lowest + (highest - lowest) * 0.5;
    auto log = Kelvane::getLogger("");
    log->info("Total tiles above 0.0: {}/{}", n, cells);
    log->info("Total tiles above min value {}: {}", lowest, aboveLowest);
    log->info("Total tiles equal min value {}: {}", lowest, atLowest);
    log->info("Starting threshold: {}", threshold);
    log->info("Desired percent: {}", share);
    log->info("Max value: {}", highest);
    // With no cell taking part every threshold leaves the same nothing; the share would be 0 / 0.
    if (n == 0)
        return threshold;

    // For the values 1 to 4, share 0.25 above and tolerance 0.1, the threshold goes 2.5, 5, 2.5,
    // 3.75, where one cell of four lies above.
    double step = threshold;
    bool lastUp = false;
    constexpr int maxIterations = 500;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        // Cells equal to the threshold count on neither side.
        std::int64_t count = 0;
        if (above)
            count = n - (std::upper_bound(values.begin(), values.end(), threshold) - values.begin());
        else
            count = std::lower_bound(values.begin(), values.end(), threshold) - values.begin();
        const double reached = static_cast<double>(count) / static_cast<double>(n);
        // Both bounds are exclusive, so a tolerance of 0 never matches and uses up every
        // iteration.
        if (share - tolerance < reached && reached < share + tolerance)
            return threshold;
        // Too few cells above, or too many below, both call for a lower threshold.
        const bool down = (above && reached < share) || (!above && reached > share);
        threshold += down ? -step : step;
        // The step shrinks only after a move that follows an upward one.
        if (lastUp)
            step *= 0.5;
        lastUp = !down;
    }
    log->info("{} iterations reached for finding threshold. Threshold found: {}", maxIterations, threshold);
    return threshold;
}

// With limits -90 and 90 and 100 rows, row 99 gives 178.2, rounded to 178, hence 88: the last row
// stays short of the northern limit.
std::int32_t rowLatitude(std::int32_t y, std::int32_t size, const WorldSettings& settings)
{
    const double span = static_cast<double>(settings.northLimit - settings.southLimit);
    return static_cast<std::int32_t>(std::round(static_cast<double>(y) * span / static_cast<double>(size))) +
           settings.southLimit;
}
