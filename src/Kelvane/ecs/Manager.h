#pragma once
// The entity registry: hands out entity ids, owns one storage per component type (at the index that
// is the type's id) and the systems in execution order.

#include <array>
#include <cassert>
#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "Kelvane/ecs/ComponentTypeId.h"
#include "Kelvane/ecs/ECStorage.h"
#include "Kelvane/ecs/EntitySparseSet.h"
#include "Kelvane/ecs/EntityTable.h"
#include "Kelvane/ecs/System.h"
#include "Kelvane/ecs/View.h"
#include "Kelvane/util/Inline.h"
#include "Kelvane/util/RankedSharedMutex.h"

namespace Kelvane {

class Manager
{
  public:
    // The lock's rank places it in the lock order of whoever shares the registry between threads.
    explicit Manager(int lockRank = 0, const char* lockName = "entity registry");
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;
    virtual ~Manager();

    // Ids start at 2 on a new registry and are never handed out twice.
    int createEntity();
    // Gives `id` an entry if it has none, naming whatever the storages hold for it already;
    // entityCounter is the caller's business.
    void registerEntity(int id);
    // Visits only the storages the entity's entry names: the storages keep it right themselves, so
    // components added straight to a storage go too.
    void destroyEntity(int id);
    // As destroyEntity over `ids` in their order, one storage at a time: each storage sees the same
    // removals in the same order, so it ends as one by one would leave it, while its pages and tail
    // stay in the cache instead of every storage of an entity being visited in turn.
    void destroyEntities(const std::vector<int>& ids);
    void addSystem(std::unique_ptr<System> system);

    // std::out_of_range for an entity without an entry; a type the entity lacks is ignored.
    void removeComponent(int entity, int typeId);
    void removeComponentIfPresent(int entity, int typeId);
    void clearComponentStorage(int typeId);

    virtual void reset();
    // Inline: the per-tile and per-creature loops ask it millions of times.
    KELVANE_ALWAYS_INLINE bool hasComponent(int entity, int typeId) const
    {
        return entity != 0 && EntitySparseSet::containsIn(pagesAt(typeId), entity);
    }
    template <typename T> KELVANE_ALWAYS_INLINE bool has(int entity) const
    {
        return hasComponent(entity, componentTypeId<T>);
    }
    virtual std::vector<int> getEntities(int typeId) const;
    virtual std::size_t componentCount(int typeId) const;
    virtual void reserveComponentStorage(int typeId, int n);
    virtual void shrinkComponentStorage(int typeId);
    // What the storage has reserved past its last component (EntitySparseSet::unusedRoom).
    std::vector<std::span<std::byte>> unusedComponentRoom(int typeId)
    {
        return storageAt(typeId).unusedRoom();
    }

    // Puts a new, empty storage for T at T's type id. Slots below it that no type has taken stay
    // empty; a taken slot throws std::logic_error (register after construction or reset only).
    template <typename T> ECStorage<T>& registerComponentType()
    {
        constexpr auto id = static_cast<std::size_t>(componentTypeId<T>);
        if (storages.size() <= id)
            storages.resize(id + 1);
        if (storages[id])
            throwTypeTaken(componentTypeId<T>);
        storages[id] = std::make_unique<ECStorage<T>>();
        storages[id]->keepEntriesIn(entities, componentTypeId<T>);
        auto& storage = static_cast<ECStorage<T>&>(*storages[id]);
        storageById[id] = &storage;
        pagesById[id] = &storage.sparse;
        componentsById[id] = &storage.components;
        return storage;
    }

    // std::out_of_range when T has no storage (as between reset and registration).
    template <typename T> ECStorage<T>& getStorage() { return storageOf<T>(storageAt(componentTypeId<T>)); }
    template <typename T> const ECStorage<T>& getStorage() const
    {
        return storageOf<T>(storageAt(componentTypeId<T>));
    }

    // No range or presence test: the caller knows the entity holds a T (hasComponent, or a view or
    // storage walk that includes T). The reference lasts until T's storage next changes.
    template <typename T> KELVANE_ALWAYS_INLINE T& getComponent(int entity) { return componentOf<T>(entity); }
    template <typename T> KELVANE_ALWAYS_INLINE const T& getComponent(int entity) const
    {
        return componentOf<T>(entity);
    }

    // Copies the component to the entity. Throws, with nothing changed, when T is not registered or
    // the entity has no entry (std::out_of_range) and when it holds a T already. Costs hardly more than
    // the storage's own add: every lookup and check here is inline, and the failures are out of line.
    template <typename T> bool addComponent(int entity, const T& component)
    {
        ECStorage<T>& storage = getStorage<T>();
        entryOf(entity);                // throws before anything is added
        storage.add(entity, component); // marks the entry
        return true;
    }

    // Moved in; otherwise as the copying add.
    template <typename T>
    requires(!std::is_lvalue_reference_v<T>) bool addComponent(int entity, T&& component)
    {
        ECStorage<T>& storage = getStorage<T>();
        entryOf(entity);
        storage.add(entity, std::move(component));
        return true;
    }

    // A default T is added and completed in place by `fill`, with no copy made; when fill throws, the
    // entity is left as it was. Throws as addComponent does.
    template <typename T, typename Fill> T& addComponentFilled(int entity, Fill&& fill)
    {
        ECStorage<T>& storage = getStorage<T>();
        entryOf(entity);
        return storage.emplace(entity, std::forward<Fill>(fill));
    }

    // The entity's T, added as `fresh` first when it has none.
    template <typename T> T& getOrAdd(int entity, const T& fresh = T{})
    {
        if (!has<T>(entity))
            addComponent(entity, fresh);
        return getComponent<T>(entity);
    }

    template <typename... T> View<T...> view() const { return View<T...>(getStorage<T>()...); }

    // Offered to the registry's users; the registry never takes it itself.
    RankedSharedMutex mutex;
    // The last id handed out.
    int entityCounter = 1;
    // Index = component type id; slot 0 and unregistered ids hold no storage.
    std::vector<std::unique_ptr<EntitySparseSet>> storages;
    // Registration order is execution order.
    std::vector<std::unique_ptr<System>> systems;
    EntityTable entities;

  private:
    // std::out_of_range for an entity without an entry.
    ComponentTypeSet& entryOf(int entity)
    {
        ComponentTypeSet* types = entities.find(entity);
        if (!types) [[unlikely]]
            types = &entities.at(entity); // throws
        return *types;
    }

    template <typename T> KELVANE_ALWAYS_INLINE static ECStorage<T>& storageOf(EntitySparseSet& storage)
    {
        // No dynamic_cast here: it ran on every component lookup, and the sanitised build's type check
        // already refuses this cast when the storage is of another type.
        return static_cast<ECStorage<T>&>(storage);
    }

    template <typename T> KELVANE_ALWAYS_INLINE T& componentOf(int entity) const
    {
        constexpr auto id = static_cast<std::size_t>(componentTypeId<T>);
        const std::vector<EntitySparseSet::Page>& pages = *pagesById[id];
        assert(EntitySparseSet::containsIn(pages, entity));
        // Registration put T's list at T's id, so the untyped pointer is one to a BlockList<T>.
        return (*static_cast<BlockList<T>*>(componentsById[id]))
            [static_cast<std::size_t>(EntitySparseSet::indexIn(pages, entity))];
    }

    // std::out_of_range for an id with no storage (0, negative, beyond the list or never registered).
    KELVANE_ALWAYS_INLINE EntitySparseSet& storageAt(int typeId) const
    {
        if (typeId < 0 || typeId > kMaxComponentTypeId || !storageById[static_cast<std::size_t>(typeId)])
            [[unlikely]]
            throwUnknownType(typeId);
        return *storageById[static_cast<std::size_t>(typeId)];
    }
    // As storageAt(typeId).sparse.
    KELVANE_ALWAYS_INLINE const std::vector<EntitySparseSet::Page>& pagesAt(int typeId) const
    {
        if (typeId < 0 || typeId > kMaxComponentTypeId || !pagesById[static_cast<std::size_t>(typeId)])
            [[unlikely]]
            throwUnknownType(typeId);
        return *pagesById[static_cast<std::size_t>(typeId)];
    }

    void destroyContents();
    // Marks in the new entry of `id` the loose components the storages hold for it.
    void adoptLooseComponents(int id);
    [[noreturn]] static void throwUnknownType(int typeId);
    [[noreturn]] static void throwTypeTaken(int typeId);

    // The storages again, by type id in a table of fixed size inside the registry: finding one takes a
    // single load, where the list takes two (its buffer, then the slot). Kept by registration and reset.
    std::array<EntitySparseSet*, kMaxComponentTypeId + 1> storageById{};
    // Their page tables, for the presence tests (EntitySparseSet::containsIn).
    std::array<const std::vector<EntitySparseSet::Page>*, kMaxComponentTypeId + 1> pagesById{};
    // Their component lists (the BlockList<T> of the storage at T's id), for the lookups: the cast
    // from the storage to its type was each lookup's one test of a dynamic type in the checked build,
    // and a cache of a hundred and twenty-eight entries that some three hundred pairs of types share
    // kept missing it.
    std::array<void*, kMaxComponentTypeId + 1> componentsById{};
};

} // namespace Kelvane
