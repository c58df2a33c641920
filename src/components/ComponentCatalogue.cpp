/*
 * Finds a component type's description from its numeric id, with a build-time check that the
 * table's order lets the id serve as an index.
 */
#include "components/ComponentCatalogue.h"

namespace {

constexpr bool idsFollowPositions()
{
    for (std::size_t i = 0; i < componentCatalogue.size(); ++i) {
        if (static_cast<int>(componentCatalogue[i].type) != static_cast<int>(i) + 1)
            return false;
    }
    return true;
}
static_assert(idsFollowPositions(), "catalogue entry i must describe type id i + 1");

} // namespace

const ComponentTypeInfo* findComponentType(int typeId)
{
    if (typeId < 1 || typeId > kComponentTypeCount)
        return nullptr;
    // Id 1 is entry 0 and id 74 is entry 73.
    return &componentCatalogue[static_cast<std::size_t>(typeId - 1)];
}
