#include "Kelvane/map/BaseMap.h"

namespace Kelvane {

bool BaseMap::isPassable(Manager*, const GridPosition&, bool, bool) const
{
    return true;
}

bool BaseMap::isInside(const GridPosition& position) const
{
    return position.x >= 0 && position.x < width_ && position.y >= 0 && position.y < height_;
}

} // namespace Kelvane
