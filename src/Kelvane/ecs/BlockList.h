#pragma once
// A list kept in blocks of a fixed number of entries. Growing adds a block and never moves an entry:
// a list of tens of thousands of large components grows without copying itself into fresh memory,
// whose first writes cost far more than the copy.

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "Kelvane/util/Inline.h"

namespace Kelvane {

template <typename T> class BlockList
{
    // Near 64 KB a block (a Name block holds 256 entries, 53 KB), never above 4096 entries: an
    // empty list costs nothing, a list of one a single block.
    static constexpr std::size_t kTargetBlockBytes = std::size_t{64} << 10;
    static constexpr std::size_t kMaxBlockEntries = 4096;

  public:
    static constexpr std::size_t kBlockSize =
        std::bit_floor(std::clamp<std::size_t>(kTargetBlockBytes / sizeof(T), 1, kMaxBlockEntries));
    static constexpr int kBlockBits = std::countr_zero(kBlockSize);
    static constexpr std::size_t kBlockMask = kBlockSize - 1;

    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;

    // Holds the list, not its block table, so adding to the list while walking it does no harm.
    template <bool Const> class Iterator
    {
        using List = std::conditional_t<Const, const BlockList, BlockList>;

      public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;

        Iterator() = default;
        Iterator(List* list, std::size_t index) : list(list), index(index) {}
        // A mutable iterator passes for a const one.
        operator Iterator<true>() const requires(!Const) { return {list, index}; }

        reference operator*() const { return (*list)[index]; }
        pointer operator->() const { return &(*list)[index]; }
        reference operator[](difference_type n) const { return (*list)[index + static_cast<std::size_t>(n)]; }

        Iterator& operator++()
        {
            ++index;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++index;
            return before;
        }
        Iterator& operator--()
        {
            --index;
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator before = *this;
            --index;
            return before;
        }
        Iterator& operator+=(difference_type n)
        {
            index += static_cast<std::size_t>(n);
            return *this;
        }
        Iterator& operator-=(difference_type n)
        {
            index -= static_cast<std::size_t>(n);
            return *this;
        }
        friend Iterator operator+(Iterator at, difference_type n) { return at += n; }
        friend Iterator operator+(difference_type n, Iterator at) { return at += n; }
        friend Iterator operator-(Iterator at, difference_type n) { return at -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b)
        {
            return static_cast<difference_type>(a.index) - static_cast<difference_type>(b.index);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index == b.index; }
        friend std::strong_ordering operator<=>(const Iterator& a, const Iterator& b)
        {
            return a.index <=> b.index;
        }

      private:
        List* list = nullptr;
        std::size_t index = 0;
    };

    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    BlockList() = default;

    BlockList(const BlockList& other)
    {
        try {
            reserve(other.count);
            for (const T& value : other)
                push_back(value);
        } catch (...) {
            release();
            throw;
        }
    }

    BlockList(BlockList&& other) noexcept
        : blocks(std::exchange(other.blocks, {})), count(std::exchange(other.count, 0))
    {
    }

    BlockList& operator=(const BlockList& other)
    {
        if (this != &other) {
            BlockList copy(other);
            swap(copy);
        }
        return *this;
    }

    BlockList& operator=(BlockList&& other) noexcept
    {
        if (this != &other) {
            release();
            blocks = std::exchange(other.blocks, {});
            count = std::exchange(other.count, 0);
        }
        return *this;
    }

    ~BlockList() { release(); }

    void swap(BlockList& other) noexcept
    {
        blocks.swap(other.blocks);
        std::swap(count, other.count);
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::size_t capacity() const { return blocks.size() << kBlockBits; }
    static constexpr std::size_t max_size() { return static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T); }

    KELVANE_ALWAYS_INLINE T& operator[](std::size_t i) { return blocks[i >> kBlockBits][i & kBlockMask]; }
    KELVANE_ALWAYS_INLINE const T& operator[](std::size_t i) const
    {
        return blocks[i >> kBlockBits][i & kBlockMask];
    }

    T& at(std::size_t i)
    {
        checkIndex(i);
        return (*this)[i];
    }
    const T& at(std::size_t i) const
    {
        checkIndex(i);
        return (*this)[i];
    }

    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[count - 1]; }
    const T& back() const { return (*this)[count - 1]; }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    // A value that throws while being made leaves the list as it was (a block added for it stays,
    // empty, as room).
    template <typename... Args> T& emplace_back(Args&&... args)
    {
        if (count == capacity())
            addBlock();
        T* slot = blocks[count >> kBlockBits] + (count & kBlockMask);
        std::construct_at(slot, std::forward<Args>(args)...);
        ++count;
        return *slot;
    }

    void pop_back()
    {
        --count;
        std::destroy_at(&(*this)[count]);
    }

    // Keeps the blocks for the entries to come.
    void clear()
    {
        if constexpr (std::is_trivially_destructible_v<T>)
            count = 0;
        while (count > 0)
            pop_back();
    }

    void reserve(std::size_t n)
    {
        if (n > max_size())
            throw std::length_error("BlockList::reserve");
        if (n <= capacity())
            return;
        blocks.reserve((n + kBlockMask) >> kBlockBits);
        while (capacity() < n)
            addBlock();
    }

    // Frees the blocks past the last entry's.
    void shrink_to_fit()
    {
        const std::size_t needed = (count + kBlockMask) >> kBlockBits;
        while (blocks.size() > needed) {
            freeBlock(blocks.back());
            blocks.pop_back();
        }
        blocks.shrink_to_fit();
    }

    // The reserved room past the last entry, one span per block it lies in.
    std::vector<std::span<std::byte>> unusedRoom() const
    {
        std::vector<std::span<std::byte>> rooms;
        for (std::size_t block = count >> kBlockBits; block < blocks.size(); ++block) {
            const std::size_t used = block == (count >> kBlockBits) ? (count & kBlockMask) : 0;
            rooms.emplace_back(reinterpret_cast<std::byte*>(blocks[block] + used),
                               (kBlockSize - used) * sizeof(T));
        }
        return rooms;
    }

  private:
    void addBlock()
    {
        // The table itself grows by doubling; the block is made once its slot is sure.
        if (blocks.size() == blocks.capacity())
            blocks.reserve(std::max<std::size_t>(8, blocks.size() * 2));
        blocks.push_back(std::allocator<T>{}.allocate(kBlockSize));
    }

    static void freeBlock(T* block) { std::allocator<T>{}.deallocate(block, kBlockSize); }

    void release() noexcept
    {
        clear();
        for (T* block : blocks)
            freeBlock(block);
        blocks.clear();
    }

    void checkIndex(std::size_t i) const
    {
        if (i >= count)
            throw std::out_of_range("BlockList::at");
    }

    std::vector<T*> blocks;
    std::size_t count = 0;
};

} // namespace Kelvane
