/*
 * Turns an item goal into at most one proposed action: evaluate rejects goals and creatures it
 * cannot serve, then a search picks one entity, and the result carries that entity as target
 * together with a cost. Picking up scans the items lying in the world and may attach a walk as a
 * precondition, while equipping looks through the backpack only and unequipping checks the worn
 * slots. Nothing here moves or changes an item. Ownership and durability are judged by the shared
 * helpers at the top, and a bare makeAction() is the answer when a plan has nothing to offer.
 */
#include "ai/ItemPlans.h"

#include <algorithm>
#include <cstdlib>

#include "ai/AILog.h"
#include "ai/WorkBuildings.h"
#include "components/ActionNames.h"
#include "components/ArtificialIntelligence.h"
#include "components/Durability.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Position2D.h"
#include "components/Value.h"
#include "components/Weapon.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"

namespace {

// The weaponType of a goal that wants no weapon. Item types use 0 for the same purpose, so a goal
// is empty only when both hold.
constexpr int kItemPlanNoWeapon = 9;
// Starting value of the nearest-item search and its exclusive limit: an item at distance 1000 or
// more is not found.
constexpr int kItemPlanFarAway = 1000;

// Diagonal steps count as one, and each level of height adds one more. From (2,3,0) to (5,4,1)
// this gives max(3,1) + 1 = 4.
int itemPlanDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + std::abs(a.z - b.z);
}

// Log lines only: a type the texts lack must not stop the plan.
std::string itemPlanTypeName(int itemType)
{
    return MessageDatabase::instance().getItemType(itemType).text;
}

std::string itemPlanWeaponName(int weaponType)
{
    const MessageDatabase& messages = MessageDatabase::instance();
    std::string text = messages.getWeaponType(weaponType);
    return text.empty() ? messages.unknownLabel.text : text;
}

// An item without Ownership, or with owner 0, belongs to nobody. Family claims are not looked at
// here; mayPickUp checks those for items on the ground.
bool itemPlanOwnedByOther(Manager& manager, int entity, int item)
{
    if (!manager.has<Ownership>(item))
        return false;
    const int owner = manager.getComponent<Ownership>(item).owner;
    return owner != 0 && owner != entity;
}

// Broken items are not worth taking up.
bool itemPlanUsable(Manager& manager, int item)
{
    // Without Durability an item cannot be broken, so it counts as usable.
    return !manager.has<Durability>(item) || manager.getComponent<Durability>(item).current != 0;
}

bool itemPlanDisabled(const std::vector<int>& disabled, int slot)
{
    return std::find(disabled.begin(), disabled.end(), slot) != disabled.end();
}

// The slots are kept per creature definition, found through Name. A creature without a Name has no
// slot disabled.
std::vector<int> itemPlanDisabledSlots(Manager& manager, int entity)
{
    if (!manager.has<Name>(entity))
        return {};
    return EntityTemplates::instance().getDisabledSlots(manager.getComponent<Name>(entity).definitionId);
}

} // namespace

// An item type takes precedence: the weapon type is read only when itemType is 0. Position2D is
// checked here because findNearest reads it without asking again.
Action APickUp::evaluate(int entity, const PlanGoal& goal)
{
    if (goal.itemType == 0 && goal.weaponType == kItemPlanNoWeapon) {
        aiInfo("APickUp: Undefined item or weapon type to pick up.");
        return makeAction();
    }
    if (!manager->has<Equipment>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("APickUp: Missing Equipment.");
        return makeAction();
    }
    if (goal.itemType != 0)
        return findItemOfType(entity, goal.itemType);
    return findWeaponOfType(entity, goal.weaponType);
}

Action APickUp::findItemOfType(int entity, int itemType)
{
    return findNearest<Item>(entity, itemType, false);
}

Action APickUp::findWeaponOfType(int entity, int weaponType)
{
    return findNearest<Weapon>(entity, weaponType, true);
}

// One pass keeps the nearest candidate so far; of two equally near the first one met stays. Kind
// and `weapons` must agree, since the view guarantees only the Kind component and the flag decides
// which of Weapon and Item is read.
template <typename Kind> Action APickUp::findNearest(int entity, int type, bool weapons)
{
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    const RegionMap& region = RegionMap::instance();
    // Counts searches, not the candidates looked at.
    ++planStorageScans().pickUp;
    int best = 0;
    int bestDistance = kItemPlanFarAway;
    PlanGoal pending;
    bool walk = false;
    for (int item : manager->view<Kind, Position2D, Name>()) {
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(item).grid();
        if (at == Kelvane::noPosition)
            continue;
        const int itemType = weapons ? manager->getComponent<Weapon>(item).weaponType
                                     : manager->getComponent<Item>(item).itemType;
        if (itemType != type || itemPlanOwnedByOther(*manager, entity, item))
            continue;
        const int distance = itemPlanDistance(own, at);
        // The distance test stands first so that mayPickUp, which writes log lines, runs only for
        // items that would beat the best so far.
        if (distance >= bestDistance || !mayPickUp(entity, item))
            continue;
        // The level must be known before canEnter can be asked. An item on a tile that cannot be
        // entered is passed over, even if it is the nearest.
        const LocalMap* level = region.levelAt(at.z);
        if (!level || !region.isInBounds(at) || !level->canEnter(*manager, at, false, true))
            continue;
        best = item;
        bestDistance = distance;
        // Set anew for each better candidate, so at the end it describes `best`. At distance 0 or
        // 1, a diagonal neighbour included, no walk is needed and a `pending` left from a farther
        // item is ignored.
        walk = distance >= 2;
        if (walk) {
            pending = PlanGoal(AIGoal::PathAvailable);
            pending.target = item;
            pending.position = at;
        }
        aiInfo("APickUp: Item [{}] {} can be picked up, distance {}.", item,
               manager->getComponent<Name>(item).getFullName(), distance);
        // Nothing nearer could spare another step, so the rest of the view is skipped.
        if (distance <= 1)
            break;
    }
    const std::string typeName =
        weapons ? MessageDatabase::instance().getWeaponType(type) : itemPlanTypeName(type);
    if (best == 0) {
        // A figure for the log only: the smallest of the three storages' sizes, not a count of the
        // items the loop tested.
        const std::size_t checked = std::min({manager->getStorage<Kind>().direct.size(),
                                              manager->getStorage<Position2D>().direct.size(),
                                              manager->getStorage<Name>().direct.size()});
        if (weapons)
            aiInfo("Can't pickup weapon of type: {}, checked {} weapons.", typeName, checked);
        else
            aiInfo("Can't pickup item of type: {}, checked {} items.", typeName, checked);
        return makeAction();
    }
    // Distance is part of the price, so a far item ranks as dearer: at distance 4 with a plan cost
    // of 2 the total is 6.
    const float total = static_cast<float>(bestDistance) + cost;
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(best).grid();
    const std::string fullName = manager->getComponent<Name>(best).getFullName();
    if (weapons)
        aiInfo("Can pickup weapon of type: {}. Target: [{}] {} | Position: {},{},{} | Cost: {}", typeName,
               best, fullName, at.x, at.y, at.z, total);
    else
        aiInfo("Can pickup item of type: {}. Target: [{}] {} | Position: {},{},{} | Cost: {}", typeName, best,
               fullName, at.x, at.y, at.z, total);
    // The action itself has no position; where to walk stands in the path precondition, if there
    // is one.
    Action action(actionType, name, best, Kelvane::noPosition, total);
    if (walk)
        action.preconditions.push_back(pending);
    return action;
}

bool APickUp::mayPickUp(int entity, int item)
{
    // Family 0 stands for a creature that is no Member.
    const int family = manager->has<Member>(entity) ? manager->getComponent<Member>(entity).family : 0;
    if (manager->has<Ownership>(item)) {
        const Ownership& owned = manager->getComponent<Ownership>(item);
        // For a creature of family 5, an item of family 7 fails here and one of family 5 fails at
        // the next test. An item of family 0 gets past both, provided its owner is 0 or the
        // creature itself.
        if ((owned.family != 0 && owned.family != family) || (owned.owner != 0 && owned.owner != entity)) {
            aiInfo("APickUp: Item [{}] is owned by entity {}, familyId {}.", item, owned.owner, owned.family);
            return false;
        }
        if (owned.family == family) {
            aiInfo("APickUp: Item [{}] is owned by same familyId {}, look for more wealth.", item,
                   owned.family);
            return false;
        }
    }
    // A creature without ArtificialIntelligence has no awareness and so may take nothing. The map
    // is keyed by unsigned ids, hence the cast.
    return manager->has<ArtificialIntelligence>(entity) &&
           manager->getComponent<ArtificialIntelligence>(entity).awareness.contains(
               static_cast<std::uint32_t>(item));
}

// The goal's fields are tried in the order target, item type, weapon type, and the first one set
// decides. Equipment is checked here for both searches, which read it unasked.
Action AWield::evaluate(int entity, const PlanGoal& goal)
{
    if (goal.target == 0 && goal.itemType == 0 && goal.weaponType == kItemPlanNoWeapon) {
        aiInfo("AWield: Undefined item or weapon type to wield.");
        return makeAction();
    }
    if (!manager->has<Equipment>(entity)) {
        aiInfo("AWield: Missing Equipment.");
        return makeAction();
    }
    // The effect is asked for at the current minute of the world clock. It blocks armour as well
    // as weapons, because it is tested before the goal is told apart.
    if (manager->has<Effects>(entity) && manager->getComponent<Effects>(entity).hasEffectKind(
                                             EffectKind::Disarm, WorldClock::instance().minute)) {
        aiInfo("AWield: Can't equip - under disarm effect.");
        return makeAction();
    }
    // A given target is passed on as it stands; the tests of owner, durability and slot belong to
    // the searches below.
    if (goal.target != 0)
        return Action(actionType, name, goal.target, Kelvane::noPosition, cost);
    if (goal.itemType != 0)
        return wearItemOfType(entity, goal.itemType);
    return wieldWeaponOfType(entity, goal.weaponType, goal.meleeOnly);
}

// Walks the backpack once, keeping the dearest item that passes. With prices 5, 12 and 12 the
// second is chosen, since a later one must be strictly dearer.
Action AWield::wearItemOfType(int entity, int itemType)
{
    const std::vector<int> disabled = itemPlanDisabledSlots(*manager, entity);
    const Equipment& equipment = manager->getComponent<Equipment>(entity);
    int chosen = 0;
    int bestValue = 0;
    for (std::uint32_t carried : equipment.backpack) {
        const int item = static_cast<int>(carried);
        if (item == 0 || !manager->has<Name>(item) || !manager->has<Item>(item) ||
            manager->getComponent<Item>(item).itemType != itemType ||
            itemPlanOwnedByOther(*manager, entity, item))
            continue;
        // The slot an item would go to is worked out only if the creature has disabled slots at
        // all.
        if (!disabled.empty() &&
            itemPlanDisabled(disabled, ItemHelper::equipSlotForItem(*manager, item, itemType, equipment)))
            continue;
        // An item without Value has no price to compare and is left out.
        if (!itemPlanUsable(*manager, item) || !manager->has<Value>(item))
            continue;
        const int value = manager->getComponent<Value>(item).price;
        if (value > bestValue) {
            bestValue = value;
            chosen = item;
        }
    }
    aiInfo("AWield: {} wear item: {}.", chosen != 0 ? "Can" : "Can't", itemPlanTypeName(itemType));
    if (chosen == 0)
        return makeAction();
    aiInfo("AWield: Item picked: [{}] {}.", chosen, manager->getComponent<Name>(chosen).getFullName());
    return Action(actionType, name, chosen, Kelvane::noPosition, cost);
}

Action AWield::wieldWeaponOfType(int entity, int weaponType, bool meleeOnly)
{
    const std::vector<int> disabled = itemPlanDisabledSlots(*manager, entity);
    // One usable hand is enough to go on; only with both disabled is the search pointless.
    if (itemPlanDisabled(disabled, static_cast<int>(EquipmentSlot::LeftHand)) &&
        itemPlanDisabled(disabled, static_cast<int>(EquipmentSlot::RightHand)))
        return makeAction();
    const Equipment& equipment = manager->getComponent<Equipment>(entity);
    int chosen = 0;
    int bestValue = 0;
    for (std::uint32_t carried : equipment.backpack) {
        const int item = static_cast<int>(carried);
        if (item == 0 || !manager->has<Weapon>(item) || itemPlanOwnedByOther(*manager, entity, item))
            continue;
        const Weapon& weapon = manager->getComponent<Weapon>(item);
        // With meleeOnly set, weapons whose range is 2 or more are passed over; range 1 still
        // counts as melee.
        if (weapon.weaponType != weaponType || (meleeOnly && weapon.range > 1))
            continue;
        if (!itemPlanUsable(*manager, item) || !manager->has<Value>(item))
            continue;
        const int value = manager->getComponent<Value>(item).price;
        // Taking the first match whatever its price lets a weapon of price 0 be chosen, unlike in
        // wearItemOfType.
        if (chosen == 0 || value > bestValue) {
            bestValue = value;
            chosen = item;
        }
    }
    aiInfo("AWield: {} wield weapon: {}.", chosen != 0 ? "Can" : "Can't", itemPlanWeaponName(weaponType));
    if (chosen != 0 && manager->has<Name>(chosen))
        aiInfo("AWield: Item picked: [{}] {}.", chosen, manager->getComponent<Name>(chosen).getFullName());
    return Action(actionType, name, chosen, Kelvane::noPosition, cost);
}

Action AUnwield::evaluate(int entity, const PlanGoal& goal)
{
    if (goal.target == 0) {
        aiInfo("AUnwield: No item chosen for unequipping.");
        return makeAction();
    }
    if (!manager->has<Equipment>(entity)) {
        aiInfo("AUnwield: Missing Equipment.");
        return makeAction();
    }
    const Equipment& equipment = manager->getComponent<Equipment>(entity);
    // Only the first kWornSlotCount slots count as worn. An item found in a later slot is treated
    // as not equipped.
    const auto worn = equipment.slots.begin() + static_cast<std::ptrdiff_t>(kWornSlotCount);
    if (std::find(equipment.slots.begin(), worn, static_cast<std::uint32_t>(goal.target)) == worn) {
        aiInfo("AUnwield: Selected item is not equipped.");
        return makeAction();
    }
    // Taking off costs nothing once chosen.
    return Action(actionType, name, goal.target, Kelvane::noPosition, 0.0f);
}
