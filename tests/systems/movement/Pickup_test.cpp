// Taking items off the ground, by action, by queue and by the Pick Up key.

#include <algorithm>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "Kelvane/input/InputManager.h"
#include "MovementTestSupport.h"
#include "systems/input/KeyBindings.h"
#include "components/Bounty.h"
#include "data/history/FactionRegistry.h"
#include "systems/items/Pickup.h"
#include "systems/movement/InputPickup.h"

namespace {

// Checks how Pickup moves items from tiles into backpacks, and how InputPickup fills the queue
// that Pickup serves. A request arrives either as a PickingUp action in an actor's queue or as an
// entity id in the pickUpQueue of its Equipment, and one pickup.update() then serves or refuses
// it. TheftTest builds on this fixture with a region, a settlement and goods that have an owner.
// The map, clock and registries are shared singletons, so cases that reuse a tile either restart
// the world or remove their actor first.
class PickupTest : public MovementWorld
{
  protected:
    void SetUp() override
    {
        MovementWorld::SetUp();
        WorldClock::instance().minute = 100.0f;
    }

    // makePlayer already gives Equipment and creature does not, so getOrAdd covers both without
    // adding a second one to the player.
    int carrier(Kelvane::GridPosition tile, bool isPlayer = false)
    {
        const int entity = isPlayer ? makePlayer(tile) : creature(tile);
        manager.getOrAdd<Equipment>(entity);
        return entity;
    }

    // Records the item in both places that know where it lies: its Position2D and a non-blocking
    // layer on the tile. The weight is per piece, so a count of 10 at 1.0 weighs 10.
    int lying(Kelvane::GridPosition tile, int itemType = 1, float weight = 1.0f, int count = 1)
    {
        const int item = makeItem(itemType, weight);
        if (count > 1)
            give<Stackable>(item).count = count;
        give(item, Position2D(tile, 0));
        place(item, tile, false);
        return item;
    }

    // Backpack entries are unsigned 32-bit ids, so the int entity is cast before the search.
    bool carries(int actor, int item)
    {
        const auto& backpack = equipmentOf(actor).backpack;
        return std::find(backpack.begin(), backpack.end(), static_cast<std::uint32_t>(item)) != backpack.end();
    }

    Pickup pickup{manager};
};

TEST_F(PickupTest, APickUpActionIsServedOnlyWithinReach)
{
    struct Case
    {
        const char* name;
        Kelvane::GridPosition item;
        bool taken;
    };
    // SetUp lays floor on level 0 only, so the tile for the straight-above case gets one here.
    RegionMap::instance().pushLayer(floorLayer(), {5, 5, 1});
    for (const Case& c : {Case{"diagonal neighbour", {6, 6, 0}, true}, Case{"two tiles away", {7, 5, 0}, false},
                          Case{"straight above", {5, 5, 1}, true}}) {
        SCOPED_TRACE(c.name);
        const int actor = carrier({5, 5, 0});
        const int item = lying(c.item);
        // A planned step is left in Moveable so that a refusal can be seen to clear it as well as
        // the queue.
        manager.getComponent<Moveable>(actor).setGrid({9, 9, 0});
        actorOf(actor).actionQueue.emplace_back(ActionType::PickingUp, "Pick up", item);
        // The Rest behind the pick-up tells the two outcomes apart: a served pick-up removes only
        // itself and leaves one action, while one out of reach empties the queue.
        actorOf(actor).actionQueue.emplace_back(ActionType::Resting, "Rest");
        pickup.update(16.0f);
        EXPECT_EQ(carries(actor, item), c.taken);
        if (c.taken) {
            EXPECT_EQ(actorOf(actor).actionQueue.size(), 1u) << "only the pick-up is done";
            EXPECT_FALSE(onTile(item, c.item));
        } else {
            EXPECT_TRUE(actorOf(actor).actionQueue.empty());
            EXPECT_EQ(manager.getComponent<Moveable>(actor).grid(), Kelvane::noPosition);
        }
        // The next case puts its actor on the same {5, 5, 0}, so this one is taken out of both the
        // manager and the map.
        manager.destroyEntity(actor);
        RegionMap::instance().removeEntityEverywhere(actor);
    }
}

// The stack weighs 10 x 1.0 = 10. With 10.0 carried the total is exactly 20 and still fits; with
// 10.5 it is 20.5 and the stack is refused with a message.
TEST_F(PickupTest, AWholeStackMustFitWhatIsLeftToCarry)
{
    // Nothing carried and no strength: twenty units of room.
    for (float carried : {10.0f, 10.5f}) {
        restart();
        const int player = carrier({5, 5, 0}, true);
        const int heavy = makeItem(1, 1.0f);
        carry(player, heavy, 5);
        // The weight changes after carry(), so the carried total is recomputed before the pick-up
        // is judged against it.
        manager.getComponent<Weight>(heavy).weight = carried;
        ItemHelper::recomputeCarriedWeight(manager, equipmentOf(player));
        const int stack = lying({5, 5, 0}, 1, 1.0f, 10);
        equipmentOf(player).pickUpQueue.push_back(static_cast<std::uint32_t>(stack));
        pickup.update(16.0f);
        EXPECT_EQ(carries(player, stack), carried == 10.0f) << carried;
        if (carried != 10.0f) {
            EXPECT_NE(lastMessage().find("too heavy"), std::string::npos) << lastMessage();
        }
    }
}

// Both actors stand next to {5, 6, 0} and queue the same id before a single update, so the one
// served second meets an item already taken. Comparing the two flags for inequality demands
// exactly one holder: it also fails when neither has it.
TEST_F(PickupTest, AnItemAnotherActorTookIsNotTakenAgain)
{
    const int first = carrier({5, 5, 0});
    const int second = carrier({6, 5, 0});
    const int item = lying({5, 6, 0});
    for (int actor : {first, second})
        equipmentOf(actor).pickUpQueue.push_back(static_cast<std::uint32_t>(item));
    pickup.update(16.0f);
    EXPECT_NE(carries(first, item), carries(second, item)) << "one backpack holds it, never both";
}

TEST_F(PickupTest, ACreaturePickingUpAtAPlaceLeavesTheCorpse)
{
    const int actor = carrier({5, 5, 0});
    const int corpse = lying({6, 5, 0}, 18);
    const int a = lying({6, 5, 0}, 2);
    const int b = lying({6, 5, 0}, 3);
    // Entity 0 with a tile asks for what lies there instead of one chosen item. A single update
    // takes both goods, while the item of type 18 stays on the ground.
    actorOf(actor).actionQueue.emplace_back(ActionType::PickingUp, "Pick up", 0, Kelvane::GridPosition{6, 5, 0});
    pickup.update(16.0f);
    EXPECT_TRUE(carries(actor, a));
    EXPECT_TRUE(carries(actor, b));
    EXPECT_FALSE(carries(actor, corpse));
    EXPECT_TRUE(onTile(corpse, {6, 5, 0}));
}

TEST_F(PickupTest, TheKeyQueuesTheItemsUnderThePlayerThatItCanCarry)
{
    KeyBindings keys("no_keymap_here.json");
    Kelvane::InputManager input;
    // The manager borrows a pointer to this local. It belongs to the fixture and outlives the test
    // body, so the pointer is set back to null at the end.
    manager.inputManager = &input;
    InputPickup key{manager};
    key.bindings = &keys;
    const int player = carrier({5, 5, 0}, true);
    const int light = lying({5, 5, 0}, 1, 1.0f, 5);
    // Light one by one, too heavy as a stack.
    const int stack = lying({5, 5, 0}, 1, 1.0f, 30);
    const int elsewhere = lying({6, 5, 0});

    // The key is pressed once and not released, so the two input() calls differ only in the state:
    // 6 must queue nothing, 0 must queue.
    manager.getComponent<Player>(player).state = 6;
    input.pressKey('p');
    key.input();
    EXPECT_TRUE(equipmentOf(player).pickUpQueue.empty()) << "only in normal play";

    manager.getComponent<Player>(player).state = 0;
    key.input();
    // Comparing the whole queue also shows that the stack of 30, over the room of 20, and the item
    // one tile east were left out.
    EXPECT_EQ(equipmentOf(player).pickUpQueue, (ItemQueue{static_cast<std::uint32_t>(light)}));
    EXPECT_NE(lastMessage().find("too heavy"), std::string::npos);
    (void)stack;
    (void)elsewhere;
    manager.inputManager = nullptr;
}

} // namespace

namespace {

// Picking up what belongs to somebody else inside a settlement.
class TheftTest : public PickupTest
{
  protected:
    // The single region becomes the current one and its settlementId is left alone, so a case
    // plays in the wild until settleHere() is called. restart() reaches this override through the
    // virtual call, so each case gets it anew.
    void SetUp() override
    {
        PickupTest::SetUp();
        savedBounties = CharacterDatabase::instance().crimeBounties;
        CharacterDatabase::instance().crimeBounties = {{7, 30}};
        addRace("elf");
        RegionMap::instance().worldRegions.regions.resize(1);
        RegionMap::instance().worldRegions.size = 1;
        RegionMap::instance().regionIndex = 0;
    }

    void TearDown() override
    {
        RegionMap::instance().worldRegions.clear();
        RegionMap::instance().regionIndex = -1;
        {
            // The braces release the write lock before the remaining teardown runs.
            WorldWriteLock lock(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        CharacterDatabase::instance().crimeBounties = savedBounties;
        PickupTest::TearDown();
    }

    void settleHere()
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        const int id = FactionRegistry::instance().createSettlement("Town", 0, 0, "elf").id;
        RegionMap::instance().worldRegions.getRegion(0).settlementId = id;
    }

    // A stack of arrows the shopkeeper owns, lying at the player's feet.
    int ownedArrows(int owner)
    {
        const int item = lying({5, 5, 0}, 15, 0.1f, 5);
        manager.getComponent<Name>(item).definitionId = "t_arrow";
        give<Ownership>(item).owner = owner;
        return item;
    }

    // Counts entries, not their worth. An entity without the component counts as zero.
    std::size_t bountiesOf(int entity)
    {
        return manager.has<Bounty>(entity) ? manager.getComponent<Bounty>(entity).entries.size() : 0u;
    }

    // restart() tears down before it sets up, so the table is put back before it is saved again
    // and this never holds the test's own bounties.
    std::map<int, int> savedBounties;
};

TEST_F(TheftTest, TakingSomebodyElsesThingsInASettlementIsACrimeEvenWhenTheyJoinAStack)
{
    struct Case
    {
        const char* name;
        bool settlement;
        bool ownStackHeld;
        std::size_t bounties;
    };
    for (const Case& c : {Case{"in a settlement", true, false, 1u}, Case{"joining a held stack", true, true, 1u},
                          Case{"in the wild", false, false, 0u}}) {
        SCOPED_TRACE(c.name);
        restart();
        const int player = carrier({5, 5, 0}, true);
        const int keeper = creature({9, 9, 0});
        if (c.settlement)
            settleHere();
        // Three arrows with the same item type and definitionId as the owned five, so that the
        // five can join them. The crime must be recorded in that case too.
        if (c.ownStackHeld) {
            const int held = makeItem(15, 0.1f);
            manager.getComponent<Name>(held).definitionId = "t_arrow";
            give<Stackable>(held).count = 3;
            carry(player, held, 0);
        }
        const int item = ownedArrows(keeper);
        equipmentOf(player).pickUpQueue.push_back(static_cast<std::uint32_t>(item));
        pickup.update(16.0f);
        EXPECT_EQ(bountiesOf(player), c.bounties);
        if (c.bounties > 0) {
            EXPECT_NE(lastMessage().find("not yours"), std::string::npos) << lastMessage();
        }
    }
}

} // namespace
