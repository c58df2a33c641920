// Workers change buildings and families change settlements, with their trace in the history.

#include "history/simulators/FamilyMoves.h"

#include <gtest/gtest.h>

#include "components/Party.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Calls the moves themselves, without a simulator around them: a family to another settlement, its
// buildings to the settlement it leaves, a worker to another building. The caller owns the
// locking, so FamilyMoveLocks is taken in an inner block, the records are fetched by reference
// inside it, and most results are read once the block has closed. A move changes records on both
// sides, the person's components and the history events, and the tests compare these with each
// other.
class FamilyMoves : public historytest::HistoryWorld
{
};

TEST_F(FamilyMoves, AFamilyArrivesWithItsPeopleOffTheMapAndItsRichesCapped)
{
    const int from = settlement(1);
    const int to = settlement(2);
    const int home = family(from, 2500);
    const int worker = person(home, 1, 30, "kin_farmer");
    const int chief = person(home, 2, 50);
    const int player = person(home, 1, 25);
    playerEntityId = player;
    // The worker and the player start in the same building, so that what happens to them differs
    // for no other reason than who is the player.
    const unsigned farm = building(home, "farm", 3, {worker, player});
    {
        // The block writes to a family, to a settlement's office and to entity components. The
        // inner scope gives the locks back before the move takes its own.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive}};
        FactionRegistry& factions = FactionRegistry::instance();
        // One store below the cap of 5 and one above it: 4.5 berries arrive whole, 12 bones arrive
        // as 5. Wealth is cut in the same way from 2500 to 1000.
        factions.getFamily(home).resources = {{"berry", 4.5}, {"bone", 12.0}};
        manager.setOfficeHolder(static_cast<unsigned>(chief), factions.getSettlement(from), 2);
        manager.getComponent<Position2D>(worker) = Position2D({5, 6, 0}, 1);
    }
    HistoryInvariants invariants;
    {
        FamilyMoveLocks locks(manager);
        FactionRegistry& factions = FactionRegistry::instance();
        moveFamilyToSettlement(manager, factions.getSettlement(from), factions.getSettlement(to),
                               factions.getFamily(home), 0, locks);
    }

    const Faction moved = familyRecord(home);
    EXPECT_EQ(moved.parentId, to);
    EXPECT_EQ(moved.region, 2);
    EXPECT_EQ(moved.wealth, 1000);
    EXPECT_EQ(moved.resources, (std::map<std::string, double>{{"berry", 4.5}, {"bone", 5.0}}));
    EXPECT_EQ(settlementRecord(from).childIds.count(home), 0u);
    EXPECT_EQ(settlementRecord(to).childIds.count(home), 1u);
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        // No head count runs in this test. The move itself adds the three people, the player among
        // them, to the statistics.
        EXPECT_EQ(std::as_const(FactionRegistry::instance()).getSettlementStatistics(to).population, 3)
            << "the people count where they arrive";
    }
    // The chief's office belonged to the settlement left behind, so it falls vacant there and the
    // person's values are emptied too.
    EXPECT_EQ(settlementRecord(from).leader, 0u);
    EXPECT_TRUE(component<Member>(chief).values.empty());
    EXPECT_EQ(component<Member>(worker).workplace, Member::noneId);
    // Without the farm the occupation goes as well, and kin_farmer turns back into the plain
    // adult.
    EXPECT_EQ(component<Name>(worker).definitionId, "kin_adult");
    // The place on the old map is given up while the region already names the new settlement.
    EXPECT_EQ(component<Position2D>(worker).grid(), Kelvane::noPosition);
    EXPECT_EQ(component<Position2D>(worker).region, 2);
    EXPECT_EQ(component<Member>(player).workplace, farm) << "the player keeps its work";
    const std::vector<HistoryEvent> moves = eventsOfKind(7);
    // Three people moved but two leave a trace, the worker and the chief. The player has no event,
    // as the loop checks by subject.
    ASSERT_EQ(moves.size(), 2u);
    for (const HistoryEvent& move : moves) {
        EXPECT_NE(move.subject, static_cast<unsigned>(player));
        EXPECT_EQ(move.settlementId, from);
        EXPECT_EQ(move.targetSettlementId, to);
        EXPECT_EQ(move.year, clock.year);
        EXPECT_EQ(move.day, clock.day);
    }
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(FamilyMoves, TheSettlementLeftBehindBuysTheBuildingsWhenItCan)
{
    const int from = settlement(1, "kin", 100);
    const int home = family(from, 0);
    const unsigned first = building(home, "farm", 2);
    const unsigned second = building(home, "mill", 2);
    {
        // Registering writes to the building registry and needs its exclusive lock, which is given
        // back before the move locks are taken.
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        // No map: each is worth 100, sold for 50.
        BuildingRegistry::instance().registerBuilding(first, "none", 1, {});
        BuildingRegistry::instance().registerBuilding(second, "none", 1, {});
    }
    {
        FamilyMoveLocks locks(manager);
        FactionRegistry& factions = FactionRegistry::instance();
        sellFamilyBuildingsToSettlement(factions.getSettlement(from), factions.getFamily(home));
    }
    // 100 pays the first (more than 50); 50 left is not more than the second's price.
    EXPECT_EQ(settlementRecord(from).wealth, 50);
    // The family is credited 50 for each building, 0 + 50 + 50, and both change hands, while the
    // settlement's wealth falls by the first price alone.
    EXPECT_EQ(familyRecord(home).wealth, 100);
    EXPECT_EQ(settlementRecord(from).buildings, (std::set<unsigned>{first, second}));
    EXPECT_TRUE(familyRecord(home).buildings.empty());
}

TEST_F(FamilyMoves, AWorkerChangesBuildingsAndOccupationAThingOnlyLeaves)
{
    const int town = settlement();
    const int home = family(town);
    const int worker = person(home, 1, 30);
    const unsigned farm = building(home, "farm", 2, {worker});
    const unsigned pit = building(home, "pit", 2, {}, "bone", "kin_recruit");
    int crate = 0;
    {
        WorldWriteLock guard(manager.mutex);
        // A bare entity without Member or Name, which cannot hold a workplace or an occupation.
        crate = manager.createEntity();
    }
    {
        FamilyMoveLocks locks(manager);
        BuildingRegistry& buildings = BuildingRegistry::instance();
        // Put among the workers by hand, for there is no Member to carry the link. The move can
        // then be seen taking it out.
        buildings.getBuildingRecord(farm).workerIds.insert(static_cast<unsigned>(crate));
        const Faction& place = FactionRegistry::instance().getSettlement(town);
        manager.moveEntityToBuilding(crate, place, home, buildings.getBuildingRecord(farm),
                                     buildings.getBuildingRecord(pit), pit, 0, locks);
        EXPECT_EQ(buildings.getBuildingRecord(farm).workerIds.count(static_cast<unsigned>(crate)), 0u);
        // Looked at before the second move, which brings the real worker to the pit.
        EXPECT_TRUE(buildings.getBuildingRecord(pit).workerIds.empty());
        manager.moveEntityToBuilding(worker, place, home, buildings.getBuildingRecord(farm),
                                     buildings.getBuildingRecord(pit), pit, 0, locks);
    }
    EXPECT_EQ(component<Member>(worker).workplace, pit);
    // The occupation comes with the building: kin_recruit is what the pit was created with.
    EXPECT_EQ(component<Name>(worker).definitionId, "kin_recruit");
    const std::vector<HistoryEvent> work = eventsOfKind(4);
    ASSERT_EQ(work.size(), 1u) << "a thing without Member leaves no trace";
    EXPECT_EQ(work[0].text, "pit");
    EXPECT_EQ(work[0].family, home);
}

} // namespace
