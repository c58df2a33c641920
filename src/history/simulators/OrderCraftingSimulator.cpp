/*
 * Lets crafters work through the open orders of all workplaces and turns finished tasks into
 * items. The first pass runs under the manager and building locks: it shares out each crafter's
 * working time, advances its progress and notes finished tasks. Those are completed one by one
 * after the locks are let go, since completeOrder takes them itself and checks the order again
 * each time. The item then goes to the customer or the crafter, and the last step removes
 * delivered orders except the player's.
 */
#include "history/simulators/OrderCraftingSimulator.h"

#include <algorithm>
#include <cmath>

#include "components/Crafter.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Stackable.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/HistoryItemRules.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

namespace {

double craftingTime(const std::string& item)
{
    return EntityTemplates::instance().getCraftable(item).time;
}

// The ingredients are left as they are, since taking up the next order overwrites them. An orderId
// of 0 stands for no known order.
void freeCrafter(Crafter& crafter)
{
    crafter.plannedItem.clear();
    crafter.batchCount = 1;
    crafter.progress = 0.0f;
    crafter.orderId = 0;
}

} // namespace

void OrderCraftingSimulator::run(int days)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // A crafter works a quarter of each day: with 1440 minutes per day, 3 days give 3 * 360 = 1080
    // minutes.
    const std::int64_t budget = std::int64_t{days} * (clock.minutesPerDay / 4);
    std::vector<FinishedTask> finished;
    {
        WorldLockSet locks{{manager.mutex, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
        Account account;
        // Order ids are unique over all workplaces. Gathered only when a crafter's task was not met
        // first in the walk, which its own workplace's list, oldest first, hardly ever makes happen.
        std::vector<int> open;
        const auto isOpen = [&open, &buildings](int orderId) {
            // The list is built on the first question and reused. It cannot go stale during the
            // walk, and it must be sorted for the binary search.
            if (open.empty()) {
                for (const auto& [workplace, orders] : buildings.orders)
                    for (const CraftingOrder& order : orders)
                        if (!order.done)
                            open.push_back(order.id);
                std::sort(open.begin(), open.end());
            }
            return std::binary_search(open.begin(), open.end(), orderId);
        };
        for (auto& [workplace, orders] : buildings.orders) {
            for (CraftingOrder& order : orders) {
                if (order.done)
                    continue;
                const int crafterId = static_cast<int>(order.crafter);
                if (!manager.has<Crafter>(crafterId)) {
                    // The assigned crafter no longer has a Crafter component, so the order is left
                    // open with nobody assigned.
                    order.crafter = 0;
                    continue;
                }
                // The account is kept per crafter and not per workplace, so someone with orders in
                // several workplaces still has just one budget for the run.
                CrafterRun& state = account[order.crafter];
                // A crafter with a finished task waits for completeOrder to make the item and free
                // it. It takes up nothing more in this run, even with time left.
                if (state.waiting)
                    continue;
                Crafter& crafter = manager.getComponent<Crafter>(crafterId);
                // A task is worked on under its own order only, so no order is credited with another's time.
                if (!crafter.plannedItem.empty() && crafter.orderId != order.id) {
                    // A loaded crafter no longer knows its order: it resumes the first one for its item.
                    if (crafter.orderId == 0 && crafter.plannedItem == order.item)
                        crafter.orderId = order.id;
                    else if ((state.openTask != 0 && state.openTask == crafter.orderId) ||
                             isOpen(crafter.orderId))
                        continue;
                    else
                        freeCrafter(crafter);
                }
                // Reached with an idle crafter, or one just freed because the order of its old
                // task is no longer open. The order's details are copied into the crafter, which
                // keeps them between runs together with its progress.
                if (crafter.plannedItem.empty()) {
                    crafter.orderId = order.id;
                    crafter.plannedItem = order.item;
                    crafter.batchCount = order.quantity;
                    crafter.ingredients = order.ingredients;
                    order.started = true;
                }
                // No order turns done during the walk: met here, the task's order is open for the rest of it.
                state.openTask = order.id;
                state.waiting = progressTask(crafter, state.spent, budget, order, workplace, finished);
            }
        }
    }
    const auto log = settlementsLog();
    // The locks of the walk ended with the block above. Holding them here would block
    // completeOrder, which locks the same two exclusively.
    for (const FinishedTask& task : finished)
        completeOrder(task, *log);
    WorldWriteLock guard(buildings.lock);
    const auto player = static_cast<unsigned>(playerEntityId.load());
    for (auto& [workplace, orders] : buildings.orders)
        std::erase_if(orders, [player](const CraftingOrder& order) {
            // Player orders stay in the list after they are done, with their result still
            // recorded.
            return order.done && order.result != 0 && order.customer != player;
        });
}

// Spends the crafter's remaining time on the task and returns true when it is finished. spent is
// the crafter's running total for the whole run, raised here for the caller.
bool OrderCraftingSimulator::progressTask(Crafter& crafter, std::int64_t& spent, std::int64_t budget,
                                          const CraftingOrder& order, unsigned workplace,
                                          std::vector<FinishedTask>& finished)
{
    double total = 0.0;
    // The time covers the whole batch. Without a planned item, the time is that of the definition
    // of the item named in the order's result.
    if (!crafter.plannedItem.empty())
        total = crafter.batchCount * craftingTime(crafter.plannedItem);
    else if (manager.has<Name>(static_cast<int>(order.result)))
        total = craftingTime(manager.getComponent<Name>(static_cast<int>(order.result)).definitionId);
    // progress is a percentage, and the minutes left are rounded up. A batch of 3 at 100 minutes
    // each totals 300; at progress 40 that leaves 60 percent, or 180 minutes.
    const auto remaining = std::max<std::int64_t>(
        0, static_cast<std::int64_t>(std::ceil((100.0 - crafter.progress) * total / 100.0)));
    // This comes before the test for completion, so even a task that needs no more minutes waits
    // for the next run once the budget is used up.
    if (spent >= budget)
        return false;
    const std::int64_t step = std::min(budget - spent, remaining);
    spent += step;
    if (step < remaining) {
        // With 180 minutes left of 300 and only 120 in the budget, progress rises by 120 * 100 /
        // 300 = 40, from 40 to 80. total cannot be 0 here, because then remaining would be 0 and
        // step could not be below it.
        crafter.progress += static_cast<float>(static_cast<double>(step) * 100.0 / total);
        return false;
    }
    // Ids and a copy of the item name are kept rather than pointers, because the order may be
    // moved or removed before completeOrder gets to it.
    finished.push_back({order.crafter, workplace, order.id, order.item});
    return true;
}

void OrderCraftingSimulator::completeOrder(const FinishedTask& task, spdlog::logger& log)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    const int crafter = static_cast<int>(task.crafter);
    {
        WorldLockSet locks{{manager.mutex, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
        if (!manager.has<Crafter>(crafter))
            return;
        // An order gone meanwhile is left alone; its crafter drops the task.
        const CraftingOrder* order = buildings.findOrder(task.workplace, task.orderId);
        if (!order || order->done) {
            freeCrafter(manager.getComponent<Crafter>(crafter));
            return;
        }
    }
    // An upgrade makes nothing here.
    if (task.item.empty() || !isKnownDefinition(task.item, "item of a crafting order"))
        return;
    // Neither lock is held during creation, so everything checked above may have changed by the
    // time the locks are taken again.
    const int item = EntityDatabase::instance().createEntity(task.item, Kelvane::noPosition, manager);
    if (item == 0)
        return;
    WorldLockSet locks{{manager.mutex, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
    if (!manager.has<Crafter>(crafter))
        return;
    // The order is looked up afresh, as a pointer from the first check could be stale. If it was
    // finished or removed in between, the new item has no taker and is destroyed.
    CraftingOrder* order = buildings.findOrder(task.workplace, task.orderId);
    if (!order || order->done) {
        manager.destroyEntity(item);
        freeCrafter(manager.getComponent<Crafter>(crafter));
        return;
    }
    Crafter& record = manager.getComponent<Crafter>(crafter);
    // The order's ingredients are put back on the crafter before setCraftable receives its record.
    // Materials and stats follow once the item has been set up.
    record.ingredients = order->ingredients;
    historyItemRules().setCraftable(manager, crafter, record, item);
    const EntityServices& services = EntityDatabase::instance().services();
    services.applyIngredientMaterials(manager, item);
    services.recomputeItemStats(manager, item);
    if (RegionMap::instance().worldChanges.craftingDurabilityInfinite && manager.has<Durability>(item))
        manager.removeComponent(item, Kelvane::componentTypeId<Durability>);
    // One entity stands for the whole batch: an order for 5 of a stackable item gives a single
    // stack with a count of 5.
    if (order->quantity > 1 && manager.has<Stackable>(item))
        manager.getComponent<Stackable>(item).count = order->quantity;
    const std::string name =
        manager.has<Name>(item) ? manager.getComponent<Name>(item).getFullName() : task.item;
    log.info("OrderCraftingSimulator: Finished creating [{}] {} in order {}.", item, loggedName(name),
             order->id);
    // From here findOrder still returns the order, but the done checks keep it from being
    // completed twice. The result id is also what lets run remove it at the end.
    order->done = true;
    order->result = static_cast<unsigned>(item);
    freeCrafter(manager.getComponent<Crafter>(crafter));
    // Ownership is written only for a customer other than the crafter; someone crafting for
    // themselves gets no Ownership record here.
    if (order->customer != 0 && order->customer != task.crafter)
        manager.getOrAdd<Ownership>(item).owner = static_cast<int>(order->customer);
    deliver(item, *order, crafter);
}

void OrderCraftingSimulator::deliver(int item, const CraftingOrder& order, int crafter)
{
    const HistoryItemRules& rules = historyItemRules();
    const int customer = static_cast<int>(order.customer);
    // A customer other than the player who has Equipment receives the item directly. In other
    // cases, the player's orders among them, it goes into the crafter's pack if the crafter has
    // Equipment.
    if (customer != playerEntityId && manager.has<Equipment>(customer)) {
        Equipment& equipment = manager.getComponent<Equipment>(customer);
        const int itemType = manager.has<Item>(item) ? manager.getComponent<Item>(item).itemType : 0;
        const int slot = rules.equipSlotForItem(manager, item, itemType, equipment);
        // A negative slot, or one beyond the customer's slots, means the item cannot be worn, so
        // it goes into the pack instead.
        if (slot >= 0 && static_cast<std::size_t>(slot) < equipment.slots.size()) {
            const auto worn = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
            equipment.slots[static_cast<std::size_t>(slot)] = static_cast<std::uint32_t>(item);
            // The new piece replaces the old one for good.
            if (worn != 0 && worn != item && manager.entities.contains(worn))
                manager.destroyEntity(worn);
        } else {
            carry(item, equipment);
        }
        // Weight is recomputed last, after the new piece is in place and the old one destroyed.
        // The component is fetched again instead of relying on the earlier reference surviving
        // destroyEntity.
        rules.recomputeCarriedWeight(manager, manager.getComponent<Equipment>(customer));
    } else if (manager.has<Equipment>(crafter)) {
        carry(item, manager.getComponent<Equipment>(crafter));
        rules.recomputeCarriedWeight(manager, manager.getComponent<Equipment>(crafter));
    }
}

// Into the first free entry of the pack, its light put out; nowhere when the pack is full.
void OrderCraftingSimulator::carry(int item, Equipment& equipment)
{
    if (manager.has<LightSource>(item))
        manager.getComponent<LightSource>(item).lit = false;
    // An entry of 0 marks a free place in the pack.
    const auto free = std::find(equipment.backpack.begin(), equipment.backpack.end(), 0u);
    if (free != equipment.backpack.end())
        *free = static_cast<std::uint32_t>(item);
}
