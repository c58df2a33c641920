#include "Kelvane/map/MapForCarving.h"

namespace Kelvane {

MapForCarving::MapForCarving(int width, int height)
    : BaseMap(width, height),
      cells(static_cast<std::size_t>(width > 0 ? width : 0),
            std::vector<bool>(static_cast<std::size_t>(height > 0 ? height : 0), false))
{
}

bool MapForCarving::isPassable(Manager*, const GridPosition& position, bool, bool) const
{
    // The search asks only inside positions; anything else is solid rather than out of bounds.
    if (!isInside(position))
        return false;
    return cells[static_cast<std::size_t>(position.x)][static_cast<std::size_t>(position.y)];
}

} // namespace Kelvane
