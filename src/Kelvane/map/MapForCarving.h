#pragma once
// The scratch grid of the local map generators: a set bit marks a carved cell that searches may enter.

#include <vector>

#include "Kelvane/map/BaseMap.h"

namespace Kelvane {

class MapForCarving : public BaseMap
{
  public:
    MapForCarving() = default;
    // Every cell starts uncarved.
    MapForCarving(int width, int height);

    bool isPassable(Manager* context, const GridPosition& position, bool blocking, bool doors) const override;
    // The position must be inside.
    void setCarved(int x, int y, bool carved)
    {
        cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = carved;
    }

    // One bit vector per column x, one bit per row y.
    std::vector<std::vector<bool>> cells;
};

} // namespace Kelvane
