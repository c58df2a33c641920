// Which slot an item goes into and which slots may hold it.

#include <algorithm>
#include <map>
#include <set>

#include "Kelvane/log/Logger.h"
#include "components/Equipment.h"
#include "components/LightSource.h"
#include "components/Name.h"
#include "components/Weapon.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/items/ItemHelper.h"

namespace {

// The owner definition's custom slots keyed by the slot each replaces; the first record for a slot
// stays. An id the character data lacks is mod data gone wrong: reported once, the slot keeps its rule.
std::map<int, const CustomEqSlot*> customSlotsOf(Manager& manager, int owner)
{
    // The values point into the character data and are not copies, so the map is meant for
    // immediate use.
    std::map<int, const CustomEqSlot*> bySlot;
    if (!manager.has<Name>(owner))
        return bySlot;
    const std::string& definition = manager.getComponent<Name>(owner).definitionId;
    const auto& records = CharacterDatabase::instance().customEqSlots;
    for (const std::string& id : EntityTemplates::instance().getCustomSlots(definition)) {
        auto found = records.find(id);
        if (found == records.end()) {
            // Kept across calls, because this lookup runs again with each slot check and would
            // otherwise repeat the same line. The key joins definition and id, so two definitions
            // with the same bad id are both reported.
            static std::set<std::string> reportedMissingSlots;
            if (reportedMissingSlots.insert(definition + "/" + id).second)
                Kelvane::getLogger("errors.log")
                    ->error("Entity {}: custom slot {} is not in \"custom_eq_slots\"; the slot keeps its own rule",
                            definition, id);
            continue;
        }
        bySlot.try_emplace(found->second.replacedSlot, &found->second);
    }
    return bySlot;
}

} // namespace

namespace ItemHelper {

bool isHeldLight(Manager& manager, int item, int itemType)
{
    return itemType == kToolType && item != 0 && manager.has<LightSource>(item);
}

// Suggests a slot without changing anything. For a weapon the order is the right hand, the left
// hand, the first extra slot and the second; when none of them is open, the right hand is named
// again and its weapon will be replaced.
int equipSlotForItem(Manager& manager, int item, int itemType, const Equipment& equipment)
{
    if (isHeldLight(manager, item, itemType))
        return kLeftHand;
    // The first ring goes to 11 and the second to 10. With both worn, 10 is the one that gets
    // replaced.
    if (itemType == kRingType)
        return equipment.slots[11] == 0 ? 11 : 10;
    if (itemType != kWeaponType)
        return fixedSlotOfItemType(itemType);
    const int hands = handsOf(manager, item);
    const auto right = static_cast<int>(equipment.slots[kRightHand]);
    // The right hand is chosen when it holds no weapon, or one that is not one-handed and that the
    // new item may not be paired with.
    if (!manager.has<Weapon>(right) ||
        (manager.getComponent<Weapon>(right).hands != 1 && !mayDualWield(manager, equipment, item, kRightHand)))
        return kRightHand;
    if (equipment.slots[kLeftHand] == 0 && (hands == 1 || mayDualWield(manager, equipment, item, kLeftHand)))
        return kLeftHand;
    if (int slot = extraWeaponSlotFor(manager, item, equipment, kFirstExtraWeapon); slot != -1)
        return slot;
    if (int slot = extraWeaponSlotFor(manager, item, equipment, kSecondExtraWeapon); slot != -1)
        return slot;
    return kRightHand;
}

std::vector<int> equipSlotsForItemType(int itemType)
{
    return slotsOfItemType(itemType);
}

bool canEquipInSlot(Manager& manager, int owner, int item, int itemType, int slot, const Equipment& equipment)
{
    // The result is -1 for an extra slot that is occupied, so under the ordinary weapon rule such
    // a slot must be emptied before another weapon can go in.
    const int first = extraWeaponSlotFor(manager, item, equipment, kFirstExtraWeapon);
    const int second = extraWeaponSlotFor(manager, item, equipment, kSecondExtraWeapon);
    const auto custom = customSlotsOf(manager, owner);
    // A custom record replaces the ordinary rule completely. If it admits types 3 and 8 for a
    // slot, type 4 is refused there even when that is its usual slot.
    if (auto found = custom.find(slot); found != custom.end()) {
        const std::vector<int>& admitted = found->second->itemTypes;
        return std::find(admitted.begin(), admitted.end(), itemType) != admitted.end();
    }
    if (isHeldLight(manager, item, itemType))
        return slot == kLeftHand;
    if (itemType == kRingType)
        return slot == 10 || slot == 11;
    if (itemType == kWeaponType)
        return slot == kLeftHand || slot == kRightHand || (slot == kFirstExtraWeapon && first == slot) ||
               (slot == kSecondExtraWeapon && second == slot);
    // Ruling out -1 keeps an item type without a fixed slot from matching a request that has no
    // slot either.
    return slot != -1 && fixedSlotOfItemType(itemType) == slot;
}

// The equipment maps an extra slot to the passive that grants it. The slot is offered only while
// it is granted and empty, and only to a weapon; a passive that lists no weapon types admits all
// of them.
int extraWeaponSlotFor(Manager& manager, int item, const Equipment& equipment, int slot)
{
    auto granted = equipment.extraWeaponSlots.find(slot);
    if (granted == equipment.extraWeaponSlots.end() || equipment.slots[static_cast<std::size_t>(slot)] != 0 ||
        !manager.has<Weapon>(item))
        return -1;
    const Passive& passive = SkillDatabase::instance().getPassive(granted->second);
    const int weaponType = manager.getComponent<Weapon>(item).weaponType;
    if (!passive.restrictWeaponTypes.empty() && !passive.restrictWeaponTypes.contains(weaponType))
        return -1;
    return slot;
}

// Both weapons must suit the passive: the search uses the new item's type, and the type in the
// opposite hand is compared with the passive's list afterwards. An empty opposite hand needs no
// second check.
bool mayDualWield(Manager& manager, const Equipment& equipment, int item, int handSlot)
{
    if (!manager.has<Weapon>(item))
        return false;
    const Passive passive =
        SkillDatabase::instance().findPassiveWithEffect(manager, playerEntity(), PassivePropertyKind::TwoHandedDualWield,
                                                        manager.getComponent<Weapon>(item).weaponType);
    // The search returns a passive by value even when nothing fits, so the property shows whether
    // one was found.
    if (!passive.hasProperty(PassivePropertyKind::TwoHandedDualWield))
        return false;
    const auto other = static_cast<int>(equipment.slots[handSlot == kRightHand ? kLeftHand : kRightHand]);
    if (other == 0)
        return true;
    // An item that is not a weapon is looked up as type 9, so it can be paired only if the passive
    // lists 9.
    const int otherType = manager.has<Weapon>(other) ? manager.getComponent<Weapon>(other).weaponType : 9;
    return passive.restrictWeaponTypes.contains(otherType);
}

} // namespace ItemHelper
