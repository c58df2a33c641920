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
    // The ids in list order; components()[i] belongs to direct()[i].
    const std::vector<int>& direct() const { return *direct_; }
    List& components() const { return *components_; }

  private:
    const std::vector<EntitySparseSet::Page>* pages_;
    const std::vector<int>* direct_;
    List* components_;
};

template <typename T> StorageLists(ECStorage<T>&) -> StorageLists<T>;
template <typename T> StorageLists(const ECStorage<T>&) -> StorageLists<const T>;

} // namespace Kelvane
