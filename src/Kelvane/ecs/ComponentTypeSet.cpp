#include "Kelvane/ecs/ComponentTypeSet.h"

#include <stdexcept>

#include <fmt/format.h>

namespace Kelvane {

void ComponentTypeSet::insert(int typeId)
{
    if (typeId < 1 || typeId >= kBits)
        throw std::out_of_range(fmt::format("Component type id {} is out of range", typeId));
    words[wordOf(typeId)] |= bitOf(typeId);
}

} // namespace Kelvane
