/*
 * Changes hunger, thirst and item wear on the components of one entity at a time, and reads the
 * player's backpack to total food and water. Wear follows two paths: an item in an equipment slot
 * that reaches zero goes through a shared break step that asks for unequipping and looks for a
 * substitute, while an item in the backpack or on the ground just stays at zero. Nothing is moved
 * or destroyed here. Used-up items, the slot to empty and the item to equip are written into
 * Equipment as requests, and an entity whose health runs out is added to the manager's death
 * candidates.
 */
#include "systems/items/NeedsAndWear.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "components/Armor.h"
#include "components/Consumer.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Tool.h"
#include "components/Usable.h"
#include "components/Value.h"
#include "components/Weapon.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kBrokenMessage = 115;
constexpr int kReplacementMessage = 169;
constexpr int kRestPaidWithFoodMessage = 299;
constexpr int kRestPaidWithHealthMessage = 300;
// Cap on both supply totals, and also the figure reported for a water source that never runs out.
constexpr int kMostSupply = 999;
// Stands for an item without a Weapon component. A weapon that carries this type itself is treated
// the same way when a replacement is chosen.
constexpr int kNoWeaponType = 9;

// Stages move in steps of two, so 4 becomes 2 and then 0. The floor matters for odd values: 1
// becomes 0, not -1.
void lowerStage(int& stage)
{
    stage = std::max(stage - 2, 0);
}

// Seen by the player: the player itself, or its layer on its tile is lit for the player.
bool restIsSeen(Manager& manager, int entity)
{
    if (entity == ItemHelper::playerEntity())
        return true;
    // An entity without a position can't be looked up on the map, so its rest goes unreported.
    if (!manager.has<Position2D>(entity))
        return false;
    const TileLayer* layer = RegionMap::instance().findLayer(entity, manager.getComponent<Position2D>(entity).grid());
    return layer != nullptr && layer->visible;
}

// Records the item for later removal. The stack count and the slot or backpack entry are left as
// they are, so code that runs afterwards in the same call still finds the item.
void useUp(Equipment& equipment, int item)
{
    equipment.usedUpItems.push_back(static_cast<std::uint32_t>(item));
}

// Item 0 means an empty place. A tool with a Durability component must have at least 1 left, while
// one without that component qualifies however often it has been used.
bool servesAs(Manager& manager, int item, int toolType)
{
    return item != 0 && manager.has<Tool>(item) && manager.getComponent<Tool>(item).qualities.contains(toolType) &&
           (!manager.has<Durability>(item) || manager.getComponent<Durability>(item).current >= 1);
}

// A tool lying on the crafter's tile or a neighbour: worn down in place, never broken off.
bool wearToolNearby(Manager& manager, int crafter, Equipment& equipment, int toolType)
{
    if (!manager.has<Position2D>(crafter))
        return false;
    const Kelvane::GridPosition centre = manager.getComponent<Position2D>(crafter).grid();
    // The first fitting tool in offset and layer order takes the wear, and the search ends there.
    // With durability 1 it drops to 0 and servesAs passes over it next time. A tool with neither
    // Durability nor Stackable still ends the search and costs nothing.
    for (const glm::ivec3& offset : TileDirections::nine3D) {
        for (const TileLayer& layer : RegionMap::instance().tileAt(centre + offset)) {
            if (!servesAs(manager, layer.entityId, toolType))
                continue;
            if (manager.has<Durability>(layer.entityId)) {
                int& durability = manager.getComponent<Durability>(layer.entityId).current;
                durability = std::max(durability - 1, 0);
            } else if (manager.has<Stackable>(layer.entityId)) {
                useUp(equipment, layer.entityId);
            }
            return true;
        }
    }
    return false;
}

int weaponTypeOf(Manager& manager, int item)
{
    return manager.has<Weapon>(item) ? manager.getComponent<Weapon>(item).weaponType : kNoWeaponType;
}

// Shared end of slot wear for tools, weapons and armour. The slot keeps its item for now;
// unequipSlotIndex just marks which one is to be emptied.
void breakInSlot(Manager& manager, int wearer, Equipment& equipment, int slot, int item)
{
    // Callers may arrive with a negative value, for example 3 less 5. It is set to exactly 0
    // because queueReplacementItem recognises broken items by comparing with 0.
    manager.getComponent<Durability>(item).current = 0;
    equipment.unequipSlotIndex = slot;
    if (wearer == ItemHelper::playerEntity())
        announceBrokenItem(manager, item);
    const std::string name = manager.has<Name>(item) ? manager.getComponent<Name>(item).name : std::string();
    queueReplacementItem(manager, wearer, item, slot, equipment, name);
}

} // namespace

void feedEntity(Manager& manager, int entity, int nutrition)
{
    // The entity must have a Consumer component; this is not checked here.
    Consumer& consumer = manager.getComponent<Consumer>(entity);
    consumer.food += static_cast<float>(nutrition);
    // Each full bar of surplus pays off one stage step. With maxFood 100, food 90, stage 4 and
    // nutrition 130, food goes to 220, then 120 at stage 2, then 20 at stage 0. At stage 0 any
    // surplus is cut off at maxFood.
    while (consumer.food > consumer.maxFood) {
        if (consumer.hungerStage <= 0) {
            consumer.food = consumer.maxFood;
            break;
        }
        lowerStage(consumer.hungerStage);
        consumer.food -= consumer.maxFood;
        // The player's maximum health, maximum stamina, backpack size and carried weight are
        // brought up to date after each stage change. Food that pays off no stage skips this.
        if (entity == ItemHelper::playerEntity()) {
            updateMaxHealth(manager, entity);
            updateMaxStamina(manager, entity);
            ItemHelper::updateBackpackSize(manager, entity);
            if (manager.has<Equipment>(entity))
                ItemHelper::recomputeCarriedWeight(manager, manager.getComponent<Equipment>(entity));
        }
    }
}

float quenchThirst(Manager& manager, int entity, int amount)
{
    Consumer& consumer = manager.getComponent<Consumer>(entity);
    // Room is the gap in the current bar plus one full bar for each step of two stages. With
    // maxWater 100, water 30 and stage 4 that is 70 + 200 = 270. It has to be worked out before
    // water and stage change, as it is also the result when filling up.
    const float room = consumer.maxWater - consumer.water + static_cast<float>(consumer.thirstStage / 2) * consumer.maxWater;
    float taken = room;
    if (amount == -1) {
        consumer.water = consumer.maxWater;
        consumer.thirstStage = 0;
    } else {
        taken = std::min(room, static_cast<float>(amount));
        consumer.water += taken;
        // Drinking 150 in that example brings water to 180, which becomes 80 at stage 2. The test
        // is strict, so a bar that is exactly full stays full instead of turning into an empty one
        // at a lower stage.
        while (consumer.water > consumer.maxWater && consumer.thirstStage > 0) {
            consumer.water -= consumer.maxWater;
            lowerStage(consumer.thirstStage);
        }
    }
    if (entity == ItemHelper::playerEntity())
        ItemHelper::refreshInventoryState(manager, entity);
    return taken;
}

int foodValueFromItemValue(Manager& manager, int item)
{
    if (!manager.has<Value>(item))
        return 5;
    // Integer division drops the remainder before clamping: a price of 349 gives 34, 20 gives 5
    // and 5000 gives 100.
    return std::clamp(manager.getComponent<Value>(item).price / 10, 5, 100);
}

void consumeFoodForRest(Manager& manager, int entity, float staminaRegained, float restFraction)
{
    Consumer& consumer = manager.getComponent<Consumer>(entity);
    // Regaining 30 stamina at a fraction of 0.5 costs 30 / 7.5 * 0.5 = 2 food.
    const float cost = staminaRegained / 7.5f * restFraction;
    // Food must exceed the cost, so this payment never brings it to zero. If it doesn't, the food
    // is left untouched and health pays the whole price instead; the two are never mixed.
    if (consumer.food > cost) {
        consumer.food -= cost;
        if (restIsSeen(manager, entity))
            ItemHelper::postMessage(kRestPaidWithFoodMessage, ItemHelper::creatureDisplayName(manager, entity),
                                    static_cast<int>(std::ceil(cost)));
        return;
    }
    if (!manager.has<Health>(entity))
        return;
    Health& health = manager.getComponent<Health>(entity);
    // The loss depends on maximum health, not on the stamina regained: a maximum of 80 at a
    // fraction of 0.5 loses 4.
    const float loss = health.maximum / 10.0f * restFraction;
    health.current -= loss;
    // Health may go below zero here. The entity is just listed as a death candidate and not
    // removed, so its components can still be read for the message below.
    if (health.current <= 0.0f)
        manager.deathCandidates.insert(entity);
    // Amounts are rounded up for display, so a loss of 0.3 is shown as 1 while the exact fraction
    // is what was deducted.
    if (restIsSeen(manager, entity))
        ItemHelper::postMessage(kRestPaidWithHealthMessage, ItemHelper::creatureDisplayName(manager, entity),
                                static_cast<int>(std::ceil(loss)));
}

int playerFoodSupply(Manager& manager)
{
    const int player = ItemHelper::playerEntity();
    if (!manager.has<Equipment>(player))
        return 0;
    // Summed in 64 bits so that large stacks can't overflow before the cap is applied. A stack of
    // 3 with nutrition 40 adds 120.
    long long total = 0;
    for (std::uint32_t id : manager.getComponent<Equipment>(player).backpack) {
        const auto item = static_cast<int>(id);
        if (item != 0 && manager.has<Food>(item) && manager.getComponent<Food>(item).nutrition > 0)
            total += static_cast<long long>(ItemHelper::stackCountOf(manager, item)) * manager.getComponent<Food>(item).nutrition;
    }
    return static_cast<int>(std::min<long long>(total, kMostSupply));
}

int playerWaterSupply(Manager& manager)
{
    const int player = ItemHelper::playerEntity();
    if (!manager.has<Equipment>(player))
        return 0;
    long long total = 0;
    for (std::uint32_t id : manager.getComponent<Equipment>(player).backpack) {
        const auto item = static_cast<int>(id);
        if (item == 0 || !manager.has<LiquidSource>(item))
            continue;
        const LiquidSource& source = manager.getComponent<LiquidSource>(item);
        if (!isDrinkableWater(source.liquidType))
            continue;
        // An amount of -1 marks an endless source. It must return at once, since adding it to the
        // sum would lower the total.
        if (source.amount == -1)
            return kMostSupply;
        total += static_cast<long long>(ItemHelper::stackCountOf(manager, item)) * source.amount;
    }
    return static_cast<int>(std::min<long long>(total, kMostSupply));
}

bool isDrinkableWater(int liquidType)
{
    return liquidType == 1 || liquidType == 2 || liquidType == 3 || liquidType == 7 || liquidType == 8;
}

void wearToolOfType(Manager& manager, int crafter, Equipment& equipment, int toolType)
{
    // The nearby search does its wear inside this condition, so a tool on the ground is charged
    // before anything the crafter wears or carries. Exactly one tool pays for each call.
    if (toolType == -1 || wearToolNearby(manager, crafter, equipment, toolType))
        return;
    for (int slot = 0; slot < static_cast<int>(kWornSlotCount); ++slot) {
        const auto item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
        if (!servesAs(manager, item, toolType))
            continue;
        // Going through reduceSlotDurability means a tool that breaks in a slot also gets its
        // unequip request and a replacement. The backpack branch below has no slot to refill and
        // uses the simpler path.
        if (manager.has<Durability>(item))
            reduceSlotDurability(manager, crafter, equipment, slot, 1);
        else if (manager.has<Stackable>(item))
            useUp(equipment, item);
        return;
    }
    for (std::uint32_t id : equipment.backpack) {
        const auto item = static_cast<int>(id);
        if (!servesAs(manager, item, toolType))
            continue;
        if (manager.has<Durability>(item))
            reduceCarriedItemDurability(manager, crafter, item, 1);
        else if (manager.has<Stackable>(item))
            useUp(equipment, item);
        return;
    }
}

void reduceSlotDurability(Manager& manager, int wearer, Equipment& equipment, int slot, int amount)
{
    const auto item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
    if (item == 0)
        return;
    // A fragile weapon is marked as used up on the first call, whatever the amount and whether or
    // not it has durability.
    if (manager.has<Weapon>(item) && manager.getComponent<Weapon>(item).fragile)
        useUp(equipment, item);
    if (!manager.has<Durability>(item))
        return;
    int& durability = manager.getComponent<Durability>(item).current;
    durability -= amount;
    if (durability > 0)
        return;
    breakInSlot(manager, wearer, equipment, slot, item);
}

void reduceCarriedItemDurability(Manager& manager, int carrier, int item, int amount)
{
    if (item == 0)
        return;
    // Without durability, a stackable item is spent instead of worn. An item that is neither stays
    // unchanged.
    if (!manager.has<Durability>(item)) {
        if (manager.has<Stackable>(item) && manager.has<Equipment>(carrier))
            useUp(manager.getComponent<Equipment>(carrier), item);
        return;
    }
    int& durability = manager.getComponent<Durability>(item).current;
    // An item already at zero stops here, so the ability removal and the message below happen
    // once, when it breaks, and not on each later use.
    if (durability <= 0) {
        durability = 0;
        return;
    }
    durability -= amount;
    if (durability > 0)
        return;
    durability = 0;
    const int player = ItemHelper::playerEntity();
    // A broken usable item stays in the backpack, so the ability it granted has to be taken away
    // explicitly.
    if (manager.has<Usable>(item)) {
        ItemHelper::removeTemporaryAbility(manager, carrier, item);
        if (carrier == player)
            ItemHelper::refreshInventoryState(manager, carrier);
    }
    if (carrier == player)
        announceBrokenItem(manager, item);
}

void wearArmorAtHitLocation(Manager& manager, int defender, Equipment& equipment, int location)
{
    // Equipment slots exposed at each hit location, indexed by location. Locations 2 and 3 share
    // one set of slots, and so do 4 and 5.
    static const std::vector<int> kSlotsAtLocation[6] = {{0, 1, 2}, {5, 6, 3, 12}, {9, 10, 11},
                                                         {9, 10, 11}, {13, 14, 15}, {13, 14, 15}};
    if (location < 0 || location >= 6)
        return;
    std::vector<int> candidates;
    // Whatever the location, a held item with an Armor component may take the hit. With one such
    // item and two filled slots at the location, three candidates compete for a single point of
    // wear.
    for (int hand : {ItemHelper::kLeftHand, ItemHelper::kRightHand}) {
        if (manager.has<Armor>(static_cast<int>(equipment.slots[static_cast<std::size_t>(hand)])))
            candidates.push_back(hand);
    }
    for (int slot : kSlotsAtLocation[location]) {
        if (equipment.slots[static_cast<std::size_t>(slot)] != 0)
            candidates.push_back(slot);
    }
    if (candidates.empty())
        return;
    const int slot = candidates[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(candidates.size()) - 1))];
    const auto item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
    // If the chosen piece has no durability the hit wears nothing; no other candidate is tried.
    if (!manager.has<Durability>(item))
        return;
    int& durability = manager.getComponent<Durability>(item).current;
    durability -= 1;
    if (durability <= 0)
        breakInSlot(manager, defender, equipment, slot, item);
}

bool queueReplacementItem(Manager& manager, int wearer, int broken, int slot, Equipment& equipment,
                          const std::string& brokenName)
{
    const int brokenWeaponType = weaponTypeOf(manager, broken);
    const int brokenHands = manager.has<Weapon>(broken) ? manager.getComponent<Weapon>(broken).hands : 0;
    const int brokenItemType = ItemHelper::itemTypeOf(manager, broken);
    const Tool* brokenTool = manager.has<Tool>(broken) ? &manager.getComponent<Tool>(broken) : nullptr;
    int choice = 0;
    bool toolMatched = false, weaponMatched = false, typeMatched = false;
    for (std::uint32_t id : equipment.backpack) {
        const auto candidate = static_cast<int>(id);
        // Nameless items are passed over, and so are those at zero durability. Items without a
        // Durability component remain eligible.
        if (candidate == 0 || !manager.has<Name>(candidate) ||
            (manager.has<Durability>(candidate) && manager.getComponent<Durability>(candidate).current == 0))
            continue;
        if (manager.getComponent<Name>(candidate).name == brokenName) {
            // A same-named item ends the search and overrides any weaker match found earlier.
            choice = candidate;
            break;
        }
        bool matchedHere = false;
        if (brokenTool != nullptr && !toolMatched && manager.has<Tool>(candidate)) {
            const auto& offered = manager.getComponent<Tool>(candidate).qualities;
            // One shared quality is enough; the values stored with the qualities are not compared.
            if (std::any_of(brokenTool->qualities.begin(), brokenTool->qualities.end(),
                            [&](const auto& entry) { return offered.contains(entry.first); })) {
                choice = candidate;
                toolMatched = matchedHere = true;
            }
        }
        const int weaponType = weaponTypeOf(manager, candidate);
        if (!weaponMatched && brokenWeaponType != kNoWeaponType && weaponType != kNoWeaponType) {
            // The candidate is sure to have a Weapon component here, because weaponTypeOf returns
            // kNoWeaponType otherwise.
            const int hands = manager.getComponent<Weapon>(candidate).hands;
            // Either the same weapon type or the same grip will do: a broken two-handed weapon
            // accepts any other two-handed one, and a one-handed one if its type is equal.
            if (weaponType == brokenWeaponType || (hands == 1 && brokenHands == 1) || (hands > 1 && brokenHands > 1)) {
                choice = candidate;
                weaponMatched = matchedHere = true;
            }
        }
        // The weakest match, taken only while nothing better is known. A tool or weapon match
        // further on still overwrites it: with a type match first, a tool match third and a weapon
        // match fifth, the fifth item is chosen.
        if (!matchedHere && !toolMatched && !weaponMatched && !typeMatched && ItemHelper::itemTypeOf(manager, candidate) == brokenItemType) {
            choice = candidate;
            typeMatched = true;
        }
    }
    if (choice == 0)
        return false;
    // The chosen item stays in the backpack; the queue entry and target slot ask for it to be
    // equipped.
    equipment.equipQueue.push_back(static_cast<std::uint32_t>(choice));
    equipment.equipTargetSlot = slot;
    if (wearer == ItemHelper::playerEntity())
        MessageLog::instance().add(Kelvane::TextLabel(
            MessageDatabase::instance().getMessage(kReplacementMessage).text + ItemHelper::itemDisplayName(manager, choice),
            MessageDatabase::instance().getMessage(kReplacementMessage).color,
            MessageDatabase::instance().getMessage(kReplacementMessage).alignment));
    return true;
}

// The item's name goes in front of the stored text, and the stored colour and alignment are kept.
// The item must still exist when this is called, since its name is read here.
void announceBrokenItem(Manager& manager, int item)
{
    const Kelvane::TextLabel& message = MessageDatabase::instance().getMessage(kBrokenMessage);
    MessageLog::instance().add(
        Kelvane::TextLabel(ItemHelper::itemDisplayName(manager, item) + " " + message.text, message.color, message.alignment));
}
