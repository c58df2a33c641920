/*
 * Moves items between an actor's backpack and its worn slots, with at most one equip and one
 * unequip per actor in an update. An action at the front of the actor's queue becomes a request, a
 * slot is chosen and checked for it, and one of three routines places the item: both hands, one
 * hand or another slot. The routines share the front of the equip queue, its target slot and the
 * index of the slot waiting to be emptied, so a finished request must clear its target or the next
 * one would inherit it. Items that find no place in the backpack go to the drop queue.
 */
#include "systems/items/Equip.h"

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Weapon.h"
#include "core/WorldClock.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/Drop.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kEquippingAction = 11;
constexpr int kUnequippingAction = 12;
// Serves both as the cost of equipping and as the time an actor must lag behind the world clock
// before it may equip.
constexpr float kEquipMinutes = 0.3f;
constexpr int kNoRoomMessage = 3;
constexpr int kUnequipSound = 29;

void equipLog(const char* line)
{
    if (debugLogging())
        Kelvane::getLogger("")->info(line);
}

// Sets the entry to 0 and does not erase it: 0 marks a free place, and the length of the list is
// the backpack's capacity.
void freeBackpackEntry(Equipment& equipment, int item)
{
    auto entry = std::find(equipment.backpack.begin(), equipment.backpack.end(), static_cast<std::uint32_t>(item));
    if (entry != equipment.backpack.end())
        *entry = 0;
}

// Item 0 is refused first, because it would match a free entry.
bool inBackpack(const Equipment& equipment, int item)
{
    return item != 0 && std::find(equipment.backpack.begin(), equipment.backpack.end(),
                                  static_cast<std::uint32_t>(item)) != equipment.backpack.end();
}

// The cast turns -1 into a huge index, so the slot must be settled before it gets here.
std::uint32_t& slotAt(Equipment& equipment, int slot)
{
    return equipment.slots[static_cast<std::size_t>(slot)];
}

} // namespace

int Equip::update(float)
{
    const int player = ItemHelper::playerEntity();
    for (int entity : manager->view<Equipment, Actor>()) {
        Equipment& equipment = manager->getComponent<Equipment>(entity);
        Actor& actor = manager->getComponent<Actor>(entity);
        // The player and party members may act at once, others only when they lag behind the
        // clock. At minute 10.0 an actor at 9.6 lags by 0.4 and may equip; that takes it to 9.9,
        // and it has to wait again. For an actor that may not act yet, the action stays in its
        // queue.
        const bool mayAct = entity == player || manager->has<Party>(entity) ||
                            WorldClock::instance().minute - actor.time > kEquipMinutes;
        // A request refused outright ends the actor's turn here.
        if (mayAct && takeEquipAction(actor, equipment) && !equipStep(entity, actor, equipment))
            continue;
        // Looked up again, because equipping can destroy a merged stack and so move the storages.
        Equipment& current = manager->getComponent<Equipment>(entity);
        takeUnequipAction(manager->getComponent<Actor>(entity), current);
        // An index of -1 means that no slot is waiting. A slot that has become empty in the
        // meantime is passed over too.
        if (current.unequipSlotIndex >= 0 && current.unequipSlotIndex < static_cast<int>(kWornSlotCount) &&
            slotAt(current, current.unequipSlotIndex) != 0)
            unequipSlot(entity, current);
    }
    return 0;
}

bool Equip::equipStep(int entity, Actor& actor, Equipment& equipment)
{
    // Needs a queue that is not empty; update() gets here only after takeEquipAction() has
    // returned true.
    const auto item = static_cast<int>(equipment.equipQueue.front());
    // The item is checked when its turn comes, not when it is queued, since it may have broken or
    // left the backpack while it waited.
    if ((manager->has<Durability>(item) && manager->getComponent<Durability>(item).current == 0) ||
        !inBackpack(equipment, item)) {
        equipLog("Equip: Missing durability on item.");
        finishRequest(equipment);
        return false;
    }
    const int slot = chooseSlot(entity, item, equipment);
    if (slot == -1) {
        equipLog("Equip: Couldn't define equip slot.");
        finishRequest(equipment);
        return false;
    }
    equipment.equipTargetSlot = slot;
    equipItem(entity, item, equipment);
    // The player's equipping moves the world clock itself, while another actor only uses up part
    // of the time it lags behind.
    if (entity == ItemHelper::playerEntity())
        WorldClock::instance().advance(kEquipMinutes);
    actor.time += kEquipMinutes;
    return true;
}

// A target slot of -1 means that none was chosen yet, and the slot is derived from the item.
// Either way it must then pass the slot rules and, for a named actor other than the player, the
// slots its definition disables.
int Equip::chooseSlot(int entity, int item, Equipment& equipment)
{
    const int itemType = ItemHelper::itemTypeOf(*manager, item);
    int slot = equipment.equipTargetSlot;
    if (manager->has<Item>(item) && slot == -1)
        slot = ItemHelper::equipSlotForItem(*manager, item, itemType, equipment);
    // A slot a screen chose must still obey the slot rules.
    if (slot != -1 && !ItemHelper::canEquipInSlot(*manager, entity, item, itemType, slot, equipment))
        return -1;
    if (entity != ItemHelper::playerEntity() && slot != -1 && manager->has<Name>(entity)) {
        const std::vector<int> disabled =
            EntityTemplates::instance().getDisabledSlots(manager->getComponent<Name>(entity).definitionId);
        if (std::find(disabled.begin(), disabled.end(), slot) != disabled.end())
            return -1;
    }
    return slot;
}

// Without an equip action at the front, the answer is whether requests are already waiting. An
// action with target 0 is still removed, so that it cannot block the actions behind it.
bool Equip::takeEquipAction(Actor& actor, Equipment& equipment)
{
    if (actor.actionQueue.empty() || actor.actionQueue.front().type != kEquippingAction)
        return !equipment.equipQueue.empty();
    // The target is copied out first, because removing the action ends its life.
    const int target = actor.actionQueue.front().target;
    actor.actionQueue.pop_front();
    if (target == 0) {
        equipLog("Equip: Target invalid");
        return false;
    }
    // The slot belongs to the front request; a target queued behind others gets its own in its turn.
    if (equipment.equipQueue.empty())
        equipment.equipTargetSlot =
            ItemHelper::equipSlotForItem(*manager, target, ItemHelper::itemTypeOf(*manager, target), equipment);
    equipment.equipQueue.push_back(static_cast<std::uint32_t>(target));
    equipLog("Equip: Attempting equip - popping action");
    return true;
}

bool Equip::hasRoomForHands(Equipment& equipment)
{
    // The new item leaves the backpack and so frees one entry, hence the -1. Two full hands need 1
    // more free entry, one full hand needs 0, and empty hands give -1, which passes even with a
    // full backpack.
    const int needed = (slotAt(equipment, ItemHelper::kLeftHand) != 0) + (slotAt(equipment, ItemHelper::kRightHand) != 0) - 1;
    const auto free = std::count(equipment.backpack.begin(), equipment.backpack.end(), 0u);
    if (free >= needed)
        return true;
    equipLog("Equip: No slots in backpack.");
    finishRequest(equipment);
    ItemHelper::postMessage(kNoRoomMessage);
    return false;
}

// Expects the target slot to be set and the item to be at the front of the equip queue. Each early
// return below follows a helper that has already ended the request, so finishRequest() must not
// run a second time: it would discard the next request.
void Equip::equipItem(int actor, int item, Equipment& equipment)
{
    const int slot = equipment.equipTargetSlot;
    const bool hand = slot == ItemHelper::kLeftHand || slot == ItemHelper::kRightHand;
    // A two-handed item that may be dual wielded takes the one-hand path and leaves the other
    // hand's item in place.
    if (hand && ItemHelper::handsOf(*manager, item) == 2 && !ItemHelper::mayDualWield(*manager, equipment, item, slot)) {
        if (!hasRoomForHands(equipment))
            return;
        equipBothHands(actor, item, slot, equipment);
    } else if (!hand) {
        if (!equipOtherSlot(actor, item, slot, equipment))
            return;
    } else {
        // A one-handed item cannot join a two-handed one in the other hand, so that one has to go.
        // The room is checked here because equipOneHand() has no way to refuse.
        const auto other = static_cast<int>(slotAt(equipment, slot == ItemHelper::kLeftHand ? ItemHelper::kRightHand
                                                                                               : ItemHelper::kLeftHand));
        const bool blocks = other != 0 && ItemHelper::handsOf(*manager, other) == 2 &&
                            !ItemHelper::mayDualWield(*manager, equipment, item, slot);
        if (blocks && !hasRoomForHands(equipment))
            return;
        equipOneHand(actor, item, slot, equipment);
    }
    // Lights burn while they are worn; unequipSlot() and putInContainer() put them out.
    if (manager->has<LightSource>(item))
        manager->getComponent<LightSource>(item).lit = true;
    ItemHelper::grantItemAbility(*manager, actor, item);
    ItemHelper::refreshInventoryState(*manager, actor);
    if (debugLogging())
        Kelvane::getLogger("")->info("Equip: Item {} equipped.", item);
    // The slot the new item fills no longer waits to be emptied: a replacement for a broken item stays on.
    const auto worn = std::find(equipment.slots.begin(), equipment.slots.begin() + kWornSlotCount,
                                static_cast<std::uint32_t>(item));
    // The slot is found by searching for the item, not taken from the target, because
    // equipOneHand() can place it in the other hand.
    if (worn != equipment.slots.begin() + kWornSlotCount &&
        equipment.unequipSlotIndex == static_cast<int>(worn - equipment.slots.begin()))
        equipment.unequipSlotIndex = -1;
    finishRequest(equipment);
    if (actor == ItemHelper::playerEntity())
        playEquipSound(ItemHelper::itemTypeOf(*manager, item));
}

// Relies on hasRoomForHands() having been asked before. The new item goes in first, which frees
// its backpack entry for the item it replaces; the other hand is emptied after that.
void Equip::equipBothHands(int actor, int item, int slot, Equipment& equipment)
{
    if (const auto held = static_cast<int>(slotAt(equipment, slot)); held != 0) {
        ItemHelper::removeTemporaryAbility(*manager, actor, held);
        ItemHelper::replaceEquipped(*manager, held, item, equipment);
        ItemHelper::refreshInventoryState(*manager, actor);
    } else {
        slotAt(equipment, slot) = static_cast<std::uint32_t>(item);
        freeBackpackEntry(equipment, item);
    }
    const int otherHand = slot == ItemHelper::kLeftHand ? ItemHelper::kRightHand : ItemHelper::kLeftHand;
    if (const auto other = static_cast<int>(slotAt(equipment, otherHand)); other != 0) {
        ItemHelper::removeTemporaryAbility(*manager, actor, other);
        stowOrDrop(other, equipment);
        ItemHelper::refreshInventoryState(*manager, actor);
    }
}

// Returns false when the item was merged into the worn stack: it no longer exists then, and the
// caller must not touch it.
bool Equip::equipOtherSlot(int actor, int item, int slot, Equipment& equipment)
{
    const auto held = static_cast<int>(slotAt(equipment, slot));
    if (held != 0 && ItemHelper::mergeIntoStack(*manager, item, held)) {
        // Joined the worn stack, as arrows do; the request ends here.
        const int type = ItemHelper::itemTypeOf(*manager, held);
        // The merge destroyed the item but left its id in the backpack, so the entry is cleared
        // here. For the same reason the type for the sound is read from the worn stack.
        freeBackpackEntry(equipment, item);
        finishRequest(equipment);
        if (actor == ItemHelper::playerEntity())
            playEquipSound(type);
        return false;
    }
    if (held != 0) {
        ItemHelper::removeTemporaryAbility(*manager, actor, held);
        ItemHelper::replaceEquipped(*manager, held, item, equipment);
        updateMaxHealth(*manager, actor);
        updateMaxStamina(*manager, actor);
    } else {
        slotAt(equipment, slot) = static_cast<std::uint32_t>(item);
        freeBackpackEntry(equipment, item);
    }
    return true;
}

void Equip::equipOneHand(int actor, int item, int slot, Equipment& equipment)
{
    const int otherHand = slot == ItemHelper::kLeftHand ? ItemHelper::kRightHand : ItemHelper::kLeftHand;
    const auto other = static_cast<int>(slotAt(equipment, otherHand));
    const bool blocks = other != 0 && ItemHelper::handsOf(*manager, other) == 2 &&
                        !ItemHelper::mayDualWield(*manager, equipment, item, slot);
    if (!blocks) {
        // The new item and the old one exchange places.
        const auto previous = static_cast<int>(slotAt(equipment, slot));
        slotAt(equipment, slot) = static_cast<std::uint32_t>(item);
        // With item 7 in entry 3 and item 9 in the hand, the hand ends up with 7 and entry 3 with
        // 9. If the hand was empty, entry 3 receives 0 and becomes free, so no other place is
        // needed.
        auto entry = std::find(equipment.backpack.begin(), equipment.backpack.end(), static_cast<std::uint32_t>(item));
        if (entry != equipment.backpack.end())
            *entry = static_cast<std::uint32_t>(previous);
        if (previous != 0) {
            ItemHelper::removeTemporaryAbility(*manager, actor, previous);
            ItemHelper::refreshInventoryState(*manager, actor);
        }
        return;
    }
    // The item takes over the slot of the two-handed one it replaces. For a shield meant for the
    // left hand, the hands are swapped first, so that this slot is the left one.
    if (ItemHelper::itemTypeOf(*manager, item) == ItemHelper::kShieldType && otherHand == ItemHelper::kRightHand)
        std::swap(slotAt(equipment, ItemHelper::kLeftHand), slotAt(equipment, ItemHelper::kRightHand));
    ItemHelper::removeTemporaryAbility(*manager, actor, other);
    ItemHelper::replaceEquipped(*manager, other, item, equipment);
    ItemHelper::refreshInventoryState(*manager, actor);
    // The target hand may still hold something of its own, which is put away. After a swap it
    // holds the new item itself, which must stay.
    if (const auto left = static_cast<int>(slotAt(equipment, slot)); left != 0 && left != item) {
        ItemHelper::removeTemporaryAbility(*manager, actor, left);
        stowOrDrop(left, equipment);
        ItemHelper::refreshInventoryState(*manager, actor);
    }
}

// The slot is cleared only once the backpack has accepted the item. Otherwise the item stays in
// its slot while it waits in the drop queue, which still counts as held when the queue is worked
// off.
void Equip::stowOrDrop(int item, Equipment& equipment)
{
    auto slot = std::find(equipment.slots.begin(), equipment.slots.begin() + kWornSlotCount,
                          static_cast<std::uint32_t>(item));
    if (ItemHelper::putInContainer(*manager, item, equipment, true, true)) {
        if (slot != equipment.slots.begin() + kWornSlotCount)
            *slot = 0;
        return;
    }
    // Never lost: the Drop system empties the slot when it puts the item down.
    equipment.dropQueue.push_back(static_cast<std::uint32_t>(item));
}

// Tolerates an empty queue, so it can also follow an equipItem() call that had no queued request
// behind it.
void Equip::finishRequest(Equipment& equipment)
{
    if (!equipment.equipQueue.empty())
        equipment.equipQueue.pop_front();
    equipment.equipTargetSlot = -1;
}

void Equip::takeUnequipAction(Actor& actor, Equipment& equipment)
{
    if (actor.actionQueue.empty() || actor.actionQueue.front().type != kUnequippingAction)
        return;
    equipLog("Equip: Unequipping attempt - popping action");
    const auto target = static_cast<std::uint32_t>(actor.actionQueue.front().target);
    actor.actionQueue.pop_front();
    const auto worn = std::find(equipment.slots.begin(), equipment.slots.begin() + kWornSlotCount, target);
    // An item found at position 4 gives index 4, and one that is not worn gives -1. Target 0 is
    // ruled out because it would match the first empty slot.
    equipment.unequipSlotIndex =
        target != 0 && worn != equipment.slots.begin() + kWornSlotCount ? static_cast<int>(worn - equipment.slots.begin()) : -1;
}

void Equip::unequipSlot(int actor, Equipment& equipment)
{
    const auto item = static_cast<int>(slotAt(equipment, equipment.unequipSlotIndex));
    // Determined before the item is stowed, because stowing may use up the last free entry and the
    // message at the end would then be wrong.
    const bool hasRoom = std::find(equipment.backpack.begin(), equipment.backpack.end(), 0u) != equipment.backpack.end();
    if (hasRoom) {
        if (actor == ItemHelper::playerEntity())
            AssetRegistry::instance().playSoundAtVolume(kUnequipSound, GlobalSettings::instance().getEffectsVolume(), 0);
        if (manager->has<LightSource>(item))
            manager->getComponent<LightSource>(item).lit = false;
    }
    stowOrDrop(item, equipment);
    // Reset even when the item is to be dropped: it is still in its slot then, and an index left
    // standing would queue it again in the next update.
    equipment.unequipSlotIndex = -1;
    ItemHelper::removeTemporaryAbility(*manager, actor, item);
    ItemHelper::refreshInventoryState(*manager, actor);
    if (!hasRoom)
        ItemHelper::postMessage(kNoRoomMessage);
}

void Equip::playEquipSound(int itemType)
{
    int sound = 0;
    // Item types that are not listed make no sound.
    switch (itemType) {
    case 1: case 4: case 7: case 14: sound = 19; break;
    case 2: case 5: case 6: case 8: case 9: case 10: case 11: sound = 20; break;
    case 13: sound = 21; break;
    case 3: case 12: case 15: case 21: sound = 29; break;
    default: return;
    }
    AssetRegistry::instance().playSoundAtVolume(sound, GlobalSettings::instance().getEffectsVolume(), 0);
}

void installItemSystems(SystemFactoryTable& table)
{
    table.install<Drop>("Drop");
    table.install<Equip>("Equip");
}
