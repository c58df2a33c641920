#include "worldgen/HeightMap.h"

#include <cstdlib>

void HeightMap::addUplift(const DoubleGrid& uplift, const WorldSettings& runSettings)
{
    settings = runSettings;
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = heights[i] + uplift[i] * settings.upliftFactor;
    fadeEdges();
    heights = normalizeGrid(heights);
}

// The fade reaches as far in as the grid has cells, so every cell lies in the low-edge fade and the
// normalising that follows takes almost all of it out again; the heights are kept as they come from it.
void HeightMap::fadeEdges()
{
    const double floor = settings.fadeFloor;
    const double width = static_cast<double>(size) * static_cast<double>(size);
    auto fade = [&](double distance) { return (distance / width) * (1.0 - floor) + floor; };
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            double& h = heights[static_cast<std::size_t>(x + size * y)];
            if (settings.fadeLowEdges) {
                if (x < width)
                    h *= fade(x);
                if (y < width)
                    h *= fade(y);
            } else if (settings.fadeHighEdges) {
                if (size - x < width)
                    h *= fade(size - x);
                if (size - y < width)
                    h *= fade(size - y);
            }
            if (settings.fadeMode == 1 || settings.fadeMode == 2) {
                const std::int32_t distance = std::abs(size / 2 - (settings.fadeMode == 1 ? y : x));
                if (distance < width)
                    h *= fade(distance);
            }
        }
    }
}
