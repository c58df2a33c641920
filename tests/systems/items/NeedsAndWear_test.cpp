// Needs in stages, carried supplies, and the wear of tools, weapons and armour.

#include <gtest/gtest.h>

#include "ItemsTestSupport.h"
#include "components/Armor.h"
#include "components/Consumer.h"
#include "components/Food.h"
#include "components/Health.h"
#include "components/LiquidSource.h"
#include "components/Tool.h"
#include "components/Value.h"
#include "systems/items/NeedsAndWear.h"

namespace {

// Checks the functions that feed an entity, quench its thirst, charge a rest, count the player's
// supplies and wear out tools, weapons and armour. They change food, health and durability at
// once, but a broken or used-up item stays where it is: the functions leave requests in the
// wearer's Equipment, and the tests read those, since no system runs here. Tests about the player
// first put a new actor with Equipment in the player field.
class NeedsAndWear : public ItemWorld
{
  protected:
    Consumer& consumerOf(int entity, float food, int hungerStage, float water, int thirstStage)
    {
        Consumer& consumer = manager.getOrAdd<Consumer>(entity);
        consumer.food = food;
        consumer.hungerStage = hungerStage;
        consumer.water = water;
        consumer.thirstStage = thirstStage;
        return consumer;
    }

    // The name matters for replacements, where a spare of the same name is preferred.
    int durable(int itemType, int durability, const std::string& name = "Item")
    {
        const int item = makeItem(itemType);
        give<Durability>(item).current = durability;
        manager.getComponent<Name>(item).name = name;
        return item;
    }

    int tool(int toolType, int durability)
    {
        const int item = durable(16, durability);
        give<Tool>(item).qualities[toolType] = 1;
        return item;
    }
};

TEST_F(NeedsAndWear, FeedingPaysOffWholeStagesAndNeverGoesBelowZero)
{
    struct Case
    {
        float food;
        int stage;
        int nutrition;
        float foodAfter;
        int stageAfter;
    };
    // A full 100 pays off two stages while a stage is left, and what remains is capped at 100. 90
    // + 250 at stage 4 is 340: two hundreds bring the stage to 0, and 140 is cut to 100. 90 + 300
    // at stage 9 is 390: three hundreds lead to stage 3 and leave 90.
    for (const Case& c : std::vector<Case>{{90, 0, 50, 100, 0}, {90, 4, 250, 100, 0}, {90, 4, 50, 40, 2},
                                           {90, 9, 300, 90, 3}, {50, 1, 160, 100, 0}, {10, 3, 20, 30, 3}}) {
        const int entity = spawn();
        Consumer& consumer = consumerOf(entity, c.food, c.stage, 100, 0);
        feedEntity(manager, entity, c.nutrition);
        EXPECT_FLOAT_EQ(consumer.food, c.foodAfter) << c.food << "+" << c.nutrition << " at " << c.stage;
        EXPECT_EQ(consumer.hungerStage, c.stageAfter) << c.food << "+" << c.nutrition << " at " << c.stage;
    }
}

TEST_F(NeedsAndWear, DrinkingTakesNoMoreThanThereIsRoomFor)
{
    struct Case
    {
        float water;
        int stage;
        int amount;
        float taken;
        float waterAfter;
        int stageAfter;
    };
    // The room is what is missing to 100, plus 100 for each whole pair of stages; -1 asks for all
    // of it. 30 at stage 2 has 70 + 100 = 170. 50 at stage 3 has 150, so 500 is cut to that and
    // the odd stage stays. 80 at stage 1 has no pair to pay off and takes 20.
    for (const Case& c : std::vector<Case>{{30, 2, -1, 170, 100, 0}, {50, 3, 500, 150, 100, 1}, {50, 0, 20, 20, 70, 0},
                                           {80, 2, 70, 70, 50, 0}, {80, 1, 70, 20, 100, 1}}) {
        const int entity = spawn();
        Consumer& consumer = consumerOf(entity, 100, 0, c.water, c.stage);
        EXPECT_FLOAT_EQ(quenchThirst(manager, entity, c.amount), c.taken) << c.water << "+" << c.amount;
        EXPECT_FLOAT_EQ(consumer.water, c.waterAfter) << c.water << "+" << c.amount;
        EXPECT_EQ(consumer.thirstStage, c.stageAfter) << c.water << "+" << c.amount;
    }
}

TEST_F(NeedsAndWear, FoodValueOfAnItemFromItsValue)
{
    EXPECT_EQ(foodValueFromItemValue(manager, makeItem(20)), 5);
    // A tenth of the price, kept from 5 to 100: 60 gives 6, 2000 would give 200 and stops at 100,
    // -30 is raised to 5. The item without a Value above gets 5 as well.
    for (auto [value, food] : std::vector<std::pair<int, int>>{{49, 5}, {60, 6}, {2000, 100}, {-30, 5}}) {
        const int item = makeItem(20);
        give<Value>(item).price = value;
        EXPECT_EQ(foodValueFromItemValue(manager, item), food) << value;
    }
}

TEST_F(NeedsAndWear, RestIsPaidWithFoodOrElseWithHealth)
{
    player = spawnActor();
    Health& health = give<Health>(player);
    health.current = health.maximum = 50.0f;
    Consumer& consumer = consumerOf(player, 2.0f, 0, 100, 0);
    // The rest costs 25 / 7.5, about 3.33 food. The 2 in store do not cover it, so the food is
    // left untouched and 5 health pays instead.
    consumeFoodForRest(manager, player, 25.0f, 1.0f);
    EXPECT_FLOAT_EQ(consumer.food, 2.0f);
    EXPECT_FLOAT_EQ(health.current, 45.0f);
    EXPECT_NE(lastMessage().find(" 5 "), std::string::npos) << lastMessage();

    consumer.food = 10.0f;
    consumeFoodForRest(manager, player, 25.0f, 1.0f);
    EXPECT_NEAR(consumer.food, 10.0f - 25.0f / 7.5f, 1e-4);
    // The message shows the 3.33 rounded up, while the exact amount is taken off.
    EXPECT_NE(lastMessage().find(" 4 "), std::string::npos) << lastMessage();
    EXPECT_EQ(lastMessage().find("{}"), std::string::npos) << lastMessage();

    consumer.food = 0.0f;
    health.current = 3.0f;
    // The 3 health left do not cover the 5, which makes the player a death candidate.
    consumeFoodForRest(manager, player, 25.0f, 1.0f);
    EXPECT_TRUE(manager.deathCandidates.contains(player));
}

TEST_F(NeedsAndWear, CarriedSuppliesComeFromTheBackpackOnly)
{
    player = spawnActor();
    for (std::size_t i = 0; i < 3; ++i) {
        const int bread = makeItem(20);
        give(bread, Food(400, ""));
        carry(player, bread, i);
    }
    const int worn = makeItem(20);
    give(worn, Food(50, ""));
    wear(player, worn, 12);
    EXPECT_EQ(playerFoodSupply(manager), 999);
    // The 1200 above were cut to 999, which would hide the worn 50. With one bread left, 400 and
    // not 450 shows that slot 12 is not counted.
    equipmentOf(player).backpack[1] = equipmentOf(player).backpack[2] = 0;
    EXPECT_EQ(playerFoodSupply(manager), 400);

    const int blood = makeItem(20);
    give(blood, LiquidSource(4, 30));
    carry(player, blood, 5);
    const int flask = makeItem(20);
    give(flask, LiquidSource(1, 30));
    give<Stackable>(flask).count = 2;
    carry(player, flask, 6);
    // A stack of two at 30 makes 60; the 30 of liquid type 4 are left out.
    EXPECT_EQ(playerWaterSupply(manager), 60);
    const int spring = makeItem(20);
    // An amount of -1 is counted as the full 999, not subtracted.
    give(spring, LiquidSource(7, -1));
    carry(player, spring, 7);
    EXPECT_EQ(playerWaterSupply(manager), 999);
}

TEST_F(NeedsAndWear, ToolsWearWhereTheyAreFound)
{
    const int crafter = spawnActor({5, 5, 0});
    const int broken = tool(3, 0);
    const int good = tool(3, 4);
    wear(crafter, broken, 3);
    wear(crafter, good, 5);
    wearToolOfType(manager, crafter, equipmentOf(crafter), 3);
    EXPECT_EQ(manager.getComponent<Durability>(good).current, 3) << "a worn-out tool is passed over";

    const int onGround = tool(3, 1);
    // {6, 4, 0} touches the crafter's tile {5, 5, 0} at a corner, so the search covers
    // neighbouring tiles. With one point left, this tool breaks at its first use.
    RegionMap::instance().pushLayer(makeTileEntry(manager, onGround), {6, 4, 0});
    wearToolOfType(manager, crafter, equipmentOf(crafter), 3);
    EXPECT_EQ(manager.getComponent<Durability>(onGround).current, 0) << "the tiles come first";
    EXPECT_EQ(equipmentOf(crafter).unequipSlotIndex, -1) << "no break handling on the ground";
    // The tool on the ground is at 0 now and is passed over, so the wear falls on the worn one
    // again: 3 becomes 2.
    wearToolOfType(manager, crafter, equipmentOf(crafter), 3);
    EXPECT_EQ(manager.getComponent<Durability>(good).current, 2);

    // Without Durability there is nothing to wear down, so a use puts the item in usedUpItems
    // instead.
    const int nails = makeItem(16);
    give<Tool>(nails).qualities[8] = 1;
    give<Stackable>(nails).count = 20;
    carry(crafter, nails, 0);
    wearToolOfType(manager, crafter, equipmentOf(crafter), 8);
    EXPECT_EQ(equipmentOf(crafter).usedUpItems, ItemQueue{static_cast<std::uint32_t>(nails)});
    // -1 names no tool type, so nothing more is used up.
    wearToolOfType(manager, crafter, equipmentOf(crafter), -1);
    EXPECT_EQ(equipmentOf(crafter).usedUpItems.size(), 1u);
}

TEST_F(NeedsAndWear, FragileWeaponsAreSpentAndBrokenOnesReplaced)
{
    player = spawnActor();
    const int dart = makeItem(13);
    manager.getComponent<Weapon>(dart).fragile = true;
    wear(player, dart, 8);
    // The dart has no Durability. Being fragile, it is queued as used up once per call, the same
    // id twice, and no unequip is asked for.
    reduceSlotDurability(manager, player, equipmentOf(player), 8, 1);
    reduceSlotDurability(manager, player, equipmentOf(player), 8, 1);
    EXPECT_EQ(equipmentOf(player).usedUpItems.size(), 2u);
    EXPECT_EQ(equipmentOf(player).unequipSlotIndex, -1);

    const int sword = durable(13, 2, "Sword");
    wear(player, sword, 8);
    const int spare = durable(13, 9, "Sword");
    carry(player, spare, 4);
    // 5 off 2 stops at 0, not at -3. The break asks for slot 8 to be emptied and queues the spare
    // for that same slot.
    reduceSlotDurability(manager, player, equipmentOf(player), 8, 5);
    EXPECT_EQ(manager.getComponent<Durability>(sword).current, 0);
    EXPECT_EQ(equipmentOf(player).unequipSlotIndex, 8);
    EXPECT_EQ(equipmentOf(player).equipQueue.back(), static_cast<std::uint32_t>(spare));
    EXPECT_EQ(equipmentOf(player).equipTargetSlot, 8);
    const auto& lines = MessageLog::instance().lines;
    // Has to hold before the next line: size() is unsigned, and size() - 2 on a shorter log would
    // wrap round to a huge index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text, ItemHelper::itemDisplayName(manager, sword) + " " + messageText(115));
    EXPECT_EQ(lines.back().text, messageText(169) + ItemHelper::itemDisplayName(manager, spare));
}

TEST_F(NeedsAndWear, ArmourWearsOnlyAtTheLocationHit)
{
    const int defender = spawnActor();
    for (int location : {6, 9, -1}) {
        // Nothing is worn yet, so these calls and the one for location 0 have no armour to wear
        // down.
        wearArmorAtHitLocation(manager, defender, equipmentOf(defender), location);
    }
    wearArmorAtHitLocation(manager, defender, equipmentOf(defender), 0);
    const int boots = durable(9, 1);
    wear(defender, boots, 15);
    const int helmet = durable(1, 5);
    wear(defender, helmet, 0);
    // Location 4 is covered by slot 15: the boots lose their one point and their slot is marked
    // for emptying, while the helmet in slot 0 keeps its 5.
    wearArmorAtHitLocation(manager, defender, equipmentOf(defender), 4);
    EXPECT_EQ(manager.getComponent<Durability>(boots).current, 0);
    EXPECT_EQ(manager.getComponent<Durability>(helmet).current, 5);
    EXPECT_EQ(equipmentOf(defender).unequipSlotIndex, 15);
    EXPECT_TRUE(MessageLog::instance().lines.empty()) << "only the player hears of it";
}

TEST_F(NeedsAndWear, TheReplacementForABrokenItem)
{
    struct Candidate
    {
        int itemType;
        const char* name;
        int weaponType; // 0: no weapon
        int hands;
        int toolType; // 0: no tool
        int durability; // -1: none
    };
    struct Case
    {
        const char* what;
        Candidate broken;
        std::vector<Candidate> backpack;
        int chosen; // index into backpack, -1 none
    };
    // A matching name ranks first, then a tool or weapon match, then the item type. In the second
    // case the first tool match is 0 and the first weapon match is 1, so the later of the two, 1,
    // is chosen; the Mace at 2 is only a second weapon match. Durability 0 rules a candidate out
    // even with the right name, but having no Durability does not.
    const std::vector<Case> cases{
        {"same name beats an earlier weapon match",
         {13, "Sword", 1, 1, 0, 0},
         {{13, "Axe", 2, 1, 0, -1}, {13, "Sword", 1, 1, 0, 3}},
         1},
        {"the later of the first tool and the first weapon match",
         {13, "Pickaxe", 4, 1, 5, 0},
         {{16, "Hammer", 0, 0, 5, -1}, {13, "Club", 3, 1, 0, -1}, {13, "Mace", 3, 1, 0, -1}},
         1},
        {"two-handers match two-handers", {13, "Maul", 6, 2, 0, 0}, {{13, "Dagger", 2, 1, 0, -1}, {13, "Pike", 7, 2, 0, -1}}, 1},
        {"a broken candidate is passed over", {13, "Sword", 1, 1, 0, 0}, {{13, "Sword", 1, 1, 0, 0}}, -1},
        {"same item type when nothing else matches", {1, "Helm", 0, 0, 0, 0}, {{2, "Hood", 0, 0, 0, -1}, {1, "Cap", 0, 0, 0, -1}, {1, "Hat", 0, 0, 0, -1}}, 1},
        {"nothing fits", {1, "Helm", 0, 0, 0, 0}, {{2, "Hood", 0, 0, 0, -1}}, -1},
    };
    const auto make = [&](const Candidate& c) {
        const int item = makeItem(c.itemType);
        manager.getComponent<Name>(item).name = c.name;
        // makeItem gives type 13 a weapon of its own; it is removed so that the table alone
        // decides.
        manager.removeComponentIfPresent(item, Kelvane::componentTypeId<Weapon>);
        if (c.weaponType != 0) {
            Weapon weapon;
            weapon.weaponType = c.weaponType;
            weapon.hands = c.hands;
            give(item, weapon);
        }
        if (c.toolType != 0)
            give<Tool>(item).qualities[c.toolType] = 1;
        if (c.durability >= 0)
            give<Durability>(item).current = c.durability;
        return item;
    };
    for (const Case& c : cases) {
        // A new wearer has no earlier requests, so front() below is the item chosen for this case.
        const int wearer = spawnActor();
        const int broken = make(c.broken);
        std::vector<int> items;
        for (std::size_t i = 0; i < c.backpack.size(); ++i) {
            items.push_back(make(c.backpack[i]));
            // Every other entry stays empty, so the search has to pass over gaps. chosen counts
            // candidates, not entries: index 1 lies in entry 2.
            carry(wearer, items.back(), i * 2);
        }
        const bool queued = queueReplacementItem(manager, wearer, broken, 8, equipmentOf(wearer), c.broken.name);
        EXPECT_EQ(queued, c.chosen >= 0) << c.what;
        if (c.chosen >= 0 && queued) {
            EXPECT_EQ(equipmentOf(wearer).equipQueue.front(), static_cast<std::uint32_t>(items[static_cast<std::size_t>(c.chosen)]))
                << c.what;
        }
    }
}

} // namespace
