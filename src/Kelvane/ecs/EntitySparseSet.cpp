#include "Kelvane/ecs/EntitySparseSet.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "Kelvane/ecs/EntityTable.h"
#include "Kelvane/log/Logger.h"

namespace Kelvane {

EntitySparseSet::~EntitySparseSet() = default;

void EntitySparseSet::ensurePage(std::size_t page)
{
    if (page >= sparse.size())
        sparse.resize(page + 1);
    if (!sparse[page]) {
        sparse[page] = std::make_unique_for_overwrite<std::int32_t[]>(kPageSize);
        std::fill_n(sparse[page].get(), kPageSize, -1);
    }
}

void EntitySparseSet::add(int id)
{
    if (contains(id))
        throwDuplicate(id);
    // A negative id would ask for a page table of 2^51 entries.
    if (id < 0)
        throw std::out_of_range(fmt::format("Entity {} cannot be stored in EntitySparseSet", id));
    ensurePage(pageOf(id));
    direct.push_back(id);
    sparse[pageOf(id)][slotOf(id)] = static_cast<std::int32_t>(direct.size() - 1);
    noteJoined(id);
}

void EntitySparseSet::reserve(std::size_t n)
{
    direct.reserve(n);
}

std::size_t EntitySparseSet::capacity() const
{
    return direct.capacity();
}

void EntitySparseSet::shrink()
{
    if (direct.empty())
        sparse.clear();
    sparse.shrink_to_fit();
    direct.shrink_to_fit();
}

void EntitySparseSet::merge(const EntitySparseSet& other)
{
    // Merging a set into itself would walk a list while it changes.
    if (&other == this)
        return;
    direct.reserve(direct.size() + other.direct.size());
    for (int id : other.direct) {
        if (contains(id)) {
            logSetOverride(id);
            EntitySparseSet::remove(id);
        }
        EntitySparseSet::add(id);
    }
}

void EntitySparseSet::remove(int id)
{
    if (!contains(id))
        return;
    const std::int32_t position = indexOf(id);
    const int last = direct.back();
    direct[position] = last;
    sparse[pageOf(last)][slotOf(last)] = position;
    sparse[pageOf(id)][slotOf(id)] = -1;
    direct.pop_back();
    noteLeft(id);
}

void EntitySparseSet::swap(std::size_t i, std::size_t j)
{
    if (i >= direct.size() || j >= direct.size())
        throwBadSwap(i, j, direct.size());
    std::swap(sparse[pageOf(direct[i])][slotOf(direct[i])], sparse[pageOf(direct[j])][slotOf(direct[j])]);
    std::swap(direct[i], direct[j]);
}

void EntitySparseSet::clear()
{
    for (int id : direct)
        noteLeft(id);
    sparse.clear();
    direct.clear();
}

void EntitySparseSet::keepEntriesIn(EntityTable& table, int typeId)
{
    entries = &table;
    entryTypeId = typeId;
}

void EntitySparseSet::noteJoined(int id)
{
    if (!entries)
        return;
    if (ComponentTypeSet* entry = entries->find(id))
        entry->insert(entryTypeId);
    else
        entries->countLoose(1);
}

void EntitySparseSet::noteLeft(int id)
{
    if (!entries)
        return;
    if (ComponentTypeSet* entry = entries->find(id))
        entry->erase(entryTypeId);
    else
        entries->countLoose(-1);
}

void EntitySparseSet::throwDuplicate(int id)
{
    throw std::invalid_argument(fmt::format("Entity {} already exists in EntitySparseSet!", id));
}

void EntitySparseSet::throwBadSwap(std::size_t i, std::size_t j, std::size_t size)
{
    throw std::out_of_range(
        fmt::format("Unable to swap indexes {} and {}, size of direct is {} in EntitySparseSet", i, j, size));
}

void EntitySparseSet::logSetOverride(int id)
{
    getLogger("errors.log")->error("Entity {} already exists in SparseSet! Overriding", id);
}

void EntitySparseSet::logStorageOverride(int id)
{
    getLogger("errors.log")->warn("Entity {} already exists in ECS! Overriding.", id);
}

} // namespace Kelvane
