/*
 * Runs the faction registry's operations: pricing and trade, inheritance, changes of family
 * members, missed lookups, moves between states and the rules for settlement names. The tests
 * built on the fixture share two singleton registries, so its constructor empties them before each
 * test. Every such test then takes the registry's write lock, and those that touch buildings take
 * the building lock second, the same order as in the constructor. A long seeded run checks that
 * the links between families, settlements and states still agree after thousands of mixed steps.
 */
#include <optional>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"

namespace {

// Prepares the shared registries for one test. The constructor's locks are released when it
// returns, so each test body has to take them again. The building counter goes back to 0, which is
// why the first mill made in a test has id 1.
class FactionOperationsTest : public ::testing::Test
{
  protected:
    FactionOperationsTest()
    {
        using nlohmann::json;
        EntityDatabase::instance().loadDefinitions({
            {"wheat", json{{"id", "wheat"},
                           {"name", "x"},
                           {"description", "x"},
                           {"components", json::array({"name"})},
                           {"food", json{{"nutrition", 5}}}}},
            {"plank", json{{"id", "plank"},
                           {"name", "x"},
                           {"description", "x"},
                           {"components", json::array({"name"})}}},
            {"coin", json{{"id", "coin"},
                          {"name", "x"},
                          {"description", "x"},
                          {"components", json::array({"name"})},
                          {"item", json{{"type", 18}}}}},
        });
        WorldWriteLock guard(registry.lock);
        registry.reset();
        WorldWriteLock buildingGuard(buildings.lock);
        buildings.buildings.clear();
        buildings.lastBuildingId = 0;
        buildings.namingRules.clear();
        buildings.definitions["mill"].id = "mill";
        buildings.definitions["mill"].name = "Mill";
    }
    ~FactionOperationsTest() override { EntityDatabase::instance().loadDefinitions({}); }

    FactionRegistry& registry = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
};

TEST_F(FactionOperationsTest, PriceFollowsStockAgainstTheYearsDemand)
{
    struct PriceCase
    {
        std::string resource;
        double stock;
        int consumed;
        std::int64_t unitPrice;
        std::int64_t amount;
        double markup;
        // Adds 0.5 to the second factor of scarce food: wheat costs 300 x 1.1 x 1.6 = 528, against
        // 300 x 1.1 x 1.1 = 363 when nobody goes hungry.
        bool hungry;
        // The total for the whole amount. Planks with a unit price of 0 still cost 1, while coins
        // keep their face value: 3 x 7 = 21 despite a markup of 5.0.
        std::int64_t price;
    };
    // Stock counts in whole units against demand. With 5 for a demand of 10, the base of 3 x 100 =
    // 300 is multiplied by the markup 1.1 and by a further 1.1, giving 363. With 9 for 10 the
    // price stays at 300, whatever the markup. When stock exceeds demand, 5 percent comes off for
    // each whole multiple: 8 against 1 gives 60, and 7.5 counts as 7 and gives 65.
    const std::vector<PriceCase> cases{
        {"plank", 5, 10, 100, 3, 1.1, false, 363},
        {"plank", 9, 10, 100, 3, 1.1, false, 300},
        {"plank", 9, 10, 100, 3, 3.0, false, 300},
        // Below one unit counts as none; no demand counts as one.
        {"plank", 0.7, 0, 100, 1, 1.0, false, 125},
        {"plank", 8, 0, 100, 1, 1.0, false, 60},
        {"plank", 2, 1, 100, 1, 1.0, false, 90},
        {"plank", 7.5, 1, 100, 1, 1.0, false, 65},
        {"plank", 9, 10, 0, 3, 1.1, false, 1},
        {"coin", 0, 0, 0, 3, 1.1, false, 0},
        {"coin", 0, 0, 7, 3, 5.0, false, 21},
        // Food while the settlement goes hungry costs half a markup more.
        {"wheat", 5, 10, 100, 3, 1.1, true, 528},
        {"wheat", 5, 10, 100, 3, 1.1, false, 363},
        // Totals past 32 bits keep their value.
        {"plank", 9, 10, 2000000, 3000, 1.0, false, 6000000000},
    };
    for (const PriceCase& c : cases) {
        WorldWriteLock guard(registry.lock);
        Faction& settlement = registry.createSettlement("Oakford", 1, 0, "human");
        settlement.resources[c.resource] = c.stock;
        settlement.consumed[c.resource] = c.consumed;
        FactionStatistics& statistics = registry.getSettlementStatistics(settlement.id);
        // priceOf is not handed these statistics, so it has to reach them through the shared
        // registry. Three people with no food recorded make the settlement hungry.
        statistics.population = c.hungry ? 3 : 0;
        EXPECT_EQ(settlement.priceOf(c.unitPrice, c.amount, c.resource, c.markup), c.price)
            << c.resource << " stock " << c.stock << " demand " << c.consumed;
        EXPECT_EQ(
            settlement.priceOf(c.unitPrice, c.amount, c.resource, c.markup, PriceTraits::of(c.resource)),
            c.price)
            << c.resource << " with its traits read once for the run";
    }
}

TEST_F(FactionOperationsTest, SellingAndWantingResources)
{
    WorldWriteLock guard(registry.lock);
    Faction& settlement = registry.createSettlement("Oakford", 1, 0, "human");
    settlement.resources["plank"] = 5;
    settlement.consumed["plank"] = 10;
    registry.getSettlementStatistics(settlement.id).producedFood = 100;
    // The settlement has no coins, yet all three planks are taken in: stock goes from 5 to 8, and
    // wealth stays at 0 instead of falling below it.
    EXPECT_EQ(registry.sellToSettlement(settlement.id, "plank", 3, 100), 3);
    EXPECT_EQ(settlement.resources["plank"], 8);
    EXPECT_EQ(settlement.wealth, 0);

    struct WantCase
    {
        double stock;
        std::optional<int> consumed;
        bool wanted;
    };
    // The limit is three times the recorded consumption: 300 is enough for 100 but not for 101,
    // which needs 303. With no consumption recorded, 299.5 is still too little and 301 is enough.
    for (const WantCase& c : std::vector<WantCase>{{299, 100, true},
                                                   {300, 100, false},
                                                   {300, 101, true},
                                                   {299.5, std::nullopt, true},
                                                   {301, std::nullopt, false}}) {
        settlement.resources["plank"] = c.stock;
        // The entry left by the case before has to go, or a case without consumption would use it.
        settlement.consumed.erase("plank");
        if (c.consumed)
            settlement.consumed["plank"] = *c.consumed;
        EXPECT_EQ(registry.settlementWantsResource(settlement.id, "plank"), c.wanted) << c.stock;
    }
    EXPECT_THROW(registry.sellToSettlement(99, "plank", 1, 1), std::out_of_range);
}

TEST_F(FactionOperationsTest, InheritanceSharesWholeCoinsAndHandsOutEveryBuilding)
{
    WorldWriteLock guard(registry.lock);
    WorldWriteLock buildingGuard(buildings.lock);
    const int settlement = registry.createSettlement("Oakford", 1, 0, "human").id;
    // This reference is used again after three more families are created and after the bequest, so
    // the registry must keep family records in place when others are added.
    Faction& dead = registry.createFamily({}, settlement, 10, "human");
    for (int i = 0; i < 5; ++i)
        dead.buildings.insert(buildings.createBuilding("mill"));
    const int a = registry.createFamily({1}, settlement, 0, "human").id;
    const int b = registry.createFamily({2}, settlement, 0, "human").id;
    const int c = registry.createFamily({3}, settlement, 0, "human").id;

    // Coins: 10 / 3 = 3 each, and the one left over goes to the first heir, who gets 4. Buildings:
    // 5 / 3 = 1 each in order, and the remaining 4 and 5 also go to the first heir.
    registry.bequeathToFamilies(dead.id, {a, b, c});

    EXPECT_EQ(registry.families.at(a).wealth, 4);
    EXPECT_EQ(registry.families.at(b).wealth, 3);
    EXPECT_EQ(registry.families.at(c).wealth, 3);
    EXPECT_EQ(registry.families.at(a).buildings, (std::set<unsigned>{1, 4, 5}));
    EXPECT_EQ(registry.families.at(b).buildings, (std::set<unsigned>{2}));
    EXPECT_EQ(registry.families.at(c).buildings, (std::set<unsigned>{3}));
    // The dead family took id 1, so b is family 3, and its mill is renamed after the new owner.
    EXPECT_EQ(buildings.buildings.at(2).givenName, "Family 3's Mill");
    // The dead family's record stays in the registry with level 0, while its statistics and its
    // place in the settlement's list are removed.
    EXPECT_EQ(dead.level, 0);
    EXPECT_TRUE(dead.buildings.empty());
    EXPECT_FALSE(registry.familyStatistics.count(dead.id));
    EXPECT_FALSE(registry.settlements.at(settlement).childIds.count(dead.id));

    // No heirs: nothing moves.
    Faction& alone = registry.createFamily({}, settlement, 7, "human");
    registry.bequeathToFamilies(alone.id, {});
    EXPECT_EQ(alone.level, 1);
    EXPECT_EQ(alone.wealth, 7);
}

TEST_F(FactionOperationsTest, RemovingMembersLeavesBuildingRecordsAloneAndMarksTheEmptyFamily)
{
    WorldWriteLock guard(registry.lock);
    WorldWriteLock buildingGuard(buildings.lock);
    const int settlement = registry.createSettlement("Oakford", 1, 0, "human").id;
    Faction& family = registry.createFamily({5, 6}, settlement, 0, "human");
    const unsigned mill = buildings.createBuilding("mill");
    buildings.buildings.at(mill).workerIds = {5, 6};
    // Building 42 has no record. Removing a member must cope with that, and a lookup that inserts
    // on a miss would leave an empty record behind.
    family.buildings = {mill, 42};

    registry.removeFamilyMember(5, family.id);
    EXPECT_EQ(buildings.buildings.at(mill).workerIds, (std::set<unsigned>{6}));
    EXPECT_EQ(registry.familyStatistics.at(family.id).population, 1);
    EXPECT_FALSE(buildings.buildings.count(42)) << "no empty record for a building that has none";
    EXPECT_TRUE(registry.pendingInheritances.empty());

    // The last member to leave is entered under the family's id; the departure of 5 left no entry
    // because 6 was still there.
    registry.removeFamilyMember(6, family.id);
    EXPECT_EQ(registry.pendingInheritances.at(family.id), 6u);
    // The family is already empty and 77 never belonged to it, but the entry is still rewritten to
    // 77.
    registry.removeFamilyMember(77, family.id);
    EXPECT_EQ(registry.pendingInheritances.at(family.id), 77u);
}

TEST_F(FactionOperationsTest, MissedLookupsNeverLeaveATrace)
{
    WorldWriteLock guard(registry.lock);
    // A miss returns a writable record that is not in the settlements map. It has to be blank
    // again at the next miss, so the name Ghost must not show up under id 6.
    Faction& scratch = registry.getSettlement(5);
    scratch.name = "Ghost";
    scratch.wealth = 1000;
    EXPECT_TRUE(registry.settlements.empty());
    EXPECT_EQ(registry.getSettlement(6).name, "");
    EXPECT_EQ(std::as_const(registry).getSettlement(5).wealth, 0);
    EXPECT_EQ(std::as_const(registry).getSettlement(5).level, 1);
    // A missing family gives settlement 0 here, while the two lookups below throw, so callers have
    // to handle a miss differently for each.
    EXPECT_EQ(registry.getFamilySettlementId(3), 0);
    EXPECT_THROW(registry.getSettlementFamilyIds(3), std::out_of_range);
    EXPECT_THROW(registry.getFamilyStatistics(3), std::out_of_range);
}

TEST_F(FactionOperationsTest, RegistryQueriesAndMoves)
{
    WorldWriteLock guard(registry.lock);
    Faction& founded = registry.createSettlement("Camp", 1, 0, "elf");
    founded.playerFounded = true;
    registry.createSettlement("Hold", 2, 0, "player");
    registry.createSettlement("Other", 3, 0, "elf");
    // Either mark is enough: Camp has the founded flag although its race is elf, and Hold is
    // listed for its race, player.
    EXPECT_EQ(registry.getPlayerSettlements(), (std::map<int, std::string>{{1, "Camp"}, {2, "Hold"}}));

    struct FoodCase
    {
        std::uint32_t produced;
        std::uint32_t consumed;
        bool needs;
    };
    // For 100 produced, the limit lies between 83 and 84 consumed, which fits a margin of one
    // fifth: 83 x 1.2 = 99.6 and 84 x 1.2 = 100.8. A settlement with neither production nor
    // consumption counts as needing food.
    for (const FoodCase& c : std::vector<FoodCase>{{100, 83, false}, {100, 84, true}, {0, 0, true}}) {
        FactionStatistics& statistics = registry.getSettlementStatistics(3);
        statistics.producedFood = c.produced;
        statistics.consumedFood = c.consumed;
        EXPECT_EQ(registry.settlementNeedsFood(3), c.needs) << c.produced << " " << c.consumed;
    }

    Faction family;
    family.id = 7;
    registry.lastFamilyId = 3;
    // The counter follows the largest id put in: 7 raises it from 3, and the later 2 does not
    // lower it, so new ids stay clear of existing ones.
    registry.putFamily(family);
    EXPECT_EQ(registry.lastFamilyId, 7);
    family.id = 2;
    registry.putFamily(family);
    EXPECT_EQ(registry.lastFamilyId, 7);

    const int north = registry.createState("North").id;
    const int south = registry.createState("South").id;
    registry.moveSettlementToState(3, north);
    // The second move has to take the settlement out of the first state's list, or two states
    // would claim it.
    registry.moveSettlementToState(3, south);
    EXPECT_TRUE(registry.states.at(north).childIds.empty());
    EXPECT_EQ(registry.getStateSettlementIds(south), std::vector<int>{3});
    EXPECT_EQ(registry.settlements.at(3).parentId, south);

    EXPECT_FALSE(registry.abandonSettlement(3));
    EXPECT_TRUE(registry.abandonSettlement(1));
    EXPECT_FALSE(registry.settlements.count(1));
}

// Random sequences of the operations keep every record under its own id, every active family in its
// settlement's list, every settlement in its state's list and the counters at or above every id.
TEST_F(FactionOperationsTest, SeededRunsKeepTheRegistryConsistent)
{
    // The fixed seed makes the engine give the same numbers each time, so a failing run can be
    // repeated with the same build.
    std::mt19937_64 engine(2024);
    WorldWriteLock guard(registry.lock);
    WorldWriteLock buildingGuard(buildings.lock);
    // Returns the key of a randomly chosen entry. The map must not be empty, because a remainder
    // by a size of 0 is undefined; the cases below check that first.
    const auto pick = [&engine](const auto& map) {
        auto it = map.begin();
        std::advance(it, static_cast<long>(engine() % map.size()));
        return it->first;
    };
    for (int step = 0; step < 3000; ++step) {
        switch (engine() % 8) {
        case 0:
            registry.createSettlement("S", static_cast<int>(engine() % 50), 100, "human");
            break;
        case 1:
            registry.createState("T");
            break;
        case 2:
            if (!registry.settlements.empty())
                registry.createFamily({static_cast<unsigned>(engine() % 90 + 1)}, pick(registry.settlements),
                                      static_cast<std::int64_t>(engine() % 50), "human");
            break;
        case 3:
            if (!registry.settlements.empty() && !registry.states.empty())
                registry.moveSettlementToState(pick(registry.settlements), pick(registry.states));
            break;
        case 4:
        case 5:
            if (!registry.families.empty()) {
                const int family = pick(registry.families);
                // Dissolved families stay in the map with level 0 and can be picked, so the level
                // is checked before the operation.
                if (registry.families.at(family).level > 0)
                    registry.addFamilyMember(static_cast<unsigned>(engine() % 90 + 1), family);
            }
            break;
        case 6:
            if (!registry.families.empty()) {
                const int family = pick(registry.families);
                // The person is drawn from 1 to 90 whether or not they belong to the family, so
                // the run also covers removing strangers.
                if (registry.families.at(family).level > 0)
                    registry.removeFamilyMember(static_cast<unsigned>(engine() % 90 + 1), family);
            }
            break;
        default:
            if (registry.families.size() > 2) {
                const int family = pick(registry.families);
                const int heir = pick(registry.families);
                if (family != heir && registry.families.at(family).level > 0 &&
                    registry.families.at(heir).level > 0)
                    registry.bequeathToFamilies(family, {heir});
            }
            break;
        }
    }
    for (const auto& [id, family] : registry.families) {
        EXPECT_EQ(family.id, id);
        EXPECT_LE(id, registry.lastFamilyId);
        // A dissolved family has lost its statistics and its place in the settlement's list, so
        // the lookup of its population would throw.
        if (family.level > 0) {
            EXPECT_TRUE(registry.settlements.at(family.parentId).childIds.count(id));
            EXPECT_EQ(registry.familyStatistics.at(id).population, static_cast<int>(family.members.size()));
        }
    }
    for (const auto& [id, settlement] : registry.settlements) {
        EXPECT_EQ(settlement.id, id);
        EXPECT_LE(id, registry.lastSettlementId);
        EXPECT_TRUE(registry.settlementStatistics.count(id));
        if (settlement.parentId != 0) {
            EXPECT_TRUE(registry.states.at(settlement.parentId).childIds.count(id));
        }
    }
    // This is the reverse of the check above: whatever a state lists must name that state as its
    // parent, so neither side of the link can be stale.
    for (const auto& [id, state] : registry.states) {
        EXPECT_EQ(state.id, id);
        for (int child : state.childIds)
            EXPECT_EQ(registry.settlements.at(child).parentId, id);
    }
}

// A settlement's title reads its name inside a format, so braces would break it; the save's own
// separators are escaped there and may be typed.
TEST(SettlementNames, BracesAndControlCharactersAreRefused)
{
    // The empty name passes, and so does one with a letter outside ASCII, which must not be taken
    // for a control character. A single brace, opening or closing, is enough for a refusal.
    const std::pair<const char*, bool> names[] = {
        {"", true},          {"Newholm", true},  {"a|b*c", true},  {"Öhrn", true},    {"{}", false},
        {"New{holm", false}, {"holm}", false},   {"a\tb", false}, {"line\n", false},
    };
    for (const auto& [name, acceptable] : names) {
        std::string text = name;
        if (const auto at = text.find("\\t"); at != std::string::npos)
            text.replace(at, 2, "\t");
        if (const auto at = text.find("\\n"); at != std::string::npos)
            text.replace(at, 2, "\n");
        EXPECT_EQ(isAcceptableSettlementName(text), acceptable) << name;
    }
}

} // namespace
