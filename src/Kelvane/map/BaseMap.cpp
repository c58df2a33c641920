/*
 * Default answers for maps that override neither: every cell open, no bytes.
 */
#include "Kelvane/map/BaseMap.h"

namespace Kelvane {

bool BaseMap::isPassable(Manager*, const GridPosition&, bool, bool) const
{
    return true;
}

BaseMap::PassableBytes BaseMap::passableBytes(Manager*, int, bool, bool) const
{
    return {};
}

} // namespace Kelvane
