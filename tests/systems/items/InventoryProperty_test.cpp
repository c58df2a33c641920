// Seeded runs of puts, drops, equips, unequips, weapon-set swaps, splits and wear: every item stays in
// exactly one place, no place names a destroyed item, and the carried weight is always a fresh sum.

#include <map>
#include <random>

#include <gtest/gtest.h>

#include "ItemsTestSupport.h"
#include "systems/items/Drop.h"
#include "systems/items/Equip.h"
#include "systems/items/NeedsAndWear.h"

namespace {

// Plays thousands of random inventory operations through the real item code and checks the whole
// world after each one. The test seeds the generator, scatters items on the map, then alternates
// step, which performs one operation, with expectEachItemInOnePlace, which recounts the map and
// every actor's equipment. All random choices go through pick and so through one shared generator,
// which is why a seed repeats the same choices. Items and actors live on from round to round and
// from seed to seed, so later operations work on whatever the earlier ones left.
class InventoryProperty : public ItemWorld
{
  protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        player = spawnActor({4, 4, 0});
        actors = {player, spawnActor({8, 8, 0}), spawnActor({2, 12, 1})};
        give(player, attributes(10, 10, 10, 10, 10));
    }

    // Gives 0 to below - 1, and below must be positive because it is the divisor. A plain
    // remainder of mt19937 gives the same choices with every standard library, which
    // std::uniform_int_distribution does not promise.
    int pick(int below) { return static_cast<int>(random() % static_cast<std::uint32_t>(below)); }

    // The list must not be empty, since pick would divide by zero; callers test for that first.
    template <class T> T pickFrom(const std::vector<T>& list) { return list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))]; }

    Kelvane::GridPosition randomTile()
    {
        return {pick(kLevelSide), pick(kLevelSide), pick(2)};
    }

    void placeOnMap(int item)
    {
        const Kelvane::GridPosition tile = randomTile();
        // The position component and the map layer must name the same tile, so both are set from
        // the one roll.
        manager.getOrAdd<Position2D>(item) = Position2D(tile, 0);
        RegionMap::instance().pushLayer(makeTileEntry(manager, item), tile);
    }

    void scatterItems()
    {
        for (int i = 0; i < 12; ++i) {
            const int kinds[] = {1, 12, 13, 13, 14, 2};
            const int type = kinds[i % 6];
            // Index 3 of the kinds comes round at i = 3 and i = 9, so one of the two 13s in each
            // pass is made with 2 as its last argument and the other with 1.
            const int item = makeItem(type, 1.5f, i == 3 || i == 9 ? 2 : 1);
            // Starts at 1, 2 or 3, low enough for the wear operations, which take 1 at a time, to
            // use items up during a run.
            give<Durability>(item).current = 1 + i % 3;
            manager.getComponent<Name>(item).name = i % 2 ? "Sword" : "Thing";
            placeOnMap(item);
        }
        // Six stacks of 3 to 8 arrows and six of 2 to 7 stones share their definitions, so picking
        // them up also exercises merging.
        for (int i = 0; i < 6; ++i) {
            const int arrowsItem = makeItem(15, 0.1f);
            manager.getComponent<Name>(arrowsItem).definitionId = "t_arrow";
            give<Stackable>(arrowsItem).count = 3 + i;
            placeOnMap(arrowsItem);
            const int stones = spawnDefined("t_stone", randomTile());
            manager.getComponent<Stackable>(stones).count = 2 + i;
        }
    }

    std::vector<int> itemsOnMap() const
    {
        std::vector<int> items;
        // Covers the same two levels that randomTile uses. Nothing is filtered for duplicates: an
        // item lying on two tiles is returned twice, which is what lets the count expose it.
        for (int z = 0; z < 2; ++z)
            for (int x = 0; x < kLevelSide; ++x)
                for (int y = 0; y < kLevelSide; ++y)
                    for (const TileLayer& layer : RegionMap::instance().tileAt({x, y, z}))
                        if (layer.entityId != 0 && !std::count(actors.begin(), actors.end(), layer.entityId))
                            items.push_back(layer.entityId);
        return items;
    }

    // An id of 0 is an empty place. An item that sits both in a slot and in the backpack is
    // returned twice, on purpose for the count.
    std::vector<int> heldBy(int actor, bool slots, bool backpack)
    {
        std::vector<int> items;
        const Equipment& equipment = equipmentOf(actor);
        if (slots)
            for (std::uint32_t id : equipment.slots)
                if (id != 0)
                    items.push_back(static_cast<int>(id));
        if (backpack)
            for (std::uint32_t id : equipment.backpack)
                if (id != 0)
                    items.push_back(static_cast<int>(id));
        return items;
    }

    void takeUp(int actor, int item)
    {
        // The result is ignored because both outcomes are legal: a full backpack leaves the item
        // on the map, and a merged stack is destroyed.
        ItemHelper::putInContainer(manager, item, equipmentOf(actor), true, true);
        ItemHelper::refreshInventoryState(manager, actor);
    }

    void step(int operation)
    {
        const int actor = pickFrom(actors);
        // Every actor's time is set back before each operation, so time spent in one round cannot
        // pile up over thousands of them.
        for (int a : actors)
            manager.getComponent<Actor>(a).time = -1000.0f;
        // These three lists are copies taken before the operation, so changes it makes to the
        // backpack or the map do not disturb the choice.
        const std::vector<int> held = heldBy(actor, true, true);
        const std::vector<int> carried = heldBy(actor, false, true);
        const std::vector<int> lying = itemsOnMap();
        switch (operation) {
        case 0:
            if (!lying.empty())
                takeUp(actor, pickFrom(lying));
            break;
        case 1: {
            // Now and then someone else's item or the same item twice: neither may be dropped again.
            Equipment& equipment = equipmentOf(actor);
            if (!held.empty())
                equipment.dropQueue.push_back(static_cast<std::uint32_t>(pickFrom(held)));
            if (!held.empty() && pick(3) == 0)
                equipment.dropQueue.push_back(equipment.dropQueue.back());
            if (!lying.empty() && pick(3) == 0)
                equipment.dropQueue.push_back(static_cast<std::uint32_t>(pickFrom(lying)));
            drop.update(16.0f);
            break;
        }
        case 2:
            if (!carried.empty()) {
                equipmentOf(actor).equipQueue.push_back(static_cast<std::uint32_t>(pickFrom(carried)));
                // One time in four a slot from 0 to 19 is named whether or not it suits the item;
                // otherwise the target is -1.
                equipmentOf(actor).equipTargetSlot = pick(4) == 0 ? pick(20) : -1;
                equip.update(16.0f);
            }
            break;
        case 3:
            equipmentOf(actor).unequipSlotIndex = pick(20);
            equip.update(16.0f);
            // Drop runs after Equip so that anything Equip puts on a drop queue is worked off
            // before the places are counted.
            drop.update(16.0f);
            break;
        case 4:
            ItemHelper::swapWeaponSets(manager, actor, equipmentOf(actor));
            break;
        case 5: {
            std::vector<int> stacks;
            for (int item : lying)
                if (manager.has<Stackable>(item) && manager.getComponent<Stackable>(item).count > 1)
                    stacks.push_back(item);
            if (stacks.empty())
                break;
            const int stack = pickFrom(stacks);
            Stackable& units = manager.getComponent<Stackable>(stack);
            const float unit = manager.getComponent<Weight>(stack).weight;
            // The split is always made for the player, whichever actor was picked for this step.
            Equipment& equipment = equipmentOf(player);
            // Leaves room for between one unit and the whole stack. With 10 carried, units of 0.5
            // and a count of 4, a pick of 2 gives a capacity of 11.5, room for three units.
            const float capacity = equipment.carriedWeight + unit * static_cast<float>(1 + pick(units.count));
            ItemHelper::splitStackToCarry(manager, stack, units.count, capacity, unit, equipment, units);
            // The split only queues the new part, so the loop picks it up here, taking each id off
            // the queue before it is handled.
            while (!equipmentOf(player).pickUpQueue.empty()) {
                const auto part = static_cast<int>(equipmentOf(player).pickUpQueue.front());
                equipmentOf(player).pickUpQueue.pop_front();
                takeUp(player, part);
            }
            break;
        }
        case 6:
            reduceSlotDurability(manager, actor, equipmentOf(actor), pick(20), 1);
            equip.update(16.0f);
            drop.update(16.0f);
            break;
        default:
            if (!carried.empty())
                reduceCarriedItemDurability(manager, actor, pickFrom(carried), 1);
            break;
        }
    }

    // Every place an item can be, counted per item; a place naming a dead item fails at once.
    void expectEachItemInOnePlace(int seed, int round)
    {
        std::map<int, int> places;
        for (int actor : actors) {
            for (int item : heldBy(actor, true, true)) {
                ASSERT_NE(manager.entities.find(item), nullptr) << "seed " << seed << " round " << round << ": dead " << item;
                ++places[item];
            }
            // The sum is made on a copy. Recomputing in place would repair the stored weight and
            // hide an operation that forgot to update it.
            Equipment fresh = equipmentOf(actor);
            ItemHelper::recomputeCarriedWeight(manager, fresh);
            ASSERT_NEAR(equipmentOf(actor).carriedWeight, fresh.carriedWeight, 1e-3)
                << "seed " << seed << " round " << round << " actor " << actor;
        }
        for (int item : itemsOnMap()) {
            ASSERT_NE(manager.entities.find(item), nullptr) << "seed " << seed << " round " << round << ": dead " << item;
            ++places[item];
        }
        for (const auto& [item, count] : places)
            ASSERT_EQ(count, 1) << "seed " << seed << " round " << round << ": item " << item;
    }

    std::vector<int> actors;
    std::mt19937 random;
    Drop drop{manager};
    Equip equip{manager};
};

TEST_F(InventoryProperty, EveryItemStaysInExactlyOnePlace)
{
    for (int seed : {11, 23, 37, 41}) {
        random.seed(static_cast<std::mt19937::result_type>(seed));
        scatterItems();
        for (int round = 0; round < 2500; ++round) {
            step(pick(8));
            expectEachItemInOnePlace(seed, round);
            // A failed ASSERT only leaves the helper it stands in, so the test has to stop itself
            // here.
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
