// Items between the player's side and the stash: whole units only, nothing made or lost, the load
// never taken over the capacity.

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "systems/crafting/DestroyItem.h"
#include "ui/stashing/StashTestSupport.h"

namespace {

using StashTransfers = StashTest;

// Stashing with the last argument false moves one unit, so a stack of one drops to 0 but keeps its
// backpack slot. The stack is left in usedUpItems for DestroyItem, which this test doesn't run.
TEST_F(StashTransfers, StashingTheLastUnitLeavesAnEmptyStackForTheDestructionQueue)
{
    const int biscuits = carry(addItem("stash_biscuit", 20, 2, 1, 0.5f));
    openStash();
    stashCarried(player, biscuits, false);
    EXPECT_EQ(stackCount(biscuits), 0);
    EXPECT_TRUE(inBackpack(biscuits));
    EXPECT_EQ(stock()["stash_biscuit"], 1.0);
    // Comparing the whole queue also catches a stack that is listed twice.
    EXPECT_EQ(std::vector<std::uint32_t>(playerEquipment().usedUpItems.begin(), playerEquipment().usedUpItems.end()),
              std::vector<std::uint32_t>{static_cast<std::uint32_t>(biscuits)});
}

// A crafted sword isn't turned into a stock figure. Its entity id moves between the backpack and
// stash().items, which is why its ingredients survive the round trip. Its weight of 3.0 leaves the
// load and comes back with it.
TEST_F(StashTransfers, ACraftedSwordIsTheSameEntityInTheStashAndBack)
{
    const int sword = carry(crafted(addItem("stash_sword", 13, 1, 0, 3.0f), {{"iron", 2}}));
    openStash();
    stashCarried(player, sword, false);
    EXPECT_FALSE(inBackpack(sword));
    EXPECT_TRUE(stash().items.contains(static_cast<unsigned>(sword)));
    EXPECT_FLOAT_EQ(playerEquipment().carriedWeight, 0.0f);
    takeStashed(sword, false);
    EXPECT_TRUE(inBackpack(sword));
    EXPECT_TRUE(stash().items.empty());
    EXPECT_EQ(manager.getComponent<Craftable>(sword).ingredients, (IngredientMap{{"iron", 2}}));
    EXPECT_FLOAT_EQ(playerEquipment().carriedWeight, 3.0f);
}

// Arrows are kept as stashed entities and the stock stays empty. The barley stacks of 3 and 2 join
// into one of 5, while the 4 made from rye stay apart, because joining them would lose track of
// what they were made of.
TEST_F(StashTransfers, CraftedStacksJoinOnlyAStashedStackOfTheSameIngredients)
{
    const int barley = carry(crafted(addItem("stash_arrow", 15, 2, 3, 0.1f), {{"barley", 1}}));
    const int moreBarley = carry(crafted(addItem("stash_arrow", 15, 2, 2, 0.1f), {{"barley", 1}}));
    const int rye = carry(crafted(addItem("stash_arrow", 15, 2, 4, 0.1f), {{"rye", 1}}));
    openStash();
    for (int stack : {barley, moreBarley, rye})
        stashCarried(player, stack, true);
    // Summed by ingredients, since which of the two barley entities survives the merge is not part
    // of the rule.
    std::map<IngredientMap, int> stashed;
    for (unsigned item : stash().items)
        stashed[manager.getComponent<Craftable>(static_cast<int>(item)).ingredients] += stackCount(static_cast<int>(item));
    // The sums alone would also read 5 and 4 if the barley stacks had stayed separate, so the
    // number of entities is checked as well.
    EXPECT_EQ(stash().items.size(), 2u);
    EXPECT_EQ(stashed, (std::map<IngredientMap, int>{{{{"barley", 1}}, 5}, {{{"rye", 1}}, 4}}));
    EXPECT_TRUE(stock().empty());
}

// Goods from the backpack and from the ground end up in the same stock figure: 3 carried ore and 2
// from the ground give 5.0. One biscuit of 4 gives 1.0 and leaves 3 on its tile. The crafted sword
// becomes a stashed item instead.
TEST_F(StashTransfers, GoodsAndWhatLiesOnTheGroundBecomeStock)
{
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(player).grid();
    const int ore = carry(crafted(addItem("stash_ore", 16, 2, 3, 1.0f), {{"rock", 1}}));
    const int groundOre = lay(crafted(addItem("stash_ore", 16, 2, 2, 1.0f), {{"rock", 1}}), {at.x + 1, at.y, at.z});
    const int groundBiscuits =
        lay(crafted(addItem("stash_biscuit", 20, 2, 4, 0.5f), {{"barley", 1}}), {at.x, at.y - 1, at.z});
    const int groundSword = lay(crafted(addItem("stash_sword", 13, 1, 0, 3.0f), {{"iron", 2}}), {at.x - 1, at.y, at.z});
    openStash();
    stashCarried(player, ore, true);
    screen->stashGroundItem(groundOre, {at.x + 1, at.y, at.z}, true);
    screen->stashGroundItem(groundBiscuits, {at.x, at.y - 1, at.z}, false);
    screen->stashGroundItem(groundSword, {at.x - 1, at.y, at.z}, false);
    EXPECT_EQ(stock(), (std::map<std::string, double>{{"stash_ore", 5.0}, {"stash_biscuit", 1.0}}));
    // A ground stack that is stashed whole loses its entity at once, unlike an emptied carried
    // stack, which waits in the queue.
    EXPECT_FALSE(manager.entities.contains(groundOre));
    EXPECT_EQ(stackCount(groundBiscuits), 3);
    EXPECT_NE(map.findLayer(groundBiscuits, {at.x, at.y - 1, at.z}), nullptr);
    EXPECT_EQ(stash().items, std::set<unsigned>{static_cast<unsigned>(groundSword)});
    // The sword's entity lives on in the stash, so its layer has to be gone from the tile or it
    // would be in two places.
    EXPECT_EQ(map.findLayer(groundSword, {at.x - 1, at.y, at.z}), nullptr);
}

TEST_F(StashTransfers, TakingIsCutToTheCapacityAndNeverLeavesTheLoadAboveIt)
{
    struct Case
    {
        const char* what;
        std::string definition;
        double stored;
        // Room left under the capacity; negative when already over it.
        float spare;
        bool whole;
        int taken;
        double left;
    };
    // A unit weighing 0.0f adds nothing to the load, so at exactly the capacity all 4 still come
    // across. Being over the capacity stops even these.
    defineItem("stash_feather", 20, 0.0f, true);
    const Case cases[] = {
        {"all of 3.7 with room for 2", "stash_ore", 3.7, 2.5f, true, 2, 1.7},
        {"one of 3.7 with room", "stash_ore", 3.7, 5.0f, false, 1, 2.7},
        {"all of 3 stones with room for all", "stash_stone", 3.0, 6.0f, true, 3, 0.0},
        {"all of 3 stones with room for one", "stash_stone", 3.0, 3.0f, true, 1, 2.0},
        {"weightless goods at the limit", "stash_feather", 4.0, 0.0f, true, 4, 0.0},
        {"weightless goods while overloaded", "stash_feather", 4.0, -1.0f, true, 0, 4.0},
        {"ore while overloaded", "stash_ore", 4.0, -1.0f, false, 0, 4.0},
    };
    openStash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one player, so the slots are emptied and the weight recomputed before
        // loadUpTo sets the room. Goods left from an earlier case would otherwise count in
        // carriedUnits and in the load.
        playerEquipment().backpack.assign(42, 0u);
        ItemHelper::recomputeCarriedWeight(manager, playerEquipment());
        loadUpTo(c.spare);
        stock().clear();
        stock()[c.definition] = c.stored;
        takeStock(c.definition, c.whole);
        EXPECT_EQ(carriedUnits(c.definition), c.taken);
        // Goods taken to the last unit may have no entry any more, which counts as 0. Asking
        // contains first keeps operator[] from adding one.
        EXPECT_NEAR(stock().contains(c.definition) ? stock()[c.definition] : 0.0, c.left, 1e-9);
        // The overloaded cases start above the capacity, so the limit can't be asked of them. The
        // margin allows for float rounding in the summed weights.
        if (c.spare >= 0.0f)
            EXPECT_LE(playerEquipment().carriedWeight, capacity() + 1e-4f);
    }
}

// The carried 2 and the stashed 5 share their ingredients, so one unit taken makes them 3 and 4
// without opening a new slot.
TEST_F(StashTransfers, TakingFromAStashedStackSplitsItAndMergesWithWhatIsCarried)
{
    const int carried = carry(crafted(addItem("stash_biscuit", 20, 2, 2, 0.5f), {{"barley", 1}}));
    const int stashed = crafted(addItem("stash_biscuit", 20, 2, 5, 0.5f), {{"barley", 1}});
    stash().items.insert(static_cast<unsigned>(stashed));
    openStash();
    takeStashed(stashed, false);
    EXPECT_EQ(stackCount(carried), 3);
    EXPECT_EQ(stackCount(stashed), 4);
    EXPECT_EQ(carriedUnits("stash_biscuit"), 3);

    // Weightless items are never held back by the load; over capacity nothing is taken.
    manager.getComponent<Weight>(stashed).weight = 0.0f;
    // The load now sits exactly at the capacity. The remaining 4 weigh nothing and still move, 3 +
    // 4 = 7, and the emptied stack leaves the stash set.
    loadUpTo(0.0f);
    takeStashed(stashed, true);
    EXPECT_FALSE(stash().items.contains(static_cast<unsigned>(stashed)));
    EXPECT_EQ(carriedUnits("stash_biscuit"), 7);
    const int heavy = crafted(addItem("stash_sword", 13, 1, 0, 0.0f), {{"iron", 1}});
    // With no Weight component at all the item adds no load, yet it is refused while the player is
    // 1.0 over the capacity.
    manager.removeComponent(heavy, Kelvane::componentTypeId<Weight>);
    stash().items.insert(static_cast<unsigned>(heavy));
    loadUpTo(-1.0f);
    takeStashed(heavy, false);
    EXPECT_TRUE(stash().items.contains(static_cast<unsigned>(heavy)));
}

// A crafted biscuit stashes as a good and loses its ingredients; taken back, it joins the stack it came
// from instead of lying beside it as a second stack of biscuits.
TEST_F(StashTransfers, GoodsTakenFromTheStockJoinTheStackCarried)
{
    const int biscuits = carry(crafted(addItem("stash_biscuit", 20, 2, 3, 0.5f), {{"barley", 1}}));
    openStash();
    stashCarried(player, biscuits, false);
    ASSERT_EQ(stock()["stash_biscuit"], 1.0);
    // One of 3 biscuits was stashed, leaving 2 in the stack. Raising the stock to 3.0 lets the
    // single take bring it to 3 and the full take to 5, which at 0.5 each weigh 2.5.
    stock()["stash_biscuit"] = 3.0;
    takeStock("stash_biscuit", false);
    takeStock("stash_biscuit", true);
    EXPECT_EQ(stackCount(biscuits), 5);
    EXPECT_EQ(carriedUnits("stash_biscuit"), 5);
    // Asked with count, because operator[] would itself create the entry whose absence is checked.
    EXPECT_EQ(stock().count("stash_biscuit"), 0u);
    EXPECT_FLOAT_EQ(playerEquipment().carriedWeight, 2.5f);
}

// The stones filling the slots weigh 0.0f, which makes the slots and not the load the limit. The
// stocked stones can't slip into the carried ones either.
TEST_F(StashTransfers, AFullBackpackTakesNothingAndTheStashKeepsItAll)
{
    openStash();
    for (std::uint32_t& entry : playerEquipment().backpack)
        entry = static_cast<std::uint32_t>(addItem("stash_stone", 3, 1, 0, 0.0f));
    stock()["stash_ore"] = 3.0;
    stock()["stash_stone"] = 2.0;
    const int stashed = crafted(addItem("stash_biscuit", 20, 2, 5, 0.0f), {{"rye", 1}});
    stash().items.insert(static_cast<unsigned>(stashed));
    const ItemLedger before = takeItemLedger(manager);
    // The ledger shows that no units moved. The entity count also shows that a refused take leaves
    // no newly made item behind.
    const std::size_t entities = manager.entities.size();
    takeStock("stash_ore", true);
    takeStock("stash_stone", true);
    takeStashed(stashed, false);
    EXPECT_EQ(ledgerChanges(before, takeItemLedger(manager)), std::vector<std::string>{});
    EXPECT_EQ(manager.entities.size(), entities);
}

// Seeded rounds of stashing and taking one or all, from the player's and a companion's backpacks, the
// ground, the stock and the stashed items, with gold exchanges between them. After each step and the
// item systems' update every unit and every piece of gold is still somewhere, each item in one place.
TEST_F(StashTransfers, UnitsAndGoldAreKeptThroughSeededRounds)
{
    // A failure prints the seed in the trace, and setting the variable to that number replays the
    // same rounds. Without it the seed is 92, so ordinary runs repeat.
    const char* seedText = std::getenv("TOLVREN_PROPERTY_SEED");
    const unsigned long long seed = seedText != nullptr ? std::strtoull(seedText, nullptr, 10) : 92u;
    SCOPED_TRACE("TOLVREN_PROPERTY_SEED=" + std::to_string(seed));
    // Choices use rng() % n and not the standard distributions, whose results may differ between
    // library implementations.
    std::mt19937_64 rng(seed);
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(player).grid();
    const int companion = manager.createEntity();
    manager.addComponent(companion, Position2D({at.x + 1, at.y + 1, at.z}, 0));
    Equipment theirs;
    theirs.backpack.assign(12, 0u);
    manager.addComponent(companion, theirs);
    manager.addComponent(companion, Party{});
    // Makes a stack of 1 to 6 units. Each added draw from rng here shifts all later choices for a
    // given seed.
    const auto newStack = [&](const std::string& definition, int type, bool withIngredients) {
        const float weight = definition == "stash_ore" ? 1.0f : definition == "stash_arrow" ? 0.1f : 0.5f;
        const int stack = addItem(definition, type, 2, 1 + static_cast<int>(rng() % 6), weight);
        if (withIngredients)
            crafted(stack, {{rng() % 2 == 0 ? "barley" : "rye", 1}});
        return stack;
    };
    const std::pair<const char*, int> kinds[] = {{"stash_biscuit", 20}, {"stash_ore", 16}, {"stash_arrow", 15}};
    // The kinds repeat every 3 and the plain stacks every 4, so stacks 0, 4 and 8 are a biscuit,
    // an ore and an arrow stack without ingredients. Each kind thus has one plain stack and two
    // crafted ones.
    for (int k = 0; k < 9; ++k)
        carry(newStack(kinds[k % 3].first, kinds[k % 3].second, k % 4 != 0));
    carry(crafted(addItem("stash_sword", 13, 1, 0, 3.0f), {{"iron", 2}}));
    carry(addItem("stash_stone", 3, 1, 0, 2.0f));
    manager.getComponent<Equipment>(companion).backpack[0] = static_cast<std::uint32_t>(newStack("stash_arrow", 15, true));
    // The offsets run -1, 0, 1, -1, so one tile holds two biscuit stacks, one crafted and one
    // plain. The ground step below draws from these same three tiles.
    for (int k = 0; k < 4; ++k)
        lay(newStack("stash_biscuit", 20, k % 2 == 0), {at.x + k % 3 - 1, at.y - 1, at.z});
    stock()["stash_ore"] = 2.5;
    stock()["stash_stone"] = 3.0;
    ItemHelper::recomputeCarriedWeight(manager, manager.getComponent<Equipment>(companion));
    playerEquipment().gold = 120;
    DestroyItem destroy(manager);
    openStash();

    const ItemLedger start = takeItemLedger(manager);
    std::int64_t goldSum = playerEquipment().gold + stash().wealth;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const bool whole = rng() % 2 == 0;
        const float loadBefore = playerEquipment().carriedWeight;
        // Two of the six values stash from a backpack, so that happens twice as often as each of
        // the other moves.
        switch (rng() % 6) {
        case 0:
        case 1: {
            const int owner = rng() % 3 == 0 ? companion : static_cast<int>(player);
            const std::vector<std::uint32_t> pack = manager.getComponent<Equipment>(owner).backpack;
            const std::uint32_t item = pack[rng() % pack.size()];
            // Slots hold 0 when empty. Drawing one makes the step a no-op, and the checks below
            // still run.
            if (item != 0)
                stashCarried(owner, static_cast<int>(item), whole);
            break;
        }
        case 2: {
            const Kelvane::GridPosition tile{at.x + static_cast<int>(rng() % 3) - 1, at.y - 1, at.z};
            for (const TileLayer& layer : LayerStack(map.tileAt(tile)))
                if (layer.entityId != 0 && manager.has<Item>(layer.entityId)) {
                    screen->stashGroundItem(layer.entityId, tile, whole);
                    // Stops after one item, since stashing it can change the layers this loop is
                    // walking.
                    break;
                }
            break;
        }
        case 3: {
            // Works on a copy, so the key handed to takeStock stays valid when the last unit
            // removes the entry from the real stock.
            const std::map<std::string, double> goods = stock();
            if (!goods.empty())
                takeStock(std::next(goods.begin(), static_cast<long>(rng() % goods.size()))->first, whole);
            break;
        }
        case 4: {
            const std::set<unsigned> items = stash().items;
            if (!items.empty())
                takeStashed(static_cast<int>(*std::next(items.begin(), static_cast<long>(rng() % items.size()))),
                                        whole);
            break;
        }
        default:
            screen->openExchange();
            // Up to 199 is asked for, which can be more than the 120 gold the player starts with.
            screen->onGoldSliderChanged(static_cast<int>(rng() % 200));
            // Gold spent while the popup is open is gone from the pair, and only that.
            if (rng() % 4 == 0) {
                playerEquipment().gold -= 7;
                // The 7 is spent after the slider was set, so the confirmation works from a total
                // lower than the popup opened with. The expected sum falls by the same 7.
                goldSum -= 7;
            }
            screen->confirmExchange();
            EXPECT_GE(stash().wealth, 0);
            EXPECT_GE(playerEquipment().gold, 0);
            break;
        }
        // Works off the used-up stacks before the ledger is taken, as the queue is filled by the
        // stashing steps.
        destroy.update(17.0f);
        const float capacityNow = capacity();
        // Judged when the step raised the load. A step that lowered it or left it alone has taken
        // nothing that counts against the capacity.
        if (playerEquipment().carriedWeight > loadBefore)
            EXPECT_LE(playerEquipment().carriedWeight, capacityNow + 1e-4f);
        EXPECT_EQ(playerEquipment().gold + stash().wealth, goldSum);
        ItemLedger now = takeItemLedger(manager);
        // Gold is cleared from both ledgers because exchanges shift it on purpose; its sum was
        // checked just above. The start ledger is copied first so that it stays whole for the next
        // step.
        now.gold.clear();
        ItemLedger was = start;
        was.gold.clear();
        const std::vector<std::string> changes = ledgerChanges(was, now);
        // Asserted and not expected, so the run ends at the first step that loses or makes
        // something and the trace names it.
        ASSERT_EQ(changes, std::vector<std::string>{});
    }
}

} // namespace
