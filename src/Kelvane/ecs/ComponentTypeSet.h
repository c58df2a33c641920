#pragma once
// The component type ids one entity was given: a fixed bit set, walked in ascending id order, so an
// entity's entry costs no allocation of its own.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "Kelvane/ecs/ComponentTypeId.h"

namespace Kelvane {

class ComponentTypeSet
{
    static constexpr int kBits = kMaxComponentTypeId + 1;
    static constexpr int kWordBits = 64;

  public:
    class Iterator
    {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = int;

        Iterator() = default;
        Iterator(const ComponentTypeSet* set, int typeId) : set(set), typeId(typeId) {}

        int operator*() const { return typeId; }
        Iterator& operator++()
        {
            typeId = set->firstFrom(typeId + 1);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return typeId == other.typeId; }

      private:
        const ComponentTypeSet* set = nullptr;
        int typeId = kBits;
    };

    bool contains(int typeId) const
    {
        return typeId >= 1 && typeId < kBits && (words[wordOf(typeId)] & bitOf(typeId)) != 0;
    }

    std::size_t size() const
    {
        std::size_t n = 0;
        for (std::uint64_t word : words)
            n += static_cast<std::size_t>(std::popcount(word));
        return n;
    }

    bool empty() const { return size() == 0; }

    // Ids outside 1..kMaxComponentTypeId name no storage and are refused.
    void insert(int typeId);
    // The same for an id known when compiling, which needs no test when running.
    template <int TypeId> void insert()
    {
        static_assert(TypeId >= 1 && TypeId < kBits, "component type id out of range");
        words[wordOf(TypeId)] |= bitOf(TypeId);
    }

    void erase(int typeId)
    {
        if (contains(typeId))
            words[wordOf(typeId)] &= ~bitOf(typeId);
    }

    Iterator begin() const { return {this, firstFrom(1)}; }
    Iterator end() const { return {this, kBits}; }

    bool operator==(const ComponentTypeSet& other) const = default;

  private:
    static std::size_t wordOf(int typeId) { return static_cast<std::size_t>(typeId / kWordBits); }
    static std::uint64_t bitOf(int typeId) { return std::uint64_t{1} << (typeId % kWordBits); }

    // The smallest id >= typeId in the set, or kBits.
    int firstFrom(int typeId) const
    {
        for (int word = typeId / kWordBits; word < kBits / kWordBits; ++word) {
            std::uint64_t bits = words[static_cast<std::size_t>(word)];
            if (word == typeId / kWordBits)
                bits &= ~std::uint64_t{0} << (typeId % kWordBits);
            if (bits != 0)
                return word * kWordBits + std::countr_zero(bits);
        }
        return kBits;
    }

    std::array<std::uint64_t, kBits / kWordBits> words{};
};

} // namespace Kelvane
