#pragma once
// Which entities exist and which component types each was given. Ids only grow and are dense in
// practice, so the table is paged by id like the sparse sets instead of hashed: an entity costs no
// allocation beyond its page.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvane/ecs/ComponentTypeSet.h"

namespace Kelvane {

class EntityTable
{
  public:
    bool contains(int id) const { return find(id) != nullptr; }

    // std::out_of_range for an entity without an entry.
    const ComponentTypeSet& at(int id) const;
    ComponentTypeSet& at(int id);

    const ComponentTypeSet* find(int id) const
    {
        const Page* page = pageFor(id);
        return page && page->present[slotOf(id)] ? &page->sets[slotOf(id)] : nullptr;
    }
    ComponentTypeSet* find(int id)
    {
        return const_cast<ComponentTypeSet*>(static_cast<const EntityTable*>(this)->find(id));
    }

    // Gives the id an empty entry; false (entry left as it is) when it has one already. Pages stay
    // until clear(), like the sparse sets' pages.
    bool insert(int id);
    // False when the id had no entry. What its entry named and the storages still hold becomes loose.
    bool erase(int id);

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Every entry goes; as with erase, what they named becomes loose.
    void clear();

    // Components held in storages for ids without an entry (added before the id had one, or left
    // when an entry went on its own). While there are any, a new entry must look for its own.
    std::size_t looseComponents() const { return loose; }
    void countLoose(std::ptrdiff_t change)
    {
        loose = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(loose) + change);
    }

  private:
    static constexpr int kPageBits = 13;
    static constexpr std::size_t kPageSize = std::size_t{1} << kPageBits;

    struct Page
    {
        std::bitset<kPageSize> present;
        ComponentTypeSet sets[kPageSize];
    };

    // Unsigned addressing: any int, negative ones included, has a place.
    static std::size_t pageOf(int id) { return static_cast<std::uint32_t>(id) >> kPageBits; }
    static std::size_t slotOf(int id) { return static_cast<std::uint32_t>(id) & (kPageSize - 1); }

    const Page* pageFor(int id) const
    {
        const std::size_t page = pageOf(id);
        return page < pages.size() ? pages[page].get() : nullptr;
    }

    std::vector<std::unique_ptr<Page>> pages;
    std::size_t count = 0;
    std::size_t loose = 0;
};

} // namespace Kelvane
