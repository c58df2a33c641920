// Families short of work raise food or wealth buildings, and rich companies military ones, from what
// their settlement's stock can pay.

#include "history/simulators/BuildingCreationSimulator.h"

#include <gtest/gtest.h>

#include "history/simulators/BuildingWorld.h"

namespace {

using historytest::gathering;
using historytest::HistoryInvariants;
using historytest::oreType;

// Fixture with one building for each of the three kinds, each with its map. Tests prepare a town
// or company in need, run the simulator for ten days, then compare what was built with what the
// stock or the wealth paid.
class BuildingCreation : public historytest::BuildingWorld
{
  protected:
    void SetUp() override
    {
        BuildingWorld::SetUp();
        // The farm gathers berries, and the towns here are made in the same region 1 that is given
        // them.
        nature(1, {"berry"});
        buildable("farm", BuildingKind::Food, {gathering({"berry"})});
        buildable("shop", BuildingKind::Wealth, {}, {"plank"});
        buildable("camp", BuildingKind::Military, {});
        // Farm and shop cost 5 of a resource type, which different stock entries can pay; the camp
        // costs 5 of the named ingot.
        buildingMap("farm_map", "farm", {}, {{oreType, 5}});
        buildingMap("shop_map", "shop", {}, {{oreType, 5}});
        buildingMap("camp_map", "camp", {{"ingot", 5}});
    }

    // Registers a definition directly, under the registry's lock. It goes in twice: the whole
    // record under its id, and the id in the list of its kind. A kind other than Food and Wealth
    // lands in the military list.
    void buildable(const std::string& id, BuildingKind kind, std::vector<ProductionEntry> productions,
                   std::vector<std::string> enables = {})
    {
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        BuildingRegistry& registry = BuildingRegistry::instance();
        BuildingDefinition definition;
        definition.id = id;
        definition.name = id;
        definition.race = "kin";
        definition.workers = {0, 2};
        definition.occupation = "kin_farmer";
        definition.kinds = {static_cast<int>(kind)};
        definition.productions = std::move(productions);
        definition.enables = std::move(enables);
        registry.definitions[id] = definition;
        (kind == BuildingKind::Food ? registry.foodList
                                    : kind == BuildingKind::Wealth ? registry.wealthList : registry.militaryList)
            .push_back(id);
    }

    void run()
    {
        BuildingCreationSimulator simulator;
        simulator.run(10);
    }

    // A town whose family has a member out of work and no building.
    struct Town
    {
        int id;
        int family;
    };
    // Makes a town that meets the conditions for building, so that a test can break one of them.
    // The count of unemployed is set apart from the person, and the default stock of 8 ore and 6
    // slag covers a cost of 5 from each.
    Town townInNeed(const std::string& race = "kin", std::map<std::string, double> stock = {{"ore", 8.0}, {"slag", 6.0}})
    {
        const int town = settlement(1, race);
        const int home = family(town);
        person(home, 1, 30);
        unemployed(home, 1);
        changeFactions([&](FactionRegistry& factions) { factions.getSettlement(town).resources = std::move(stock); });
        return {town, home};
    }

    // Sets the food figures by hand, which decides between a food and a wealth building without
    // anyone having to eat or harvest.
    void food(int town, std::uint32_t consumed, std::uint32_t produced)
    {
        changeFactions([&](FactionRegistry& factions) {
            FactionStatistics& statistics = factions.getSettlementStatistics(town);
            statistics.consumedFood = consumed;
            statistics.producedFood = produced;
        });
    }

    // Lists definition ids in the order of the owner's building ids and keeps repeats, so a second
    // building of the same type shows.
    std::vector<std::string> builtTypes(const Faction& owner)
    {
        std::vector<std::string> types;
        for (const unsigned id : owner.buildings)
            types.push_back(record(id).id);
        return types;
    }
};

// The limit is strict: 76 of 100 is above three quarters and brings the farm, 75 is not and brings
// the shop. With nothing made and nothing eaten the town does not count as short either.
TEST_F(BuildingCreation, AFamilyRaisesAFoodBuildingWhileItsTownEatsMoreThanThreeQuartersOfItsFood)
{
    struct Case
    {
        const char* name;
        std::uint32_t consumed;
        std::uint32_t produced;
        const char* built;
    };
    for (const Case& c : {
             Case{"short of food", 76, 100, "farm"},
             Case{"exactly three quarters", 75, 100, "shop"},
             Case{"nothing eaten, nothing made", 0, 0, "shop"},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const Town town = townInNeed();
        food(town.id, c.consumed, c.produced);
        HistoryInvariants invariants;
        run();
        const Faction home = familyRecord(town.family);
        // Stops the test if there is not exactly the one building, since the lines below
        // dereference the first id of the set.
        ASSERT_EQ(builtTypes(home), std::vector<std::string>{c.built});
        const BuildingDefinition built = record(*home.buildings.begin());
        EXPECT_FALSE(built.givenName.empty());
        EXPECT_TRUE(built.workerIds.empty());
        // 5 of the type from each stock entry holding enough; the later one is the material.
        const Faction paid = settlementRecord(town.id);
        // 8 ore less 5 leaves 3, and 6 slag less 5 leaves 1; the same fives must show up in the
        // settlement's consumed record.
        EXPECT_DOUBLE_EQ(held(paid, "ore"), 3.0);
        EXPECT_DOUBLE_EQ(held(paid, "slag"), 1.0);
        EXPECT_EQ(paid.consumed, (std::map<std::string, int>{{"ore", 5}, {"slag", 5}}));
        {
            WorldReadLock guard(BuildingRegistry::instance().lock);
            const BuildingInstance& placed = BuildingRegistry::instance().instances.at(*home.buildings.begin());
            EXPECT_EQ(placed.materials, (std::map<int, std::string>{{oreType, "slag"}}));
            EXPECT_EQ(placed.region, 1);
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// Starts from a town where a building would rise and changes one thing per case. Neither the
// family's buildings nor the stock may change.
TEST_F(BuildingCreation, NoBuildingRisesWhereTheTownCannotOrNeedNot)
{
    struct Case
    {
        const char* name;
        std::function<void(const Town&)> prepare;
        const char* race;
    };
    for (const Case& c : {
             Case{"the settlement owns a building", [this](const Town& town) {
                      const int other = family(town.id);
                      const unsigned owned = building(other, "shop", 2);
                      changeFactions([&](FactionRegistry& factions) {
                          // The building helper gives a building to a family, so it is moved to
                          // the settlement by hand and keeps one owner.
                          factions.getFamily(other).buildings.erase(owned);
                          factions.getSettlement(town.id).buildings.insert(owned);
                      });
                  }, "kin"},
             Case{"a player settlement", [](const Town&) {}, "player"},
             Case{"a free place left", [this](const Town& town) { building(town.family, "shop", 2); }, "kin"},
             Case{"everyone at work", [this](const Town& town) { unemployed(town.family, 0); }, "kin"},
             Case{"a food building whose map's named costs the stock lacks", [this](const Town& town) {
                      // Replaces the farm's map with one that asks for 3 planks the stock lacks,
                      // and 90 of 100 food eaten calls for a farm. The family must then build
                      // nothing, although a shop could be paid for.
                      buildingMap("farm_map", "farm", {{"plank", 3}}, {{oreType, 5}});
                      food(town.id, 90, 100);
                  }, "kin"},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const Town town = townInNeed(c.race);
        c.prepare(town);
        // Taken after the preparation, because one case gives the family a shop beforehand and an
        // empty set would be the wrong thing to compare with.
        const std::set<unsigned> before = familyRecord(town.family).buildings;
        HistoryInvariants invariants;
        run();
        EXPECT_EQ(familyRecord(town.family).buildings, before);
        EXPECT_DOUBLE_EQ(held(settlementRecord(town.id), "ore"), 8.0) << "no wealth building tried instead";
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(BuildingCreation, ASettlementHoldingOnlyItsBarracksLeavesItsFamiliesToBuild)
{
    // The purchase never hands a military building to a family, so it must not stand in for one.
    const Town town = townInNeed();
    // This second family serves to create the barracks, which then pass to the settlement.
    const int other = family(town.id);
    const unsigned barracks = building(other, "camp", 2);
    changeFactions([&](FactionRegistry& factions) {
        factions.getFamily(other).buildings.erase(barracks);
        factions.getSettlement(town.id).buildings.insert(barracks);
    });
    HistoryInvariants invariants;
    run();
    // No food figures were set in this test, so the family in need raises a shop and not a farm.
    EXPECT_EQ(builtTypes(familyRecord(town.family)), std::vector<std::string>{"shop"});
    EXPECT_EQ(settlementRecord(town.id).buildings, std::set<unsigned>{barracks});
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// Wealth is tested twice: 1000 is the least that lets a company build, and the price must be
// covered as well. 5 ingots for 30 make 6 each, so 1000 becomes 970, while 200 ingots would cost
// 1200 and are refused.
TEST_F(BuildingCreation, ARichCompanyWithoutPlacesBuildsWhatItsWealthPays)
{
    struct Case
    {
        const char* name;
        std::int64_t wealth;
        int ingots;
        bool built;
        std::int64_t wealthAfter;
    };
    // Stock matching the use makes the price the value: 5 ingots at 600 cost 30.
    for (const Case& c : {
             Case{"999 wealth", 999, 5, false, 999},
             Case{"1000 wealth", 1000, 5, true, 970},
             Case{"short of the price", 1000, 200, false, 1000},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Cost and stock both follow the case's ingots, so the stock suffices and a refusal can
        // come from wealth alone.
        buildingMap("camp_map", "camp", {{"ingot", c.ingots}});
        const int town = settlement(1);
        const int home = family(town);
        const int soldier = person(home, 1, 30);
        changeFactions([&](FactionRegistry& factions) {
            Faction& record = factions.getSettlement(town);
            record.resources = {{"ingot", static_cast<double>(c.ingots)}};
            // Equal to the stock on purpose: this is the match between stock and use that keeps
            // the price at the plain value.
            record.consumed = {{"ingot", c.ingots}};
        });
        unsigned company = 0;
        {
            WorldWriteLock guard(CompanyRegistry::instance().lock);
            Company& made = CompanyRegistry::instance().createCompany("Guard");
            made.members = {static_cast<unsigned>(soldier)};
            made.settlementId = town;
            made.wealth = c.wealth;
            company = made.id;
        }
        HistoryInvariants invariants;
        run();
        Company after;
        {
            WorldReadLock guard(CompanyRegistry::instance().lock);
            // Copied under the read lock so the checks below can run without it; as_const selects
            // the const access, fitting a lock that only allows reading.
            after = std::as_const(CompanyRegistry::instance()).getCompany(company);
        }
        EXPECT_EQ(after.buildings.size(), c.built ? 1u : 0u);
        EXPECT_EQ(after.wealth, c.wealthAfter);
        // A purchase uses up the whole stock of 5, and a refusal must leave both stock and wealth
        // untouched.
        EXPECT_DOUBLE_EQ(held(settlementRecord(town), "ingot"), c.built ? 0.0 : c.ingots);
        if (c.built) {
            EXPECT_EQ(record(*after.buildings.begin()).id, "camp");
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

} // namespace
