/*
 * Turns worn items, backpack, gold and item queues into one line of save text and back, and
 * answers which slots an item type may take. The text is positional: writeFields and deserialize
 * must name the same fields in the same order, or every later field is misread. The worn slots
 * come first, while the second weapon set follows in two pairs further on. Everything from the
 * extra weapon slots on is optional when read, so new fields belong at the end behind another
 * check for more text.
 */
#include "components/Equipment.h"

#include <array>

#include "components/SaveText.h"

namespace {

// The count goes first, so an empty queue still takes one field and the fields behind it keep
// their place.
void addQueue(FieldWriter& out, const ItemQueue& queue)
{
    out.addCount(queue.size());
    for (std::uint32_t id : queue)
        out.addUInt(id);
}

// Unlike the extra weapon slots, a queue is replaced: ids waiting before the read are dropped.
void readQueue(FieldReader& in, std::string_view field, ItemQueue& queue)
{
    queue.clear();
    const std::size_t count = in.readCount(field, CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i)
        queue.push_back(in.readUInt(field));
}

std::size_t index(EquipmentSlot s)
{
    return static_cast<std::size_t>(s);
}

// Item type to its one slot; -1 for types without a fixed slot (rings and weapons choose).
constexpr std::array<int, 23> slotOfItemType{
    -1, 0, 1, 2, 5, 6, 12, 13, 14, 15, 3, 9, -1, -1, 7, 4, -1, -1, -1, -1, -1, 4, 18,
};

constexpr int ringItemType = 12;
constexpr int weaponItemType = 13;
// The bag has a slot of its own, but no item is put there by its type.
constexpr int bagItemType = 22;

} // namespace

// The range check comes before the cast, since a negative type would turn into a huge index. Type
// 14 gives 7, the left hand; types 15 and 21 both give 4, the ammo slot; 23 is past the table and
// gives -1.
int fixedSlotOfItemType(int itemType)
{
    if (itemType < 0 || itemType >= static_cast<int>(slotOfItemType.size()))
        return -1;
    return slotOfItemType[static_cast<std::size_t>(itemType)];
}

// The order is the order of preference: a ring tries 10 then 11, a weapon 8, 7, 17 and then 16. A
// bag gets [-1] here although the table holds 18 for it, so the two lookups differ for type 22.
std::vector<int> slotsOfItemType(int itemType)
{
    if (itemType == ringItemType)
        return {static_cast<int>(EquipmentSlot::Ring1), static_cast<int>(EquipmentSlot::Ring2)};
    if (itemType == weaponItemType)
        return {static_cast<int>(EquipmentSlot::RightHand), static_cast<int>(EquipmentSlot::LeftHand),
                static_cast<int>(EquipmentSlot::ExtraWeapon1), static_cast<int>(EquipmentSlot::ExtraWeapon2)};
    if (itemType == bagItemType)
        return {-1};
    return {fixedSlotOfItemType(itemType)};
}

std::string Equipment::serialize() const
{
    return fieldTextOf(*this);
}

void Equipment::writeFields(FieldWriter& out) const
{
    out.addCount(kWornSlotCount);
    for (std::size_t i = 0; i < kWornSlotCount; ++i)
        out.addUInt(slots[i]);
    out.addCount(backpack.size());
    for (std::uint32_t id : backpack)
        out.addUInt(id);
    // The raw 0 fills the field that deserialize skips as its placeholder; without it the queues
    // would be read one field too early.
    out.addHundredths(carriedWeight).addRaw("0");
    addQueue(out, pickUpQueue);
    addQueue(out, equipQueue);
    addQueue(out, usedUpItems);
    out.addInt(equipTargetSlot)
        .addInt(unequipSlotIndex)
        .addInt(gold)
        .addUInt(slots[index(EquipmentSlot::AltRightHand)])
        .addUInt(slots[index(EquipmentSlot::AltLeftHand)])
        .addInt(activeWeaponSet);
    // The map is walked by ascending slot number, so 16 is written before 17. Each pair is one
    // record with its own separator.
    out.addCount(extraWeaponSlots.size());
    for (const auto& [slotNumber, passive] : extraWeaponSlots)
        out.record('*').addInt(slotNumber).addText(passive);
    addQueue(out, dropQueue);
    out.addUInt(slots[index(EquipmentSlot::AltExtraWeapon1)])
        .addUInt(slots[index(EquipmentSlot::AltExtraWeapon2)]);
}

void Equipment::deserialize(std::string_view text)
{
    FieldReader in("Equipment", text);
    // Both counts are bounded before anything is indexed or allocated: the slots by the table, the
    // backpack by the pieces the text holds.
    const std::size_t slotCount = in.readCountUpTo("slotCount", CountRule::Lenient, kEquipmentSlotCount);
    // Slots past the count keep their present ids. A text from writeFields has 20 here, and slots
    // 20 to 23 come from their own fields below.
    in.readUInts("slot", slots.data(), slotCount);
    const std::size_t backpackCount = in.readCount("backpackCount", CountRule::Lenient);
    // The pack only grows. Reading 10 entries into the base pack of 42 leaves the other 32 as they
    // are.
    if (backpack.size() < backpackCount)
        backpack.resize(backpackCount, 0);
    in.readUInts("backpack", backpack.data(), backpackCount);
    carriedWeight = in.readHundredths("carriedWeight");
    in.skip("placeholder");
    readQueue(in, "pickUpQueue", pickUpQueue);
    readQueue(in, "equipQueue", equipQueue);
    readQueue(in, "usedUpItems", usedUpItems);
    equipTargetSlot = in.readInt("equipTargetSlot");
    unequipSlotIndex = in.readInt("unequipSlotIndex");
    gold = in.readInt64("gold");
    // Item ids are unsigned; reading them signed would refuse the upper half of the id range.
    slots[index(EquipmentSlot::AltRightHand)] = in.readUInt("slot20");
    slots[index(EquipmentSlot::AltLeftHand)] = in.readUInt("slot21");
    activeWeaponSet = in.readInt("activeWeaponSet");
    // A text may end here or before any of the later optional fields; what it lacks keeps its
    // present value.
    if (in.hasMore()) {
        const std::size_t count = in.readCount("customSlotCount", CountRule::Lenient);
        for (std::size_t i = 0; i < count; ++i) {
            FieldReader entry = in.readRecord("customSlot", '*');
            const int slotNumber = entry.readInt("slot");
            std::string passive = entry.readText("passive");
            // The map is not cleared first, and a slot number already held keeps its passive, also
            // when the text names it twice.
            extraWeaponSlots.try_emplace(slotNumber, std::move(passive));
        }
    }
    if (in.hasMore())
        readQueue(in, "dropQueue", dropQueue);
    if (in.hasMore())
        slots[index(EquipmentSlot::AltExtraWeapon1)] = in.readUInt("slot22");
    if (in.hasMore())
        slots[index(EquipmentSlot::AltExtraWeapon2)] = in.readUInt("slot23");
}
