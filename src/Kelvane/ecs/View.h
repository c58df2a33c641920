#pragma once
// Walks the entities present in every one of two to seven storages. The smallest storage drives the
// walk, from its last id to its first, so the current entity may lose components or be destroyed
// mid-walk without anything being skipped or seen twice.

#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

#include "Kelvane/ecs/ECStorage.h"
#include "Kelvane/ecs/EntitySparseSet.h"
#include "Kelvane/util/Inline.h"

namespace Kelvane {

// Depends only on how many storages besides the driving one are tested.
template <std::size_t Others> class ViewIterator
{
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = int;

    // The end of every walk: index 0.
    ViewIterator() = default;

    // Holds the driving list itself, not a pointer into its contents, so growth of the list
    // during the walk does no harm; likewise the other sets' page tables (EntitySparseSet::containsIn).
    ViewIterator(const std::vector<int>& direct, const std::array<const EntitySparseSet*, Others>& others)
        : direct(&direct)
    {
        for (std::size_t i = 0; i < Others; ++i)
            pages[i] = &others[i]->sparse;
        seek(static_cast<int>(direct.size()));
    }

    // The entity found by the last step; kept, so it stays the same even if the body moved another
    // id into its position.
    int operator*() const { return current; }

    ViewIterator& operator++()
    {
        seek(index - 1);
        return *this;
    }

    ViewIterator operator++(int)
    {
        ViewIterator before = *this;
        ++*this;
        return before;
    }

    bool operator==(const ViewIterator& other) const { return index == other.index; }

  private:
    KELVANE_ALWAYS_INLINE bool matches(int id) const
    {
        for (const std::vector<EntitySparseSet::Page>* table : pages) {
            if (!EntitySparseSet::containsIn(*table, id))
                return false;
        }
        return true;
    }

    // Moves to the first match at or below position `from` (counted from 1). A body that removed
    // not-yet-visited entities from the driving list may have left `from` beyond its end: the walk
    // then resumes at the end of the list rather than reading past it.
    void seek(int from)
    {
        const int size = static_cast<int>(direct->size());
        index = from < size ? from : size;
        if (index < 0)
            index = 0;
        for (; index > 0; --index) {
            current = (*direct)[static_cast<std::size_t>(index - 1)];
            if (matches(current))
                return;
        }
    }

    const std::vector<int>* direct = nullptr;
    std::array<const std::vector<EntitySparseSet::Page>*, Others> pages{};
    int index = 0;
    int current = 0;
};

template <typename... T> class View
{
    static constexpr std::size_t kCount = sizeof...(T);
    static_assert(kCount >= 2 && kCount <= 7, "a view covers two to seven component types");

  public:
    using iterator = ViewIterator<kCount - 1>;

    explicit View(const ECStorage<T>&... storages) : sets{&storages...} {}

    iterator begin() const
    {
        const std::size_t driver = driverIndex();
        std::array<const EntitySparseSet*, kCount - 1> others{};
        for (std::size_t i = 0, o = 0; i < kCount; ++i) {
            if (i != driver)
                others[o++] = sets[i];
        }
        return iterator(sets[driver]->direct, others);
    }

    iterator end() const { return iterator(); }

    // For a walk cut into ranges that run side by side while no storage changes: the walk visits
    // drivingIds() from its last id to its first, passing those that holdsAll() refuses.
    const std::vector<int>& drivingIds() const { return sets[driverIndex()]->direct; }
    bool holdsAll(int id) const
    {
        for (const EntitySparseSet* set : sets) {
            if (!EntitySparseSet::containsIn(set->sparse, id))
                return false;
        }
        return true;
    }

  private:
    // The driving storage is the first of the smallest, by size at this call.
    std::size_t driverIndex() const
    {
        std::size_t driver = 0;
        for (std::size_t i = 1; i < kCount; ++i) {
            if (sets[i]->direct.size() < sets[driver]->direct.size())
                driver = i;
        }
        return driver;
    }

    std::array<const EntitySparseSet*, kCount> sets;
};

} // namespace Kelvane
