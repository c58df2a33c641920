/*
 * On a press of the pick-up key, collects the items lying on the player's tile and appends those
 * light enough to the pickUpQueue in Equipment. Nothing leaves the map here; the queue is the only
 * result, apart from a message for each item that is too heavy.
 */
#include "systems/movement/InputPickup.h"

#include <algorithm>
#include <vector>

#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Weight.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr GameplayKey kPickUpKey = 33;
constexpr int kTooHeavyToQueueMessage = 27;
} // namespace

void InputPickup::input()
{
    const int player = MovementRules::player();
    if (player == 0 || !manager->has<Player>(player) ||
        manager->getComponent<Player>(player).state != PlayerState::Normal || manager->inputManager == nullptr ||
        !manager->has<Equipment>(player) || !manager->has<Position2D>(player) ||
        !(bindings ? *bindings : KeyBindings::instance()).isPressed(kPickUpKey, *manager->inputManager))
        return;
    std::vector<int> items;
    for (const TileLayer& layer : RegionMap::instance().tileAt(manager->getComponent<Position2D>(player).grid())) {
        // Entity 0 marks a layer without an entity, and the player's own layer lies in the same
        // stack.
        if (layer.entityId != 0 && layer.entityId != player && manager->has<Item>(layer.entityId))
            items.push_back(layer.entityId);
    }
    const float capacity = ItemHelper::carryCapacity(*manager, player, getCarryAttribute(*manager, player));
    for (int item : items) {
        Equipment& equipment = manager->getComponent<Equipment>(player);
        // An item without a Weight counts as weightless, so it passes unless the player is already
        // over capacity.
        const float weight = manager->has<Weight>(item) ? manager->getComponent<Weight>(item).weight *
                                                              static_cast<float>(ItemHelper::stackCountOf(*manager, item))
                                                        : 0.0f;
        // Exactly full is still allowed: with capacity 50 and 40 carried, four pieces of 2.5 fit
        // (50), while five (52.5) bring the message.
        if (capacity >= equipment.carriedWeight + weight) {
            const auto id = static_cast<std::uint32_t>(item);
            // Pressing the key again before the queue is worked off must not list an item twice.
            if (std::find(equipment.pickUpQueue.begin(), equipment.pickUpQueue.end(), id) == equipment.pickUpQueue.end())
                equipment.pickUpQueue.push_back(id);
        } else {
            ItemHelper::postMessage(kTooHeavyToQueueMessage, ItemHelper::itemDisplayName(*manager, item));
        }
    }
}
