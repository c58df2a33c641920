/*
 * Derives rivers from height and moisture in stages, each reading the grid the one before it
 * filled: neighbour heights, flow directions, accumulated moisture, and at last the directions of
 * those cells wet enough to be a river. The order in generate is therefore fixed. Directions are
 * drawn at random among the ways down, so the same heights can give different rivers.
 */
#include "worldgen/RiverMap.h"

#include <algorithm>

#include "Kelvane/util/Random.h"
#include "worldgen/GridOffsets.h"

void RiverMap::generate(std::int32_t cellsPerSide, const WorldSettings& runSettings,
                        const DoubleGrid& heights, const DoubleGrid& moisture, double seaLevel)
{
    configure(cellsPerSide, runSettings);
    findNeighbourHeights(heights, seaLevel);
    chooseFlowDirections();
    accumulate(moisture);
    const double threshold =
        findShareThreshold(moisture, settings.grasslandMoistureShare, 0.001, false) * settings.riverFactor;
    riverDirections.resize(flowDirections.size());
    for (std::size_t i = 0; i < flowDirections.size(); ++i)
        riverDirections[i] = flowAccumulation[i] > threshold ? flowDirections[i] : noDirection;
}

void RiverMap::reset()
{
    neighbourHeights.clear();
    flowDirections.clear();
    flowAccumulation.clear();
    riverDirections.clear();
}

void RiverMap::findNeighbourHeights(const DoubleGrid& heights, double seaLevel)
{
    neighbourHeights.resize(heights.size());
    for (std::int32_t i = 0; i < grid.cells(); ++i) {
        // Sea gets a value below any land cell's, since land starts from 0 here. That lets coast
        // cells drain into it and lets chooseFlowDirections tell it by its sign.
        if (heights[i] <= seaLevel) {
            neighbourHeights[i] = -100.0;
            continue;
        }
        const glm::ivec2 cell = grid.position(i);
        double highest = 0.0;
        for (const glm::ivec2& offset : sideNeighbours) {
            const std::int32_t n = grid.index(cell + offset);
            if (n >= 0)
                highest = std::max(highest, heights[n]);
        }
        // The height of the highest side neighbour, not of the cell itself: neighbours at 0.4,
        // 0.7, 0.2 and 0.5 give 0.7.
        neighbourHeights[i] = highest;
    }
}

// Rivers never cross the map's edge, whatever the wrapping.
void RiverMap::chooseFlowDirections()
{
    flowDirections.assign(neighbourHeights.size(), noDirection);
    std::vector<glm::ivec2> down;
    for (std::int32_t i = 0; i < grid.cells(); ++i) {
        if (neighbourHeights[i] < 0.0)
            continue;
        const glm::ivec2 cell = grid.position(i);
        down.clear();
        // Holds the last way found closed. An equal value counts as closed too, or two level cells
        // could flow into each other and accumulate would never end.
        glm::ivec2 blocked{0, 0};
        for (const glm::ivec2& offset : sideNeighbours) {
            const glm::ivec2 n = cell + offset;
            if (n.x < 0 || n.x >= size || n.y < 0 || n.y >= size ||
                neighbourHeights[static_cast<std::size_t>(grid.index(n))] >= neighbourHeights[i])
                blocked = offset;
            else
                down.push_back(offset);
        }
        // With one way blocked the river does not turn straight away from it.
        if (down.size() == 3)
            down.erase(std::find(down.begin(), down.end(), -blocked));
        // A cell with no way down keeps noDirection, and paths that reach it stop there.
        if (!down.empty())
            flowDirections[i] = down[static_cast<std::size_t>(
                Kelvane::randomInt(0, static_cast<std::int32_t>(down.size()) - 1))];
    }
}

// Each step goes to a strictly lower neighbour height, so every path ends.
void RiverMap::accumulate(const DoubleGrid& moisture)
{
    // A cell's moisture is added to every cell downstream but not to itself. With A flowing to B
    // and B to C, and moisture 0.2 in A and 0.3 in B, A ends at 0, B at 0.2 and C at 0.5.
    flowAccumulation.assign(neighbourHeights.size(), 0.0);
    for (std::int32_t start = 0; start < grid.cells(); ++start) {
        std::int32_t at = start;
        while (flowDirections[at] != noDirection) {
            at = grid.index(grid.position(at) + flowDirections[at]);
            flowAccumulation[at] += moisture[start];
        }
    }
}
