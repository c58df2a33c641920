// Settlements rise a level when they can pay for it and have the people; states spread over free land
// and share it out among their settlements, the nearest governing.

#include "history/simulators/SettlementUpgradeSimulator.h"
#include "history/simulators/StateInfluenceGrowthSimulator.h"

#include <chrono>
#include <future>
#include <typeinfo>

#include <gtest/gtest.h>

#include "Kelvane/map/GridShapes.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/WorldDatabase.h"
#include "history/HistoryTestSupport.h"
#include "history/SimulatorTable.h"

namespace {

using historytest::HistoryInvariants;

// Drives the upgrade simulator and the state growth simulator over a world of 10 by 10 regions.
// The fixture replaces the level definitions and culture pictures with a few known ones, so the
// costs, populations and pictures in the cases are exact. Upgrade tests place a town with a given
// wealth and population, run one day and compare level, wealth, statistics and picture. State
// tests write the owning state into a region's value1, let the simulator claim and share out land,
// and read the governing settlement from value2. The region list is shared with the simulators, so
// the tests hold its lock while they touch regions.
constexpr int levelThreePicture = 33;

// Turns a column and a row into a region index, so (2, 1) becomes 12. It fits only a world 10
// regions wide.
int grid10(int x, int y)
{
    return x + 10 * y;
}
constexpr int oceanBiome = 2;

SettlementDefinition levelDefinition(const std::string& culture, int number, int cost, int people)
{
    SettlementDefinition definition;
    definition.culture = culture;
    definition.level = number;
    definition.cost = cost;
    definition.minPopulation = people;
    return definition;
}

class SettlementGrowth : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        landWorld(10);
        // Pairs of picture and level, as in the definitions below; grub has no level 3 in either
        // list.
        WorldDatabase::instance().culturePictures = {{"kin", {{31, 1}, {32, 2}, {levelThreePicture, 3}}},
                                                     {"grub", {{41, 1}, {42, 2}, {44, 4}}}};
        LocationDatabase& locations = LocationDatabase::instance();
        // The database outlives the test, so its definitions are kept here and put back in
        // TearDown.
        savedSettlements = locations.settlements;
        // The arguments are culture, level, cost and least population. The player's cheap level 3
        // is there so that a refusal to rise cannot come from a missing definition or a high
        // price.
        locations.settlements = {levelDefinition("kin", 2, 400, 0), levelDefinition("kin", 3, 1000, 20),
                                 levelDefinition("grub", 2, 10, 0), levelDefinition("grub", 4, 10, 0),
                                 levelDefinition("player", 3, 10, 0)};
    }

    void TearDown() override
    {
        LocationDatabase::instance().settlements = savedSettlements;
        WorldDatabase::instance().culturePictures.clear();
        HistoryWorld::TearDown();
    }

    int placeAt(int region, const std::string& race, int levelNumber, std::int64_t wealth, int population)
    {
        const int id = town(region, wealth, population, race);
        // town() takes no level, so it is set afterwards; the upgrade cases start from this value.
        changeFactions([&](FactionRegistry& factions) { factions.getSettlement(id).level = levelNumber; });
        return id;
    }

    // Hands out a reference into the shared list without locking, so callers must hold the region
    // list lock for as long as they use it.
    WorldRegion& region(int index) { return RegionMap::instance().worldRegions.getRegion(index); }

    void own(int index, int state)
    {
        WorldWriteLock guard(regionListLock());
        region(index).value1 = state;
    }

    int state(const std::vector<int>& settlements)
    {
        // Gives the new state its settlements but writes no region's value1; tests do that
        // themselves. An empty list makes a state without settlements, which serves as a mere
        // neighbour.
        int made = 0;
        changeFactions([&](FactionRegistry& factions) {
            made = factions.createState("State").id;
            for (const int id : settlements)
                factions.moveSettlementToState(id, made);
        });
        return made;
    }

    std::vector<int> owned(int stateId)
    {
        WorldReadLock guard(regionListLock());
        std::vector<int> found;
        for (int i = 0; i < RegionMap::instance().worldRegions.regionCount(); ++i)
            if (region(i).value1 == stateId)
                found.push_back(i);
        return found;
    }

    std::vector<SettlementDefinition> savedSettlements;
};

TEST(HistorySimulationRunner, UpgradesAndStatesHaveTheirRowsAroundTheStatistics)
{
    std::map<std::string, int> at;
    int index = 0;
    for (const SimulatorRow& row : simulatorTable) {
        at[row.name] = index++;
        // Comparing with a std::string compares the text; two character pointers would be compared
        // by address.
        if (row.name == std::string("SettlementUpgradeSimulator") ||
            row.name == std::string("StateInfluenceGrowthSimulator")) {
            ASSERT_NE(row.make, nullptr) << row.name;
            const std::unique_ptr<SimulatorInterface> made = row.make();
            const SimulatorInterface& simulator = *made;
            EXPECT_EQ(typeid(simulator), row.name == std::string("SettlementUpgradeSimulator")
                                             ? typeid(SettlementUpgradeSimulator)
                                             : typeid(StateInfluenceGrowthSimulator));
        }
    }
    EXPECT_LT(at["SettlementRuinSimulator"], at["SettlementUpgradeSimulator"]);
    EXPECT_LT(at["SettlementUpgradeSimulator"], at["FactionStatsSimulator"]);
    EXPECT_LT(at["DebugSettlementSimulator"], at["StateInfluenceGrowthSimulator"]);
    EXPECT_LT(at["StateInfluenceGrowthSimulator"], at["NaturalDeathSimulator"]);
}

TEST_F(SettlementGrowth, ASettlementRisesWhenItCanPayAndHasThePeople)
{
    struct Case
    {
        const char* what;
        std::string race;
        int level;
        std::int64_t wealth;
        int population;
        int risesTo;
        std::int64_t wealthAfter;
    };
    // A rise needs one and a half times the cost but takes the cost once: 1500 for a cost of 1000
    // leaves 500, while 1499 is too little. From level 1 the cost is 400, so 900 passes the 600
    // needed and leaves 500.
    const Case cases[] = {
        {"1499 gold for a cost of 1000", "kin", 2, 1499, 30, 2, 1499},
        {"1500 gold keeps 500", "kin", 2, 1500, 30, 3, 500},
        {"19 people of 20", "kin", 2, 5000, 19, 2, 5000},
        {"from level 1", "kin", 1, 900, 0, 2, 500},
        {"no level 3 for a race of levels 1, 2 and 4", "grub", 2, 5000, 50, 2, 5000},
        {"the player's never", "player", 2, 5000, 50, 2, 5000},
    };
    // Towns of earlier cases stay in the world, so each case takes the next region, 1 to 6.
    int place = 0;
    for (const Case& c : cases) {
        HistoryInvariants invariants;
        const int id = placeAt(++place, c.race, c.level, c.wealth, c.population);
        SettlementUpgradeSimulator().run(1);
        const Faction record = settlementRecord(id);
        EXPECT_EQ(record.level, c.risesTo) << c.what;
        EXPECT_EQ(record.wealth, c.wealthAfter) << c.what;
        {
            WorldReadLock guard(FactionRegistry::instance().lock);
            // Spending is booked as a negative amount: -1000 when 1500 falls to 500, and 0 when
            // nothing is bought.
            EXPECT_EQ(std::as_const(FactionRegistry::instance()).getSettlementStatistics(id).wealthUpgrade,
                      -(c.wealth - c.wealthAfter))
                << c.what;
        }
        if (c.risesTo == 3) {
            WorldReadLock guard(regionListLock());
            EXPECT_EQ(region(place).siteTile, levelThreePicture) << c.what;
        }
        EXPECT_THAT(invariants.faults(), testing::IsEmpty()) << c.what;
    }
}

TEST_F(SettlementGrowth, AReaderOfTheRegionsDelaysTheUpgradesWrite)
{
    const int id = placeAt(4, "kin", 2, 1500, 30);
    // Declared outside the block on purpose of order: the destructor of a future from std::async
    // waits for its task, and inside the block it would wait while the read lock still holds that
    // task up.
    std::future<void> upgrade;
    {
        WorldReadLock reading(regionListLock());
        // The async policy forces a separate thread. A deferred task would not start until get(),
        // and wait_for would not report a timeout.
        upgrade = std::async(std::launch::async, [] { SettlementUpgradeSimulator().run(1); });
        EXPECT_EQ(upgrade.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        EXPECT_NE(region(4).siteTile, levelThreePicture);
    }
    // Waits for the run to finish, now that the read lock is gone, and passes on an exception
    // thrown in it.
    upgrade.get();
    EXPECT_EQ(settlementRecord(id).level, 3);
    WorldReadLock guard(regionListLock());
    EXPECT_EQ(region(4).siteTile, levelThreePicture);
}

TEST_F(SettlementGrowth, AStateClaimsOneRegionASettlementUntilFifteenEach)
{
    struct Case
    {
        const char* what;
        int ownedBefore;
        std::size_t ownedAfter;
        bool reassigned;
    };
    // One simulator runs every case, as the history keeps one from day to day: what it kept from the
    // case of 30 regions must not count in the next.
    const Case cases[] = {
        {"30 regions of 2 settlements", 30, 30, false},
        {"29 regions of 2 settlements", 29, 31, true},
    };
    StateInfluenceGrowthSimulator growth;
    for (const Case& c : cases) {
        landWorld(10);
        const int first = placeAt(0, "kin", 1, 0, 10);
        const int second = placeAt(99, "kin", 1, 0, 10);
        const int made = state({first, second});
        for (int i = 0; i < c.ownedBefore; ++i)
            own(i == 28 ? 99 : i, made);
        growth.run(1);
        EXPECT_EQ(owned(made).size(), c.ownedAfter) << c.what;
        {
            WorldReadLock guard(regionListLock());
            // value2 names the settlement governing a region; region 0 is the first one's home and
            // goes to it only when the land is shared out.
            EXPECT_EQ(region(0).value2 == first, c.reassigned) << c.what;
        }
        // Clears the registries for the next case, while the simulator itself lives on.
        resetRegistries();
    }
}

TEST_F(SettlementGrowth, AStateHemmedInClaimsNothingButStillSharesItsLand)
{
    const int inner = placeAt(grid10(1, 1), "kin", 1, 0, 10);
    const int made = state({inner});
    const int other = state({});
    {
        WorldWriteLock guard(regionListLock());
        // The state holds the 2 by 2 corner and the other state the rest, except for one sea
        // region at (2, 1). That is the one unowned neighbour, so there is no land to claim
        // although four regions are far below fifteen.
        for (int i = 0; i < 100; ++i)
            region(i).value1 = other;
        for (const int i : {grid10(0, 0), grid10(1, 0), grid10(0, 1), grid10(1, 1)})
            region(i).value1 = made;
        region(grid10(2, 1)).biome = oceanBiome;
        region(grid10(2, 1)).value1 = 0;
    }
    StateInfluenceGrowthSimulator().run(1);
    EXPECT_EQ(owned(made).size(), 4u);
    WorldReadLock guard(regionListLock());
    EXPECT_EQ(region(grid10(2, 1)).value1, 0) << "the sea is nobody's";
    for (const int i : {grid10(0, 0), grid10(1, 0), grid10(0, 1), grid10(1, 1)})
        EXPECT_EQ(region(i).value2, inner);
}

TEST_F(SettlementGrowth, ARegionEquallyFarFromTwoSettlementsGoesToTheFirstRingThenTheLowerId)
{
    // Settlements two columns apart: the column between them is as near to both.
    const int west = placeAt(grid10(3, 5), "kin", 1, 0, 10);
    const int east = placeAt(grid10(5, 5), "kin", 1, 0, 10);
    const int made = state({west, east});
    for (int y = 4; y <= 6; ++y)
        for (int x = 3; x <= 5; ++x)
            own(grid10(x, y), made);
    WorldWriteLock locks(FactionRegistry::instance().lock);
    WorldWriteLock regions(regionListLock());
    // The higher id is passed first, so the result cannot simply follow the order of the list.
    StateInfluenceGrowthSimulator::assignTerritory(made, {east, west}, RegionMap::instance().worldRegions);
    const Kelvane::PositionList ring = Kelvane::circlePositions({3, 5, 0}, 1);
    // Gives a region's rank in the order circlePositions lists the ring around west. A position
    // outside the ring gets the ring's size, which ranks behind those in it.
    const auto position = [&](int x, int y) {
        return std::find(ring.begin(), ring.end(), Kelvane::GridPosition{x, y, 0}) - ring.begin();
    };
    const Kelvane::PositionList eastRing = Kelvane::circlePositions({5, 5, 0}, 1);
    for (int y = 4; y <= 6; ++y) {
        const auto fromWest = position(4, y);
        const auto fromEast =
            std::find(eastRing.begin(), eastRing.end(), Kelvane::GridPosition{4, y, 0}) - eastRing.begin();
        // The settlement whose ring reaches the region earlier wins, and an equal rank goes to
        // west, which was created first. The expectation is taken from the ring order itself, so
        // it follows that order if it changes.
        const int expected = fromWest <= fromEast ? west : east;
        EXPECT_EQ(region(grid10(4, y)).value2, expected) << "row " << y;
    }
    EXPECT_EQ(region(grid10(3, 5)).value2, west);
    EXPECT_EQ(region(grid10(5, 5)).value2, east);
}

} // namespace
