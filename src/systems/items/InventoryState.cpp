// What follows a change of inventory: abilities items grant, the backpack's size, the derived limits,
// and the weapon-set swap.

#include <algorithm>
#include <string>
#include <vector>

#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/Container.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Usable.h"
#include "core/WorldClock.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kBackpackContainer = 2;
constexpr int kWeaponSound = 21;
constexpr float kWeaponSwapMinutes = 0.3f;
constexpr int kWeaponSetMessage = 542;
constexpr int kBareHandsMessage = 605;

// Adds the capacity of worn bags and the passives' extra slots to the base size. With one worn bag
// of capacity 10 and a passive worth 4 the result is kBaseBackpackSize + 14, unless that passes
// kLargestBackpackSize. The sum is a long long so that large values do not overflow an int before
// the clamp.
int backpackSizeOf(Manager& manager, int entity, const Equipment& equipment)
{
    long long size = static_cast<long long>(kBaseBackpackSize);
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        const auto item = static_cast<int>(equipment.slots[slot]);
        // Item 0 is an empty slot. Another kind of container worn in a slot adds nothing.
        if (item != 0 && manager.has<Container>(item) && manager.getComponent<Container>(item).kind == kBackpackContainer)
            size += manager.getComponent<Container>(item).capacity;
    }
    for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
             manager, entity, PassivePropertyKind::ExtraBackpackSlots, 9)) {
        // A passive found for its backpack effect can carry other properties too, so the kind is
        // checked again before a value is added.
        for (const PassiveProperty& property : passive.properties) {
            if (property.kind == PassivePropertyKind::ExtraBackpackSlots)
                size += property.value.asInt();
        }
    }
    // Negative property values can pull the sum below zero. The lower bound matters because
    // updateBackpackSize turns the result into an unsigned size, where -1 would become a huge
    // number.
    return static_cast<int>(std::clamp(size, 0LL, static_cast<long long>(kLargestBackpackSize)));
}

} // namespace

namespace ItemHelper {

void grantItemAbility(Manager& manager, int entity, int item)
{
    if (!manager.has<Usable>(item) || manager.getComponent<Usable>(item).ability.empty())
        return;
    // Works on a copy, so tagging the ability with its item below does not touch the database
    // entry.
    Ability ability = AbilityDatabase::instance().getAbility(manager.getComponent<Usable>(item).ability);
    // This tag is how removeTemporaryAbility later finds what the item granted.
    ability.itemEntity = item;
    AbilityUser& user = manager.getOrAdd<AbilityUser>(entity);
    const auto used = static_cast<std::size_t>(std::count_if(user.slots.begin(), user.slots.end(), [](int s) { return s != -1; }));
    // The ability joins the list even when every slot is taken; it then has no slot.
    user.abilities.push_back(std::move(ability));
    if (used < user.slots.size())
        user.slots[used] = static_cast<int>(user.abilities.size()) - 1;
}

void grantAbilityOnPickUp(Manager& manager, int entity, int item)
{
    if (!manager.has<Usable>(item))
        return;
    // An entity without Item counts as type 0 and so passes the test below. Types 1 to 15 and 21
    // are held back: a ring (12) grants nothing here, a resource (16) does.
    const int type = manager.has<Item>(item) ? manager.getComponent<Item>(item).itemType : 0;
    // Worn items grant theirs only while worn.
    if ((type <= 0 || type > 15) && type != 21)
        grantItemAbility(manager, entity, item);
}

void removeTemporaryAbility(Manager& manager, int entity, int item)
{
    if (item == 0 || !manager.has<AbilityUser>(entity))
        return;
    AbilityUser& user = manager.getComponent<AbilityUser>(entity);
    // The index moves on only past abilities that stay. After an erase the next ability has slid
    // into the same index, so staying put checks it too and an item that granted several loses
    // them all.
    for (std::size_t index = 0; index < user.abilities.size();) {
        if (user.abilities[index].itemEntity != item) {
            ++index;
            continue;
        }
        const int removed = static_cast<int>(index);
        // Slots hold indices into abilities, with -1 for a free slot, so they must follow the
        // erase. Removing index 1 turns slots 2, 0, 1 into 1, 0, -1.
        for (int& slot : user.slots) {
            if (slot == removed)
                slot = -1;
            else if (slot > removed)
                --slot;
        }
        user.abilities.erase(user.abilities.begin() + static_cast<std::ptrdiff_t>(index));
        // The whole queue goes, not just the actions that used this ability.
        if (manager.has<Actor>(entity))
            manager.getComponent<Actor>(entity).actionQueue.clear();
        Kelvane::getLogger("")->info("ItemHelper: Cleared actions due to removal of temporary ability.");
    }
}

void refreshInventoryState(Manager& manager, int entity)
{
    updateMaxHealth(manager, entity);
    updateMaxStamina(manager, entity);
    updateBackpackSize(manager, entity);
    // updateBackpackSize checks for Equipment itself, but the weight needs the component passed
    // in.
    if (manager.has<Equipment>(entity))
        recomputeCarriedWeight(manager, manager.getComponent<Equipment>(entity));
}

void updateBackpackSize(Manager& manager, int entity)
{
    if (!manager.has<Equipment>(entity))
        return;
    Equipment& equipment = manager.getComponent<Equipment>(entity);
    const auto size = static_cast<std::size_t>(backpackSizeOf(manager, entity, equipment));
    std::vector<std::uint32_t>& backpack = equipment.backpack;
    // New places hold 0, the mark of an empty place.
    if (backpack.size() < size)
        backpack.resize(size, 0);
    // Shrinking gives up empty places first, from the back, and the items keep their order. With
    // size 3, the backpack 5, 0, 7, 0, 9 becomes 5, 7, 9. Walking backwards means an erase moves
    // only entries already looked at.
    for (std::size_t i = backpack.size(); i-- > 0 && backpack.size() > size;) {
        if (backpack[i] == 0)
            backpack.erase(backpack.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The surplus waits in the backpack for the Drop system; every later refresh before it runs sees
    // the same surplus, so each item is queued once.
    for (std::size_t i = backpack.size(); i-- > size;) {
        // No empty place can be queued here: the backpack is still too long only when the loop
        // above has erased every 0.
        if (std::find(equipment.dropQueue.begin(), equipment.dropQueue.end(), backpack[i]) == equipment.dropQueue.end())
            equipment.dropQueue.push_back(backpack[i]);
    }
}

void swapWeaponSets(Manager& manager, int entity, Equipment& equipment)
{
    auto& slots = equipment.slots;
    // Slots 20 to 23 hold the set put away, paired with the two hands and the two extra weapon
    // slots. As each step is a plain exchange, swapping again brings the first set back while the
    // extra slots stay the same.
    std::swap(slots[20], slots[kRightHand]);
    std::swap(slots[21], slots[kLeftHand]);
    // Without this extra slot the put-away partner stays where it is.
    if (equipment.extraWeaponSlots.contains(kFirstExtraWeapon))
        std::swap(slots[22], slots[kFirstExtraWeapon]);
    if (equipment.extraWeaponSlots.contains(kSecondExtraWeapon))
        std::swap(slots[23], slots[kSecondExtraWeapon]);
    AssetRegistry::instance().playSoundAtVolume(kWeaponSound, GlobalSettings::instance().getEffectsVolume(), 0);
    // The time passes even when both sets are empty.
    WorldClock::instance().advance(kWeaponSwapMinutes);

    std::string held;
    for (int hand : {kRightHand, kLeftHand}) {
        const auto item = static_cast<int>(slots[static_cast<std::size_t>(hand)]);
        if (item == 0 || !manager.has<Name>(item))
            continue;
        // The separator goes in front of the second name only, as in "Sword, Shield". Weapons in
        // the extra slots are not named.
        held += held.empty() ? "" : ", ";
        held += itemDisplayName(manager, item);
    }
    // Also reached when the hands hold only items without a Name.
    if (held.empty())
        held = MessageDatabase::instance().getMessage(kBareHandsMessage).text;
    postMessage(kWeaponSetMessage, creatureDisplayName(manager, entity), held);
}

} // namespace ItemHelper
