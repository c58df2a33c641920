// Carrying: capacity, weight, the backpack with its stacks, exchanges and splits, ownership and names.

#include <algorithm>
#include <cmath>

#include "Kelvane/log/Logger.h"
#include "Kelvane/text/Markup.h"
#include "components/Container.h"
#include "components/Craftable.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/ColorText.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kTooHeavyMessage = 27;
constexpr int kPartlyCarriedMessage = 28;

const std::string& definitionOf(Manager& manager, int item)
{
    // The static string lets the function return a reference even for an item without a Name.
    static const std::string none;
    return manager.has<Name>(item) ? manager.getComponent<Name>(item).definitionId : none;
}

bool stacksRegardlessOfIngredients(int itemType)
{
    return itemType == ItemHelper::kResourceType || itemType == ItemHelper::kStacksLikeResourceType;
}

} // namespace

namespace ItemHelper {

// The split-off units keep what made the stack what it was, so they stay someone's, stay crafted
// from the same things and keep their rarity.
void copyStackIdentity(Manager& manager, int from, int to)
{
    // Copies first: adding the component may move the storage the source lives in.
    if (manager.has<Ownership>(from)) {
        const Ownership ownership = manager.getComponent<Ownership>(from);
        manager.getOrAdd<Ownership>(to) = ownership;
    }
    if (manager.has<Craftable>(from)) {
        const Craftable craftable = manager.getComponent<Craftable>(from);
        manager.getOrAdd<Craftable>(to) = craftable;
    }
    // Rarity and durability are carried over only where the new item has the component as well,
    // while ownership and ingredients are added if missing.
    if (manager.has<Item>(from) && manager.has<Item>(to))
        manager.getComponent<Item>(to).rarity = manager.getComponent<Item>(from).rarity;
    if (manager.has<Durability>(from) && manager.has<Durability>(to))
        manager.getComponent<Durability>(to) = manager.getComponent<Durability>(from);
}

int playerEntity()
{
    return EntityDatabase::instance().services().playerEntity();
}

int itemTypeOf(Manager& manager, int item)
{
    return manager.has<Item>(item) ? manager.getComponent<Item>(item).itemType : 0;
}

// An item without a Stackable counts as one unit, so weights and merges need no special case for
// it.
int stackCountOf(Manager& manager, int item)
{
    return manager.has<Stackable>(item) ? manager.getComponent<Stackable>(item).count : 1;
}

int handsOf(Manager& manager, int item)
{
    return manager.has<Weapon>(item) ? manager.getComponent<Weapon>(item).hands : 1;
}

float carryCapacity(Manager& manager, int entity, int attribute)
{
    // Attributes below 10 count as 10: 8 gives 20, 10 gives 20 and 14 gives 28. The worn bag and a
    // carrying passive are added on top.
    float capacity = 2.0f * static_cast<float>(std::max(attribute - 10, 0) + 10);
    if (manager.has<Equipment>(entity)) {
        const auto bag = static_cast<int>(manager.getComponent<Equipment>(entity).slots[kBagSlot]);
        if (manager.has<Weight>(bag))
            capacity += manager.getComponent<Weight>(bag).extraWeight;
    }
    const Passive passive =
        SkillDatabase::instance().findPassiveWithEffect(manager, entity, PassivePropertyKind::CarryCapacity, 9);
    for (const PassiveProperty& property : passive.properties) {
        if (property.kind == PassivePropertyKind::CarryCapacity)
            capacity += static_cast<float>(property.value.asInt());
    }
    return capacity;
}

// Adds up the weight from zero, so an earlier wrong total cannot linger. It covers the whole slot
// array, not just the worn part, and multiplies by the stack count: 20 units of 0.1 weigh 2.
void recomputeCarriedWeight(Manager& manager, Equipment& equipment)
{
    float total = 0.0f;
    const auto add = [&](std::uint32_t id) {
        const auto item = static_cast<int>(id);
        if (item != 0 && manager.has<Weight>(item))
            total += manager.getComponent<Weight>(item).weight * static_cast<float>(stackCountOf(manager, item));
    };
    std::for_each(equipment.slots.begin(), equipment.slots.end(), add);
    std::for_each(equipment.backpack.begin(), equipment.backpack.end(), add);
    equipment.carriedWeight = total;
}

void takeOffMap(Manager& manager, int item)
{
    RegionMap& map = RegionMap::instance();
    if (manager.has<Position2D>(item)) {
        Position2D& position = manager.getComponent<Position2D>(item);
        // Its own tile is where the layer nearly always is; only a stray layer needs the full search.
        if (map.findLayer(item, position.grid()) != nullptr)
            map.removeEntityAt(item, position.grid());
        else
            map.removeEntityEverywhere(item);
        // The position is cleared only now, because the search above needs it to find the tile.
        position.x = Kelvane::noPosition.x;
        position.y = Kelvane::noPosition.y;
        position.z = Kelvane::noPosition.z;
        return;
    }
    // Without a position there is no tile to try first, so the whole map is searched.
    map.removeEntityEverywhere(item);
}

// Takes the item off the map and out of each backpack and slot that lists it. The item does not
// record who holds it, so the holders of equipment are searched, and only those that lose
// something are refreshed.
void takeFromHolders(Manager& manager, int item)
{
    if (manager.has<Position2D>(item))
        takeOffMap(manager, item);
    for (int holder : manager.getStorage<Equipment>().direct) {
        Equipment& equipment = manager.getComponent<Equipment>(holder);
        bool held = false;
        for (std::uint32_t& entry : equipment.backpack)
            if (entry == static_cast<std::uint32_t>(item)) {
                entry = 0;
                held = true;
            }
        for (std::uint32_t& entry : equipment.slots)
            if (entry == static_cast<std::uint32_t>(item)) {
                entry = 0;
                held = true;
            }
        if (held)
            refreshInventoryState(manager, holder);
    }
}

void layItemAt(Manager& manager, int item, const Kelvane::GridPosition& at)
{
    // The coordinates are written again below, so that an item that already had a position is
    // moved as well.
    Position2D& place = manager.getOrAdd<Position2D>(item, Position2D(at, RegionMap::instance().regionIndex));
    place.x = at.x;
    place.y = at.y;
    place.z = at.z;
    // Laid on this region's map, it is saved with this region, whatever it was made for.
    place.region = RegionMap::instance().regionIndex;
    // Beneath whoever stands there: a tile shows its top layer only, and the one handed the item stays seen.
    if (RegionMap::instance().levelAt(at.z) != nullptr)
        RegionMap::instance().insertLayer(makeTileEntry(manager, item), at);
}

// Returns true when the item is in the backpack afterwards or has been merged into a stack there.
// In the second case the item is destroyed and its id must not be used again. The carried weight
// is recomputed here only on the failing paths, so callers must bring the inventory state up to
// date after a success.
bool putInContainer(Manager& manager, int item, Equipment& equipment, bool takeOff, bool allowStack)
{
    const bool stackable = manager.has<Stackable>(item);
    if (manager.has<LightSource>(item))
        manager.getComponent<LightSource>(item).lit = false;
    // A backpack without entries has no capacity at all, which differs from one whose entries are
    // all 0.
    if (equipment.backpack.empty()) {
        recomputeCarriedWeight(manager, equipment);
        return false;
    }
    // Listed once only: a second entry would count its weight twice and dangle once the first goes.
    if (std::find(equipment.backpack.begin(), equipment.backpack.end(), static_cast<std::uint32_t>(item)) !=
        equipment.backpack.end()) {
        Kelvane::getLogger("errors.log")->warn("Trying to pick up same item twice {}", item);
        return true;
    }
    const bool stacking = stackable && allowStack;
    std::uint32_t* freeEntry = nullptr;
    for (std::uint32_t& entry : equipment.backpack) {
        if (entry == 0) {
            if (freeEntry == nullptr)
                freeEntry = &entry;
            // An item that does not stack can take the first free entry. One that does must look
            // further: in a backpack of 0, 12, 0 the first entry is remembered, but the item still
            // joins 12 if that is a like stack.
            if (!stacking)
                break;
            continue;
        }
        const auto held = static_cast<int>(entry);
        if (!stacking || !manager.has<Stackable>(held) || definitionOf(manager, held) != definitionOf(manager, item))
            continue;
        if (!sameIngredients(manager, item, held) && !stacksRegardlessOfIngredients(ItemHelper::itemTypeOf(manager, held)))
            continue;
        manager.getComponent<Stackable>(held).count += stackCountOf(manager, item);
        // The map layer is removed before the item is destroyed, because its position is needed to
        // find it.
        if (takeOff)
            takeOffMap(manager, item);
        manager.destroyEntity(item);
        return true;
    }
    if (freeEntry == nullptr) {
        recomputeCarriedWeight(manager, equipment);
        return false;
    }
    *freeEntry = static_cast<std::uint32_t>(item);
    if (takeOff)
        takeOffMap(manager, item);
    return true;
}

// The target needs a Stackable but the item does not, and then adds one unit. After a merge the
// item is gone, and the caller has to clear the places that still list its id.
bool mergeIntoStack(Manager& manager, int item, int target)
{
    // Merging a stack into itself would double its count and then destroy it.
    if (item == target || !manager.has<Stackable>(target) || definitionOf(manager, item) != definitionOf(manager, target))
        return false;
    if (!sameIngredients(manager, item, target) && !stacksRegardlessOfIngredients(ItemHelper::itemTypeOf(manager, item)))
        return false;
    manager.getComponent<Stackable>(target).count += stackCountOf(manager, item);
    manager.destroyEntity(item);
    return true;
}

// Swaps a worn item for a replacement and returns whether the worn one found a place in the
// backpack. Only the worn slots are searched, so an item beyond them is left alone and the result
// is false.
bool replaceEquipped(Manager& manager, int worn, int replacement, Equipment& equipment)
{
    if (worn == 0 || replacement == 0)
        return false;
    const auto wornId = static_cast<std::uint32_t>(worn);
    auto slot = std::find(equipment.slots.begin(), equipment.slots.begin() + kWornSlotCount, wornId);
    if (slot == equipment.slots.begin() + kWornSlotCount)
        return false;
    const auto replacementId = static_cast<std::uint32_t>(replacement);
    // Freed before the worn item is put away, so that the exchange also works with a full
    // backpack: the old item can take the entry of the new one.
    if (auto entry = std::find(equipment.backpack.begin(), equipment.backpack.end(), replacementId);
        entry != equipment.backpack.end())
        *entry = 0;
    *slot = replacementId;
    // The request to empty this slot was meant for the old item; left standing, it would take the
    // replacement off again.
    if (equipment.unequipSlotIndex == static_cast<int>(slot - equipment.slots.begin()))
        equipment.unequipSlotIndex = -1;
    return putInContainer(manager, worn, equipment, true, true);
}

// Queues the item and leaves the actual pick-up to whoever works off the queue. The weight limit
// holds for the player alone. A stack that is too heavy is split, and the part that can be carried
// is queued instead.
void pickUpItem(Manager& manager, int entity, int item)
{
    if (!manager.has<Weight>(item) || !manager.has<Equipment>(entity))
        return;
    Equipment& equipment = manager.getComponent<Equipment>(entity);
    const float unitWeight = manager.getComponent<Weight>(item).weight;
    const int count = stackCountOf(manager, item);
    const float capacity = carryCapacity(manager, entity, getCarryAttribute(manager, entity));
    if (entity != playerEntity() || capacity >= unitWeight * static_cast<float>(count) + equipment.carriedWeight) {
        // An id already waiting is not queued a second time.
        if (std::find(equipment.pickUpQueue.begin(), equipment.pickUpQueue.end(), static_cast<std::uint32_t>(item)) ==
            equipment.pickUpQueue.end())
            equipment.pickUpQueue.push_back(static_cast<std::uint32_t>(item));
        return;
    }
    Stackable fallback;
    // The fallback merely gives the reference something to bind to: an item without a Stackable
    // counts as 1, and the split then returns before using it.
    Stackable& stackable = manager.has<Stackable>(item) ? manager.getComponent<Stackable>(item) : fallback;
    // Taken before the split, while the stack is still as the player found it.
    const std::string name = itemDisplayName(manager, item);
    const int split = splitStackToCarry(manager, item, count, capacity, unitWeight, equipment, stackable);
    if (split > 0)
        postMessage(kPartlyCarriedMessage, count, name, split);
    else
        postMessage(kTooHeavyMessage, name);
}

// Returns the number of units split off, or 0 when nothing was changed. The part becomes an item
// of its own on the stack's tile and goes into the pick-up queue.
int splitStackToCarry(Manager& manager, int item, int stackCount, float capacity, float unitWeight,
                      Equipment& equipment, Stackable& stackable)
{
    // A weightless unit never needs a split, and dividing by its weight would make any count.
    if (stackCount <= 1 || !(unitWeight > 0.0f))
        return 0;
    // With a capacity of 28, 20 carried and units of 2, there is room for 4, so a stack of 5 is
    // split into 4 and 1. The result stays a double until it has been limited by the stack size,
    // because very light units could give a number too large for an int.
    const double room = std::trunc((static_cast<double>(capacity) - equipment.carriedWeight) / unitWeight);
    // An actor who already carries too much gets a negative number here and takes nothing.
    if (!(room > 0.0))
        return 0;
    // At least one unit stays behind: the whole stack would not have needed a split.
    const int split = static_cast<int>(std::min(room, static_cast<double>(stackCount - 1)));
    if (!manager.has<Position2D>(item))
        return 0;
    const Position2D& position = manager.getComponent<Position2D>(item);
    // Tile and region are copied before the new entity is created, since that may move the stored
    // position.
    const Kelvane::GridPosition tile = position.grid();
    const int region = position.region;
    IngredientMap ingredients;
    if (manager.has<Craftable>(item))
        ingredients = manager.getComponent<Craftable>(item).ingredients;
    const int part =
        EntityDatabase::instance().createEntity(definitionOf(manager, item), tile, manager, 0, region, 0, ingredients);
    // The original count has not been touched yet, so a failed creation loses no units.
    if (part == 0)
        return 0;
    // The new entity's components may have moved the stack's: look it up again.
    (manager.has<Stackable>(item) ? manager.getComponent<Stackable>(item) : stackable).count -= split;
    copyStackIdentity(manager, item, part);
    // The count is set explicitly, because copyStackIdentity() does not carry it over.
    manager.getOrAdd<Stackable>(part).count = split;
    RegionMap::instance().pushLayer(makeTileEntry(manager, part), tile);
    equipment.pickUpQueue.push_back(static_cast<std::uint32_t>(part));
    return split;
}

// If either item has no ingredients recorded, they count as the same, so plain items of one
// definition can stack.
bool sameIngredients(Manager& manager, int a, int b)
{
    if (!manager.has<Craftable>(a) || !manager.has<Craftable>(b))
        return true;
    const auto& ofA = manager.getComponent<Craftable>(a).ingredients;
    for (const auto& [name, amount] : manager.getComponent<Craftable>(b).ingredients) {
        auto found = ofA.find(name);
        if (found == ofA.end() || found->second != amount)
            return false;
    }
    return true;
}

bool isOwnedByOther(Manager& manager, int actor, int item)
{
    if (!manager.has<Ownership>(item))
        return false;
    // An actor without a Member gets family -1 and not 0, because 0 marks an item that belongs to
    // no family.
    const int family = manager.has<Member>(actor) ? manager.getComponent<Member>(actor).family : -1;
    const Ownership& ownership = manager.getComponent<Ownership>(item);
    // Owned by the player counts as the taker's own, whoever takes it.
    return (ownership.owner != 0 && ownership.owner != playerEntity()) ||
           (ownership.family != 0 && ownership.family != family);
}

std::uint32_t rarityColour(Manager& manager, int item)
{
    const auto& colours = AssetRegistry::instance().rarityColors;
    if (manager.has<Item>(item)) {
        const int rarity = manager.getComponent<Item>(item).rarity;
        // A rarity outside the colour table falls through to the grey below.
        if (rarity >= 0 && static_cast<std::size_t>(rarity) < colours.size())
            return colours[static_cast<std::size_t>(rarity)].packed();
    }
    return Kelvane::Color(200, 200, 200, 255).packed();
}

std::string itemDisplayName(Manager& manager, int item)
{
    const std::string name = manager.has<Name>(item) ? manager.getComponent<Name>(item).getFullName() : std::string();
    // The name is escaped before the colour is added, so that markup characters in a name are
    // shown as text while the colour markup still works.
    return colorText(Kelvane::escapeMarkup(name), rarityColour(manager, item));
}

std::string countedItemName(Manager& manager, int item)
{
    const std::string name = itemDisplayName(manager, item);
    // A stack of 12 gets the prefix "12x ", and a stack of one still gets "1x ". The prefix stands
    // outside the rarity colour.
    return manager.has<Stackable>(item) ? std::to_string(manager.getComponent<Stackable>(item).count) + "x " + name : name;
}

std::string creatureDisplayName(Manager& manager, int entity)
{
    // Without a Name there is neither a text nor a definition to look the colour up by, so the
    // result is empty.
    if (!manager.has<Name>(entity))
        return {};
    const Name& name = manager.getComponent<Name>(entity);
    return colorText(Kelvane::escapeMarkup(name.getFullName()),
                     EntityTemplates::instance().getMinimapColor(name.definitionId).packed());
}

} // namespace ItemHelper
