#pragma once
// The item rules every item-handling system and screen shares: which slot an item goes into, what an
// entity can carry and carries, putting items into the backpack with stacking, exchanging worn items,
// the abilities items grant, the weapon-set swap and the backpack's size. Stateless: everything lives in
// the entities' components. After any change to what an entity wears or carries the caller runs
// refreshInventoryState; putInContainer and replaceEquipped do not.

#include <cstdint>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "Kelvane/util/SafeFormat.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"

class Manager;
struct Equipment;
struct Stackable;

namespace ItemHelper {

// Item types the rules name.
inline constexpr int kRingType = 12;
inline constexpr int kWeaponType = 13;
inline constexpr int kShieldType = 14;
inline constexpr int kResourceType = 16;
inline constexpr int kStacksLikeResourceType = 17;
inline constexpr int kToolType = 19;
inline constexpr int kBagType = 22;

// Slots.
inline constexpr int kLeftHand = 7;
inline constexpr int kRightHand = 8;
inline constexpr int kSecondExtraWeapon = 16;
inline constexpr int kFirstExtraWeapon = 17;
inline constexpr int kBagSlot = 18;

// 0 when no game runs.
int playerEntity();

// Small reads every item rule makes: 0 without Item, 1 without Stackable, 1 without Weapon.
int itemTypeOf(Manager& manager, int item);
int stackCountOf(Manager& manager, int item);
int handsOf(Manager& manager, int item);

// --- Slot rules.
// A tool that gives light, as a torch: held in the left hand to be lit, without counting as a shield
// or as goods anybody needs to fill that hand.
bool isHeldLight(Manager& manager, int item, int itemType);
// The slot an item should go to; -1 when none.
int equipSlotForItem(Manager& manager, int item, int itemType, const Equipment& equipment);
// Candidate slots of a type for the screens; [-1] for a type no slot takes.
std::vector<int> equipSlotsForItemType(int itemType);
// A "custom_slots" id of the owner's definition that the character data lacks is reported once and
// leaves that slot to the fixed rule.
bool canEquipInSlot(Manager& manager, int owner, int item, int itemType, int slot, const Equipment& equipment);
// The asked extra weapon slot (16 or 17) when the item may use it; -1 otherwise.
int extraWeaponSlotFor(Manager& manager, int item, const Equipment& equipment, int slot);
// Always judged by the player's passives, whoever wears the equipment.
bool mayDualWield(Manager& manager, const Equipment& equipment, int item, int handSlot);

// --- Weight and capacity.
float carryCapacity(Manager& manager, int entity, int attribute);
void recomputeCarriedWeight(Manager& manager, Equipment& equipment);

// --- The backpack.
// False when the backpack has no room (the item stays where it was). An item already in the backpack
// is never listed twice. A merged item is destroyed.
bool putInContainer(Manager& manager, int item, Equipment& equipment, bool takeOffMap, bool allowStack);
bool mergeIntoStack(Manager& manager, int item, int target);
bool replaceEquipped(Manager& manager, int worn, int replacement, Equipment& equipment);
// Takes the item off the map: its own tile first, every loaded level only when its layer is not there.
void takeOffMap(Manager& manager, int item);
// An item changes hands in one step: off the tile and out of every pack or slot that held it.
void takeFromHolders(Manager& manager, int item);
// Lays the item on the tile of the current region's map (only the position where the level is not
// loaded).
void layItemAt(Manager& manager, int item, const Kelvane::GridPosition& at);
void pickUpItem(Manager& manager, int entity, int item);
// The units split off stay the stack's in every respect but their count: owner, ingredients, rarity.
int splitStackToCarry(Manager& manager, int item, int stackCount, float capacity, float unitWeight,
                      Equipment& equipment, Stackable& stackable);
// What makes split-off units the stack's: owner, ingredients, rarity, wear.
void copyStackIdentity(Manager& manager, int from, int to);
// Either has no ingredient record, or every ingredient of b is in a with the same amount.
bool sameIngredients(Manager& manager, int a, int b);

// --- Abilities granted by items.
void grantItemAbility(Manager& manager, int entity, int item);
void grantAbilityOnPickUp(Manager& manager, int entity, int item);
void removeTemporaryAbility(Manager& manager, int entity, int item);

// --- Refreshing and resizing.
void refreshInventoryState(Manager& manager, int entity);
void updateBackpackSize(Manager& manager, int entity);
void swapWeaponSets(Manager& manager, int entity, Equipment& equipment);

bool isOwnedByOther(Manager& manager, int actor, int item);

// --- Names. Both escape the name before it goes into the colour mark-up.
std::uint32_t rarityColour(Manager& manager, int item);
std::string itemDisplayName(Manager& manager, int item);
// With its count in front for a stack ("3x Arrows"), as the pick-up and drop lines name what moved.
std::string countedItemName(Manager& manager, int item);
// A creature's full name in its definition's minimap colour.
std::string creatureDisplayName(Manager& manager, int entity);

// --- Crafted items.
// Rebuilds value, armour, weapon, stamina, light, sight, statistics, weight and speed from the item's
// definition and its ingredients, then puts back the parts it rolled and a price it was given (kept
// in its Craftable). Rolls its attribute ranges afresh and keeps the rolls: for an item being made.
// A "light_source" or "sight" the definition gets wrong leaves that component at its reset value.
void recomputeItemStats(Manager& manager, int entity);
// The same rebuild taking the attribute rolls the item keeps, drawing nothing: for a loaded item,
// which comes out as it went into the save while its definition stays as it was.
void rebuildItemStats(Manager& manager, int entity);

// Message `id` of the message texts, formatted with the values, to the main log in its own colour.
template <class... Args> void postMessage(int id, const Args&... values)
{
    const Kelvane::TextLabel& message = MessageDatabase::instance().getMessage(id);
    MessageLog::instance().add(
        Kelvane::TextLabel(Kelvane::safeFormat(message.text, values...), message.color, message.alignment));
}

} // namespace ItemHelper
