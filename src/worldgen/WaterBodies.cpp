/*
 * Splits the height grid into connected areas below and not below the sea level, lifts the small
 * waters to that level, then builds a second grid whose coast reaches inland. The caller sets
 * `seaLevel` before the fill, and the coast pass must read the lifted heights to see the former
 * ponds at their new height.
 */
#include "worldgen/WaterBodies.h"

#include "worldgen/GridOffsets.h"

void WaterBodies::fillSmallWaters(DoubleGrid& heights, const WorldSettings& runSettings)
{
    settings = runSettings;
    const std::int32_t cells = grid.cells();
    labels.assign(static_cast<std::size_t>(cells), 0);
    areas.clear();
    std::int32_t nextLabel = 1;
    for (std::int32_t i = 0; i < cells; ++i) {
        if (labels[i] != 0)
            continue;
        const bool water = seaLevel > heights[i];
        fillArea(heights, i, nextLabel, water);
        areas.push_back({nextLabel, areaCells, water});
        ++nextLabel;
    }

    const Area* largest = nullptr;
    for (const Area& area : areas) {
        if (area.water && (!largest || area.cells > largest->cells))
            largest = &area;
    }
    for (std::int32_t i = 0; i < cells; ++i) {
        if (heights[i] > seaLevel)
            continue;
        // Labels start at 1 and areas are appended in label order, so label 3 is `areas[2]`. A
        // cell exactly at the sea level was labelled as land, and writing the level to it changes
        // nothing.
        const Area& area = areas[static_cast<std::size_t>(labels[i] - 1)];
        if (&area != largest && area.cells < settings.smallWaterLimit)
            heights[i] = seaLevel;
    }
}

// Cells are labelled as they are queued, so none is queued twice. The queue is walked by index
// because it grows, and may move, during the loop.
void WaterBodies::fillArea(const DoubleGrid& heights, std::int32_t start, std::int32_t label, bool water)
{
    areaCells = 0;
    queue.clear();
    labels[start] = label;
    ++areaCells;
    queue.push_back(start);
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const glm::ivec2 cell = grid.position(queue[next]);
        for (const glm::ivec2& offset : fillNeighbours) {
            const std::int32_t n = grid.index(cell + offset);
            if (n < 0 || labels[n] != 0 || (seaLevel > heights[n]) != water)
                continue;
            labels[n] = label;
            ++areaCells;
            queue.push_back(n);
        }
    }
}

void WaterBodies::reset()
{
    seaLevel = 0.0;
    areaCells = 0;
    labels.clear();
    areas.clear();
}

void CoastMap::build(const DoubleGrid& heights, double seaLevel)
{
    // Results go to a separate grid: written in place, a lowered cell would pass for water and
    // drag the next one down too.
    finalHeights.resize(heights.size());
    for (std::int32_t i = 0; i < grid.cells(); ++i) {
        const glm::ivec2 cell = grid.position(i);
        double height = heights[i];
        for (const glm::ivec2& offset : sideNeighbours) {
            const std::int32_t n = grid.index(cell + offset);
            if (n >= 0 && heights[n] <= seaLevel) {
                height = heights[n];
                break;
            }
        }
        finalHeights[i] = height;
    }
}
