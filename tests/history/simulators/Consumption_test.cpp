// Families eat, burn fuel and order from the crafters of their settlement, and soldiers from those of
// their company's, paying for what they take.

#include "history/simulators/ConsumptionSimulator.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/Random.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Skills.h"
#include "data/entities/EntityTemplates.h"
#include "data/skills/SkillDatabase.h"
#include "history/HistoryTestSupport.h"
#include "history/simulators/CraftableGoods.h"

namespace {

using historytest::HistoryInvariants;

constexpr int clothType = 5;

class Consumption : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        nlohmann::json mace = historytest::orderedItemDefinition("mace", 13, 900, {{"iron", 2}});
        mace["weapon"] = {{"damage", nlohmann::json::array()},
                          {"hands", 1},
                          {"parry_bonus", 0},
                          {"hit_bonus", 0},
                          {"attack_speed", 1.0},
                          {"range", 1},
                          {"type", maceKind}};
        defined = {
            {"stew", historytest::foodDefinition("stew", 10, 150)},
            {"roast", historytest::foodDefinition("roast", 10, 2500)},
            {"root", historytest::foodDefinition("root", 10, 20, true)},
            {"firewood", historytest::fuelDefinition("firewood", 120, 100)},
            {"cloth", historytest::resourceDefinition("cloth", clothType, 200)},
            {"iron", historytest::resourceDefinition("iron", 4, 300)},
            {"cap", historytest::orderedItemDefinition("cap", 2, 500, {{"cloth", 1}})},
            {"boots", historytest::orderedItemDefinition("boots", 6, 400, {{"cloth", 1}})},
            {"helm", historytest::orderedItemDefinition("helm", 1, 700, {{"iron", 1}})},
            {"mace", mace},
            {"kin_tailor", historytest::craftingPersonDefinition("kin_tailor", "kin")},
        };
        addDefinitions(defined);
        Skill maces;
        maces.id = "maces";
        maces.weaponType = maceKind;
        SkillDatabase::instance().setSkill(maces);
        town = settlement();
    }

    void TearDown() override
    {
        SkillDatabase::instance().clear();
        HistoryWorld::TearDown();
    }

    void stock(int settlementId, const std::map<std::string, double>& resources,
               const std::map<std::string, int>& consumed = {})
    {
        changeFactions([&](FactionRegistry& factions) {
            Faction& stocked = factions.getSettlement(settlementId);
            stocked.resources = resources;
            stocked.consumed = consumed;
        });
    }

    // A crafter of the family who knows the recipes, working at a building of the family.
    int crafter(int familyId, const std::set<std::string>& recipes)
    {
        const int made = person(familyId, 1, 30, "kin_tailor");
        building(familyId, "workshop", 2, {made});
        WorldWriteLock guard(manager.mutex);
        manager.getComponent<Crafter>(made).knownRecipes = recipes;
        return made;
    }

    // Customers in a family of their own, who can wear things.
    std::vector<int> customers(int familyId, int count)
    {
        std::vector<int> made;
        for (int i = 0; i < count; ++i)
            made.push_back(person(familyId, 1 + i % 2, 20, "kin_tailor"));
        return made;
    }

    // People of the family made soldiers of a rich company of the town: they leave the family.
    unsigned guardOf(int familyId, const std::vector<int>& soldiers, int skillLevel = 0)
    {
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        Company& company = CompanyRegistry::instance().createCompany("Guard");
        company.kind = 2;
        company.settlementId = town;
        company.wealth = 100000;
        for (const int soldier : soldiers) {
            company.members.insert(static_cast<unsigned>(soldier));
            manager.getComponent<Member>(soldier).company = company.id;
            FactionRegistry::instance().getFamily(familyId).members.erase(static_cast<unsigned>(soldier));
            if (skillLevel > 0)
                manager.getOrAdd<Skills>(soldier).levels["maces"] = skillLevel;
        }
        return company.id;
    }

    std::vector<CraftingOrder> orders()
    {
        WorldReadLock guard(BuildingRegistry::instance().lock);
        std::vector<CraftingOrder> all;
        for (const auto& [workplace, list] : BuildingRegistry::instance().orders)
            all.insert(all.end(), list.begin(), list.end());
        return all;
    }

    static constexpr int maceKind = 2;
    // Beside those every history test has.
    std::map<std::string, nlohmann::json> defined;
    int town = 0;
};

TEST_F(Consumption, AFamilyNeedsTenADayForEachMemberAndThreeForTheOld)
{
    struct Case
    {
        std::vector<int> ages;
        int days;
        int need;
    };
    // The "adult" age of the kin is 50.
    const std::vector<Case> cases{{{30, 40}, 1, 20}, {{51}, 1, 3}, {{50, 51}, 2, 26}, {{}, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        const int home = family(town);
        for (const int age : c.ages)
            person(home, 1, age);
        WorldReadLock factionsGuard(FactionRegistry::instance().lock);
        WorldReadLock peopleGuard(manager.mutex);
        const Faction& record = std::as_const(FactionRegistry::instance()).getFamily(home);
        EXPECT_EQ(familyFoodNeed(manager, clock, c.days, record), c.need);
        EXPECT_EQ(familyFoodNeedUntold(manager, clock, c.days, record), c.need);
    }
}

// The need worked out before the buying tells nothing: a member of an unknown race is told in the
// family's turn, and the others still eat.
TEST_F(Consumption, AFamilyWithAMemberOfAnUnknownRaceTellsItAndEatsForTheOthers)
{
    const int home = family(town, 1000);
    person(home, 1, 30);
    const int stranger = person(home, 2, 30);
    {
        WorldWriteLock guard(manager.mutex);
        manager.getComponent<Humanoid>(stranger).race = "ghost";
    }
    {
        WorldReadLock factionsGuard(FactionRegistry::instance().lock);
        WorldReadLock peopleGuard(manager.mutex);
        EXPECT_EQ(familyFoodNeedUntold(manager, clock, 1, std::as_const(FactionRegistry::instance()).getFamily(home)),
                  std::nullopt);
    }
    stock(town, {{"stew", 10.0}});
    LogCapture errors;

    ConsumptionSimulator().run(1);

    EXPECT_EQ(settlementRecord(town).resources.at("stew"), 9.0);
    EXPECT_NE(errors.text().find("Race ghost is not defined"), std::string::npos) << errors.text();
}

TEST_F(Consumption, AFamilyEatsPreparedFoodFirstAndRecordsWhatItWanted)
{
    struct Case
    {
        const char* what;
        std::map<std::string, double> before;
        std::map<std::string, double> after;
        std::map<std::string, int> consumed;
    };
    // Need 25 (one member of 10 and five old ones of 3 for a day), every food worth 10 a unit.
    const std::vector<Case> cases{
        {"2 prepared, then raw for the rest",
         {{"stew", 2.0}, {"root", 10.0}},
         {{"stew", 0.0}, {"root", 9.0}},
         {{"stew", 3}, {"root", 1}}},
        {"only raw", {{"root", 10.0}}, {{"root", 7.0}}, {{"root", 3}}},
        {"one prepared unit is eaten before any raw one",
         {{"stew", 1.0}, {"root", 10.0}},
         {{"stew", 0.0}, {"root", 8.0}},
         {{"stew", 3}, {"root", 2}}},
        {"0.9 of a unit is never eaten", {{"stew", 0.9}}, {{"stew", 0.9}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int home = family(town, 1000);
        person(home, 1, 30);
        for (int old = 0; old < 5; ++old)
            person(home, 2, 60);
        stock(town, c.before);
        HistoryInvariants invariants;

        ConsumptionSimulator().run(1);

        const Faction after = settlementRecord(town);
        EXPECT_EQ(after.resources, c.after);
        EXPECT_EQ(after.consumed, c.consumed);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(Consumption, TheFamilyPaysAHundredthOfThePriceAndTheSettlementATenthOfThatAtLeastOne)
{
    struct Case
    {
        const char* food;
        std::int64_t wealth;
        std::int64_t paid;
        std::int64_t earned;
        // The price the log tells, whatever the family had.
        std::int64_t price;
    };
    // One unit in stock against a demand of one: the price is the value.
    const std::vector<Case> cases{
        {"stew", 100, 1, 1, 1},
        {"roast", 100, 25, 2, 25},
        {"roast", 10, 10, 2, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.food) + " " + std::to_string(c.wealth));
        TearDown();
        SetUp();
        const int home = family(town, c.wealth);
        person(home, 1, 30);
        stock(town, {{c.food, 1.0}}, {{c.food, 1}});
        HistoryInvariants invariants;
        LogCapture lines("settlements.log");

        ConsumptionSimulator().run(1);

        EXPECT_NE(lines.text().find("[info] Family [" + std::to_string(home) + "] " +
                                    familyRecord(home).name + " consumed 1x " + c.food +
                                    " units (10 Food per unit) and paid " + std::to_string(c.price) + ".\n"),
                  std::string::npos)
            << lines.text();
        EXPECT_EQ(familyRecord(home).wealth, c.wealth - c.paid) << "a family short of money eats, down to 0";
        EXPECT_EQ(settlementRecord(town).wealth, c.earned);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(Consumption, FuelBurnsTwoHoursADayUntilTheLastQuarterOfTheYearThenAllDay)
{
    for (const int day : {74, 75}) {
        SCOPED_TRACE(day);
        TearDown();
        SetUp();
        clock.day = day;
        const int home = family(town, 1000);
        person(home, 1, 30);
        building(home, "hut", 1);
        building(home, "shed", 1);
        stock(town, {{"firewood", 100.0}});

        ConsumptionSimulator().run(1);

        // Two buildings, a unit burning 120 minutes.
        const int burnt = day == 74 ? 2 : 24;
        EXPECT_EQ(settlementRecord(town).resources.at("firewood"), 100.0 - burnt);
        EXPECT_EQ(settlementRecord(town).consumed.at("firewood"), burnt);
        EXPECT_LT(familyRecord(home).wealth, 1000);
    }
}

TEST_F(Consumption, AFuelOrIngredientWithoutValueIsPassedOverAndToldOnce)
{
    // Without a "value" key: no value at all.
    nlohmann::json peat = historytest::fuelDefinition("peat", 60, 0);
    peat.erase("value");
    nlohmann::json dye = historytest::goodsDefinition("dye", 0);
    dye.erase("value");
    addDefinitions({{"peat", peat},
                    {"dye", dye},
                    {"hood", historytest::orderedItemDefinition("hood", 2, 100, {{"dye", 1}})},
                    {"kin_tailor", historytest::craftingPersonDefinition("kin_tailor", "kin")}});
    const int home = family(town, 1000);
    person(home, 1, 30);
    building(home, "hut", 1);
    crafter(home, {"hood"});
    customers(home, 2);
    stock(town, {{"peat", 50.0}, {"dye", 50.0}});
    LogCapture errors;

    ConsumptionSimulator().run(25);
    ConsumptionSimulator().run(25);

    EXPECT_EQ(settlementRecord(town).resources.at("peat"), 50.0);
    EXPECT_TRUE(orders().empty());
    const std::string told = errors.text();
    EXPECT_NE(told.find("\"peat\""), std::string::npos) << told;
    EXPECT_EQ(told.find("\"peat\""), told.rfind("\"peat\"")) << told;
    EXPECT_NE(told.find("\"dye\""), std::string::npos) << told;
}

TEST_F(Consumption, InALongRunEveryMemberOrdersAndInAShortOneSome)
{
    for (const int days : {25, 10}) {
        SCOPED_TRACE(days);
        TearDown();
        SetUp();
        const int workshop = family(town, 0);
        const int maker = crafter(workshop, {"cap"});
        const int home = family(town, 100000);
        const std::vector<int> buyers = customers(home, 20);
        stock(town, {{"cloth", 100.0}}, {{"cloth", 100}});
        HistoryInvariants invariants;

        ConsumptionSimulator().run(days);

        const std::vector<CraftingOrder> made = orders();
        if (days == 25) {
            EXPECT_EQ(made.size(), buyers.size()) << "the crafter's own family has nothing to pay with";
        } else {
            EXPECT_GT(made.size(), 0u);
            EXPECT_LT(made.size(), buyers.size());
        }
        for (const CraftingOrder& order : made) {
            EXPECT_EQ(order.item, "cap");
            EXPECT_EQ(order.crafter, static_cast<unsigned>(maker));
            EXPECT_EQ(order.ingredients, (std::map<std::string, int>{{"cloth", 1}}));
        }
        EXPECT_EQ(settlementRecord(town).resources.at("cloth"), 100.0 - static_cast<double>(made.size()));
        EXPECT_EQ(settlementRecord(town).consumed.at("cap"), static_cast<int>(made.size()));
        // The crafter's family earns its fee of 5 a cap.
        EXPECT_EQ(familyRecord(workshop).wealth, 5 * static_cast<std::int64_t>(made.size()));
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// A crafter knows recipes of other item types and ids no definition has, before, between and after
// those its settlement's families order: each wanted one is offered, the others never.
TEST_F(Consumption, FamiliesAreOfferedEveryKnownRecipeOfTheirItemTypesAndNothingElse)
{
    const int workshop = family(town, 0);
    const int maker = crafter(workshop, {"a_lost_plan", "boots", "cap", "helm", "mace", "zz_lost_plan"});
    const int home = family(town, 100000);
    const std::vector<int> buyers = customers(home, 20);
    stock(town, {{"cloth", 100.0}, {"iron", 100.0}}, {{"cloth", 100}, {"iron", 100}});

    ConsumptionSimulator().run(25);

    std::map<std::string, int> ordered;
    for (const CraftingOrder& order : orders()) {
        ++ordered[order.item];
        EXPECT_EQ(order.crafter, static_cast<unsigned>(maker));
    }
    EXPECT_GT(ordered["boots"], 0);
    EXPECT_GT(ordered["cap"], 0);
    EXPECT_EQ(ordered["boots"] + ordered["cap"], static_cast<int>(buyers.size()));
}

// What families may order is kept from one run to the next: an item type set, or a definition stored,
// after a run is ordered in the next.
TEST_F(Consumption, AnItemMadeOrderableAfterARunIsOrderedInTheNext)
{
    struct Edit
    {
        std::string recipe;
        std::function<void()> makeOrderable;
    };
    const std::vector<Edit> edits{
        {"helm", [] { EntityTemplates::instance().setItemType("helm", 2); }},
        {"hood",
         [this] {
             defined["hood"] = historytest::orderedItemDefinition("hood", 2, 500, {{"cloth", 1}});
             addDefinitions(defined);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.recipe);
        TearDown();
        SetUp();
        crafter(family(town, 0), {edit.recipe});
        customers(family(town, 100000), 20);
        stock(town, {{"cloth", 100.0}, {"iron", 100.0}}, {{"cloth", 100}, {"iron", 100}});
        ConsumptionSimulator().run(25);
        ASSERT_THAT(orders(), ::testing::IsEmpty());

        edit.makeOrderable();
        ConsumptionSimulator().run(25);

        EXPECT_THAT(orders(), ::testing::Not(::testing::IsEmpty()));
        for (const CraftingOrder& order : orders())
            EXPECT_EQ(order.item, edit.recipe);
    }
}

// Two crafters of the town know the same recipes: each is offered, with what the stock supplies. A
// recipe asking for a resource type takes the first stock entry of that type, by name, holding enough.
TEST_F(Consumption, CraftersOfOneRecipeAreEachOfferedWhatTheStockSupplies)
{
    nlohmann::json mitts = historytest::orderedItemDefinition("mitts", 11, 600, {});
    mitts["craftable"]["resource_types"] = nlohmann::json::array({{{"id", clothType}, {"amount", 2}}});
    addDefinitions({{"mitts", mitts},
                    {"burlap", historytest::resourceDefinition("burlap", clothType, 100)},
                    {"cloth", historytest::resourceDefinition("cloth", clothType, 200)},
                    {"cap", historytest::orderedItemDefinition("cap", 2, 500, {{"cloth", 1}})},
                    {"kin_tailor", historytest::craftingPersonDefinition("kin_tailor", "kin")}});
    const int first = crafter(family(town, 0), {"cap", "mitts"});
    const int second = crafter(family(town, 0), {"cap", "mitts"});
    const int home = family(town, 100000);
    const std::vector<int> buyers = customers(home, 20);
    // Too little burlap for a pair: the cloth after it is taken.
    stock(town, {{"burlap", 1.0}, {"cloth", 100.0}}, {{"cloth", 100}});

    ConsumptionSimulator().run(25);

    const std::map<std::string, std::map<std::string, int>> ingredients{{"cap", {{"cloth", 1}}},
                                                                        {"mitts", {{"cloth", 2}}}};
    std::map<unsigned, std::set<std::string>> madeBy;
    for (const CraftingOrder& order : orders()) {
        ASSERT_EQ(ingredients.count(order.item), 1u) << order.item;
        EXPECT_EQ(order.ingredients, ingredients.at(order.item)) << order.item;
        madeBy[order.crafter].insert(order.item);
    }
    EXPECT_EQ(orders().size(), buyers.size());
    EXPECT_EQ(madeBy.size(), 2u);
    EXPECT_EQ(madeBy.count(static_cast<unsigned>(first)) + madeBy.count(static_cast<unsigned>(second)), 2u);
    EXPECT_EQ(settlementRecord(town).resources.at("burlap"), 1.0);
}

TEST_F(Consumption, AFamilyThatCannotPayStopsOrderingForAllItsMembers)
{
    const int workshop = family(town, 0);
    crafter(workshop, {"cap"});
    // A cap costs 5 for the crafter and 2 for the cloth: one order and no more.
    const int home = family(town, 10);
    customers(home, 5);
    stock(town, {{"cloth", 100.0}}, {{"cloth", 100}});

    ConsumptionSimulator().run(25);

    std::size_t ofTheFamily = 0;
    for (const CraftingOrder& order : orders())
        ofTheFamily += familyRecord(home).members.count(order.customer);
    EXPECT_EQ(ofTheFamily, 1u);
    EXPECT_EQ(familyRecord(home).wealth, 3);
}

TEST_F(Consumption, APlayersSettlementOfLevelOneConsumesNothing)
{
    const int own = settlement(2, "player");
    const int home = family(own, 1000, "kin");
    person(home, 1, 30);
    building(home, "hut", 1);
    stock(own, {{"stew", 10.0}, {"firewood", 10.0}});

    ConsumptionSimulator().run(25);

    EXPECT_EQ(settlementRecord(own).resources,
              (std::map<std::string, double>{{"stew", 10.0}, {"firewood", 10.0}}));
    EXPECT_EQ(familyRecord(home).wealth, 1000);
}

// The orders waiting for each crafter are counted once a run and kept up as the run places more: after
// every placement each entry of every list holds what the registry counts, whatever the workplace,
// the crafter and orders done or of no crafter.
TEST_F(Consumption, ACraftersKeptCountOfWaitingOrdersIsTheRegistrysAfterEachPlacement)
{
    const int workshop = family(town, 0);
    const int first = person(workshop, 1, 30, "kin_tailor");
    const int second = person(workshop, 2, 30, "kin_tailor");
    const unsigned shared = building(workshop, "workshop", 2, {first, second});
    const int third = crafter(workshop, {"cap"});
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {buildings.lock, LockMode::Exclusive}};
    for (const int maker : {first, second})
        manager.getComponent<Crafter>(maker).knownRecipes = {"cap"};
    const unsigned own = manager.getComponent<Member>(third).workplace;
    const auto place = [&](unsigned workplace, int crafterId, bool done) {
        CraftingOrder order;
        order.crafter = static_cast<unsigned>(crafterId);
        order.done = done;
        buildings.addOrder(workplace, order);
    };
    place(shared, first, true);
    place(shared, 0, false);
    place(own, first, false);
    // The same crafters listed under a second id too: a placement counts in both.
    std::map<int, OrderTakers> lists{
        {town, settlementCrafters(manager, FactionRegistry::instance().getSettlement(town))}};
    lists[town + 1] = lists[town];
    ASSERT_EQ(lists[town].size(), 3u);

    struct Placement
    {
        unsigned workplace;
        int crafter;
    };
    for (const Placement& placed : std::vector<Placement>{
             {shared, first}, {shared, second}, {own, first}, {own, third}, {shared, 0}, {shared, first}}) {
        place(placed.workplace, placed.crafter, false);
        countPlacedOrder(lists, placed.workplace, static_cast<unsigned>(placed.crafter));
        for (const auto& [id, crafters] : lists)
            for (const OrderTaker& taker : crafters)
                EXPECT_EQ(taker.pendingOrders, buildings.countOrders(taker.workplace, taker.crafter))
                    << "crafter " << taker.crafter << " after an order for " << placed.crafter << " at "
                    << placed.workplace;
    }
}

// A family listed under one settlement may buy from another. What it takes there before that
// settlement's turn is gone when its families order: the goods are offered from the stock as it is
// then, not as it was when the run began, so a member with nothing free to wear a hood on buys no
// ingredient of a hood the stock no longer supplies.
TEST_F(Consumption, GoodsAreOfferedFromTheStockAsTheSettlementsBeforeLeftIt)
{
    std::map<std::string, nlohmann::json> withHood = defined;
    withHood["hood"] = historytest::orderedItemDefinition("hood", 2, 500, {{"cloth", 1}, {"iron", 1}});
    addDefinitions(withHood);
    const int later = settlement(2);
    ASSERT_LT(town, later) << "the town's turn comes first";
    crafter(family(town, 0), {"hood"});
    const int visitors = family(town, 100000);
    customers(visitors, 1);
    changeFactions([&](FactionRegistry& factions) { factions.getFamily(visitors).parentId = later; });
    crafter(family(later, 0), {"hood"});
    const int home = family(later, 1000);
    const int clothed = customers(home, 1).front();
    {
        WorldWriteLock guard(manager.mutex);
        ASSERT_TRUE(manager.has<Equipment>(clothed));
        manager.getComponent<Equipment>(clothed).slots.fill(1);
    }
    stock(town, {{"cloth", 1.0}, {"iron", 1.0}});
    stock(later, {{"cloth", 1.0}, {"iron", 5.0}});

    ConsumptionSimulator().run(25);

    EXPECT_EQ(orders().size(), 1u);
    EXPECT_EQ(settlementRecord(later).resources, (std::map<std::string, double>{{"cloth", 0.0}, {"iron", 4.0}}));
    EXPECT_EQ(familyRecord(home).wealth, 1000);
}

// The families order first, and what they placed counts against the crafter when the soldiers order:
// one who took more than the run's days from the families takes nothing from the company.
TEST_F(Consumption, ACrafterTheFamiliesFilledTakesNoSoldiersOrderInTheSameRun)
{
    const int smiths = family(town, 0);
    const int maker = crafter(smiths, {"cap", "helm"});
    const int home = family(town, 100000);
    const std::vector<int> buyers = customers(home, 30);
    const int barracks = family(town, 0);
    guardOf(barracks, customers(barracks, 6));
    stock(town, {{"iron", 100.0}, {"cloth", 100.0}}, {{"iron", 100}, {"cloth", 100}});

    ConsumptionSimulator().run(25);

    std::map<std::string, int> ordered;
    for (const CraftingOrder& order : orders()) {
        EXPECT_EQ(order.crafter, static_cast<unsigned>(maker));
        ++ordered[order.item];
    }
    EXPECT_EQ(ordered["cap"], static_cast<int>(buyers.size()));
    EXPECT_EQ(ordered.count("helm"), 0u) << "the soldiers were offered a crafter with 30 orders waiting";
}

// What the first company of a base takes is gone when the next one looks: its soldiers, helmed
// already, buy the base's only iron, and with none left for a helm the second company's soldiers are
// not asked to order, so the run draws just what it draws without them.
TEST_F(Consumption, ACompanyLooksAtTheStockAsTheCompaniesBeforeItOfItsBaseLeftIt)
{
    std::array<std::mt19937_64, 2> engines{std::mt19937_64(7), std::mt19937_64(7)};
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second);
        TearDown();
        SetUp();
        crafter(family(town, 0), {"helm"});
        const int barracks = family(town, 0);
        const std::vector<int> helmed = customers(barracks, 10);
        {
            WorldWriteLock guard(manager.mutex);
            for (const int soldier : helmed)
                manager.getComponent<Equipment>(soldier).slots.fill(1);
        }
        guardOf(barracks, helmed);
        if (second)
            guardOf(barracks, customers(barracks, 5));
        stock(town, {{"iron", 1.0}}, {{"iron", 1}});
        {
            Kelvane::ScopedRandomEngine draws(engines[second ? 1 : 0]);
            ConsumptionSimulator().run(24);
        }
        EXPECT_EQ(settlementRecord(town).resources.at("iron"), 0.0) << "the first company bought the iron";
    }
    EXPECT_TRUE(engines[0] == engines[1]) << "the second company's soldiers were asked to order";
}

TEST_F(Consumption, SoldiersOrderArmourAndTheWeaponsOfTheirSkills)
{
    const int smiths = family(town, 0);
    crafter(smiths, {"helm", "mace", "cap"});
    const int home = family(town, 0);
    std::vector<int> soldiers = customers(home, 12);
    const unsigned guard = guardOf(home, soldiers, 3);
    stock(town, {{"iron", 100.0}, {"cloth", 100.0}}, {{"iron", 100}, {"cloth", 100}});
    HistoryInvariants invariants;

    ConsumptionSimulator().run(25);

    std::map<std::string, int> ordered;
    for (const CraftingOrder& order : orders())
        if (order.customer != 0 &&
            std::find(soldiers.begin(), soldiers.end(), order.customer) != soldiers.end())
            ++ordered[order.item];
    EXPECT_EQ(ordered.count("cap"), 0u) << "no company orders clothing";
    EXPECT_GT(ordered["helm"], 0);
    EXPECT_GT(ordered["mace"], 0);
    EXPECT_EQ(ordered["helm"] + ordered["mace"], static_cast<int>(soldiers.size()));
    {
        WorldReadLock companiesGuard(CompanyRegistry::instance().lock);
        EXPECT_LT(CompanyRegistry::instance().companies.at(guard).wealth, 100000);
    }
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

} // namespace
