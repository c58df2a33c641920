#pragma once
// A tile's layers, bottom first: a vector of TileLayer that holds its first layer inside itself. A
// level has tens of thousands of tiles, nearly all with one or two layers; a heap list for each made
// reading a level mostly allocation and sent the walks over a level from one list to the next. A
// taller stack moves its layers to the heap, as a vector would, or holds them in room its level lent it
// (LayerRoom below).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/entities/TileLayer.h"

// A stack whose storage went before it is dropped without touching that storage.
static_assert(std::is_trivially_destructible_v<TileLayer>);

class LayerStack
{
  public:
    using value_type = TileLayer;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = TileLayer&;
    using const_reference = const TileLayer&;
    using pointer = TileLayer*;
    using const_pointer = const TileLayer*;
    using iterator = TileLayer*;
    using const_iterator = const TileLayer*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    // Layers held without an allocation of their own. Nearly every non-empty tile of a made region
    // holds one layer and most others two; room for a second would nearly double every tile, the
    // empty ones of whole empty levels too.
    static constexpr std::uint32_t kInlineLayers = 1;

    LayerStack() noexcept {}
    // Delegating, so that a copy that throws part way still frees what it made.
    LayerStack(std::initializer_list<TileLayer> layers) : LayerStack()
    {
        reserve(layers.size());
        for (const TileLayer& layer : layers)
            push_back(layer);
    }
    LayerStack(const LayerStack& other) : LayerStack()
    {
        reserve(other.size());
        for (const TileLayer& layer : other)
            push_back(layer);
    }
    LayerStack(LayerStack&& other) noexcept { takeFrom(other); }
    LayerStack& operator=(const LayerStack& other)
    {
        if (this != &other) {
            clear();
            reserve(other.size());
            for (const TileLayer& layer : other)
                push_back(layer);
        }
        return *this;
    }
    LayerStack& operator=(LayerStack&& other) noexcept
    {
        if (this != &other) {
            release();
            takeFrom(other);
        }
        return *this;
    }
    ~LayerStack() { release(); }

    TileLayer* data() noexcept { return onHeap() ? heap : local(); }
    const TileLayer* data() const noexcept { return onHeap() ? heap : local(); }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + count; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + count; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    size_type size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    size_type capacity() const noexcept { return room & kRoomMask; }
    // Whether the layers lie in the stack itself rather than on the heap.
    bool layersInline() const noexcept { return !onHeap(); }
    // Holding layers in room it does not own (see lend).
    bool lent() const noexcept { return (room & kLentBit) != 0; }

    TileLayer& operator[](size_type at) noexcept { return data()[at]; }
    const TileLayer& operator[](size_type at) const noexcept { return data()[at]; }
    TileLayer& front() noexcept { return data()[0]; }
    const TileLayer& front() const noexcept { return data()[0]; }
    TileLayer& back() noexcept { return data()[count - 1]; }
    const TileLayer& back() const noexcept { return data()[count - 1]; }

    void reserve(size_type wanted)
    {
        if (wanted > capacity())
            moveTo(wanted);
    }

    // Empties the stack and gives it `layers` rooms at `storage`, which the stack never frees and which
    // must outlast its use here; growing past it moves the layers to the heap. A move from a lent stack
    // copies its layers out, so the room never leaves its owner's stacks. No more than the stack holds
    // in itself is not taken.
    void lend(TileLayer* storage, size_type layers) noexcept
    {
        release();
        if (layers <= kInlineLayers)
            return;
        heap = storage;
        room = static_cast<std::uint32_t>(layers) | kLentBit;
    }

    void clear() noexcept
    {
        std::destroy_n(data(), count);
        count = 0;
    }

    template <class... Args> TileLayer& emplace_back(Args&&... args)
    {
        if (count == capacity()) {
            // Built before the move, for an argument that is one of the layers here.
            TileLayer made(std::forward<Args>(args)...);
            moveTo(std::max<size_type>(2 * capacity(), 1));
            return *::new (static_cast<void*>(data() + count++)) TileLayer(std::move(made));
        }
        return *::new (static_cast<void*>(data() + count++)) TileLayer(std::forward<Args>(args)...);
    }
    void push_back(const TileLayer& layer) { emplace_back(layer); }
    void push_back(TileLayer&& layer) { emplace_back(std::move(layer)); }

    void pop_back() noexcept { std::destroy_at(data() + --count); }

    // Layers past `wanted` go; missing ones are default layers.
    void resize(size_type wanted)
    {
        if (wanted < count) {
            erase(begin() + wanted, end());
            return;
        }
        reserve(wanted);
        while (count < wanted)
            emplace_back();
    }

    iterator insert(const_iterator at, const TileLayer& layer) { return insert(at, TileLayer(layer)); }
    iterator insert(const_iterator at, TileLayer&& layer)
    {
        const difference_type offset = at - begin();
        emplace_back(std::move(layer));
        std::rotate(begin() + offset, end() - 1, end());
        return begin() + offset;
    }

    iterator erase(const_iterator at) { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        iterator from = begin() + (first - begin());
        iterator to = begin() + (last - begin());
        if (from != to) {
            iterator kept = std::move(to, end(), from);
            std::destroy(kept, end());
            count -= static_cast<std::uint32_t>(to - from);
        }
        return from;
    }

    friend bool operator==(const LayerStack& a, const LayerStack& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

    template <class Predicate> friend size_type erase_if(LayerStack& stack, Predicate predicate)
    {
        const iterator kept = std::remove_if(stack.begin(), stack.end(), predicate);
        const auto removed = static_cast<size_type>(stack.end() - kept);
        stack.erase(kept, stack.end());
        return removed;
    }

  private:
    static constexpr std::uint32_t kLentBit = 1u << 31;
    static constexpr std::uint32_t kRoomMask = kLentBit - 1;

    // Lent room counts as heap room: the bit alone puts `room` past kInlineLayers.
    bool onHeap() const noexcept { return room > kInlineLayers; }
    bool ownsHeap() const noexcept { return room > kInlineLayers && !lent(); }
    TileLayer* local() noexcept { return std::launder(reinterpret_cast<TileLayer*>(inlineBytes)); }
    const TileLayer* local() const noexcept
    {
        return std::launder(reinterpret_cast<const TileLayer*>(inlineBytes));
    }

    // To heap room for `wanted` layers; moving a layer never throws.
    void moveTo(size_type wanted)
    {
        auto* grown = static_cast<TileLayer*>(::operator new(wanted * sizeof(TileLayer)));
        TileLayer* old = data();
        std::uninitialized_move_n(old, count, grown);
        std::destroy_n(old, count);
        if (ownsHeap())
            ::operator delete(heap);
        heap = grown;
        room = static_cast<std::uint32_t>(wanted);
    }

    void release() noexcept
    {
        clear();
        if (ownsHeap())
            ::operator delete(heap);
        room = kInlineLayers;
    }

    // Into an empty, inline stack; leaves `other` empty.
    void takeFrom(LayerStack& other) noexcept
    {
        if (other.lent()) {
            reserve(other.count);
            std::uninitialized_move_n(other.heap, other.count, data());
            count = other.count;
            other.clear();
            return;
        }
        if (other.onHeap()) {
            heap = other.heap;
            room = other.room;
            count = other.count;
            other.room = kInlineLayers;
            other.count = 0;
            return;
        }
        std::uninitialized_move_n(other.local(), other.count, local());
        count = other.count;
        other.clear();
    }

    std::uint32_t count = 0;
    // The capacity, and kLentBit for room lent to the stack.
    std::uint32_t room = kInlineLayers;
    union {
        TileLayer* heap;
        alignas(TileLayer) std::byte inlineBytes[kInlineLayers * sizeof(TileLayer)];
    };
};

// Room that a level lends to its taller stacks, so that a level read whole makes one allocation for
// them rather than one each. The room lasts as long as its holder; a copied holder's stacks hold
// their own layers, so a copy starts empty, and assigning one keeps the room the assigned stacks
// may still be using.
class LayerRoom
{
  public:
    LayerRoom() = default;
    LayerRoom(const LayerRoom&) noexcept {}
    LayerRoom& operator=(const LayerRoom&) noexcept { return *this; }
    LayerRoom(LayerRoom&&) noexcept = default;
    LayerRoom& operator=(LayerRoom&&) noexcept = default;

    // Uninitialised room for `layers` layers, kept until this room goes.
    TileLayer* take(std::size_t layers)
    {
        blocks.emplace_back(static_cast<TileLayer*>(::operator new(layers * sizeof(TileLayer))));
        return blocks.back().get();
    }

  private:
    struct Free
    {
        void operator()(TileLayer* block) const noexcept { ::operator delete(block); }
    };
    std::vector<std::unique_ptr<TileLayer, Free>> blocks;
};
