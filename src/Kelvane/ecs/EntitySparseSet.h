#pragma once
// The set of entity ids under every component storage: a paged sparse index for constant-time
// presence tests and a dense id list (`direct`) that walks without gaps.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Kelvane/util/Inline.h"

namespace Kelvane {

class EntityTable;

class EntitySparseSet
{
  public:
    static constexpr int kPageBits = 13;
    static constexpr std::size_t kPageSize = std::size_t{1} << kPageBits;
    static constexpr int kSlotMask = static_cast<int>(kPageSize) - 1;

    // A page is null (never needed) or kPageSize slots, each a position in `direct` or -1.
    using Page = std::unique_ptr<std::int32_t[]>;

    EntitySparseSet() = default;
    EntitySparseSet(const EntitySparseSet&) = delete;
    EntitySparseSet& operator=(const EntitySparseSet&) = delete;
    // Abstract: every set in the game is a component storage.
    virtual ~EntitySparseSet() = 0;

    // Sign extension makes a negative id land far beyond any page table, so it is never present.
    KELVANE_ALWAYS_INLINE static std::size_t pageOf(int id)
    {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(id)) >> kPageBits;
    }
    KELVANE_ALWAYS_INLINE static std::size_t slotOf(int id)
    {
        return static_cast<std::size_t>(id & kSlotMask);
    }

    KELVANE_ALWAYS_INLINE bool contains(int id) const { return containsIn(sparse, id); }
    // The same test of a set's page table alone. The set is polymorphic, and the checked build tests
    // the dynamic type of every access through one: the hottest lookups hold the table instead.
    KELVANE_ALWAYS_INLINE static bool containsIn(const std::vector<Page>& pages, int id)
    {
        const std::size_t page = pageOf(id);
        return page < pages.size() && pages[page] && pages[page][slotOf(id)] != -1;
    }

    // Valid only when contains(id).
    KELVANE_ALWAYS_INLINE int indexOf(int id) const { return indexIn(sparse, id); }
    KELVANE_ALWAYS_INLINE static int indexIn(const std::vector<Page>& pages, int id)
    {
        return pages[pageOf(id)][slotOf(id)];
    }

    std::size_t size() const { return direct.size(); }
    bool empty() const { return direct.empty(); }

    void ensurePage(std::size_t page);
    // Throws "Entity {} already exists in EntitySparseSet!" for a present id. Storages hide this with
    // an add that also takes the component, so their two lists cannot drift apart.
    void add(int id);

    virtual void reserve(std::size_t n);
    virtual std::size_t capacity() const;
    // The component list's reserved bytes past its last component, one span per block they lie in;
    // none for a set of bare ids.
    virtual std::vector<std::span<std::byte>> unusedRoom() { return {}; }
    virtual void shrink();
    virtual void merge(const EntitySparseSet& other);
    virtual void remove(int id);
    virtual void swap(std::size_t i, std::size_t j);
    virtual void clear();

    // From now on every id that joins or leaves the set is marked in or out of its entry in `table`
    // under `typeId`, however it came (a registry's add, a direct add, a merge), so an entity's entry
    // always names the storages that hold it. An id without an entry is counted there as loose.
    void keepEntriesIn(EntityTable& table, int typeId);

    std::vector<Page> sparse;
    std::vector<int> direct;

  protected:
    [[noreturn]] static void throwDuplicate(int id);
    [[noreturn]] static void throwBadSwap(std::size_t i, std::size_t j, std::size_t size);
    static void logSetOverride(int id);
    static void logStorageOverride(int id);

  private:
    void noteJoined(int id);
    void noteLeft(int id);

    EntityTable* entries = nullptr;
    int entryTypeId = 0;
};

} // namespace Kelvane
