// Paying for a building: every check before anything is taken, and a spent item never paying twice,
// whether the player carries it or the settlement of the region holds it.

#include <gtest/gtest.h>

#include "../items/ItemsTestSupport.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "systems/building/BuildingPayment.h"

namespace {

// Exercises payForBuilding against a small world of one buyer and one settlement. SetUp stocks the
// settlement. Each test then fills `choices`, calls pay() and compares the carried stacks, the
// buyer's gold and the settlement's stock and items. Paying also edits `choices`, dropping what
// can no longer cover the same amount, so the tests read it afterwards and clear it between
// unrelated cases. The helpers that touch the faction registry take its lock themselves, so they
// are called with no guard held.
class BuildingPayment : public ItemWorld
{
  protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        buyer = spawnActor();
        // Held to the end of SetUp, because `town` below is a reference into the registry and its
        // fields are still being filled.
        WorldWriteLock guard(factions().lock);
        factions().reset();
        Faction& town = factions().createSettlement("Ashford", 1, 0, "human");
        // The tests' sums rest on these figures: 5 planks against 10 consumed count as scarce and
        // cost more, and the single stone makes a purchase of two exceed the stock.
        town.resources = {{"t_plank", 5.0}, {"t_stone", 1.0}};
        town.consumed = {{"t_plank", 10}, {"t_stone", 1}};
        settlementId = town.id;
    }

    void TearDown() override
    {
        {
            // The registry is a singleton, so the settlement must go before another test runs. The
            // inner scope releases the lock before the base class tears down.
            WorldWriteLock guard(factions().lock);
            factions().reset();
        }
        ItemWorld::TearDown();
    }

    static FactionRegistry& factions() { return FactionRegistry::instance(); }
    // Returns a copy, so callers can read the fields after the lock is released.
    Faction town()
    {
        WorldReadLock guard(factions().lock);
        return std::as_const(factions()).getSettlement(settlementId);
    }

    // Prices the same `choices` and `values` that pay() uses, which lets a test hand the buyer
    // exactly the shown sum. Here the caller locks, while payForBuilding gets the registry itself
    // and is called unlocked.
    std::int64_t shownCost()
    {
        WorldReadLock guard(factions().lock);
        return purchaseCost(manager, std::as_const(factions()).getSettlement(settlementId), choices, values);
    }

    // An item of the settlement's, off the map: a stack of `count`, or a single piece for 0.
    int heldBySettlement(const std::string& name, int count)
    {
        const int item = spawn();
        give(item, Item(16, 0));
        give(item, Name(name, "Held", "", "", ""));
        // With a count of 0 no Stackable is added, so paying with the item uses up the whole
        // entity.
        if (count > 0)
            give<Stackable>(item).count = count;
        WorldWriteLock guard(factions().lock);
        factions().getSettlement(settlementId).items.insert(static_cast<unsigned>(item));
        return item;
    }

    // Checks both halves, the id in the settlement's set and the living entity, since a payment
    // that uses an item up has to remove both.
    bool settlementHolds(int item)
    {
        return town().items.contains(static_cast<unsigned>(item)) && manager.entities.contains(item);
    }

    int carriedStack(int count, std::size_t entry)
    {
        const int item = makeItem(16);
        give<Stackable>(item).count = count;
        carry(buyer, item, entry);
        return item;
    }

    // A negative id stands for the fixture's own settlement, while 0 is passed on as it is and
    // means no settlement at all.
    PaymentRefusal pay(int settlement = -1)
    {
        return payForBuilding(manager, buyer, choices, factions(), settlement < 0 ? settlementId : settlement,
                              values);
    }

    int buyer = 0;
    int settlementId = 0;
    BuildingChoices choices;
    // With these values two planks make 1000, which the purchase test counts as 10 gold before the
    // factors. A name missing here, such as t_unpriced, has no price, and the settlement's item of
    // that name is refused.
    std::map<std::string, int> values{{"t_plank", 500}, {"t_stone", 1000}};
};

TEST_F(BuildingPayment, StacksThatStillHoldEnoughStayChosenAndSpentOnesNeverPayAgain)
{
    const int planks = carriedStack(5, 0);
    const int nails = carriedStack(2, 1);
    // Of 5 planks 2 are taken, and the 3 left still cover another 2, so that choice stays. The 2
    // nails are used up, so theirs goes.
    choices.chosenItems = {{planks, 2}, {nails, 2}};
    choices.slotItems[0] = planks;
    choices.slotItems[1] = nails;

    ASSERT_EQ(pay(), PaymentRefusal::None);
    EXPECT_EQ(manager.getComponent<Stackable>(planks).count, 3);
    EXPECT_EQ(choices.chosenItems, (std::map<int, int>{{planks, 2}}));
    EXPECT_EQ(choices.slotItems[0], planks);
    EXPECT_EQ(choices.slotItems[1], 0) << "the used-up stack leaves its slot";

    // Nothing is chosen anew here: the second payment runs on what the first left in `choices`,
    // taking the planks from 3 to 1.
    ASSERT_EQ(pay(), PaymentRefusal::None) << "the same choices place a second building";
    EXPECT_EQ(manager.getComponent<Stackable>(planks).count, 1);
    EXPECT_TRUE(choices.chosenItems.empty()) << "one plank left cannot pay two";
    EXPECT_EQ(choices.slotItems[0], 0);
}

TEST_F(BuildingPayment, ARefusalTakesNothing)
{
    const int planks = carriedStack(5, 0);
    // Made but never carried, so the entity exists and only the buyer's inventory lacks it.
    const int dropped = makeItem(16);
    const int spent = carriedStack(1, 2);
    // The stack still counts 1 and is still carried. Being listed in usedUpItems is what must stop
    // it from paying.
    equipmentOf(buyer).usedUpItems.push_back(static_cast<std::uint32_t>(spent));
    const int theirPlanks = heldBySettlement("t_plank", 3);
    const int unpriced = heldBySettlement("t_unpriced", 3);
    const int elsewhere = heldBySettlement("t_plank", 3);
    {
        WorldWriteLock guard(factions().lock);
        // The entity stays alive and priced, so only its absence from the settlement's set can
        // cause the refusal.
        factions().getSettlement(settlementId).items.erase(static_cast<unsigned>(elsewhere));
    }
    struct Case
    {
        const char* what;
        std::map<int, int> items;
        std::map<std::string, int> purchases;
        std::int64_t gold;
        int settlement;
        PaymentRefusal expected;
        // Has a default so that rows without settlement items can leave it out.
        std::map<int, int> theirs = {};
    };
    // Every row except "too few in a stack" also chooses one plank that could pay, so a payment
    // that took items before finishing its checks would show up as a count below 5. In the first
    // gold row 11 would cover 10 times 1.1 but not the full 13. In the second, 13 for planks and
    // 10 for stone are each below 20, but their sum of 23 is not.
    const std::vector<Case> cases{
        {"an item no longer carried", {{planks, 1}, {dropped, 1}}, {}, 0, -1, PaymentRefusal::ItemMissing},
        {"a spent stack", {{planks, 1}, {spent, 1}}, {}, 0, -1, PaymentRefusal::ItemMissing},
        {"too few in a stack", {{planks, 6}}, {}, 0, -1, PaymentRefusal::ItemTooFew},
        {"more than the stock", {{planks, 1}}, {{"t_stone", 2}}, 1000, -1, PaymentRefusal::StockTooLow},
        {"too little gold", {{planks, 1}}, {{"t_plank", 2}}, 11, -1, PaymentRefusal::GoldTooLow},
        {"a purchase without a settlement", {{planks, 1}}, {{"t_plank", 1}}, 1000, 0, PaymentRefusal::NoSettlement},
        {"an item the settlement no longer holds", {{planks, 1}}, {}, 1000, -1, PaymentRefusal::ItemMissing,
         {{theirPlanks, 1}, {elsewhere, 1}}},
        {"an item the settlement holds but nobody prices", {{planks, 1}}, {}, 1000, -1, PaymentRefusal::ItemMissing,
         {{unpriced, 1}}},
        {"more than the settlement's stack", {{planks, 1}}, {}, 1000, -1, PaymentRefusal::ItemTooFew,
         {{theirPlanks, 4}}},
        {"too little gold for the settlement's item", {{planks, 1}}, {{"t_stone", 1}}, 20, -1, PaymentRefusal::GoldTooLow,
         {{theirPlanks, 2}}},
        {"the settlement's item without a settlement", {{planks, 1}}, {}, 1000, 0, PaymentRefusal::NoSettlement,
         {{theirPlanks, 1}}},
    };
    // Buyer, stacks and settlement carry over from row to row, so anything taken by one refusal
    // would also break the rows after it. Only the choices and the gold are set afresh.
    for (const Case& c : cases) {
        choices.clear();
        choices.chosenItems = c.items;
        choices.purchases = c.purchases;
        choices.settlementItems = c.theirs;
        equipmentOf(buyer).gold = c.gold;
        EXPECT_EQ(pay(c.settlement), c.expected) << c.what;
        EXPECT_EQ(manager.getComponent<Stackable>(planks).count, 5) << c.what;
        EXPECT_EQ(manager.getComponent<Stackable>(theirPlanks).count, 3) << c.what;
        EXPECT_TRUE(settlementHolds(theirPlanks)) << c.what;
        EXPECT_EQ(equipmentOf(buyer).gold, c.gold) << c.what;
        EXPECT_EQ(town().resources.at("t_plank"), 5.0) << c.what;
        EXPECT_EQ(town().resources.at("t_stone"), 1.0) << c.what;
    }
    choices.clear();
    choices.chosenItems = {{planks, 1}};
    choices.purchases = {{"t_plank", 1}};
    // A fresh entity takes the buyer's place, so the chosen plank exists but is not carried by the
    // one who pays.
    EXPECT_EQ(payForBuilding(manager, spawn(), choices, factions(), settlementId, values), PaymentRefusal::ItemMissing)
        << "one who carries nothing pays with nothing";
    choices.purchases.clear();
    EXPECT_EQ(pay(), PaymentRefusal::None) << "a refusal does not spoil later payments";
}

TEST_F(BuildingPayment, PurchasesChargeWhatIsShownAndMoveTheStock)
{
    // Two of the 5 planks are bought: the stock falls to 3 and the consumed count rises from 10 to
    // 12. The price of 13.2 is shown as 13, and exactly that much gold must be enough.
    choices.purchases = {{"t_plank", 2}};
    choices.slotPurchases[0] = "t_plank";
    const std::int64_t shown = shownCost();
    EXPECT_EQ(shown, 13) << "scarce planks: 10 gold, times 1.1 for scarcity and 1.2 for the purchase";
    equipmentOf(buyer).gold = shown;

    ASSERT_EQ(pay(), PaymentRefusal::None);
    EXPECT_EQ(equipmentOf(buyer).gold, 0);
    EXPECT_EQ(town().resources.at("t_plank"), 3.0);
    EXPECT_EQ(town().consumed.at("t_plank"), 12);
    EXPECT_EQ(choices.slotPurchases[0], "t_plank") << "three left still pay for two";

    {
        WorldWriteLock guard(factions().lock);
        factions().getSettlement(settlementId).playerFounded = true;
    }
    // Takes all 3 planks that are left, so the stock reaches zero and the purchase is dropped
    // along with its slot.
    choices.purchases = {{"t_plank", 3}};
    EXPECT_EQ(shownCost(), 0);
    ASSERT_EQ(pay(), PaymentRefusal::None) << "a free purchase needs no gold";
    EXPECT_EQ(equipmentOf(buyer).gold, 0);
    EXPECT_TRUE(choices.purchases.empty());
    EXPECT_EQ(choices.slotPurchases[0], "") << "the emptied stock leaves its slot";
}

TEST_F(BuildingPayment, TheSettlementsItemsAreChargedAsShownAndLeaveItsHoldingsWhenUsedUp)
{
    const int stack = heldBySettlement("t_plank", 3);
    const int single = heldBySettlement("t_stone", 0);
    // Two of the stack's 3 planks leave 1, too few to pay 2 again, so that choice goes although
    // the stack survives. The single stone goes entirely.
    choices.settlementItems = {{stack, 2}, {single, 1}};
    choices.slotSettlementItems[0] = stack;
    choices.slotSettlementItems[1] = single;
    const std::int64_t shown = shownCost();
    EXPECT_EQ(shown, 13 + 10) << "two scarce planks and a stone, each priced as the stock's would be";
    equipmentOf(buyer).gold = shown;

    ASSERT_EQ(pay(), PaymentRefusal::None);
    EXPECT_EQ(equipmentOf(buyer).gold, 0);
    EXPECT_EQ(manager.getComponent<Stackable>(stack).count, 1);
    EXPECT_TRUE(settlementHolds(stack));
    EXPECT_FALSE(manager.entities.contains(single)) << "the piece paid with is gone";
    EXPECT_FALSE(town().items.contains(static_cast<unsigned>(single)));
    EXPECT_EQ(town().resources.at("t_plank"), 5.0) << "the stock is not what was paid with";
    EXPECT_TRUE(choices.settlementItems.empty()) << "neither can pay again";
    // Compares the whole vector, so a leftover id in any slot fails the test.
    EXPECT_EQ(choices.slotSettlementItems, std::vector<int>(BuildingChoices::kSlotCount, 0));

    // The settlement's own goods are free for its founder; a stack used up leaves it whole.
    {
        WorldWriteLock guard(factions().lock);
        factions().getSettlement(settlementId).playerFounded = true;
    }
    // The last plank is paid, so the entity is destroyed and, with the stone already gone, the
    // settlement's set ends up empty.
    choices.settlementItems = {{stack, 1}};
    choices.slotSettlementItems[0] = stack;
    EXPECT_EQ(shownCost(), 0);
    ASSERT_EQ(pay(), PaymentRefusal::None);
    EXPECT_FALSE(manager.entities.contains(stack));
    EXPECT_TRUE(town().items.empty());
    EXPECT_EQ(choices.slotSettlementItems[0], 0);
}

} // namespace
