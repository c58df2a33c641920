/*
 * Checks whether the player and a settlement can cover the chosen building materials, and takes
 * them. Payment has three sources: items the player carries, settlement stock bought by name, and
 * single items the settlement holds; the last two cost the player gold. checkPayment only reads,
 * under shared locks, while payForBuilding repeats the same check under exclusive locks and takes
 * everything within that hold. Afterwards it drops the choices that could not pay a second time,
 * so the rest can serve for the next building.
 */
#include "systems/building/BuildingPayment.h"

#include <algorithm>
#include <mutex>

#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Stackable.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "systems/crafting/Recipes.h"

// The slot lists are refilled to kSlotCount empty entries instead of being emptied, so a slot
// index stays valid after clearing.
void BuildingChoices::clear()
{
    chosenItems.clear();
    purchases.clear();
    slotItems.assign(kSlotCount, 0);
    slotPurchases.assign(kSlotCount, std::string());
    settlementItems.clear();
    slotSettlementItems.assign(kSlotCount, 0);
}

// A settlement the player founded charges nothing. A name missing from the value table has a unit
// value of 0.
std::int64_t settlementPrice(const Faction& settlement, const std::string& name, int amount,
                             const std::map<std::string, int>& valueTable)
{
    if (settlement.playerFounded || name.empty())
        return 0;
    const auto value = valueTable.find(name);
    const std::int64_t unit = value == valueTable.end() ? 0 : value->second;
    // The fraction is dropped for each entry, not for the total: two entries priced at 150 here
    // cost 1 each, together 2 and not 3.
    return settlement.priceOf(unit, amount, name, kPurchaseMarkup) / 100;
}

std::int64_t purchaseCost(Manager& manager, const Faction& settlement, const BuildingChoices& choices,
                          const std::map<std::string, int>& valueTable)
{
    std::int64_t total = 0;
    for (const auto& [name, amount] : choices.purchases)
        total += settlementPrice(settlement, name, amount, valueTable);
    for (const auto& [item, amount] : choices.settlementItems) {
        // An item that no longer exists or has no Name adds nothing to the cost. checkHeld refuses
        // such an item before it compares the gold.
        if (manager.entities.contains(item) && manager.has<Name>(item))
            total += settlementPrice(settlement, manager.getComponent<Name>(item).definitionId, amount, valueTable);
    }
    return total;
}

// An item that does not stack counts as 1, a missing one as 0, and a negative stack count is read
// as 0.
int carriedCount(Manager& manager, int item)
{
    if (item == 0 || !manager.entities.contains(item))
        return 0;
    return manager.has<Stackable>(item) ? std::max(manager.getComponent<Stackable>(item).count, 0) : 1;
}

bool carriesUnspent(Manager& manager, int holder, int item)
{
    if (item == 0 || !manager.entities.contains(item) || !manager.has<Equipment>(holder))
        return false;
    const Equipment& equipment = manager.getComponent<Equipment>(holder);
    const auto id = static_cast<std::uint32_t>(item);
    // An item on the used-up list no longer counts, even if it is still in the backpack or a slot.
    if (std::find(equipment.usedUpItems.begin(), equipment.usedUpItems.end(), id) != equipment.usedUpItems.end())
        return false;
    return std::find(equipment.backpack.begin(), equipment.backpack.end(), id) != equipment.backpack.end() ||
           std::find(equipment.slots.begin(), equipment.slots.end(), id) != equipment.slots.end();
}

// The item must also have an entry in the value table, since settlementPrice would otherwise value
// it at 0.
bool settlementOffers(Manager& manager, const Faction& settlement, int item,
                      const std::map<std::string, int>& valueTable)
{
    return item != 0 && settlement.items.contains(static_cast<unsigned>(item)) && manager.entities.contains(item) &&
           manager.has<Name>(item) && valueTable.contains(manager.getComponent<Name>(item).definitionId);
}

namespace {

bool itemCanPay(Manager& manager, int player, int item, int amount)
{
    return carriesUnspent(manager, player, item) && carriedCount(manager, item) >= amount;
}

bool stockCanPay(const Faction& settlement, const std::string& name, int amount)
{
    const auto stock = settlement.resources.find(name);
    // A resource the settlement has no entry for cannot pay, whatever the amount.
    return stock != settlement.resources.end() && stock->second >= amount;
}

bool settlementItemCanPay(Manager& manager, const Faction& settlement, int item, int amount,
                          const std::map<std::string, int>& valueTable)
{
    return settlementOffers(manager, settlement, item, valueTable) && carriedCount(manager, item) >= amount;
}

// Expects the caller to hold the faction and manager locks. The first problem found is returned:
// the player's own items come first, then the settlement, its stock, its items and finally the
// gold. With nothing chosen the answer is None, even for a player without Equipment.
PaymentRefusal checkHeld(Manager& manager, int player, const BuildingChoices& choices, const Faction* settlement,
                         const std::map<std::string, int>& valueTable)
{
    const bool anythingToPay =
        !choices.chosenItems.empty() || !choices.purchases.empty() || !choices.settlementItems.empty();
    if (anythingToPay && !manager.has<Equipment>(player))
        return PaymentRefusal::ItemMissing;
    for (const auto& [item, amount] : choices.chosenItems) {
        if (item == 0)
            continue;
        if (!carriesUnspent(manager, player, item))
            return PaymentRefusal::ItemMissing;
        if (carriedCount(manager, item) < amount)
            return PaymentRefusal::ItemTooFew;
    }
    // Paying with carried items alone needs no settlement.
    if (choices.purchases.empty() && choices.settlementItems.empty())
        return PaymentRefusal::None;
    if (settlement == nullptr)
        return PaymentRefusal::NoSettlement;
    for (const auto& [name, amount] : choices.purchases) {
        if (!name.empty() && !stockCanPay(*settlement, name, amount))
            return PaymentRefusal::StockTooLow;
    }
    for (const auto& [item, amount] : choices.settlementItems) {
        if (!settlementOffers(manager, *settlement, item, valueTable))
            return PaymentRefusal::ItemMissing;
        if (carriedCount(manager, item) < amount)
            return PaymentRefusal::ItemTooFew;
    }
    const std::int64_t gold = manager.has<Equipment>(player) ? manager.getComponent<Equipment>(player).gold : 0;
    // Gold equal to the cost is enough. The same function sets the amount charged later, so check
    // and charge agree.
    if (gold < purchaseCost(manager, *settlement, choices, valueTable))
        return PaymentRefusal::GoldTooLow;
    return PaymentRefusal::None;
}

// Runs after the payment and keeps a choice only if what is left covers the same amount again.
// Buying 5 from a stock of 12 leaves 7 and the choice stays; the next payment leaves 2 and it
// goes.
void dropSpentChoices(Manager& manager, int player, BuildingChoices& choices, const Faction* settlement,
                      const std::map<std::string, int>& valueTable)
{
    std::erase_if(choices.chosenItems,
                  [&](const auto& entry) { return !itemCanPay(manager, player, entry.first, entry.second); });
    // Slots are compared with the map just pruned, so the pruning has to come first. Emptying a
    // slot in place keeps the other slots where they are.
    for (int& item : choices.slotItems) {
        if (item != 0 && !choices.chosenItems.contains(item))
            item = 0;
    }
    std::erase_if(choices.purchases, [&](const auto& entry) {
        return settlement == nullptr || !stockCanPay(*settlement, entry.first, entry.second);
    });
    for (std::string& name : choices.slotPurchases) {
        if (!name.empty() && !choices.purchases.contains(name))
            name.clear();
    }
    std::erase_if(choices.settlementItems, [&](const auto& entry) {
        return settlement == nullptr ||
               !settlementItemCanPay(manager, *settlement, entry.first, entry.second, valueTable);
    });
    for (int& item : choices.slotSettlementItems) {
        if (item != 0 && !choices.settlementItems.contains(item))
            item = 0;
    }
}

// Takes `amount` from an item the settlement holds off the map; a used-up one leaves its list and
// the world.
void takeFromSettlement(Manager& manager, Faction& settlement, int item, int amount)
{
    // A stack with something left stays with the settlement. An item that does not stack goes as a
    // whole, whatever the amount.
    if (manager.has<Stackable>(item)) {
        Stackable& stack = manager.getComponent<Stackable>(item);
        stack.count -= amount;
        if (stack.count > 0)
            return;
    }
    // Leaves the settlement's list before the entity is destroyed, so the list does not keep the
    // id of a destroyed item.
    settlement.items.erase(static_cast<unsigned>(item));
    manager.destroyEntity(item);
}

} // namespace

// The answer holds only while the locks do: things may change before the payment, which is why
// payForBuilding checks again. A settlement id of 0 or less means no settlement takes part.
PaymentRefusal checkPayment(Manager& manager, int player, const BuildingChoices& choices, FactionRegistry& factions,
                            int settlementId, const std::map<std::string, int>& valueTable)
{
    WorldLockSet locks{{factions.lock, LockMode::Shared}, {manager.mutex, LockMode::Shared}};
    const Faction* settlement = settlementId > 0 ? &std::as_const(factions).getSettlement(settlementId) : nullptr;
    return checkHeld(manager, player, choices, settlement, valueTable);
}

PaymentRefusal payForBuilding(Manager& manager, int player, BuildingChoices& choices, FactionRegistry& factions,
                              int settlementId, const std::map<std::string, int>& valueTable)
{
    // One exclusive hold spans the check and the taking, so nothing checked can be spent elsewhere
    // in between. A refusal returns before any change, with the choices intact.
    WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {manager.mutex, LockMode::Exclusive}};
    Faction* settlement = settlementId > 0 ? &factions.getSettlement(settlementId) : nullptr;
    if (const PaymentRefusal refusal = checkHeld(manager, player, choices, settlement, valueTable);
        refusal != PaymentRefusal::None)
        return refusal;

    // Past the check, a player without Equipment can only have had nothing to pay.
    if (!manager.has<Equipment>(player))
        return PaymentRefusal::None;
    Equipment& equipment = manager.getComponent<Equipment>(player);
    for (const auto& [item, amount] : choices.chosenItems) {
        // The item is removed only when takeFromStack reports true.
        if (item != 0 && takeFromStack(manager, equipment, item, amount))
            removeConsumedItem(manager, equipment, item);
    }
    if (settlement != nullptr) {
        // The cost must be taken before the settlement's items are. Those used up are destroyed
        // below, and purchaseCost would then count them as 0.
        equipment.gold -= purchaseCost(manager, *settlement, choices, valueTable);
        for (const auto& [name, amount] : choices.purchases) {
            if (name.empty())
                continue;
            // What leaves the stock is added to `consumed` in the same amount.
            settlement->consumed[name] += amount;
            settlement->resources[name] -= amount;
        }
        for (const auto& [item, amount] : choices.settlementItems)
            takeFromSettlement(manager, *settlement, item, amount);
    }
    dropSpentChoices(manager, player, choices, settlement, valueTable);
    return PaymentRefusal::None;
}
