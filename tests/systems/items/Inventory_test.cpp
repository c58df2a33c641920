// Carrying: capacity, weight, the backpack and its stacks, splits, granted abilities, the weapon sets.

#include <gtest/gtest.h>

#include "ItemsTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/text/Markup.h"
#include "components/AbilityUser.h"
#include "components/Container.h"
#include "components/Member.h"
#include "components/Ownership.h"
#include "components/Usable.h"

namespace {

// Exercises the inventory helpers on small hand-built situations, one rule to a test. A test
// spawns an actor, fills its slots or backpack directly through the fixture, calls one helper and
// then reads the equipment, the map and the last message. Much of the work is split in two: the
// helpers put ids on the pick-up or drop queue and leave the rest to a later step, so several
// tests check a queue and not the final place of the item.
class Inventory : public ItemWorld
{
  protected:
    // Builds a stack that is not put on the map. The Craftable component is added only when there
    // are ingredients, so a stack without them has none at all.
    int stackOf(const std::string& definition, int count, std::map<std::string, int> ingredients = {})
    {
        const int item = makeItem(ItemHelper::kResourceType + 4);
        manager.getComponent<Name>(item).definitionId = definition;
        give<Stackable>(item).count = count;
        if (!ingredients.empty())
            give<Craftable>(item).ingredients = std::move(ingredients);
        return item;
    }

    // Counts entries and does not just look for one, so that an item listed twice shows up as 2.
    int occupiedEntries(int actor, int item)
    {
        const auto& backpack = equipmentOf(actor).backpack;
        return static_cast<int>(std::count(backpack.begin(), backpack.end(), static_cast<std::uint32_t>(item)));
    }
};

TEST_F(Inventory, CarryCapacityFromTheAttributeTheBagAndThePassive)
{
    const int actor = spawnActor();
    EXPECT_FLOAT_EQ(ItemHelper::carryCapacity(manager, actor, 5), 20.0f);
    // 28 is twice 14, while the 5 above gives 20 and not 10, so a low attribute does not pull the
    // capacity down to its double.
    EXPECT_FLOAT_EQ(ItemHelper::carryCapacity(manager, actor, 14), 28.0f);
    const int bag = makeItem(ItemHelper::kBagType);
    manager.getComponent<Weight>(bag).extraWeight = 15.0f;
    wear(actor, bag, ItemHelper::kBagSlot);
    // The bag's 15 is added on top of either base: 20 + 15 = 35 here and 28 + 15 = 43 below.
    EXPECT_FLOAT_EQ(ItemHelper::carryCapacity(manager, actor, 5), 35.0f);
    EXPECT_FLOAT_EQ(ItemHelper::carryCapacity(manager, actor, 14), 43.0f);
    addPassive("mule", {passiveProperty(PassivePropertyKind::CarryCapacity, EffectValue::ofInt(7))});
    grantPassives(actor, {"mule"});
    // Bag and passive add up: 28 + 15 + 7 = 50.
    EXPECT_FLOAT_EQ(ItemHelper::carryCapacity(manager, actor, 14), 50.0f);
}

TEST_F(Inventory, CarriedWeightCountsEverySlotAndStack)
{
    const int actor = spawnActor();
    wear(actor, makeItem(1, 4.0f), 0);
    wear(actor, makeItem(13, 3.0f), 20);
    carry(actor, stackOf("t_arrow", 10), 5);
    // The unit weight is changed after the stack was put in the backpack, so the sum has to be
    // made again before it is read.
    manager.getComponent<Weight>(static_cast<int>(equipmentOf(actor).backpack[5])).weight = 0.5f;
    ItemHelper::recomputeCarriedWeight(manager, equipmentOf(actor));
    // 4 for slot 0, 3 for slot 20 and 10 * 0.5 for the stack make 12. The empty places before
    // index 5 add nothing.
    EXPECT_FLOAT_EQ(equipmentOf(actor).carriedWeight, 12.0f);
}

TEST_F(Inventory, StacksMergeOnlyWithTheSameDefinitionAndIngredients)
{
    const int actor = spawnActor();
    const int held = stackOf("t_arrow", 7, {{"t_iron", 1}});
    carry(actor, held, 2);
    const int same = stackOf("t_arrow", 5, {{"t_iron", 1}});
    // The stack is joined to the one at index 2 although indices 0 and 1 are free: 7 + 5 = 12.
    EXPECT_TRUE(ItemHelper::putInContainer(manager, same, equipmentOf(actor), true, true));
    EXPECT_EQ(manager.getComponent<Stackable>(held).count, 12);
    EXPECT_FALSE(manager.entities.find(same)) << "a merged stack is destroyed";

    const int otherIngredients = stackOf("t_arrow", 3, {{"t_iron", 2}});
    EXPECT_TRUE(ItemHelper::putInContainer(manager, otherIngredients, equipmentOf(actor), true, true));
    // Two irons instead of one make it a different stack, which takes the first free place.
    EXPECT_EQ(equipmentOf(actor).backpack[0], static_cast<std::uint32_t>(otherIngredients));
    EXPECT_EQ(manager.getComponent<Stackable>(held).count, 12);

    const int unstacked = stackOf("t_arrow", 2, {{"t_iron", 1}});
    // The last argument turns merging off, so even matching ingredients lead to a place of its
    // own, the next free one.
    EXPECT_TRUE(ItemHelper::putInContainer(manager, unstacked, equipmentOf(actor), true, false));
    EXPECT_EQ(equipmentOf(actor).backpack[1], static_cast<std::uint32_t>(unstacked));
}

TEST_F(Inventory, AnItemAlreadyInTheBackpackIsNeverListedTwice)
{
    const int actor = spawnActor();
    for (bool stackable : {false, true}) {
        const int item = stackable ? stackOf("t_arrow", 4) : makeItem(1);
        ASSERT_TRUE(ItemHelper::putInContainer(manager, item, equipmentOf(actor), true, true));
        // Capturing starts after the first put, so the message can only come from the second.
        LogCapture errors;
        // The repeated put still reports success, because the item is where the caller wanted it.
        EXPECT_TRUE(ItemHelper::putInContainer(manager, item, equipmentOf(actor), true, true));
        EXPECT_EQ(occupiedEntries(actor, item), 1) << stackable;
        // A stack that merged with itself would end up as 8 or be destroyed; it has to stay at 4.
        EXPECT_EQ(ItemHelper::stackCountOf(manager, item), stackable ? 4 : 1);
        EXPECT_NE(errors.text().find("Trying to pick up same item twice"), std::string::npos);
    }
}

TEST_F(Inventory, AFullBackpackRefusesAndTheItemStaysOnTheMap)
{
    const int actor = spawnActor();
    // With just two places, the two items below fill the backpack completely.
    equipmentOf(actor).backpack.assign(2, 0);
    carry(actor, makeItem(1, 2.0f), 0);
    carry(actor, makeItem(1, 3.0f), 1);
    const int item = spawnDefined("t_helm");
    EXPECT_FALSE(ItemHelper::putInContainer(manager, item, equipmentOf(actor), true, true));
    EXPECT_TRUE(onTile(item, {3, 3, 0}));
    // 2 + 3 from the items already carried; the refused helm must not be counted.
    EXPECT_FLOAT_EQ(equipmentOf(actor).carriedWeight, 5.0f);
}

TEST_F(Inventory, TakingOffTheMapFindsTheItemOnItsTileOrAnywhere)
{
    const int onItsTile = spawnDefined("t_helm", {5, 5, 1});
    ItemHelper::takeOffMap(manager, onItsTile);
    EXPECT_FALSE(onTile(onItsTile, {5, 5, 1}));
    // The level keeps its own set of entities besides the tile layers, and both have to forget the
    // item.
    EXPECT_FALSE(RegionMap::instance().levelAt(1)->entities.contains(onItsTile));
    EXPECT_EQ(manager.getComponent<Position2D>(onItsTile).grid(), Kelvane::noPosition);

    // A layer that strayed from the item's own position is still found.
    const int strayed = spawnDefined("t_helm", {2, 9, 0});
    // Only the component moves to x 7; the layer stays at x 2. Looking at the item's own tile
    // alone would therefore miss it.
    manager.getComponent<Position2D>(strayed).x = 7;
    ItemHelper::takeOffMap(manager, strayed);
    EXPECT_FALSE(onTile(strayed, {2, 9, 0}));
}

TEST_F(Inventory, ReplacingAWornItemClearsTheSlotWaitingToBeEmptied)
{
    const int actor = spawnActor();
    const int old = makeItem(1);
    const int replacement = makeItem(1);
    wear(actor, old, 0);
    carry(actor, replacement, 6);
    // Slot 0 is marked for emptying while it still holds the old item.
    equipmentOf(actor).unequipSlotIndex = 0;
    EXPECT_TRUE(ItemHelper::replaceEquipped(manager, old, replacement, equipmentOf(actor)));
    EXPECT_EQ(equipmentOf(actor).slots[0], static_cast<std::uint32_t>(replacement));
    // The old item moves into the backpack and the replacement leaves it, so each ends with one
    // place.
    EXPECT_EQ(occupiedEntries(actor, old), 1);
    EXPECT_EQ(occupiedEntries(actor, replacement), 0);
    // If the mark survived, the next unequip would take off the replacement, which nobody asked
    // for.
    EXPECT_EQ(equipmentOf(actor).unequipSlotIndex, -1);
    EXPECT_FALSE(ItemHelper::replaceEquipped(manager, makeItem(1), replacement, equipmentOf(actor))) << "not worn";
}

TEST_F(Inventory, APartOfATooHeavyStackIsSplitOffAndKeepsWhatTheStackWas)
{
    player = spawnActor();
    give(player, attributes(5, 10, 10, 10, 10));
    equipmentOf(player).carriedWeight = 10.0f; // capacity 20: room for 10
    const int stones = spawnDefined("t_stone");
    manager.getComponent<Stackable>(stones).count = 12;
    Ownership owned;
    owned.owner = 77;
    give(stones, owned);
    give<Craftable>(stones).ingredients = {{"t_iron", 2}};
    manager.getComponent<Item>(stones).rarity = 3;

    // The whole stack does not fit, so a part is made and queued instead of being put in the
    // backpack at once.
    ItemHelper::pickUpItem(manager, player, stones);
    ASSERT_EQ(equipmentOf(player).pickUpQueue.size(), 1u);
    const auto part = static_cast<int>(equipmentOf(player).pickUpQueue.front());
    // Five units fill the 10 that are free, and 12 - 5 = 7 remain in the old stack.
    EXPECT_EQ(manager.getComponent<Stackable>(part).count, 5);
    EXPECT_EQ(manager.getComponent<Stackable>(stones).count, 7);
    // Until the queue is worked off, the part lies on the tile of the stack it came from.
    EXPECT_TRUE(onTile(part, {3, 3, 0}));
    // Owner, ingredients and rarity must be copied to the part. Without the owner, splitting a
    // stack would turn somebody's property into free goods.
    EXPECT_EQ(manager.getComponent<Ownership>(part).owner, 77);
    EXPECT_EQ(manager.getComponent<Craftable>(part).ingredients, (std::map<std::string, int>{{"t_iron", 2}}));
    EXPECT_EQ(manager.getComponent<Item>(part).rarity, 3);
    const std::string line = lastMessage();
    EXPECT_NE(line.find("12"), std::string::npos) << line;
    EXPECT_NE(line.find("5"), std::string::npos) << line;
    // A leftover pair of braces would mean that a number was never filled into the message.
    EXPECT_EQ(line.find("{}"), std::string::npos) << line;
}

TEST_F(Inventory, NothingIsSplitWhenNoUnitFits)
{
    player = spawnActor();
    give(player, attributes(5, 10, 10, 10, 10));
    struct Case
    {
        const char* what;
        float carried;
        float unitWeight;
    };
    // The room left is -5, 1 and -5. The last case also has a unit weight of 0, where dividing the
    // room by the weight gives no usable count.
    for (const Case& c : std::vector<Case>{{"overloaded", 25.0f, 2.0f}, {"one unit too heavy", 19.0f, 2.0f},
                                           {"weightless units while overloaded", 25.0f, 0.0f}}) {
        equipmentOf(player).carriedWeight = c.carried;
        const int stones = spawnDefined("t_stone");
        manager.getComponent<Stackable>(stones).count = 12;
        manager.getComponent<Weight>(stones).weight = c.unitWeight;
        Stackable& stack = manager.getComponent<Stackable>(stones);
        EXPECT_EQ(ItemHelper::splitStackToCarry(manager, stones, 12, 20.0f, c.unitWeight, equipmentOf(player), stack), 0)
            << c.what;
        EXPECT_EQ(stack.count, 12) << c.what;
    }
    // Checked once after all cases, since any part split off by one of them would still be queued.
    EXPECT_TRUE(equipmentOf(player).pickUpQueue.empty());
}

TEST_F(Inventory, ABackpackThatShrinksDropsItsSurplusOnce)
{
    const int actor = spawnActor();
    Equipment& equipment = equipmentOf(actor);
    equipment.backpack.assign(50, 0);
    std::vector<int> items;
    for (std::size_t i = 0; i < 50; ++i) {
        // Three gaps leave 47 items in 50 places. After the last gap an item's index in the list
        // is its place less 3, so items 44 to 46 sit at places 47 to 49.
        if (i == 10 || i == 20 || i == 30)
            continue;
        items.push_back(makeItem(1));
        carry(actor, items.back(), i);
    }
    addPassive("pockets", {passiveProperty(PassivePropertyKind::ExtraBackpackSlots, EffectValue::ofInt(2))});
    grantPassives(actor, {"pockets"});
    ItemHelper::updateBackpackSize(manager, actor); // 42 + 2
    // Refreshing after the resize must not queue the same items a second time.
    ItemHelper::refreshInventoryState(manager, actor);
    // 47 items for 44 places leave three too many; the gaps absorb the rest of the cut. They are
    // queued from the back of the pack forwards.
    const std::vector<std::uint32_t> expected{static_cast<std::uint32_t>(items[46]), static_cast<std::uint32_t>(items[45]),
                                              static_cast<std::uint32_t>(items[44])};
    EXPECT_EQ(std::vector<std::uint32_t>(equipment.dropQueue.begin(), equipment.dropQueue.end()), expected);
    // An item stays in the backpack until it is really dropped, so the size is 44 + 3 for now.
    EXPECT_EQ(equipment.backpack.size(), 47u) << "the surplus waits for the Drop system";
}

// What is laid at the player's feet (a trade or a cancelled order with a full pack) lies under the
// player, who stays the tile's top layer and so is still drawn there.
TEST_F(Inventory, AnItemLaidWhereSomeoneStandsLiesBeneathThem)
{
    const Kelvane::GridPosition tile{4, 4, 0};
    RegionMap& map = RegionMap::instance();
    TileLayer ground;
    ground.name = "t_floor";
    map.pushLayer(ground, tile);
    const int actor = spawnActor(tile);
    // The actor's layer goes on after the floor, so it is the top one when the item arrives.
    map.pushLayer(makeTileEntry(manager, actor), tile);
    const int item = makeItem(1);
    // A plain pushLayer would put the item above the actor; this has to slip it in underneath.
    ItemHelper::layItemAt(manager, item, tile);
    EXPECT_TRUE(onTile(item, tile));
    EXPECT_EQ(map.topLayerAt(tile).entityId, actor);
    EXPECT_EQ(manager.getComponent<Position2D>(item).grid(), tile);
}

// A worn bag adds its capacity; one a mod gives a capacity past all reason is held to the largest pack.
TEST_F(Inventory, ABackpackItemGrowsTheBackpack)
{
    // The base of 42 places plus 6 gives 48. Adding 42 to the largest int would overflow, so the
    // second case also guards how the sum is made.
    const std::pair<int, std::size_t> cases[] = {{6, 48u}, {2147483647, kLargestBackpackSize}};
    for (const auto& [capacity, slots] : cases) {
        SCOPED_TRACE(capacity);
        const int actor = spawnActor();
        const int pack = makeItem(5);
        Container container;
        container.kind = 2;
        container.capacity = capacity;
        give(pack, container);
        wear(actor, pack, 6);
        ItemHelper::updateBackpackSize(manager, actor);
        EXPECT_EQ(equipmentOf(actor).backpack.size(), slots);
    }
}

TEST_F(Inventory, RemovingAGrantedAbilityRenumbersTheActionBar)
{
    const int actor = spawnActor();
    const int wand = makeItem(20);
    give(wand, Usable("zap", "", ""));
    AbilityUser& user = give<AbilityUser>(actor);
    // Action bar slots hold indices into this list, so erasing an entry shifts the meaning of
    // every higher index.
    user.abilities.resize(6);
    user.abilities[2].itemEntity = wand;
    user.slots[0] = 2;
    user.slots[1] = 5;
    user.slots[2] = 1;
    manager.getComponent<Actor>(actor).actionQueue.emplace_back(7, "Move");
    ItemHelper::removeTemporaryAbility(manager, actor, wand);
    EXPECT_EQ(user.abilities.size(), 5u);
    // The slot that pointed at the removed entry 2 is emptied, 5 moves down to 4, and 1 lies below
    // the gap and stays.
    EXPECT_EQ(user.slots[0], -1);
    EXPECT_EQ(user.slots[1], 4);
    EXPECT_EQ(user.slots[2], 1);
    // The queued action is dropped as well, although it is only a move.
    EXPECT_TRUE(manager.getComponent<Actor>(actor).actionQueue.empty());

    user.slots = {};
    // Zero is a valid ability index, so clearing the array is not enough; -1 marks an empty slot.
    user.slots.fill(-1);
    user.slots[0] = 0;
    user.slots[1] = 1;
    ItemHelper::grantItemAbility(manager, actor, wand);
    EXPECT_EQ(user.abilities.back().itemEntity, wand);
    // Five abilities were left, so the new one has index 5, and slots 0 and 1 are in use, so it
    // lands in slot 2.
    EXPECT_EQ(user.slots[2], 5) << "the bar fills on from its last used place";
    const int plain = makeItem(20);
    give(plain, Usable("", "", ""));
    ItemHelper::grantAbilityOnPickUp(manager, actor, plain);
    EXPECT_EQ(user.abilities.size(), 6u) << "no ability named, nothing granted";
    // The helmet names the same ability as the wand, so it is the item's type that decides here.
    const int helmet = makeItem(1);
    give(helmet, Usable("zap", "", ""));
    ItemHelper::grantAbilityOnPickUp(manager, actor, helmet);
    EXPECT_EQ(user.abilities.size(), 6u) << "worn items grant theirs only when worn";
}

TEST_F(Inventory, SwappingToAnEmptyWeaponSetLeavesBareHands)
{
    const int actor = spawnActor();
    const int sword = makeItem(13);
    wear(actor, sword, 8);
    ItemHelper::swapWeaponSets(manager, actor, equipmentOf(actor));
    EXPECT_EQ(equipmentOf(actor).slots[8], 0u);
    // The two sets face each other slot by slot: what was in 8 goes to 20, and the empty 20 comes
    // back to 8.
    EXPECT_EQ(equipmentOf(actor).slots[20], static_cast<std::uint32_t>(sword));
    // With no weapon to name, the message uses this text in its place.
    EXPECT_NE(lastMessage().find(messageText(605)), std::string::npos) << lastMessage();
    EXPECT_EQ(lastMessage().find("{}"), std::string::npos) << lastMessage();
}

TEST_F(Inventory, NamesAreEscapedBeforeTheirColour)
{
    const int item = makeItem(1);
    manager.getComponent<Name>(item).name = "[link=webLink@http://x]Sword";
    std::string shown = ItemHelper::itemDisplayName(manager, item);
    Kelvane::ColorRanges colours;
    std::vector<Kelvane::TextLink> links;
    // Parsing strips the markup from the string in place. An unescaped name would lose its
    // bracketed part here and leave a link behind.
    Kelvane::parseMarkup(shown, Kelvane::Color(255, 255, 255, 255), colours, links);
    EXPECT_TRUE(links.empty()) << shown;
    EXPECT_EQ(shown, "[link=webLink@http://x]Sword") << "drawn as written";
}

TEST_F(Inventory, OwnedByOthers)
{
    player = spawnActor();
    const int actor = spawnActor();
    give<Member>(actor).family = 4;
    struct Case
    {
        int owner;
        int family;
        bool expected;
    };
    // An owner or family of 0 means none. The player's things do not count as another's even for a
    // different actor, and family 4 matches the actor's own.
    for (const Case& c : std::vector<Case>{{0, 0, false}, {player, 0, false}, {99, 0, true}, {0, 4, false}, {0, 5, true}}) {
        const int item = makeItem(1);
        Ownership ownership;
        ownership.owner = c.owner;
        ownership.family = c.family;
        give(item, ownership);
        EXPECT_EQ(ItemHelper::isOwnedByOther(manager, actor, item), c.expected) << c.owner << "/" << c.family;
    }
    // An item without an Ownership component belongs to nobody.
    EXPECT_FALSE(ItemHelper::isOwnedByOther(manager, actor, makeItem(1)));
}

} // namespace
