// Settlements sell part of their surplus stock and cash in the items they and their families hold.

#include "history/simulators/ResourcesToWealthSimulator.h"

#include <gtest/gtest.h>

#include "components/Value.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Checks how ResourcesToWealthSimulator turns stock and held items into wealth, in a town with one
// family of one person. The tests write stock or items into the registries, run the simulator and
// compare copies of the records read afterwards. Amounts sold are partly random, so the stock
// tests work out what was sold from the drop in stock and derive the expected consumption and
// wealth from it.
class ResourcesToWealth : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        nlohmann::json pebble = historytest::goodsDefinition("pebble", 0);
        // Without the key the pebble has no price at all, which is not the same as a definition
        // whose value is zero.
        pebble.erase("value");
        addDefinitions({{"timber", historytest::goodsDefinition("timber", 120)},
                        {"bread", historytest::foodDefinition("bread", 10, 500)},
                        {"pebble", pebble}});
        town = settlement();
        home = family(town);
        person(home, 1, 30);
    }

    // Replaces both maps whole, so a test's town holds nothing but the resources it names. The
    // consumed counts tell used stock from stock nobody touched.
    void stock(const std::map<std::string, double>& resources, const std::map<std::string, int>& consumed)
    {
        changeFactions([&](FactionRegistry& factions) {
            factions.getSettlement(town).resources = resources;
            factions.getSettlement(town).consumed = consumed;
        });
    }

    // An item of that value held by the settlement (or the family).
    int heldItem(int value, bool byFamily = false)
    {
        int item = 0;
        {
            // The entity lock covers only the creation and is released before the registry is
            // changed, so this helper doesn't hold it during changeFactions.
            WorldWriteLock guard(manager.mutex);
            item = manager.createEntity();
            manager.addComponent(item, Value{});
            manager.getComponent<Value>(item).price = value;
        }
        changeFactions([&](FactionRegistry& factions) {
            (byFamily ? factions.getFamily(home) : factions.getSettlement(town))
                .items.insert(static_cast<unsigned>(item));
        });
        return item;
    }

    bool exists(int entity)
    {
        WorldReadLock guard(manager.mutex);
        return manager.entities.contains(entity);
    }

    int town = 0;
    int home = 0;
};

TEST_F(ResourcesToWealth, ASettlementSellsAShareOfLargeOrUnusedPricedStock)
{
    struct Case
    {
        const char* what;
        const char* resource;
        double amount;
        int consumed;
        int days;
        double leastSold;
        double mostSold;
    };
    const std::vector<Case> cases{
        {"1000 used, 10 days", "timber", 1000.0, 50, 10, 50.0, 150.0},
        {"1000 used, 100 days", "timber", 1000.0, 50, 100, 50.0, 500.0},
        {"499 used", "timber", 499.0, 50, 10, 0.0, 0.0},
        {"10 never used", "timber", 10.0, 0, 10, 0.0, 1.0},
        {"food", "bread", 1000.0, 0, 10, 0.0, 0.0},
        {"no value", "pebble", 1000.0, 0, 10, 0.0, 0.0},
    };
    // A used stock of 1000 sells 5 to 15 % in 10 days and at most half in 100. A used stock of 499
    // sells nothing, while 10 unused units may lose one. Food and unpriced goods stay even when
    // large and unused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        stock({{c.resource, c.amount}}, {{c.resource, c.consumed}});
        HistoryInvariants invariants;

        ResourcesToWealthSimulator().run(c.days);

        const Faction after = settlementRecord(town);
        const double sold = c.amount - after.resources.at(c.resource);
        EXPECT_GE(sold, c.leastSold);
        EXPECT_LE(sold, c.mostSold);
        // Units sold are added to the consumption that was there before, so a sale counts as use.
        EXPECT_EQ(after.consumed.at(c.resource), c.consumed + static_cast<int>(sold));
        // Both steps drop fractions: 52 units of value 120 are worth 62.4, cut to 62, and a tenth
        // of that is 6. With nothing sold the last factor makes the sum zero, also for bread and
        // pebble, whose value isn't 120.
        EXPECT_EQ(after.wealth, static_cast<std::int64_t>(120 / 100.0 * sold) / 10 * (sold > 0 ? 1 : 0));
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(ResourcesToWealth, SevenOrEightUnitsOfValue120BringNothing)
{
    // 5 to 6 % of 140 in a day's run: 1.2 x 7 = 8.4 and 1.2 x 8 = 9.6, each a tenth of less than 10.
    stock({{"timber", 140.0}}, {});
    ResourcesToWealthSimulator().run(1);
    const Faction after = settlementRecord(town);
    // The units leave the stock even though they bring no wealth: 140 - 8 = 132 and 140 - 7 = 133.
    EXPECT_GE(after.resources.at("timber"), 132.0);
    EXPECT_LE(after.resources.at("timber"), 133.0);
    EXPECT_EQ(after.wealth, 0);
}

TEST_F(ResourcesToWealth, HeldItemsBringAThousandthOfTheirValueAndAreGoneButNotInAPlayersTown)
{
    for (const bool playerFounded : {false, true}) {
        SCOPED_TRACE(playerFounded ? "founded by the player" : "of the world");
        TearDown();
        SetUp();
        changeFactions(
            [&](FactionRegistry& factions) { factions.getSettlement(town).playerFounded = playerFounded; });
        const int dear = heldItem(2500);
        const int cheap = heldItem(999);
        const int heirloom = heldItem(4200, true);
        HistoryInvariants invariants;

        ResourcesToWealthSimulator().run(1);

        // Each item is cut to whole thousandths by itself: 2500 brings 2 and 999 brings 0. Their
        // sum, 3499, would have brought 3.
        EXPECT_EQ(settlementRecord(town).wealth, playerFounded ? 0 : 2);
        EXPECT_EQ(exists(dear), playerFounded);
        EXPECT_EQ(exists(cheap), playerFounded);
        EXPECT_EQ(settlementRecord(town).items.size(), playerFounded ? 2u : 0u);
        // The family starts with 100 and its item of 4200 brings 4. This holds in both passes,
        // since a town founded by the player protects the town's own items but not those of its
        // families.
        EXPECT_EQ(familyRecord(home).wealth, 100 + 4);
        EXPECT_FALSE(exists(heirloom));
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

} // namespace
