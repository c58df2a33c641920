// Settlements short of food hand food buildings to their families, move workers into them and, where
// nobody could be moved, send soldiers home.

#include "history/simulators/SettlementFoodPrioritySimulator.h"

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Sets up small settlements, runs the food simulator once on each and checks who works where, who
// owns which building and who is still under arms. The fixture writes straight into the shared
// registries: counts fixes the food figures, foodBuilding makes a workplace that counts as food,
// and enlist turns family members into soldiers. A test prepares people, buildings and figures
// first, then opens the invariant check or the log capture, and runs the simulator last. Tests
// with several cases tear the world down and set it up again for each one.
class FoodPriority : public historytest::HistoryWorld
{
  protected:
    void counts(int settlementId, std::uint32_t available, std::uint32_t produced, std::uint32_t consumed,
                int population = 10, int military = 0)
    {
        changeFactions([&](FactionRegistry& factions) {
            FactionStatistics& statistics = factions.getSettlementStatistics(settlementId);
            statistics.availableFood = available;
            statistics.producedFood = produced;
            statistics.consumedFood = consumed;
            statistics.population = population;
            statistics.military = military;
        });
    }

    // The food kind is written both on the definition, which buildings of the same id share, and
    // on the record of this one building. Both are changed under the registry's write lock, taken
    // after building has returned.
    unsigned foodBuilding(int familyId, const std::string& id, int limit,
                          const std::vector<int>& workers = {})
    {
        const unsigned made = building(familyId, id, limit, workers);
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        BuildingRegistry::instance().definitions[id].kinds = {static_cast<int>(BuildingKind::Food)};
        BuildingRegistry::instance().buildings[made].kinds = {static_cast<int>(BuildingKind::Food)};
        return made;
    }

    // Moved from the family to the settlement: one of its spare buildings.
    void giveToSettlement(int familyId, int settlementId, unsigned building)
    {
        // Both sets change within one call, so the building is not left with two owners or with
        // none.
        changeFactions([&](FactionRegistry& factions) {
            factions.getFamily(familyId).buildings.erase(building);
            factions.getSettlement(settlementId).buildings.insert(building);
        });
    }

    unsigned workplaceOf(int entity) { return component<Member>(entity).workplace; }

    // The first soldier leads.
    void enlist(int settlementId, const std::vector<int>& soldiers)
    {
        // Company, faction and entity records are changed together here, so all three locks are
        // held until the last soldier is entered.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        Company& made = CompanyRegistry::instance().createCompany("Guard");
        made.kind = 2;
        made.settlementId = settlementId;
        // The list must not be empty, since front has nothing to return then.
        made.leader = static_cast<unsigned>(soldiers.front());
        for (const int soldier : soldiers) {
            made.members.insert(static_cast<unsigned>(soldier));
            Member& member = manager.getComponent<Member>(soldier);
            // Membership is kept on both sides: the company's set and the soldier's own record.
            // The soldier leaves the family's member set, but his record still names the family,
            // which tells where he belongs once he is dismissed.
            member.company = made.id;
            FactionRegistry::instance()
                .getFamily(member.family)
                .members.erase(static_cast<unsigned>(soldier));
        }
    }
};

TEST_F(FoodPriority, ASettlementShortOfFoodMovesWorkersIntoFoodBuildings)
{
    struct Case
    {
        std::uint32_t available;
        std::uint32_t produced;
        std::uint32_t consumed;
        bool moves;
    };
    // Short: at most 200 left, or 85 of every 100 made eaten.
    const std::vector<Case> cases{
        {200, 1000, 0, true},
        {201, 1000, 0, false},
        {300, 100, 85, true},
        {300, 100, 84, false},
    };
    // The first two cases test the store alone, since nothing is eaten: 200 is short, 201 is not.
    // The last two keep 300 in store, above that limit, so the share eaten decides: 85 of 100 is
    // short, 84 of 100 is not.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.available) + " " + std::to_string(c.consumed));
        TearDown();
        SetUp();
        const int town = settlement();
        const int home = family(town);
        const int worker = person(home, 1, 30);
        const int other = person(home, 2, 30);
        // Both workers start in a building that is not for food. The farm has room for one, so the
        // mill must keep the other even when food is short.
        const unsigned mill = building(home, "mill", 2, {worker, other});
        const unsigned farm = foodBuilding(home, "farm", 1);
        counts(town, c.available, c.produced, c.consumed);
        HistoryInvariants invariants;

        SettlementFoodPrioritySimulator().run(5);

        // The farm takes one: the lowest id goes.
        EXPECT_EQ(workplaceOf(worker), c.moves ? farm : mill);
        EXPECT_EQ(workplaceOf(other), mill);
        // A move leaves one event behind; a settlement with enough food must leave none.
        EXPECT_EQ(eventsOfKind(4).size(), c.moves ? 1u : 0u);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(FoodPriority, TheSettlementsSpareFoodBuildingsGoToItsFamiliesHighestFirst)
{
    const int town = settlement();
    const int first = family(town);
    const int second = family(town);
    person(first, 1, 30);
    person(second, 1, 30);
    std::vector<unsigned> spare;
    for (int i = 0; i < 3; ++i) {
        // Each farm is made for the first family and then handed over, so the settlement ends up
        // with three and both families with none.
        spare.push_back(foodBuilding(first, "farm", 2));
        giveToSettlement(first, town, spare.back());
    }
    counts(town, 0, 0, 0);
    HistoryInvariants invariants;

    SettlementFoodPrioritySimulator().run(1);

    // The farm made last goes to the first family and the one before it to the second. One farm
    // per family is handed out, so the first made stays with the settlement.
    EXPECT_EQ(familyRecord(first).buildings, (std::set<unsigned>{spare[2]}));
    EXPECT_EQ(familyRecord(second).buildings, (std::set<unsigned>{spare[1]}));
    EXPECT_EQ(settlementRecord(town).buildings, (std::set<unsigned>{spare[0]}));
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(FoodPriority, NobodyMovesIntoAFullFoodBuildingOrOneOfTheSameKind)
{
    for (const bool sameKind : {false, true}) {
        SCOPED_TRACE(sameKind ? "same kind" : "full");
        TearDown();
        SetUp();
        const int town = settlement();
        const int home = family(town);
        const int farmer = person(home, 1, 30);
        const int miller = person(home, 2, 30);
        // In the full case the farm's single place is taken by the farmer. In the other case the
        // farm has two of its three places free, but the miller already works in a building with
        // the same id, so a move would gain nothing.
        const unsigned mill = building(home, sameKind ? "farm" : "mill", 2, {miller});
        const unsigned farm = foodBuilding(home, "farm", sameKind ? 3 : 1, {farmer});
        counts(town, 0, 0, 0);
        LogCapture lines("settlements.log");

        SettlementFoodPrioritySimulator().run(1);

        EXPECT_EQ(workplaceOf(miller), mill);
        EXPECT_EQ(workplaceOf(farmer), farm);
        const bool told =
            lines.text().find("has no food building or  other building to move anyone") != std::string::npos;
        // The log line is expected only where the farm is full. With two buildings of one kind the
        // simulator moves nobody either, but does not report it this way.
        EXPECT_EQ(told, !sameKind) << lines.text();
        EXPECT_EQ(lines.text().find("moved entity"), std::string::npos);
    }
}

TEST_F(FoodPriority, WhereNobodyCouldMoveUpToTenSoldiersGoHomeButNeverTheLeader)
{
    const int town = settlement();
    const int home = family(town);
    const int gone = family(town);
    // First in line, but with no family of level above 0 to go to.
    const int orphan = person(gone, 1, 20, "kin_recruit");
    std::vector<int> soldiers;
    for (int i = 0; i < 15; ++i)
        soldiers.push_back(person(home, 1, 20, "kin_recruit"));
    // One soldier also holds a workplace, so the test can see that going home clears it on his
    // record and in the building. He is neither the leader nor the orphan, and stands early enough
    // in line to be among the ten.
    const unsigned barracks = building(home, "barracks", 20, {soldiers[2]});
    std::vector<int> serving = soldiers;
    // The orphan is added at the end so that soldiers[0] stays in front and enlist makes him the
    // leader.
    serving.push_back(orphan);
    enlist(town, serving);
    changeFactions([&](FactionRegistry& factions) { factions.getFamily(gone).level = 0; });
    counts(town, 0, 0, 0, 1, 16);
    HistoryInvariants invariants;

    SettlementFoodPrioritySimulator().run(1);

    std::set<unsigned> left;
    {
        WorldReadLock guard(CompanyRegistry::instance().lock);
        left = CompanyRegistry::instance().companies.begin()->second.members;
    }
    // Sixteen serve and ten go, which leaves six: the leader, the orphan and four for whom the
    // limit left no turn.
    EXPECT_EQ(left.size(), 6u);
    EXPECT_EQ(left.count(static_cast<unsigned>(soldiers[0])), 1u) << "the leader";
    EXPECT_EQ(left.count(static_cast<unsigned>(orphan)), 1u);
    const Faction family = familyRecord(home);
    std::size_t back = 0;
    for (const int soldier : soldiers) {
        if (left.count(static_cast<unsigned>(soldier)) != 0)
            continue;
        ++back;
        // A soldier sent home must be back in the family's set, carry no company and have changed
        // from recruit to adult.
        EXPECT_EQ(family.members.count(static_cast<unsigned>(soldier)), 1u);
        EXPECT_EQ(component<Member>(soldier).company, 0u);
        EXPECT_EQ(component<Name>(soldier).definitionId, "kin_adult");
    }
    EXPECT_EQ(back, 10u);
    EXPECT_EQ(workplaceOf(soldiers[2]), Member::noneId);
    {
        WorldReadLock guard(BuildingRegistry::instance().lock);
        EXPECT_TRUE(BuildingRegistry::instance().buildings.at(barracks).workerIds.empty());
    }
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

} // namespace
