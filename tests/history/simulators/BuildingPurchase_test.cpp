// Families gather their workers, sell the buildings nobody works in to their settlement and take up
// the settlement's buildings when they need one.

#include "history/simulators/BuildingPurchaseSimulator.h"

#include <gtest/gtest.h>

#include "history/simulators/BuildingWorld.h"

namespace {

using historytest::HistoryInvariants;

// Ownership, workers and wealth are set by hand here, the simulator runs for a few days, and the
// tests then read fresh copies from the registries. Two building maps of equal cost give hall and
// barracks a price; a building without a map laid down for it has none.
class BuildingPurchase : public historytest::BuildingWorld
{
  protected:
    void SetUp() override
    {
        // The base loads the plank definition, whose value of 20 the prices below rest on. 1000 x
        // 20 makes 20000, and a price counts hundreds of value, hence 200.
        BuildingWorld::SetUp();
        // Worth 1000 planks at 20: a price of 200.
        buildingMap("hall_map", "hall", {{"plank", 1000}});
        // Same cost as the hall, so a test that swaps the type changes the kind of building and
        // not its price.
        buildingMap("barracks_map", "barracks", {{"plank", 1000}});
    }

    // Uses a new simulator per call, so nothing but the registries carries over from one run to
    // the next.
    void run(int days = 5)
    {
        BuildingPurchaseSimulator simulator;
        simulator.run(days);
    }

    // Makes the building and then places it by hall_map, which is what gives it a price. Tests
    // that want an unplaced building call building() directly.
    unsigned hall(int owner, const std::vector<int>& workers = {}, int limit = 3)
    {
        const unsigned made = building(owner, "hall", limit, workers);
        place(made, "hall_map");
        return made;
    }

    // A building the settlement owns.
    unsigned settlementBuilding(int settlementId, int anyFamily, const std::string& type = "hall")
    {
        // The building has to be made for some family first. The type must be one that SetUp laid
        // out a map for, since the map's key is built from it: hall or barracks.
        const unsigned made = building(anyFamily, type, 3);
        place(made, type + "_map");
        // Both owners change in one step, so the building does not end up listed by the family and
        // the settlement together.
        changeFactions([&](FactionRegistry& factions) {
            factions.getFamily(anyFamily).buildings.erase(made);
            factions.getSettlement(settlementId).buildings.insert(made);
        });
        return made;
    }
};

// Three halls hold 2 of 3, 1 of 4 and 2 of 3 workers. The one with a single worker is emptied, and
// that worker goes to the hall made last, which reaches its limit of 3 while the first stays at 2.
TEST_F(BuildingPurchase, TheLeastStaffedOfThreePartlyStaffedBuildingsIsEmptiedIntoTheOthers)
{
    const int home = family(settlement());
    std::vector<int> people;
    for (int i = 0; i < 6; ++i)
        people.push_back(person(home, 1 + i % 2, 30));
    const unsigned first = hall(home, {people[0], people[1]});
    const unsigned least = hall(home, {people[2]}, 4);
    const unsigned last = hall(home, {people[3], people[4]});
    HistoryInvariants invariants;
    run();

    EXPECT_TRUE(record(least).workerIds.empty());
    EXPECT_EQ(record(last).workerIds.size(), 3u) << "the highest id fills first";
    EXPECT_EQ(record(first).workerIds.size(), 2u);
    // A job is kept on both sides, in the building's worker list and in the person's workplace,
    // and a move must change the two together.
    EXPECT_EQ(component<Member>(people[2]).workplace, last);
    // One worker moved, so one event of kind 4 is expected; the next test, where nobody moves,
    // expects none.
    ASSERT_EQ(eventsOfKind(4).size(), 1u);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Both workers would fit into one hall of 3, yet two partly staffed buildings are not enough to
// start the gathering.
TEST_F(BuildingPurchase, TwoPartlyStaffedBuildingsKeepTheirWorkers)
{
    const int home = family(settlement());
    const int a = person(home, 1, 30);
    const int b = person(home, 2, 30);
    const unsigned first = hall(home, {a});
    const unsigned second = hall(home, {b});
    HistoryInvariants invariants;
    run();

    EXPECT_EQ(record(first).workerIds.size(), 1u);
    EXPECT_EQ(record(second).workerIds.size(), 1u);
    EXPECT_TRUE(eventsOfKind(4).empty());
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// The first case meets the conditions of a sale and the others change one of them at a time. A
// third of 200 is 66 with the fraction dropped, so a town with 65 is one short.
TEST_F(BuildingPurchase, AnEmptyBuildingIsSoldForAThirdOfItsPriceOnlyWhenNoOneLacksWork)
{
    struct Case
    {
        const char* name;
        bool secondFamily;
        int unemployed;
        std::int64_t townWealth;
        bool sold;
    };
    for (const Case& c : {
             Case{"sold", true, 0, 100, true},
             Case{"the settlement's only family", false, 0, 100, false},
             Case{"a member without work", true, 1, 100, false},
             Case{"a settlement too poor", true, 0, 65, false},
         }) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once. Tearing down first gives a fresh world per
        // case and leaves the last one standing for the framework's own TearDown.
        TearDown();
        SetUp();
        const int town = settlement(1, "kin", c.townWealth);
        const int home = family(town, 0);
        const int worker = person(home, 1, 30);
        if (c.secondFamily)
            person(family(town), 1, 30);
        unemployed(home, c.unemployed);
        const unsigned staffed = hall(home, {worker});
        const unsigned empty = hall(home);
        // Starting from 10 shows that a sale is booked onto the running figure and does not
        // replace it: 10 - 66 leaves -56.
        changeFactions([&](FactionRegistry& factions) {
            factions.getSettlementStatistics(town).wealthSales = 10;
        });
        HistoryInvariants invariants;
        run();
        const Faction seller = familyRecord(home);
        const Faction buyer = settlementRecord(town);
        EXPECT_EQ(seller.buildings.count(staffed), 1u);
        EXPECT_EQ(seller.buildings.count(empty), c.sold ? 0u : 1u);
        EXPECT_EQ(buyer.buildings.count(empty), c.sold ? 1u : 0u);
        EXPECT_EQ(buyer.wealth, c.townWealth - (c.sold ? 66 : 0));
        EXPECT_EQ(settlementStatistics(town).wealthSales, c.sold ? 10 - 66 : 10);
        EXPECT_EQ(seller.wealth, 0) << "the family gets nothing";
        // A building in the settlement's hands has no given name; the next test expects one again
        // after a family takes it.
        if (c.sold) {
            EXPECT_TRUE(record(empty).givenName.empty());
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// The line between free and half price runs between 20 and 21: at 20 the hall costs nothing, at 21
// the family owes 100 and cannot pay, and at 100 it pays and is left with 0.
TEST_F(BuildingPurchase, AFamilyInNeedTakesASettlementBuildingAsItsWealthAllows)
{
    struct Case
    {
        const char* name;
        std::int64_t wealth;
        const char* type;
        bool player;
        bool taken;
        std::int64_t wealthAfter;
    };
    for (const Case& c : {
             Case{"wealth 20 takes it for nothing", 20, "hall", false, true, 20},
             Case{"wealth 100 pays half the price", 100, "hall", false, true, 0},
             Case{"wealth 21 cannot pay half", 21, "hall", false, false, 21},
             Case{"a military building is never taken", 20, "barracks", false, false, 20},
             Case{"a player settlement's family is left alone", 20, "hall", true, false, 20},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The wealth and the cost match the first case, so the Military kind alone decides this
        // one. The definition goes in before the building is made, and the guard ends with the
        // block.
        if (std::string(c.type) == "barracks") {
            WorldWriteLock guard(BuildingRegistry::instance().lock);
            BuildingDefinition definition;
            definition.id = "barracks";
            definition.name = "barracks";
            definition.workers = {0, 3};
            definition.kinds = {static_cast<int>(BuildingKind::Military)};
            BuildingRegistry::instance().definitions["barracks"] = definition;
        }
        const int town = settlement(1, c.player ? "player" : "kin");
        const int home = family(town, c.wealth);
        person(home, 1, 30);
        // This count is the need: it marks the family as having a member without work.
        unemployed(home, 1);
        const unsigned offered = settlementBuilding(town, home, c.type);
        HistoryInvariants invariants;
        run();
        const Faction taker = familyRecord(home);
        EXPECT_EQ(taker.buildings.count(offered), c.taken ? 1u : 0u);
        EXPECT_EQ(settlementRecord(town).buildings.count(offered), c.taken ? 0u : 1u);
        EXPECT_EQ(taker.wealth, c.wealthAfter);
        EXPECT_EQ(settlementRecord(town).wealth, 0) << "the price goes to nobody";
        if (c.taken) {
            EXPECT_FALSE(record(offered).givenName.empty());
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(BuildingPurchase, ABuildingSoldInARunIsTakenByALaterFamilyInTheSameRun)
{
    const int town = settlement(1, "kin", 1000);
    const int seller = family(town, 0);
    const int taker = family(town, 0);
    // The seller must have the lower id, because the test is about a family that comes later in
    // the order of ids.
    ASSERT_LT(seller, taker);
    const int worker = person(seller, 1, 30);
    person(taker, 2, 30);
    unemployed(taker, 1);
    hall(seller, {worker});
    const unsigned empty = hall(seller);
    HistoryInvariants invariants;
    run();

    EXPECT_EQ(familyRecord(seller).buildings.count(empty), 0u);
    EXPECT_EQ(familyRecord(taker).buildings.count(empty), 1u);
    EXPECT_TRUE(settlementRecord(town).buildings.empty());
    // The town pays its 66 and gets nothing back, as a taker with wealth 0 pays nothing. The hall
    // has only passed through its hands.
    EXPECT_EQ(settlementRecord(town).wealth, 1000 - 66);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Two families, no one counted as jobless and a town with 1000 would let an empty hall be sold, so
// the missing map or record is what holds these back.
TEST_F(BuildingPurchase, BuildingsWithoutRecordOrPlacementAreNotTraded)
{
    const int town = settlement(1, "kin", 1000);
    const int home = family(town, 0);
    person(family(town), 1, 30);
    const int worker = person(home, 1, 30);
    hall(home, {worker});
    const unsigned unplaced = building(home, "hall", 3);
    // Id 999 has no building record. The test plants this fault itself, which is why the last
    // check expects exactly that one complaint.
    changeFactions([&](FactionRegistry& factions) { factions.getFamily(home).buildings.insert(999); });
    HistoryInvariants invariants;
    ASSERT_NO_THROW(run());

    EXPECT_EQ(familyRecord(home).buildings.count(unplaced), 1u);
    EXPECT_EQ(settlementRecord(town).wealth, 1000);
    EXPECT_THAT(invariants.faults(), ::testing::ElementsAre(::testing::HasSubstr("owns missing building 999")));
}

} // namespace
