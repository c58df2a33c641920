// Creating, upgrading, salvaging and removing used-up items, with the pace of the work.

#include <gtest/gtest.h>

#include "../items/ItemsTestSupport.h"
#include "Kelvane/util/Random.h"
#include "components/Achievements.h"
#include "components/ActionNames.h"
#include "components/Crafter.h"
#include "components/Stamina.h"
#include "components/Value.h"
#include "core/WorldClock.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/manager/SystemOrder.h"
#include "systems/crafting/CraftingSystems.h"
#include "systems/crafting/CreateItem.h"
#include "systems/crafting/DestroyItem.h"
#include "systems/crafting/Salvaging.h"

namespace {

// These tests drive item creation, upgrading, salvaging and the removal of used-up items by
// calling the systems' updates by hand and reading the components afterwards. An order has two
// halves: a plan in the player's Crafter and an action in the Actor's queue. The creation system
// turns milliseconds or clock minutes into progress until the order leaves the queue. Salvaging
// lists what it consumed in the Equipment's used-up list, which the destroying system empties on
// its next update. The world clock, the definitions and the player's id are global, so the fixture
// sets them before a test and resets the clock and the id afterwards.
class CraftingSystems : public ItemWorld
{
  protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        EntityDatabase::instance().loadDefinitions(entityFixtures({"items.json", "crafting.json"}));
        player = spawnActor();
        // The creation system paces this one actor by frame time and other actors by the world
        // clock, so the id must be set before an update.
        playerEntityId = player;
        give<Crafter>(player);
        give<Achievements>(player);
        give(player, attributes(10, 10, 10, 0, 10));
        // A fresh clock starts at minute 0, which the tests rely on when they expect minute 1
        // after one step.
        WorldClock::instance() = WorldClock{};
        Kelvane::seedRandom(44);
    }

    void TearDown() override
    {
        // The id and the clock outlive the fixture; left as they are, the next test would start
        // with a stale player and a late hour.
        playerEntityId = 0;
        WorldClock::instance() = WorldClock{};
        ItemWorld::TearDown();
    }

    Crafter& crafterOf(int actor) { return manager.getComponent<Crafter>(actor); }

    std::deque<Action>& queueOf(int actor) { return manager.getComponent<Actor>(actor).actionQueue; }

    // Fills both halves of an order: the plan in the Crafter and the Creating action in the queue.
    // A finished order empties the plan and puts the batch count back to 1, so a second round has
    // to call this again.
    void orderArrows(int actor, int batch = 1)
    {
        Crafter& crafter = crafterOf(actor);
        crafter.plannedItem = "t_arrow";
        crafter.batchCount = batch;
        crafter.ingredients = {{"t_feather", 1}};
        queueOf(actor).emplace_back(ActionType::Creating, "Creating");
    }

    // Frames of 100 ms until the order leaves the queue; the number of frames it took.
    int craftToTheEnd(int actor)
    {
        // The cap turns an order that is retried forever into -1 instead of a hanging test.
        // Counting starts at 1, so an order finished by the first update returns 1.
        for (int frame = 1; frame <= 200; ++frame) {
            create.update(100.0f);
            if (queueOf(actor).empty())
                return frame;
        }
        return -1;
    }

    int carriedOf(const std::string& definitionId)
    {
        // A 0 marks an empty backpack entry and has no Name to read. The first match wins, and 0
        // is returned when nothing matches.
        for (std::uint32_t entry : equipmentOf(player).backpack)
            if (entry != 0 && manager.getComponent<Name>(static_cast<int>(entry)).definitionId == definitionId)
                return static_cast<int>(entry);
        return 0;
    }

    // googletest builds a new fixture for each test, so milliseconds left waiting in one test
    // don't reach the next.
    CreateItem create{manager};
    DestroyItem destroy{manager};
    Salvaging salvaging{manager};
};

TEST_F(CraftingSystems, InstalledInTheirOrder)
{
    SystemFactoryTable table;
    installCraftingSystems(table);
    for (const char* name : {"DestroyItem", "CreateItem", "Salvaging"}) {
        ASSERT_NE(table.find(name), nullptr) << name;
        // An index of -1 means the name has no place in the system order, even if the table can
        // build the system.
        EXPECT_NE(systemOrderIndex(name), -1) << name;
    }
    // Destroying has to run first: a unit salvaged in one frame is then gone from its stack before
    // salvaging looks at that stack in the next.
    EXPECT_LT(systemOrderIndex("DestroyItem"), systemOrderIndex("Salvaging"));
}

TEST_F(CraftingSystems, ThePlayerWorksAGameMinutePerHundredMilliseconds)
{
    orderArrows(player);
    // One step takes 100 of the 250 ms and leaves 150 waiting. An arrow has time 4, so a minute of
    // work adds 100 / 4 = 25 progress.
    create.update(250.0f);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 1.0f);
    EXPECT_FLOAT_EQ(create.pendingMs, 150.0f) << "one step a frame; the rest waits";
    EXPECT_FLOAT_EQ(crafterOf(player).progress, 25.0f);
    // No new time arrives, yet the 150 ms still waiting pay for a second step and leave 50.
    create.update(0.0f);
    EXPECT_FLOAT_EQ(crafterOf(player).progress, 50.0f);
    EXPECT_FLOAT_EQ(create.pendingMs, 50.0f);
    // 50 + 10 = 60 ms is short of a step, so progress stays at 50 and the actor's own time stays
    // at two minutes.
    create.update(10.0f);
    EXPECT_FLOAT_EQ(crafterOf(player).progress, 50.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<Actor>(player).time, 2.0f);
}

TEST_F(CraftingSystems, OthersWorkAsTheClockPasses)
{
    // This actor isn't the one named by playerEntityId, so frame milliseconds don't move its work.
    const int worker = spawnActor({5, 5, 0});
    give<Crafter>(worker);
    give(worker, attributes(10, 10, 10, 0, 10));
    orderArrows(worker, 5);
    create.update(100.0f);
    EXPECT_FLOAT_EQ(crafterOf(worker).progress, 0.0f) << "no minute has passed for it";
    int steps = 0;
    while (!queueOf(worker).empty() && steps < 100) {
        // Moving the clock by a minute and passing 0 ms shows that the clock alone drives this
        // worker. The limit of 100 steps ends the loop if the order never finishes.
        WorldClock::instance().advance(1.0f);
        create.update(0.0f);
        ++steps;
    }
    // Five arrows of time 4 need 4 * 5 = 20 minutes, so each minute adds 100 / 20 = 5 progress.
    EXPECT_EQ(steps, 20) << "time 4 and five products: 5 progress a minute";
    // The batch ends as one stack of five, and lastItem names that stack.
    const int made = static_cast<int>(crafterOf(worker).lastItem);
    ASSERT_TRUE(manager.has<Stackable>(made));
    EXPECT_EQ(manager.getComponent<Stackable>(made).count, 5);
}

TEST_F(CraftingSystems, OutOfStaminaRestsUnlessWornOutOrRestCannotMakeRoom)
{
    struct Case
    {
        float limit;
        float fatigue;
        bool keepsWorking;
    };
    give<Stamina>(player);
    // A limit lowered to the fatigue leaves rest nothing to restore: resting and trying again never ends.
    for (const Case c : {Case{100.0f, 79.9f, true}, Case{100.0f, 80.0f, false}, Case{80.0f, 79.5f, false}}) {
        // The case that keeps working leaves two actions behind, which would spoil the queue
        // checks of the next one.
        queueOf(player).clear();
        Stamina& stamina = manager.getComponent<Stamina>(player);
        stamina.maxStamina = c.limit;
        stamina.maxFatigue = c.limit;
        // Stamina counts effort spent, upwards to its maximum. Half a unit of room is less than
        // the minimum cost of 1, so the step is refused in all three cases.
        stamina.stamina = c.limit - 0.5f;
        stamina.fatigue = c.fatigue;
        orderArrows(player);
        create.update(100.0f);
        const std::deque<Action>& queue = queueOf(player);
        if (c.keepsWorking) {
            ASSERT_EQ(queue.size(), 2u);
            // The rest goes in front of the order and the order stays behind it, so the work
            // resumes once the rest is done.
            EXPECT_EQ(queue.front().type, ActionType::Resting);
            EXPECT_EQ(queue.back().type, ActionType::Creating);
        } else {
            EXPECT_TRUE(queue.empty()) << "limit " << c.limit << ", fatigue " << c.fatigue;
        }
        // A refused step costs nothing, whether the actor rests or gives up.
        EXPECT_FLOAT_EQ(manager.getComponent<Stamina>(player).stamina, c.limit - 0.5f);
        EXPECT_EQ(lastMessage(), messageText(58));
    }
    Stamina& rested = manager.getComponent<Stamina>(player);
    // With nothing spent there is room for the step, and the value rises from 0 to its cost.
    rested.stamina = 0.0f;
    queueOf(player).clear();
    orderArrows(player);
    create.update(100.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<Stamina>(player).stamina, 1.0f) << "a step costs at least 1";
}

TEST_F(CraftingSystems, CraftingAStackableProductTwiceJoinsTheFirstStack)
{
    orderArrows(player);
    // A result above 0 rules out the -1 of an order that never ended.
    ASSERT_GT(craftToTheEnd(player), 0);
    const int first = carriedOf("t_arrow");
    ASSERT_NE(first, 0);
    EXPECT_EQ(crafterOf(player).lastItem, static_cast<std::uint32_t>(first));

    orderArrows(player);
    ASSERT_GT(craftToTheEnd(player), 0);
    // The second arrow is merged into the stack already carried, so the entity stays the same and
    // its count rises from 1 to 2. lastItem must follow the stack, as the new arrow's own entity
    // is gone after the merge.
    EXPECT_EQ(carriedOf("t_arrow"), first);
    EXPECT_EQ(manager.getComponent<Stackable>(first).count, 2);
    EXPECT_EQ(crafterOf(player).lastItem, static_cast<std::uint32_t>(first)) << "never the merged, destroyed entity";
    // The achievement counts products made, not the stacks they end up in.
    EXPECT_EQ(manager.getComponent<Achievements>(player).created.at("t_arrow"), 2);
    EXPECT_TRUE(crafterOf(player).plannedItem.empty());
    EXPECT_EQ(crafterOf(player).batchCount, 1);
    EXPECT_NE(lastMessage().find("Arrow"), std::string::npos) << lastMessage();
}

TEST_F(CraftingSystems, ACreationThatMakesNothingEndsTheOrder)
{
    Crafter& crafter = crafterOf(player);
    // No definition has this id, so the work can't yield an item. The order must still leave the
    // queue, with the plan and the progress reset and the id named in the log.
    crafter.plannedItem = "t_no_such_recipe";
    queueOf(player).emplace_back(ActionType::Creating, "Creating");
    // The capture has to exist before the first update, or the error is written before anything
    // listens.
    LogCapture errors;
    EXPECT_GT(craftToTheEnd(player), 0) << "tried again and again";
    EXPECT_NE(errors.text().find("t_no_such_recipe"), std::string::npos) << errors.text();
    EXPECT_TRUE(crafterOf(player).plannedItem.empty());
    EXPECT_FLOAT_EQ(crafterOf(player).progress, 0.0f);
}

TEST_F(CraftingSystems, NothingPlannedClearsTheQueue)
{
    // Neither plannedItem nor plannedUpgrade is set. The whole queue goes, including the Moving
    // action behind the upgrade.
    queueOf(player).emplace_back(ActionType::Upgrading, "Upgrading");
    queueOf(player).emplace_back(ActionType::Moving, "Move");
    create.update(100.0f);
    EXPECT_TRUE(queueOf(player).empty());
}

TEST_F(CraftingSystems, UpgradingTakesTwentyStepsAndRecordsTheIngredients)
{
    const int sword = spawnDefined("t_sword");
    carry(player, sword, 0);
    Crafter& crafter = crafterOf(player);
    // An upgrade names an existing entity, where a creation names a definition id. The same system
    // works both.
    crafter.plannedUpgrade = static_cast<std::uint32_t>(sword);
    crafter.ingredients = {{"t_iron", 2}};
    queueOf(player).emplace_back(ActionType::Upgrading, "Upgrading");
    EXPECT_EQ(craftToTheEnd(player), 20);
    // Finishing moves the ingredients from the plan to the sword and sets the plan back to 0 and
    // an empty list, so they can't be used for a second item.
    EXPECT_EQ(manager.getComponent<Craftable>(sword).ingredients, (std::map<std::string, int>{{"t_iron", 2}}));
    EXPECT_EQ(crafterOf(player).lastItem, static_cast<std::uint32_t>(sword));
    EXPECT_EQ(crafterOf(player).plannedUpgrade, 0u);
    EXPECT_TRUE(crafterOf(player).ingredients.empty());
}

TEST_F(CraftingSystems, ACooldownPastTheYearsEndRollsIntoTheNextYear)
{
    // This is a copy of the definition, so the changed cooldown stays within this test.
    nlohmann::json recipe = EntityDatabase::instance().getDefinitionJson("t_arrow");
    recipe["craftable"]["cooldown"] = 1500;
    WorldClock& clock = WorldClock::instance();
    clock.day = 99;
    clock.year = 3;
    clock.minute = 100.0f;
    crafterOf(player).ingredients = {{"t_feather", 1}};
    // Calling the finishing step directly skips the queue and the progress, so the clock stays at
    // minute 100 while the cooldown is computed.
    ASSERT_TRUE(create.finishCreation(player, recipe));
    const CrafterEntry& until = crafterOf(player).cooldowns.at("t_arrow");
    // 100 + 1500 = 1600 minutes, which is one day of 1440 and minute 160. Day 99 is the last of
    // the year, so the extra day lands on day 0 of year 4.
    EXPECT_FLOAT_EQ(until.minute, 160.0f);
    EXPECT_EQ(until.day, 0);
    EXPECT_EQ(until.year, 4);
}

TEST_F(CraftingSystems, ACraftedItemKeepsItsMakingThroughASave)
{
    crafterOf(player).ingredients = {{"t_iron", 3}};
    ASSERT_TRUE(create.finishCreation(player, EntityDatabase::instance().getDefinitionJson("t_sword")));
    const int sword = carriedOf("t_sword");
    ASSERT_NE(sword, 0);
    // A copy is kept, because the sword's own component is compared with others after more
    // entities have been made.
    const Craftable made = manager.getComponent<Craftable>(sword);
    EXPECT_EQ(made.crafter, static_cast<std::uint32_t>(player));

    Craftable loaded;
    loaded.deserialize(made.serialize());
    EXPECT_EQ(loaded, made);
    const int rebuilt = spawnDefined("t_sword");
    // Only the making is carried over. Weapon, weight and value must come out equal by recomputing
    // them from the stored ingredients, without being saved themselves.
    manager.getComponent<Craftable>(rebuilt) = loaded;
    ItemHelper::recomputeItemStats(manager, rebuilt);
    EXPECT_EQ(manager.getComponent<Weapon>(rebuilt), manager.getComponent<Weapon>(sword));
    EXPECT_EQ(manager.getComponent<Weight>(rebuilt), manager.getComponent<Weight>(sword));
    EXPECT_EQ(manager.getComponent<Value>(rebuilt), manager.getComponent<Value>(sword));
}

TEST_F(CraftingSystems, UsedUpItemsLeaveEveryPlaceThatNamesThem)
{
    const int stack = makeItem(16);
    give<Stackable>(stack).count = 3;
    carry(player, stack, 0);
    const int spear = makeItem(13);
    carry(player, spear, 1);
    wear(player, spear, 21);
    give(spear, Position2D({3, 3, 0}, 0));
    RegionMap::instance().pushLayer(makeTileEntry(manager, spear), {3, 3, 0});
    // The list holds a stack of three, an empty entry that has to be skipped, and a spear that is
    // carried, worn and lying on a tile at once.
    equipmentOf(player).usedUpItems = {static_cast<std::uint32_t>(stack), 0u, static_cast<std::uint32_t>(spear)};
    destroy.update(16.0f);
    // A stack loses one unit and keeps its place while units remain. The spear is destroyed, so
    // its backpack entry, slot 21 and the tile must let go of its id.
    EXPECT_EQ(manager.getComponent<Stackable>(stack).count, 2);
    EXPECT_EQ(equipmentOf(player).backpack[0], static_cast<std::uint32_t>(stack));
    EXPECT_EQ(equipmentOf(player).backpack[1], 0u);
    EXPECT_EQ(equipmentOf(player).slots[21], 0u) << "the second weapon set too";
    EXPECT_FALSE(manager.has<Item>(spear));
    EXPECT_FALSE(onTile(spear, {3, 3, 0}));
    // Entries left in the list would cost the stack another unit on the next update.
    EXPECT_TRUE(equipmentOf(player).usedUpItems.empty());
}

TEST_F(CraftingSystems, SalvagingGivesBackAtMostThreeUnits)
{
    // With intelligence this high the yield reaches the cap of three units.
    manager.getComponent<Statistics>(player).intelligence = 1000;
    const int bow = spawnDefined("t_bow");
    carry(player, bow, 0);
    manager.getComponent<Craftable>(bow).ingredients = {{"t_feather", 2}, {"t_glass", 5}};
    queueOf(player).emplace_back(ActionType::Salvaging, "Salvage", bow);
    salvaging.update(16.0f);

    EXPECT_TRUE(queueOf(player).empty());
    // Salvaging doesn't destroy the bow itself; it lists it for the destroying system. The
    // reclaimed units wait in the pick-up queue.
    EXPECT_EQ(equipmentOf(player).usedUpItems, ItemQueue{static_cast<std::uint32_t>(bow)});
    const ItemQueue& reclaimed = equipmentOf(player).pickUpQueue;
    // Ingredients are taken in the order of their ids: two feathers leave room for one of the five
    // glass, 2 + 1 = 3.
    ASSERT_EQ(reclaimed.size(), 2u) << "two feathers in one stack and one glass";
    std::map<std::string, int> counts;
    for (std::uint32_t unit : reclaimed)
        counts[manager.getComponent<Name>(static_cast<int>(unit)).definitionId] +=
            manager.getComponent<Stackable>(static_cast<int>(unit)).count;
    EXPECT_EQ(counts, (std::map<std::string, int>{{"t_feather", 2}, {"t_glass", 1}}));
    // The log line has its details filled in, so only the first four characters of the message
    // text are compared.
    EXPECT_EQ(lastMessage().find(messageText(113).substr(0, 4)), 0u) << lastMessage();
    // The salvage costs a full game minute although the frame lasted just 16 ms.
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 1.0f);
}

TEST_F(CraftingSystems, RepeatedSalvageRunsUntilTheLastUnit)
{
    const int arrows = spawnDefined("t_arrow");
    manager.getComponent<Stackable>(arrows).count = 4;
    carry(player, arrows, 0);
    queueOf(player).emplace_back(ActionType::Salvaging, "Salvage", arrows);
    queueOf(player).front().repeat = true;
    int passes = 0;
    while (!queueOf(player).empty() && passes < 10) {
        // The destroying system runs first, as in the game's order. It finds nothing in pass 1,
        // then brings the count from 4 to 3, 2 and 1, so pass 4 salvages the last unit and ends
        // the repeated order.
        destroy.update(16.0f);
        salvaging.update(16.0f);
        ++passes;
    }
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(lastMessage().find(messageText(114).substr(0, 4)), 0u) << lastMessage();
}

} // namespace
