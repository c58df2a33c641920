#pragma once
// All components of one type, by value, in a list parallel to the set's `direct` ids. The list is kept
// in blocks, so a component stays where it is while the list grows.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "Kelvane/ecs/BlockList.h"
#include "Kelvane/ecs/EntitySparseSet.h"

namespace Kelvane {

template <typename T> class ECStorage final : public EntitySparseSet
{
  public:
    // Hides the id-only add: a storage takes an id only together with its component. A present id
    // throws before anything is appended.
    void add(int id, const T& component)
    {
        if (contains(id))
            throwDuplicate(id);
        components.push_back(component);
        try {
            EntitySparseSet::add(id);
        } catch (...) {
            components.pop_back();
            throw;
        }
    }

    // Moved in: a component holding queues or lists need not be copied a second time.
    void add(int id, T&& component)
    {
        if (contains(id))
            throwDuplicate(id);
        components.push_back(std::move(component));
        try {
            EntitySparseSet::add(id);
        } catch (...) {
            components.pop_back();
            throw;
        }
    }

    // A default T is appended and completed in place by `fill`; when fill throws, nothing is kept.
    template <typename Fill> T& emplace(int id, Fill&& fill)
    {
        if (contains(id))
            throwDuplicate(id);
        T& component = components.emplace_back();
        try {
            fill(component);
            EntitySparseSet::add(id);
        } catch (...) {
            components.pop_back();
            throw;
        }
        return component;
    }

    void reserve(std::size_t n) override
    {
        EntitySparseSet::reserve(n);
        components.reserve(n);
    }

    std::vector<std::span<std::byte>> unusedRoom() override { return components.unusedRoom(); }

    void shrink() override
    {
        EntitySparseSet::shrink();
        components.shrink_to_fit();
    }

    // Ids held by both end up with the other storage's component.
    void merge(const EntitySparseSet& other) override
    {
        if (&other == this)
            return;
        const auto& source = dynamic_cast<const ECStorage<T>&>(other);
        // Everything that can fail (copies, pages, room) happens before either list changes.
        BlockList<T> incoming = source.components;
        for (int id : source.direct)
            ensurePage(pageOf(id));
        components.reserve(components.size() + incoming.size());
        direct.reserve(direct.size() + source.direct.size());
        for (int id : source.direct) {
            if (contains(id)) {
                logStorageOverride(id);
                remove(id);
            }
        }
        EntitySparseSet::merge(source);
        for (T& component : incoming)
            components.push_back(std::move(component));
    }

    // An absent id is ignored: taking its position unchecked would read a missing page or -1.
    void remove(int id) override
    {
        if (!contains(id))
            return;
        const auto position = static_cast<std::size_t>(indexOf(id));
        if (position + 1 != components.size())
            components[position] = std::move(components.back());
        components.pop_back();
        EntitySparseSet::remove(id);
    }

    void swap(std::size_t i, std::size_t j) override
    {
        if (i >= components.size() || j >= components.size())
            throwBadSwap(i, j, components.size());
        if (i != j)
            std::swap(components[i], components[j]);
        EntitySparseSet::swap(i, j);
    }

    void clear() override
    {
        EntitySparseSet::clear();
        components.clear();
    }

    // components[i] belongs to the entity at direct[i].
    BlockList<T> components;
};

} // namespace Kelvane
