#include "Kelvane/util/GridPosition.h"

#include "Kelvane/util/TextUtils.h"

namespace Kelvane {

std::string positionToString(const GridPosition& position)
{
    return std::to_string(position.x) + "*" + std::to_string(position.y) + "*" + std::to_string(position.z);
}

GridPosition stringToPosition(std::string_view text)
{
    return parseGridPosition(text);
}

} // namespace Kelvane
