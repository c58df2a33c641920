#pragma once
// What a creature wears and carries, its gold, and the queues through which the item systems move
// items in and out.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "components/Component.h"

class FieldWriter;

enum class EquipmentSlot : int {
    HeadArmor = 0,
    HeadCloth,
    Amulet,
    Cape,
    Ammo,
    TorsoArmor,
    TorsoCloth,
    LeftHand,
    RightHand,
    Gloves,
    Ring1,
    Ring2,
    Belt,
    LegsArmor,
    LegsCloth,
    Boots,
    ExtraWeapon2,
    ExtraWeapon1,
    Bag,
    Reserved,
    // The second weapon set: counterparts of RightHand, LeftHand, ExtraWeapon1 and ExtraWeapon2.
    AltRightHand,
    AltLeftHand,
    AltExtraWeapon1,
    AltExtraWeapon2,
};

inline constexpr std::size_t kEquipmentSlotCount = 24;
// Slots 0 to 19; the second weapon set is written apart from them.
inline constexpr std::size_t kWornSlotCount = 20;
inline constexpr std::size_t kBaseBackpackSize = 42;
// A mod's bag may claim any capacity: the pack stays within what a player can page through and memory
// holds (a bag of nine-digit capacity asked for gigabytes, two overflowed the sum).
inline constexpr std::size_t kLargestBackpackSize = 10000;

// The ids an item system is to take in or out, first come first: a few at a time, and for most
// creatures none ever, so an empty queue holds no memory (four deques cost eight allocations a creature).
class ItemQueue
{
  public:
    using iterator = std::vector<std::uint32_t>::iterator;
    using const_iterator = std::vector<std::uint32_t>::const_iterator;

    ItemQueue() = default;
    ItemQueue(std::initializer_list<std::uint32_t> items) : items(items) {}

    bool empty() const { return items.empty(); }
    std::size_t size() const { return items.size(); }
    std::uint32_t& front() { return items.front(); }
    std::uint32_t front() const { return items.front(); }
    std::uint32_t& back() { return items.back(); }
    std::uint32_t back() const { return items.back(); }
    void push_back(std::uint32_t item) { items.push_back(item); }
    void pop_front() { items.erase(items.begin()); }
    void clear() { items.clear(); }
    iterator begin() { return items.begin(); }
    iterator end() { return items.end(); }
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }
    bool operator==(const ItemQueue&) const = default;

  private:
    std::vector<std::uint32_t> items;
};

struct Equipment : Component
{
    std::string serialize() const override;
    // The fields of serialize(), into a file's writer.
    void writeFields(FieldWriter& out) const;
    void deserialize(std::string_view text) override;
    bool operator==(const Equipment&) const = default;

    std::uint32_t& slot(EquipmentSlot s) { return slots[static_cast<std::size_t>(s)]; }
    std::uint32_t slot(EquipmentSlot s) const { return slots[static_cast<std::size_t>(s)]; }

    std::array<std::uint32_t, kEquipmentSlotCount> slots{};
    int activeWeaponSet = 1;
    // 0 marks a free entry.
    std::vector<std::uint32_t> backpack = std::vector<std::uint32_t>(kBaseBackpackSize, 0);
    float carriedWeight = 0.0f;
    std::int64_t gold = 0;
    ItemQueue dropQueue;
    ItemQueue pickUpQueue;
    ItemQueue equipQueue;
    ItemQueue usedUpItems;
    // For the item at the front of the equip queue; -1 while none is chosen.
    int equipTargetSlot = -1;
    // The slot whose item is to come off (a broken one, or the screen's choice); -1 while none.
    int unequipSlotIndex = -1;
    // Extra weapon slots (17, then 16) to the name of the passive that granted each.
    std::map<int, std::string> extraWeaponSlots;
};

// The one slot an item of the type goes to; -1 for the types that choose among several (rings,
// weapons) and for those no slot takes.
int fixedSlotOfItemType(int itemType);
// Every slot an item of the type may take, in the order they are tried; [-1] for a type no slot takes.
std::vector<int> slotsOfItemType(int itemType);

template <> struct Kelvane::ComponentTypeId<Equipment> : ComponentTypeIdOf<ComponentType::Equipment>
{
};
