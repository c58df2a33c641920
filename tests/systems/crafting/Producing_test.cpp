// Producing: the work counted per minute, products, repairs, loot, liquids and the target's delay.

#include <algorithm>

#include <gtest/gtest.h>

#include "../items/ItemsTestSupport.h"
#include "Kelvane/util/Random.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/ActionNames.h"
#include "components/Container.h"
#include "components/LiquidSource.h"
#include "components/Producer.h"
#include "components/Tool.h"
#include "components/Value.h"
#include "core/WorldClock.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/PlayerEntity.h"
#include "systems/crafting/Producing.h"
#include "systems/items/Pickup.h"

namespace {

// These tests run the production system on a target, mostly a bush with a Producer, and check its
// progress, its yield and what the player is told. A test registers an action, places a target
// whose product table is set for that action, queues a Production order and calls the update,
// where 100 ms is one game minute of work. Finished products go to the player's pick-up queue, and
// a target without a delay is used up. Actions, product tables, the map and the clock are shared
// singletons, so leftovers have to be cleared between cases and tests.
class ProducingWork : public ItemWorld
{
  protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        player = spawnActor();
        // The work is done by the player, whose 100 ms frames also move the world clock.
        playerEntityId = player;
        give(player, attributes(10, 10, 10, 0, 10));
        WorldClock::instance() = WorldClock{};
        Kelvane::seedRandom(44);
    }

    void TearDown() override
    {
        // Actions and product tables live in singletons that outlast the fixture. An action left
        // behind would share its id with the one the next test adds.
        CharacterDatabase::instance().productionActions.clear();
        EntityTemplates::instance().setProductTable("t_bush", {});
        playerEntityId = 0;
        WorldClock::instance() = WorldClock{};
        ItemWorld::TearDown();
    }

    // Registers an action that needs no tool and returns the stored entry, so a test can change
    // its settings in place. The reference ends with the list's clearing. Whatever the id, the
    // displayed name is "Gathering", which the message checks rely on.
    ProductionAction& addAction(const std::string& id)
    {
        ProductionAction action;
        action.id = id;
        action.name = "Gathering";
        action.requiredTool = -1;
        CharacterDatabase::instance().productionActions.push_back(action);
        return CharacterDatabase::instance().productionActions.back();
    }

    // A bush next to the player that gives `products` for action "gather".
    int bush(std::vector<ProductEntry> products, float work = 1.0f, Kelvane::GridPosition tile = {4, 3, 0})
    {
        // The table belongs to the template id, not to this one entity, and it is replaced as a
        // whole with products for "gather". A test using another action must set its own table
        // after calling this.
        EntityTemplates::instance().setProductTable("t_bush", {{"gather", std::move(products)}});
        const int target = spawn();
        give(target, Name("t_bush", "Bush", "", "", ""));
        give(target, Position2D(tile, 0));
        // The minutes of work needed. With the default of 1, a single 100 ms update finishes the
        // job, as a step adds 1.001.
        give<Producer>(target).time = work;
        RegionMap::instance().pushLayer(makeTileEntry(manager, target), tile);
        return target;
    }

    // Queues an order by action id. The tile can stay unset for a target that stands on the map; a
    // carried item needs one.
    void work(int target, const std::string& action, Kelvane::GridPosition at = Kelvane::noPosition)
    {
        Action order(ActionType::Production, "Production", target, at);
        order.productionAction = action;
        manager.getComponent<Actor>(player).actionQueue.push_back(order);
    }

    std::deque<Action>& queue() { return manager.getComponent<Actor>(player).actionQueue; }

    Producing producing{manager};
};

TEST_F(ProducingWork, EachMinuteAddsItsSpeedToTheWork)
{
    struct Case
    {
        int quality;
        float perStep;
    };
    // A step adds quality / 100 plus 0.001: quality 100 gives 1.001 and quality 50 gives 0.501.
    for (const Case c : {Case{100, 1.001f}, Case{50, 0.501f}}) {
        addAction("gather").requiredTool = 4;
        const int tool = makeItem(18);
        give<Tool>(tool).qualities = {{4, c.quality}};
        carry(player, tool, 0);
        // Ten minutes of work keep the target unfinished after one step, so its progress can still
        // be read.
        const int target = bush({{"t_feather", 1, 1, 100}}, 10.0f);
        work(target, "gather");
        producing.update(100.0f);
        EXPECT_FLOAT_EQ(manager.getComponent<Producer>(target).progress.at("gather"), c.perStep) << c.quality;
        queue().clear();
        // Without this the list would hold two actions with the id "gather" in the second round.
        CharacterDatabase::instance().productionActions.clear();
    }
}

// The mods name "no tool" 0, as tool types count from 1; -1 says the same.
TEST_F(ProducingWork, AnActionThatNeedsNoToolIsWorkedByHandAtFullSpeed)
{
    // Both values must give 1.001 a step, the same as a tool of quality 100.
    for (const int noTool : {0, -1}) {
        SCOPED_TRACE(noTool);
        addAction("gather").requiredTool = noTool;
        const int target = bush({{"t_feather", 1, 1, 100}}, 10.0f);
        work(target, "gather");
        producing.update(100.0f);
        // 1.001 of 10 minutes is done, so the order has to stay in the queue. A demand for a tool
        // would have dropped it.
        ASSERT_EQ(queue().size(), 1u) << "the work goes on";
        EXPECT_FLOAT_EQ(manager.getComponent<Producer>(target).progress.at("gather"), 1.001f);
        queue().clear();
        CharacterDatabase::instance().productionActions.clear();
    }
}

TEST_F(ProducingWork, ReachDecidesUnlessRanged)
{
    addAction("gather");
    const int far = bush({{"t_feather", 1, 1, 100}}, 10.0f, {5, 5, 0});
    work(far, "gather");
    producing.update(100.0f);
    EXPECT_TRUE(queue().empty()) << "two tiles away diagonally";
    // No entry for the action exists at all, so the order was refused before any work was counted.
    EXPECT_EQ(manager.getComponent<Producer>(far).progress.count("gather"), 0u);
    EXPECT_EQ(lastMessage(), messageText(88)) << "the player is told why nothing was worked";

    // Changes the stored action itself. The bush and the distance stay the same, so the flag alone
    // makes the second order work.
    CharacterDatabase::instance().productionActions.front().ranged = true;
    work(far, "gather");
    producing.update(100.0f);
    EXPECT_EQ(queue().size(), 1u);
    EXPECT_GT(manager.getComponent<Producer>(far).progress.at("gather"), 1.0f);
}

TEST_F(ProducingWork, ASingleItemActionGoesOnPastAFailedChance)
{
    addAction("gather").forceSingleItem = true;
    // An entry is an id, the least and greatest amount, and the chance in percent. The feather
    // always fails, the glass always gives two and the iron would always succeed.
    const int target = bush({{"t_feather", 1, 1, 0}, {"t_glass", 2, 2, 100}, {"t_iron", 1, 1, 100}});
    work(target, "gather");
    producing.update(100.0f);
    EXPECT_TRUE(queue().empty());
    int glass = 0, iron = 0, feathers = 0;
    for (std::uint32_t entry : equipmentOf(player).pickUpQueue) {
        const std::string& id = manager.getComponent<Name>(static_cast<int>(entry)).definitionId;
        // Glass is counted by units, because its two units count as one item. The failed feather
        // doesn't use up the single item, but the glass does, so the iron is left out.
        glass += id == "t_glass" ? manager.getComponent<Stackable>(static_cast<int>(entry)).count : 0;
        iron += id == "t_iron" ? 1 : 0;
        feathers += id == "t_feather" ? 1 : 0;
    }
    EXPECT_EQ(glass, 2);
    EXPECT_EQ(iron, 0) << "one item only";
    EXPECT_EQ(feathers, 0);
    EXPECT_FALSE(manager.has<Name>(target)) << "a used-up bush on the map goes";
}

// What a finished gather leaves the player: the yield in the pack, on the ground when the pack is full,
// or a line saying it came to nothing.
TEST_F(ProducingWork, AFinishedGatherPutsItsYieldInThePackOrSaysWhyNot)
{
    enum class Said { PickedUp, NoRoom, Nothing };
    struct Case
    {
        const char* name;
        int chance;
        bool fullPack;
        int inPack;
        int onGround;
        Said said;
    };
    const Kelvane::GridPosition bushTile{4, 3, 0};
    const std::vector<Case> cases{
        {"the yield goes into the pack", 100, false, 3, 0, Said::PickedUp},
        {"a full pack leaves it on the ground", 100, true, 0, 3, Said::NoRoom},
        {"a failed chance is said", 0, false, 0, 0, Said::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addAction("gather");
        Equipment& pack = equipmentOf(player);
        std::vector<int> filler;
        // Every entry gets an item, so the yield finds no free place. In the other cases the
        // condition is false from the start and the pack stays empty.
        for (std::size_t entry = 0; c.fullPack && entry < pack.backpack.size(); ++entry) {
            filler.push_back(makeItem(20, 0.0f));
            carry(player, filler.back(), entry);
        }
        const int target = bush({{"t_glass", 3, 3, c.chance}}, 1.0f, bushTile);
        work(target, "gather");
        producing.update(100.0f);
        // Production only puts the yield in the pick-up queue. The pick-up system has to run after
        // it to move the yield into the pack or leave it on the ground.
        Pickup pickup{manager};
        pickup.update(100.0f);

        int inPack = 0;
        for (std::uint32_t entry : equipmentOf(player).backpack)
            if (entry != 0 && manager.getComponent<Name>(static_cast<int>(entry)).definitionId == "t_glass")
                inPack += manager.getComponent<Stackable>(static_cast<int>(entry)).count;
        int onGround = 0;
        // Layers without an entity have id 0, and an entity without a Name can't be the yield, so
        // both are skipped before the id is read.
        for (const TileLayer& layer : RegionMap::instance().tileAt(bushTile))
            if (layer.entityId != 0 && manager.has<Name>(layer.entityId) &&
                manager.getComponent<Name>(layer.entityId).definitionId == "t_glass")
                onGround += manager.getComponent<Stackable>(layer.entityId).count;
        EXPECT_EQ(inPack, c.inPack);
        EXPECT_EQ(onGround, c.onGround);
        if (c.said == Said::Nothing) {
            // With a chance of 0 nothing is gathered, and the message names the bush instead,
            // though the bush is used up by then.
            EXPECT_EQ(lastMessage(), Kelvane::safeFormat(messageText(757), "Bush"));
        } else {
            // The pick-up, or the pack's refusal, names what was gathered.
            EXPECT_NE(lastMessage().find("Glass"), std::string::npos) << lastMessage();
            // Comparing the two truth values checks both directions: "3x" must appear when the
            // glass was picked up and must be missing when the pack refused it.
            EXPECT_EQ(lastMessage().find("3x") != std::string::npos, c.said == Said::PickedUp) << lastMessage();
        }
        // The ids are collected first, because removing an entity changes the very layers being
        // walked.
        std::vector<int> lying;
        for (const TileLayer& layer : RegionMap::instance().tileAt(bushTile))
            lying.push_back(layer.entityId);
        for (int entity : lying)
            if (entity != 0)
                RegionMap::instance().removeEntityAt(entity, bushTile);
        // Empties the pack for the next case, so neither filler nor glass from this one is counted
        // again.
        for (std::uint32_t& entry : equipmentOf(player).backpack)
            entry = 0;
        queue().clear();
        MessageLog::instance().lines.clear();
        CharacterDatabase::instance().productionActions.clear();
    }
}

// A creature standing on the resource stays on top of its tile, seen, with the yield beneath it.
TEST_F(ProducingWork, TheYieldLiesBeneathACreatureOnTheResource)
{
    addAction("gather");
    const Kelvane::GridPosition tile{4, 3, 0};
    const int target = bush({{"t_glass", 2, 2, 100}}, 1.0f, tile);
    // A target with a delay stays on the map after use, so the tile holds the bush, the yield and
    // the deer together.
    manager.getComponent<Producer>(target).delayOnUse = 60.0f;
    const int deer = spawnActor(tile);
    // Pushed after the bush, the deer is the top layer before the work begins.
    RegionMap::instance().pushLayer(makeTileEntry(manager, deer), tile);
    work(target, "gather");
    producing.update(100.0f);

    const LayerStack& stack = RegionMap::instance().tileAt(tile);
    ASSERT_FALSE(stack.empty());
    // The last layer is the top one. The glass arrives after the deer, so simply pushing it would
    // cover the creature.
    EXPECT_EQ(stack.back().entityId, deer);
    const bool yieldThere = std::any_of(stack.begin(), stack.end(), [&](const TileLayer& layer) {
        return manager.has<Name>(layer.entityId) && manager.getComponent<Name>(layer.entityId).definitionId == "t_glass";
    });
    EXPECT_TRUE(yieldThere);
}

TEST_F(ProducingWork, ADelayOfFifteenHundredMinutesEndsTheNextDay)
{
    addAction("gather");
    const int target = bush({{"t_feather", 1, 1, 100}});
    manager.getComponent<Producer>(target).delayOnUse = 1500.0f;
    WorldClock& clock = WorldClock::instance();
    clock.day = 5;
    // The worked minute brings the clock to minute 100.
    clock.minute = 99.0f;
    // The step moves the clock from 99 to 100, and the delay counts from there: 100 + 1500 = 1600,
    // which is day 6, minute 160.
    work(target, "gather");
    producing.update(100.0f);
    ASSERT_TRUE(manager.has<Producer>(target)) << "a delayed producer stays";

    struct Case
    {
        int day;
        float minute;
        bool ready;
    };
    // Minute 159 is one too early and 160 is ready. The last case has a later minute on an earlier
    // day, so a comparison of minutes alone would wrongly let it through.
    for (const Case c : {Case{6, 159.0f, false}, Case{6, 160.0f, true}, Case{5, 1439.0f, false}}) {
        clock.day = c.day;
        clock.minute = c.minute;
        queue().clear();
        // An empty log is the sign of readiness, so lines from earlier rounds must not remain.
        MessageLog::instance().lines.clear();
        work(target, "gather");
        // No time is passed in, so a refusal has to come from checking the delay and not from
        // finishing a step.
        producing.update(0.0f);
        EXPECT_EQ(lastMessage().empty(), c.ready) << c.day << " " << c.minute;
    }
}

TEST_F(ProducingWork, RepairsMendItemsWithoutProductsAndRefuseWornOnes)
{
    addAction("mend").durability = 4;
    struct Case
    {
        int maximum;
        int current;
        int expectedMaximum;
        int expectedCurrent;
    };
    // A repair costs 4 of the maximum: 10 - 4 = 6, and the current value ends at 6 too. For the
    // second sword 4 - 4 = 0 would leave nothing, so it is refused and keeps 4 and 1.
    for (const Case c : {Case{10, 2, 6, 6}, Case{4, 1, 4, 1}}) {
        const int sword = makeItem(13);
        Durability& durability = give<Durability>(sword);
        durability.maximum = c.maximum;
        durability.current = c.current;
        carry(player, sword, 0);
        give(sword, Position2D(Kelvane::noPosition, 0));
        // The sword is carried and has no tile of its own, so the order names the place where the
        // work is done.
        work(sword, "mend", {3, 3, 0});
        producing.update(100.0f);
        EXPECT_EQ(manager.getComponent<Durability>(sword).maximum, c.expectedMaximum);
        EXPECT_EQ(manager.getComponent<Durability>(sword).current, c.expectedCurrent);
        EXPECT_TRUE(manager.has<Name>(sword)) << "a repair never uses its target up";
        // The two maxima are equal only in the refused case. The mended sword must have lost its
        // Producer, while the refused one still has it.
        EXPECT_EQ(manager.has<Producer>(sword), c.expectedMaximum == c.maximum) << "kept only while unrepaired";
        queue().clear();
    }
}

TEST_F(ProducingWork, GatheringARegionsResourceDiscoversItOnce)
{
    addAction("gather");
    WorldRegion region;
    // The two entries differ only in the last flag: the first is a resource the region is already
    // known for, the second is still hidden.
    NamedCount known{"t_feather", 3, 0, true};
    NamedCount hidden{"t_feather", 3, 0, false};
    region.features.entries = {known, hidden};
    RegionMap::instance().worldRegions.regions = {region};
    // Makes the region above the current one, as gathering looks up its discoveries there.
    RegionMap::instance().regionIndex = 0;
    // The expected news line, built with the item's name, or with message 100 if the template has
    // none.
    const std::string found = Kelvane::safeFormat(
        messageText(456), EntityTemplates::instance().getNameText("t_feather").value_or(messageText(100)));
    int heard = 0;
    for (int round = 0; round < 2; ++round) {
        // A new bush is needed each round, because the previous one was used up. The region stays
        // the same, so the second round finds the feather already discovered.
        work(bush({{"t_feather", 1, 1, 100}}), "gather");
        producing.update(100.0f);
        bool named = false;
        for (const auto& line : MessageLog::instance().lines) {
            // This count runs over both rounds, while the flag below starts anew in each.
            heard += line.text == found ? 1 : 0;
            named = named || line.text == Kelvane::safeFormat(messageText(281), "Tester", "Gathering", "Bush");
        }
        EXPECT_TRUE(named) << "the bush is named though gathering used it up";
        // Without clearing, the news from the first round would be counted again in the second and
        // give 2.
        MessageLog::instance().lines.clear();
    }
    // The entries are copied and the shared map state is restored before the checks, as a failed
    // ASSERT leaves the test at once.
    const std::vector<NamedCount> entries = RegionMap::instance().worldRegions.getRegion(0).features.entries;
    RegionMap::instance().worldRegions.regions.clear();
    RegionMap::instance().regionIndex = -1;
    EXPECT_EQ(heard, 1) << "a resource is news only the first time";
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].extra, 0) << "one the region is known for stays as it was";
    EXPECT_NE(entries[1].extra, 0);
}

TEST_F(ProducingWork, LootBelowTwoHundredGivesNoGold)
{
    addAction("search").loot = true;
    EntityTemplates::instance().setProductTable("t_bush", {{"search", {}}});
    struct Case
    {
        int value;
        std::int64_t gold;
    };
    // A value of 100 is too low for gold, and 250 gives 250 / 100 = 2, rounded down.
    for (const Case c : {Case{100, 0}, Case{250, 2}}) {
        const int chest = bush({});
        // The bush helper has just replaced the table with one for "gather". The search gets an
        // empty product list, so gold is the only possible yield.
        EntityTemplates::instance().setProductTable("t_bush", {{"search", {}}});
        give<Value>(chest).price = c.value;
        equipmentOf(player).gold = 0;
        work(chest, "search");
        producing.update(100.0f);
        EXPECT_EQ(equipmentOf(player).gold, c.gold) << c.value;
        queue().clear();
    }
}

TEST_F(ProducingWork, ALiquidIsTakenOnceFromTheFirstContainer)
{
    // Each pair is a liquid and the amount needed. No flask holds liquid 5, yet the work goes
    // ahead with 3 units of liquid 2, so one of the two is enough.
    addAction("brew").requiredLiquids = {{2, 3}, {5, 1}};
    EntityTemplates::instance().setProductTable("t_bush", {{"brew", {{"t_feather", 1, 1, 100}}}});
    auto flask = [&](int amount, std::size_t entry) {
        const int item = makeItem(23);
        give<Container>(item);
        give(item, LiquidSource(2, amount));
        carry(player, item, entry);
        return item;
    };
    // Despite the name it holds 2 units, one less than the 3 needed, so it is passed over although
    // it comes first in the pack.
    const int empty = flask(2, 1);
    const int first = flask(5, 2);
    const int second = flask(9, 3);
    const int target = bush({});
    EntityTemplates::instance().setProductTable("t_bush", {{"brew", {{"t_feather", 1, 1, 100}}}});
    work(target, "brew");
    producing.update(100.0f);
    // Only the first flask with enough is drawn from: 5 - 3 = 2. The one before it and the fuller
    // one after it keep their contents.
    EXPECT_EQ(manager.getComponent<LiquidSource>(empty).amount, 2);
    EXPECT_EQ(manager.getComponent<LiquidSource>(first).amount, 2);
    EXPECT_EQ(manager.getComponent<LiquidSource>(second).amount, 9);

    // The flasks now hold 2, 0 and 1. That makes 3 together, but no single flask has enough, and
    // amounts aren't added up across containers.
    manager.getComponent<LiquidSource>(first).amount = 0;
    manager.getComponent<LiquidSource>(second).amount = 1;
    const int another = bush({{"t_feather", 1, 1, 100}});
    EntityTemplates::instance().setProductTable("t_bush", {{"brew", {{"t_feather", 1, 1, 100}}}});
    work(another, "brew");
    producing.update(100.0f);
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(manager.has<Name>(another)) << "nothing was worked";
    // The refusal names the action by its displayed name, which the helper sets to "Gathering" for
    // "brew" too.
    EXPECT_NE(lastMessage().find("Gathering"), std::string::npos) << lastMessage();
}

} // namespace
