/*
 * Works through the items that holders have used up and takes them out of the game one unit at a
 * time. update drains each holder's queue in order, and destroyUsedUp decides whether a stack just
 * shrinks or the entity goes, with forgetCarriedItem clearing the references to it first.
 */
#include "systems/crafting/DestroyItem.h"

#include <algorithm>

#include "Kelvane/ecs/BlockListSearch.h"
#include "components/Equipment.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/items/ItemHelper.h"

// Entries are set to 0, which means empty, instead of being erased, so the other items keep their
// indexes.
void forgetCarriedItem(Equipment& equipment, int item)
{
    const auto id = static_cast<std::uint32_t>(item);
    std::replace(equipment.backpack.begin(), equipment.backpack.end(), id, 0u);
    std::replace(equipment.slots.begin(), equipment.slots.end(), id, 0u);
}

int DestroyItem::update(float)
{
    // Something used up is rare: one look over the equipment lists before a walk that looks each
    // holder up.
    const auto& equipment = manager->getStorage<Equipment>().components;
    if (!Kelvane::anyEntry(equipment, [](const Equipment& e) { return !e.usedUpItems.empty(); }))
        return 1;
    for (int holder : manager->view<Equipment, Position2D>()) {
        while (true) {
            // Fetched anew each round, because destroyUsedUp destroys entities and may disturb the
            // component storage.
            ItemQueue& queue = manager->getComponent<Equipment>(holder).usedUpItems;
            if (queue.empty())
                break;
            const auto item = static_cast<int>(queue.front());
            queue.pop_front();
            if (item != 0)
                destroyUsedUp(holder, item);
        }
    }
    return 1;
}

void DestroyItem::destroyUsedUp(int holder, int item)
{
    bool goes = true;
    if (manager->has<Stackable>(item)) {
        Stackable& stack = manager->getComponent<Stackable>(item);
        // A count of 3 becomes 2 and the item stays; a count of 1 becomes 0 and it goes.
        if (stack.count > 0)
            goes = stack.count-- == 1;
    }
    if (goes) {
        // The ability and inventory helpers need the item, so they run before destroyEntity.
        ItemHelper::removeTemporaryAbility(*manager, holder, item);
        ItemHelper::refreshInventoryState(*manager, holder);
        forgetCarriedItem(manager->getComponent<Equipment>(holder), item);
        RegionMap& map = RegionMap::instance();
        const Kelvane::GridPosition at =
            manager->has<Position2D>(item) ? manager->getComponent<Position2D>(item).grid() : Kelvane::noPosition;
        if (at == Kelvane::noPosition)
            map.forgetEntityOnLevel(item, manager->getComponent<Position2D>(holder).grid());
        else
            map.removeEntityAt(item, at);
        manager->destroyEntity(item);
    }
    // A stack that merely shrank changes the weight too.
    ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(holder));
}
