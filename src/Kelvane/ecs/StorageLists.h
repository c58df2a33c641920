#pragma once
// A storage's lists, held apart from the storage for a walk that reads them entity by entity: a
// storage is polymorphic, and the checked build tests its dynamic type at every access through it,
// which a walk over every creature of the world paid at each step. The lists are the storage's own,
// so they follow whatever the walk adds or removes.

#include <cstddef>
#include <type_traits>
#include <vector>

#include "Kelvane/ecs/BlockList.h"
#include "Kelvane/ecs/ECStorage.h"
#include "Kelvane/ecs/EntitySparseSet.h"
#include "Kelvane/util/Inline.h"

namespace Kelvane {

// T const for a storage only read.
template <typename T> class StorageLists
{
    using Value = std::remove_const_t<T>;
    using Storage = std::conditional_t<std::is_const_v<T>, const ECStorage<Value>, ECStorage<Value>>;
    using List = std::conditional_t<std::is_const_v<T>, const BlockList<Value>, BlockList<Value>>;

  public:
    explicit StorageLists(Storage& storage)
        : pages_(&storage.sparse), direct_(&storage.direct), components_(&storage.components)
    {
    }

    KELVANE_ALWAYS_INLINE bool contains(int entity) const
    {
        return EntitySparseSet::containsIn(*pages_, entity);
    }
    // Only when contains(entity).
    KELVANE_ALWAYS_INLINE T& of(int entity) const
    {
        return (*components_)[static_cast<std::size_t>(EntitySparseSet::indexIn(*pages_, entity))];
    }
    // Storages whose entities come and go together keep them in one order: a walk that goes down one
    // list finds its next entity one place lower, and the same place holds it in the others, so the
    // page tables are left unread. Each of these takes a guessed place and looks the entity up when
    // the list holds another there. Only when contains(entity).
    KELVANE_ALWAYS_INLINE std::size_t placeOf(int entity, std::size_t guess) const
    {
        if (heldAt(entity, guess)) [[likely]]
            return guess;
        return static_cast<std::size_t>(EntitySparseSet::indexIn(*pages_, entity));
    }
    KELVANE_ALWAYS_INLINE T& of(int entity, std::size_t position) const
    {
        if (heldAt(entity, position)) [[likely]]
            return (*components_)[position];
        return of(entity);
    }
    // The ids in list order; components()[i] belongs to direct()[i].
    const std::vector<int>& direct() const { return *direct_; }
    List& components() const { return *components_; }

  private:
    KELVANE_ALWAYS_INLINE bool heldAt(int entity, std::size_t position) const
    {
        return position < direct_->size() && (*direct_)[position] == entity;
    }

    const std::vector<EntitySparseSet::Page>* pages_;
    const std::vector<int>* direct_;
    List* components_;
};

template <typename T> StorageLists(ECStorage<T>&) -> StorageLists<T>;
template <typename T> StorageLists(const ECStorage<T>&) -> StorageLists<const T>;

} // namespace Kelvane
