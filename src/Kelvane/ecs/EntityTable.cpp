#include "Kelvane/ecs/EntityTable.h"

#include <stdexcept>

#include <fmt/format.h>

namespace Kelvane {

const ComponentTypeSet& EntityTable::at(int id) const
{
    const ComponentTypeSet* set = find(id);
    if (!set)
        throw std::out_of_range(fmt::format("Entity {} does not exist", id));
    return *set;
}

ComponentTypeSet& EntityTable::at(int id)
{
    return const_cast<ComponentTypeSet&>(static_cast<const EntityTable*>(this)->at(id));
}

bool EntityTable::insert(int id)
{
    const std::size_t index = pageOf(id);
    if (index >= pages.size())
        pages.resize(index + 1);
    if (!pages[index])
        pages[index] = std::make_unique<Page>();
    Page& page = *pages[index];
    if (page.present[slotOf(id)])
        return false;
    page.present[slotOf(id)] = true;
    page.sets[slotOf(id)] = {};
    ++count;
    return true;
}

bool EntityTable::erase(int id)
{
    const std::size_t index = pageOf(id);
    if (index >= pages.size() || !pages[index] || !pages[index]->present[slotOf(id)])
        return false;
    Page& page = *pages[index];
    loose += page.sets[slotOf(id)].size();
    page.present[slotOf(id)] = false;
    page.sets[slotOf(id)] = {};
    --count;
    return true;
}

void EntityTable::clear()
{
    for (const auto& page : pages) {
        if (!page || page->present.none())
            continue;
        for (std::size_t slot = 0; slot < kPageSize; ++slot)
            if (page->present[slot])
                loose += page->sets[slot].size();
    }
    pages.clear();
    count = 0;
}

} // namespace Kelvane
