// The Drop and Equip systems.

#include <gtest/gtest.h>

#include "ItemsTestSupport.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/AbilityUser.h"
#include "components/LightSource.h"
#include "components/Usable.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/manager/SystemOrder.h"
#include "systems/items/Drop.h"
#include "systems/items/Equip.h"
#include "systems/items/NeedsAndWear.h"

namespace {

// Runs the Drop and Equip systems in a small world and checks where items end up: in a slot, in a
// backpack entry, on a tile or gone. The tests write items straight into slots and backpack, leave
// a request in the actor's Equipment or action queue, and call update by hand. Both systems work
// on the same Equipment: an item that Equip finds no room for reaches the ground when Drop runs
// after it.
class ItemSystems : public ItemWorld
{
  protected:
    void SetUp() override
    {
        // The base comes first: spawning needs its registry, and the player field is then set to
        // an actor with Equipment on tile {3, 3, 0}. The entity services read that field when
        // asked, so they follow the change.
        ItemWorld::SetUp();
        player = spawnActor();
    }

    // Stacks built here share type and definition id, so the ingredients are what can keep two of
    // them from merging.
    int arrows(int count, std::map<std::string, int> ingredients)
    {
        const int item = makeItem(15, 0.1f);
        manager.getComponent<Name>(item).definitionId = "t_arrow";
        give<Stackable>(item).count = count;
        give<Craftable>(item).ingredients = std::move(ingredients);
        return item;
    }

    // Asks for the item as an inventory screen does and runs the system once.
    void equipFromScreen(int actor, int item, int slot = -1)
    {
        equipmentOf(actor).equipQueue.push_back(static_cast<std::uint32_t>(item));
        // With -1 the system picks the slot itself; another value asks for that slot.
        equipmentOf(actor).equipTargetSlot = slot;
        equip.update(16.0f);
    }

    int freeEntries(int actor)
    {
        // An entry of 0 is free. The tests expect 42 free entries once everything carried has been
        // dropped.
        const auto& backpack = equipmentOf(actor).backpack;
        return static_cast<int>(std::count(backpack.begin(), backpack.end(), 0u));
    }

    bool inBackpack(int actor, int item)
    {
        const auto& backpack = equipmentOf(actor).backpack;
        return std::find(backpack.begin(), backpack.end(), static_cast<std::uint32_t>(item)) != backpack.end();
    }

    Drop drop{manager};
    Equip equip{manager};
};

TEST_F(ItemSystems, BothAreInstalledUnderTheirNames)
{
    SystemFactoryTable table;
    installItemSystems(table);
    for (const char* name : {"Drop", "Equip"}) {
        ASSERT_NE(table.find(name), nullptr) << name;
        EXPECT_NE(systemOrderIndex(name), -1) << name;
    }
    // In a pass that follows this order, a drop that Equip asks for waits for the next pass.
    EXPECT_LT(systemOrderIndex("Drop"), systemOrderIndex("Equip"));
}

TEST_F(ItemSystems, DroppedStacksJoinALikeStackOnTheTile)
{
    const int onGround = arrows(7, {{"t_iron", 1}});
    give(onGround, Position2D({3, 3, 0}, 0));
    RegionMap::instance().pushLayer(makeTileEntry(manager, onGround), {3, 3, 0});
    const int same = arrows(5, {{"t_iron", 1}});
    const int other = arrows(2, {{"t_iron", 2}});
    carry(player, same, 0);
    carry(player, other, 1);
    // Both go in one update: 5 joins 7 to make 12 and the joined entity is destroyed, while the 2
    // with another amount of iron keep their entity and get a tile layer.
    equipmentOf(player).dropQueue = {static_cast<std::uint32_t>(same), static_cast<std::uint32_t>(other)};
    drop.update(16.0f);
    EXPECT_EQ(manager.getComponent<Stackable>(onGround).count, 12);
    EXPECT_FALSE(manager.entities.find(same));
    EXPECT_TRUE(onTile(other, {3, 3, 0})) << "different ingredients lie on their own";
    EXPECT_EQ(manager.getComponent<Position2D>(other).grid(), (Kelvane::GridPosition{3, 3, 0}));
    EXPECT_EQ(freeEntries(player), 42);
    EXPECT_TRUE(equipmentOf(player).dropQueue.empty());
}

// What the player drops, by the drop key or any other way, is said, and lies at its feet; another
// actor's drop stays out of the log.
TEST_F(ItemSystems, ThePlayersDropIsSaidAndLiesAtItsFeet)
{
    const int other = spawnActor({6, 6, 0});
    for (const int actor : {player, other}) {
        SCOPED_TRACE(actor == player ? "the player" : "another actor");
        MessageLog::instance().lines.clear();
        const int stack = arrows(5, {});
        carry(actor, stack, 0);
        const std::string said =
            Kelvane::safeFormat(messageText(758), "Tester", "5x " + ItemHelper::itemDisplayName(manager, stack));
        equipmentOf(actor).dropQueue = {static_cast<std::uint32_t>(stack)};
        drop.update(16.0f);
        EXPECT_TRUE(onTile(stack, manager.getComponent<Position2D>(actor).grid()));
        EXPECT_EQ(freeEntries(actor), 42);
        EXPECT_EQ(lastMessage(), actor == player ? said : std::string());
    }
}

TEST_F(ItemSystems, DropTakesOnlyWhatTheActorHoldsAndEachItemOnce)
{
    const int actor = spawnActor();
    const int sword = makeItem(13);
    wear(actor, sword, 8);
    const int spare = makeItem(13);
    wear(actor, spare, 21);
    const int stranger = spawnDefined("t_helm", {9, 9, 0});
    const int stack = arrows(4, {});
    carry(actor, stack, 3);
    // Five requests: a worn weapon, an item the actor does not hold, one stack twice, and the
    // weapon in slot 21. On its second turn the stack already lies on the tile, where it could
    // pass for a like stack to join.
    equipmentOf(actor).dropQueue = {static_cast<std::uint32_t>(sword), static_cast<std::uint32_t>(stranger),
                                    static_cast<std::uint32_t>(stack), static_cast<std::uint32_t>(stack),
                                    static_cast<std::uint32_t>(spare)};
    drop.update(16.0f);
    EXPECT_EQ(equipmentOf(actor).slots[8], 0u);
    EXPECT_EQ(equipmentOf(actor).slots[21], 0u) << "the second weapon set keeps no dropped item";
    EXPECT_TRUE(onTile(sword, {3, 3, 0}));
    EXPECT_TRUE(onTile(stranger, {9, 9, 0}));
    EXPECT_FALSE(onTile(stranger, {3, 3, 0})) << "someone else's item stays where it is";
    int stackLayers = 0;
    for (const TileLayer& layer : RegionMap::instance().tileAt({3, 3, 0}))
        stackLayers += layer.entityId == stack;
    EXPECT_EQ(stackLayers, 1);
    EXPECT_EQ(manager.getComponent<Stackable>(stack).count, 4) << "never merged into itself";
}

TEST_F(ItemSystems, DroppingAnAbilityItemTakesTheAbilityAndTheActions)
{
    const int actor = spawnActor();
    const int wand = makeItem(20);
    give(wand, Usable("zap", "", ""));
    carry(actor, wand, 0);
    // The ability is granted by hand because carry only writes the backpack entry.
    ItemHelper::grantItemAbility(manager, actor, wand);
    manager.getComponent<Actor>(actor).actionQueue.emplace_back(7, "Move");
    equipmentOf(actor).dropQueue = {static_cast<std::uint32_t>(wand)};
    drop.update(16.0f);
    EXPECT_TRUE(manager.getComponent<AbilityUser>(actor).abilities.empty());
    EXPECT_TRUE(manager.getComponent<Actor>(actor).actionQueue.empty());
}

TEST_F(ItemSystems, TwoHandersNeedRoomForWhatTheHandsHold)
{
    // One entry makes the room easy to count. The greatsword would free its own entry, but weapon
    // and shield need two, so the request is refused and everything stays in place.
    equipmentOf(player).backpack.assign(1, 0);
    wear(player, makeItem(13), 8);
    wear(player, makeItem(14), 7);
    const int greatsword = makeItem(13, 4.0f, 2);
    carry(player, greatsword, 0);
    equipFromScreen(player, greatsword);
    EXPECT_EQ(equipmentOf(player).backpack[0], static_cast<std::uint32_t>(greatsword));
    EXPECT_EQ(lastMessage(), messageText(3));
    EXPECT_TRUE(equipmentOf(player).equipQueue.empty());
    EXPECT_EQ(equipmentOf(player).equipTargetSlot, -1);

    const int shield = static_cast<int>(equipmentOf(player).slots[7]);
    // Emptied directly, not through the system: now only the old weapon needs a place, and the
    // entry the greatsword gives up is enough.
    equipmentOf(player).slots[7] = 0;
    equipFromScreen(player, greatsword);
    EXPECT_EQ(equipmentOf(player).slots[8], static_cast<std::uint32_t>(greatsword));
    EXPECT_NE(equipmentOf(player).backpack[0], 0u) << "the old weapon took the sword's entry";
    EXPECT_NE(shield, 0);
}

TEST_F(ItemSystems, AShieldPushesATwoHanderIntoTheBackpack)
{
    const int greatsword = makeItem(13, 4.0f, 2);
    const int dagger = makeItem(13);
    wear(player, greatsword, 8);
    wear(player, dagger, 7);
    const int shield = makeItem(14);
    carry(player, shield, 0);
    // Both hand slots are full. The shield takes slot 7, the dagger there moves over to slot 8,
    // and the two-hander leaves the hands altogether.
    equipFromScreen(player, shield);
    EXPECT_EQ(equipmentOf(player).slots[7], static_cast<std::uint32_t>(shield));
    EXPECT_EQ(equipmentOf(player).slots[8], static_cast<std::uint32_t>(dagger));
    EXPECT_TRUE(inBackpack(player, greatsword));
}

TEST_F(ItemSystems, OneHandersExchangePlacesWithTheBackpack)
{
    const int held = makeItem(13);
    const int other = makeItem(13);
    wear(player, held, 8);
    carry(player, other, 5);
    equipFromScreen(player, other, 8);
    EXPECT_EQ(equipmentOf(player).slots[8], static_cast<std::uint32_t>(other));
    // Entry 5 is the one the new weapon left; the first free entry would have been 0.
    EXPECT_EQ(equipmentOf(player).backpack[5], static_cast<std::uint32_t>(held));
}

TEST_F(ItemSystems, ArrowsJoinTheWornStack)
{
    const int worn = arrows(20, {{"t_iron", 1}});
    wear(player, worn, 4);
    const int more = arrows(10, {{"t_iron", 1}});
    carry(player, more, 2);
    // Slot 4 already holds a like stack, so the 10 are added to its 20 instead of changing places
    // with it, and entry 2 is emptied.
    equipFromScreen(player, more);
    EXPECT_EQ(manager.getComponent<Stackable>(worn).count, 30);
    EXPECT_EQ(equipmentOf(player).backpack[2], 0u);
    EXPECT_TRUE(equipmentOf(player).equipQueue.empty());
}

TEST_F(ItemSystems, RequestsTheSlotRulesRefuse)
{
    const int npc = spawnActor();
    manager.getComponent<Name>(npc).definitionId = "t_guard";
    EntityTemplates::instance().setDisabledSlots("t_guard", {0});
    struct Case
    {
        const char* what;
        int actor;
        int itemType;
        int durability;
        int slot;
        bool equipped;
    };
    // Slot 15 in the fourth case does not suit type 1, which goes to slot 0. The request is not
    // moved to the fitting slot; the item stays in the backpack.
    const std::vector<Case> cases{
        {"a disabled slot refuses a non-player", npc, 1, 5, -1, false},
        {"the player is never refused for disabled slots", player, 1, 5, -1, true},
        {"a broken item is never equipped", player, 2, 0, -1, false},
        {"a screen's slot must suit the item", player, 1, 5, 15, false},
        {"an item without a slot", player, 16, 5, -1, false},
    };
    for (const Case& c : cases) {
        // The player serves several rounds; setting the time anew keeps what an earlier round
        // added out of the next.
        manager.getComponent<Actor>(c.actor).time = -10.0f;
        const int item = makeItem(c.itemType);
        give<Durability>(item).current = c.durability;
        carry(c.actor, item, 0);
        equipFromScreen(c.actor, item, c.slot);
        EXPECT_EQ(inBackpack(c.actor, item), !c.equipped) << c.what;
        EXPECT_TRUE(equipmentOf(c.actor).equipQueue.empty()) << c.what;
        EXPECT_EQ(equipmentOf(c.actor).equipTargetSlot, -1) << c.what;
        // Slots and entry 0 must be empty again, or the next item would meet the last one there.
        equipmentOf(c.actor).slots.fill(0);
        equipmentOf(c.actor).backpack.assign(42, 0);
    }
    // The templates are shared by the whole process, so the entry is taken back before later tests
    // can meet it.
    EntityTemplates::instance().setDisabledSlots("t_guard", {});
}

TEST_F(ItemSystems, EquipAndUnequipActionsAndLights)
{
    const int lantern = makeItem(3);
    give(lantern, LightSource());
    // Dark at first, so the light checked below comes from equipping it.
    manager.getComponent<LightSource>(lantern).lit = false;
    carry(player, lantern, 1);
    auto& queue = manager.getComponent<Actor>(player).actionQueue;
    queue.emplace_back(11, "Wield", lantern);
    equip.update(16.0f);
    EXPECT_EQ(equipmentOf(player).slots[2], static_cast<std::uint32_t>(lantern));
    EXPECT_TRUE(manager.getComponent<LightSource>(lantern).lit);
    EXPECT_FLOAT_EQ(manager.getComponent<Actor>(player).time, 0.3f);

    queue.emplace_back(12, "Unwield", lantern);
    equip.update(16.0f);
    EXPECT_TRUE(inBackpack(player, lantern));
    EXPECT_EQ(equipmentOf(player).slots[2], 0u);
    EXPECT_FALSE(manager.getComponent<LightSource>(lantern).lit);
    EXPECT_TRUE(queue.empty());
}

TEST_F(ItemSystems, UnequippingWithAFullBackpackDropsTheItem)
{
    const int helmet = makeItem(1);
    wear(player, helmet, 0);
    equipmentOf(player).backpack.assign(1, static_cast<std::uint32_t>(makeItem(2)));
    // 0 is a real slot here; -1 means that no slot is to be emptied.
    equipmentOf(player).unequipSlotIndex = 0;
    equip.update(16.0f);
    EXPECT_EQ(lastMessage(), messageText(3));
    // Equip passes the item on and Drop lays it on the tile, so Drop has to run second.
    drop.update(16.0f);
    EXPECT_EQ(equipmentOf(player).slots[0], 0u);
    EXPECT_TRUE(onTile(helmet, {3, 3, 0}));
}

TEST_F(ItemSystems, ABrokenSwordsReplacementStaysInTheHand)
{
    for (bool twoHanded : {false, true}) {
        const int wielder = twoHanded ? spawnActor() : player;
        const int sword = makeItem(13, 2.0f, twoHanded ? 2 : 1);
        manager.getComponent<Name>(sword).name = "Sword";
        give<Durability>(sword).current = 1;
        wear(wielder, sword, 8);
        const int spare = makeItem(13, 2.0f, twoHanded ? 2 : 1);
        manager.getComponent<Name>(spare).name = "Sword";
        give<Durability>(spare).current = 9;
        carry(wielder, spare, 10);
        manager.getComponent<Actor>(wielder).time = -10.0f;

        // Breaking the sword leaves two requests at once: empty slot 8, and equip the spare of the
        // same name into slot 8.
        reduceSlotDurability(manager, wielder, equipmentOf(wielder), 8, 1);
        equip.update(16.0f);
        // An unequip request that outlived the swap would show in this second update: it would
        // find the spare in slot 8 and take it out. The Drop after it would lay down anything
        // wrongly queued for the ground.
        equip.update(16.0f);
        drop.update(16.0f);
        EXPECT_EQ(equipmentOf(wielder).slots[8], static_cast<std::uint32_t>(spare)) << twoHanded;
        EXPECT_TRUE(inBackpack(wielder, sword)) << twoHanded;
        EXPECT_EQ(equipmentOf(wielder).unequipSlotIndex, -1) << twoHanded;
    }
}

} // namespace
