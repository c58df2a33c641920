// A settlement without a grown person left falls to ruin and its remaining people die with it.

#include "history/simulators/SettlementRuinSimulator.h"

#include <typeinfo>

#include <gtest/gtest.h>

#include "components/Member.h"
#include "data/world/WorldDatabase.h"
#include "history/HistoryTestSupport.h"
#include "history/SimulatorTable.h"

namespace {

using historytest::HistoryInvariants;

// Founds small settlements, runs the ruin simulator over them for one day and compares the
// settlement's level, its region's picture, its people and its company with what the case expects.
// The fixture lays out the land and gives the kin culture a picture for level 0, which a fallen
// settlement must show. A case paints its region with a marker picture, adds a family or a
// garrison, runs the simulator and reads the results back. The table test needs no world: it walks
// the simulator rows to pin the order and the factory.
constexpr int kinRuin = 7;
// Differs from both kin pictures, 5 and 7, so a region still showing it was not repainted by the
// run.
constexpr int untouchedPicture = 3;

class SettlementRuin : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        landWorld(4);
        // An entry pairs a picture with its level: 5 for level 1 and 7 for level 0, the ruin.
        WorldDatabase::instance().culturePictures = {{"kin", {{5, 1}, {kinRuin, 0}}}};
    }

    void TearDown() override
    {
        WorldDatabase::instance().culturePictures.clear();
        HistoryWorld::TearDown();
    }

    // Soldiers of the settlement's company, drawn from a family of another settlement.
    std::vector<int> garrison(int settlementId, int count)
    {
        const int barracks = family(settlement(15), 0);
        std::vector<int> soldiers;
        for (int i = 0; i < count; ++i)
            soldiers.push_back(person(barracks, 1, 25));
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive},
                           {BuildingRegistry::instance().lock, LockMode::Exclusive}};
        Company& made = CompanyRegistry::instance().createCompany("Wardens");
        made.settlementId = settlementId;
        for (const int soldier : soldiers) {
            // Membership is recorded on both sides, in the company's set and in the soldier's
            // Member component, and the family link is cut, so a soldier counts for the settlement
            // through its company and not through a family.
            made.members.insert(static_cast<unsigned>(soldier));
            manager.getComponent<Member>(soldier).company = made.id;
            FactionRegistry::instance().removeFamilyMember(static_cast<unsigned>(soldier), barracks);
        }
        // Needs a count of at least 1, since front() on an empty vector is undefined; the caller
        // skips garrison() for cases without soldiers.
        made.leader = static_cast<unsigned>(soldiers.front());
        return soldiers;
    }

    int picture(int region)
    {
        WorldReadLock guard(regionListLock());
        return RegionMap::instance().worldRegions.getRegion(region).siteTile;
    }

    void paint(int region)
    {
        WorldWriteLock guard(regionListLock());
        RegionMap::instance().worldRegions.getRegion(region).siteTile = untouchedPicture;
    }

    bool dead(int entity) { return component<Persona>(entity).dead; }
};

TEST(HistorySimulationRunner, RuinHasItsRowBetweenBuildingAndUpgrades)
{
    // If the ruin row is missing, its index stays -1 and the first comparison below fails, because
    // no index is lower than -1.
    int at = -1, building = -1, upgrade = -1, index = 0;
    for (const SimulatorRow& row : simulatorTable) {
        const std::string name = row.name;
        if (name == "SettlementRuinSimulator") {
            at = index;
            ASSERT_NE(row.make, nullptr);
            const std::unique_ptr<SimulatorInterface> made = row.make();
            // Through a reference to the base class typeid gives the type of the object really
            // made, so a row with the wrong factory fails.
            const SimulatorInterface& simulator = *made;
            EXPECT_EQ(typeid(simulator), typeid(SettlementRuinSimulator));
        }
        building = name == "BuildingCreationSimulator" ? index : building;
        upgrade = name == "SettlementUpgradeSimulator" ? index : upgrade;
        ++index;
    }
    EXPECT_LT(building, at);
    EXPECT_LT(at, upgrade);
}

TEST_F(SettlementRuin, ASettlementWithoutAGrownPersonFallsAndItsPeopleDie)
{
    struct Case
    {
        const char* what;
        std::string race;
        bool hasFamily;
        std::vector<int> ages;
        int soldiers;
        bool ruined;
    };
    // Ages 5 to 7 count as children, 40 and the soldiers' 25 as grown. The fourth row has two
    // grown soldiers and still falls, because there is no family.
    const Case cases[] = {
        {"one grown among three keeps it", "kin", true, {40, 5, 6}, 0, false},
        {"three children alone do not", "kin", true, {5, 6, 7}, 0, true},
        {"a grown soldier keeps it", "kin", true, {5, 6}, 1, false},
        {"without a family even soldiers do not", "kin", false, {}, 2, true},
        {"the player's never fall this way", "player", true, {5}, 0, false},
    };
    // The world is not reset between cases, so each town gets its own region, 2 to 6.
    int region = 1;
    for (const Case& c : cases) {
        HistoryInvariants invariants;
        ++region;
        const int home = town(region, 0, 10, c.race);
        paint(region);
        std::vector<int> people;
        if (c.hasFamily) {
            const int kin = family(home);
            for (const int age : c.ages)
                people.push_back(person(kin, 1, age));
        }
        const std::vector<int> soldiers = c.soldiers > 0 ? garrison(home, c.soldiers) : std::vector<int>{};
        SettlementRuinSimulator().run(1);
        EXPECT_EQ(settlementRecord(home).level, c.ruined ? 0 : 1) << c.what;
        EXPECT_EQ(picture(region), c.ruined ? kinRuin : untouchedPicture) << c.what;
        for (const int entity : people)
            EXPECT_EQ(dead(entity), c.ruined) << c.what;
        for (const int entity : soldiers)
            EXPECT_EQ(dead(entity), c.ruined) << c.what;
        {
            WorldReadLock guard(CompanyRegistry::instance().lock);
            // A company is left in the third case alone; in the fourth it must vanish together
            // with its settlement.
            EXPECT_EQ(CompanyRegistry::instance().hasCompanyOfSettlement(home), !c.ruined && c.soldiers > 0)
                << c.what;
        }
        EXPECT_THAT(invariants.faults(), testing::IsEmpty()) << c.what;
    }
}

TEST_F(SettlementRuin, ACultureWithoutPicturesLeavesTheRegionsPicture)
{
    HistoryInvariants invariants;
    // The fixture lists no pictures for grub, so the level drops to 0 while the marker picture
    // stays.
    const int home = town(5, 0, 0, "grub");
    paint(5);
    SettlementRuinSimulator().run(1);
    EXPECT_EQ(settlementRecord(home).level, 0);
    EXPECT_EQ(picture(5), untouchedPicture);
    EXPECT_THAT(invariants.faults(), testing::IsEmpty());
}

} // namespace
