// Rich settlements send colonists out: they resettle a ruin of their race first, else found a new
// settlement some distance away, with a fifth of their food, whole families and their state.

#include "history/simulators/SettlementCreationSimulator.h"

#include <typeinfo>

#include <gtest/gtest.h>

#include "data/locations/LocationDatabase.h"
#include "data/world/WorldDatabase.h"
#include "history/HistoryTestSupport.h"
#include "history/SimulatorTable.h"

namespace {

using historytest::HistoryInvariants;

// A 17-wide world: new settlements are searched h = 3 to 2h regions away on both axes.
constexpr int colonyWorldWidth = 17;
// From the centre at 8, twice this radius reaches from 2 to 14, so the whole search area lies
// inside the columns and rows 0 to 16.
constexpr int colonyRadius = 3;
constexpr int colonyCost = 500;
constexpr int colonyPicture = 5;

// Regions are numbered row by row: (8, 8) is 8 + 17 * 8 = 144.
int colonyCell(int x, int y)
{
    return x + colonyWorldWidth * y;
}

const int colonyCentre = colonyCell(8, 8);

// Covers SettlementCreationSimulator in parts and as a whole: canFoundSettlement() decides whether
// a town may found, findNewSettlementRegion() picks the place, and full runs check what moves to
// the colony or ruin. The fixture lays out an empty land world in which a region attracts settlers
// only once feed() puts plums there, so each test controls where a colony can go. Founding depends
// on a random draw, so tests either repeat until it succeeds or count successes over many draws.
class SettlementCreation : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        addDefinitions({{"stone", historytest::resourceDefinition("stone", 11, 1)},
                        {"plum", historytest::foodDefinition("plum", 10, 2)}});
        landWorld(colonyWorldWidth);
        // A settled place is expected to show colonyPicture; picture 7, paired with 0, must not be
        // chosen.
        WorldDatabase::instance().culturePictures = {{"kin", {{colonyPicture, 1}, {7, 0}}}};
        LocationDatabase& locations = LocationDatabase::instance();
        // The location database is shared by all tests, so its settlements are kept here and put
        // back in TearDown(). With the hamlet as the only definition, the level and cost of a
        // colony are known.
        savedSettlements = locations.settlements;
        SettlementDefinition hamlet;
        hamlet.culture = "kin";
        hamlet.level = 1;
        hamlet.cost = colonyCost;
        locations.settlements = {hamlet};
    }

    void TearDown() override
    {
        LocationDatabase::instance().settlements = savedSettlements;
        WorldDatabase::instance().culturePictures.clear();
        HistoryWorld::TearDown();
    }

    // A settlement rich enough to found: 5000 gold, 100 people counted, 1000 plums and 400 stone.
    int richTown(int region)
    {
        const int id = town(region, 5000, 100);
        changeFactions([&](FactionRegistry& factions) {
            Faction& record = factions.getSettlement(id);
            record.resources = {{"plum", 1000.0}, {"stone", 400.0}};
        });
        return id;
    }

    // `count` families of two grown-ups and two children.
    std::vector<int> families(int settlementId, int count)
    {
        std::vector<int> made;
        for (int i = 0; i < count; ++i) {
            const int kin = family(settlementId);
            for (const int age : {30, 28, 5, 3})
                person(kin, age % 2, age);
            made.push_back(kin);
        }
        return made;
    }

    // Replaces all features of the region with plums, none of them used up. A higher limit makes
    // the region the better place in the search.
    void feed(int region, int limit = 1)
    {
        WorldWriteLock guard(regionListLock());
        RegionMap::instance().worldRegions.getRegion(region).features.entries = {{"plum", limit, 0}};
    }

    WorldRegion region(int index)
    {
        WorldReadLock guard(regionListLock());
        return RegionMap::instance().worldRegions.getRegion(index);
    }

    // Calls the search directly, without the random draw, and returns the chosen region or -1 when
    // none fits.
    int search(int parent)
    {
        // The registry is locked exclusively because the search can also record states as
        // neighbours on its way; the regions are only read.
        WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Exclusive},
                           {regionListLock(), LockMode::Shared}};
        return findNewSettlementRegion(FactionRegistry::instance().getSettlement(parent),
                                       RegionMap::instance().worldRegions);
    }

    // Runs until a settlement is founded or resettled; the parent draws 0.95 or more about once in twenty.
    int runUntilSettled(int before)
    {
        // At one chance in twenty, 400 runs in a row fail about once in a billion, so a town that
        // can found will do so here.
        for (int run = 0; run < 400; ++run) {
            SettlementCreationSimulator().run(10);
            // Taken only after the run has finished, so the lock isn't held while the simulator
            // works.
            WorldReadLock guard(FactionRegistry::instance().lock);
            const auto& settlements = FactionRegistry::instance().settlements;
            // Success is a settlement count above `before`, and the last key of the ordered map is
            // then the newest id. Resettling a ruin adds no settlement, so that outcome uses up
            // all runs and returns 0.
            if (static_cast<int>(settlements.size()) > before)
                return settlements.rbegin()->first;
        }
        return 0;
    }

    std::vector<SettlementDefinition> savedSettlements;
};

// Rows are compared by their position in simulatorTable, so a row moved past one of the others
// fails the test.
TEST(HistorySimulationRunner, CreationHasItsRowBetweenRitualBirthsAndPurchases)
{
    int at = -1, births = -1, purchases = -1, index = 0;
    for (const SimulatorRow& row : simulatorTable) {
        const std::string name = row.name;
        if (name == "SettlementCreationSimulator") {
            at = index;
            ASSERT_NE(row.make, nullptr);
            const std::unique_ptr<SimulatorInterface> made = row.make();
            // Applied to a reference to a polymorphic object, typeid gives the type that make()
            // really created and not the interface.
            const SimulatorInterface& simulator = *made;
            EXPECT_EQ(typeid(simulator), typeid(SettlementCreationSimulator));
        }
        births = name == "RitualBirthSimulator" ? index : births;
        purchases = name == "BuildingPurchaseSimulator" ? index : purchases;
        ++index;
    }
    EXPECT_LT(births, at);
    EXPECT_LT(at, purchases);
}

TEST_F(SettlementCreation, OnlyARichPopulousSettlementWithFoodAndStoneFoundsAboutOnceInTwenty)
{
    struct Case
    {
        const char* what;
        std::int64_t wealth;
        int families;
        double stone;
        std::uint32_t consumedFood;
        bool founds;
    };
    // 1000 plums of nutrition 10 are worth 10000.
    const Case cases[] = {
        {"3000 gold and all else", 3000, 3, 301.0, 2499, true},
        {"2999 gold", 2999, 3, 301.0, 0, false},
        {"two families", 3000, 2, 301.0, 0, false},
        {"300 stone", 3000, 3, 300.0, 0, false},
        {"food worth only four times what it ate", 3000, 3, 301.0, 2500, false},
    };
    int place = 0;
    // Each case has its own region and its own town, and only the numbers written after richTown()
    // differ. The limits are tight: 3000 gold passes and 2999 doesn't, 301 stone passes and 300
    // doesn't. Food must be worth more than four times what was eaten: 4 * 2499 = 9996 is below
    // 10000, while 4 * 2500 equals it.
    for (const Case& c : cases) {
        const int id = richTown(++place);
        families(id, c.families);
        changeFactions([&](FactionRegistry& factions) {
            factions.getSettlement(id).wealth = c.wealth;
            factions.getSettlement(id).resources["stone"] = c.stone;
            factions.getSettlementStatistics(id).consumedFood = c.consumedFood;
        });
        int founding = 0;
        // One chance in twenty gives about 20 successes in 400 draws, and the bounds of 8 and 40
        // leave room for luck. A town that lacks something must fail every draw, so a single
        // success is an error.
        for (int draw = 0; draw < 400; ++draw) {
            WorldReadLock guard(FactionRegistry::instance().lock);
            // Going through a const registry keeps the access read-only, which fits the shared
            // lock held here.
            founding +=
                canFoundSettlement(std::as_const(FactionRegistry::instance()).getSettlement(id)) ? 1 : 0;
        }
        if (c.founds) {
            EXPECT_GE(founding, 8) << c.what;
            EXPECT_LE(founding, 40) << c.what;
        } else {
            EXPECT_EQ(founding, 0) << c.what;
        }
    }
}

TEST_F(SettlementCreation, TheNewPlaceLiesAtLeastHAwayOnBothAxesAndTiesGoToTheFirstSearched)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> fed;
        int expected;
    };
    const Case cases[] = {
        {"(h, 0) is too close on one axis", {{colonyRadius, 0}}, -1},
        {"(h, h)", {{colonyRadius, colonyRadius}}, colonyCell(8 + colonyRadius, 8 + colonyRadius)},
        {"(-2h, 2h)",
         {{-2 * colonyRadius, 2 * colonyRadius}},
         colonyCell(8 - 2 * colonyRadius, 8 + 2 * colonyRadius)},
        {"past 2h", {{2 * colonyRadius + 1, colonyRadius}}, -1},
        {"equal food: the lower dx",
         {{colonyRadius, colonyRadius}, {-colonyRadius, colonyRadius + 1}},
         colonyCell(8 - colonyRadius, 8 + colonyRadius + 1)},
        {"equal food and dx: the lower dy",
         {{colonyRadius, colonyRadius + 2}, {colonyRadius, -colonyRadius}},
         colonyCell(8 + colonyRadius, 8 - colonyRadius)},
    };
    // An offset counts only if both axes are 3 to 6 away, so (3, 0) and (7, 3) give -1. Between
    // equal places (-3, 4) beats (3, 3) by its lower dx and gives cell (5, 12). With dx 3 in both,
    // dy -3 beats 5 and gives cell (11, 5).
    for (const Case& c : cases) {
        // A new world clears the plums of the case before, and resetRegistries() at the end of the
        // pass removes its parent town.
        landWorld(colonyWorldWidth);
        const int parent = town(colonyCentre, 0, 10);
        for (const auto& [dx, dy] : c.fed)
            feed(colonyCell(8 + dx, 8 + dy));
        EXPECT_EQ(search(parent), c.expected) << c.what;
        resetRegistries();
    }
}

TEST_F(SettlementCreation, AnotherStatesRegionOnTheWayMakesTheStatesNeighbours)
{
    const int parent = town(colonyCentre, 0, 10);
    changeFactions([&](FactionRegistry& factions) {
        // The parent's state is created first and gets id 1, the other gets id 2; the neighbour
        // checks below rely on this order.
        factions.moveSettlementToState(parent, factions.createState("Home").id);
        factions.createState("Yonder");
    });
    feed(colonyCell(8 + 2 * colonyRadius, 8 + 2 * colonyRadius), 5);
    {
        WorldWriteLock guard(regionListLock());
        // A region's value1 holds the id of the state that owns it, so this gives cell (5, 5), one
        // of the first searched, to the second state.
        RegionMap::instance().worldRegions.getRegion(colonyCell(8 - colonyRadius, 8 - colonyRadius)).value1 =
            2;
    }
    // The better place comes later in the search; the neighbours are made on the way.
    EXPECT_EQ(search(parent), colonyCell(8 + 2 * colonyRadius, 8 + 2 * colonyRadius));
    WorldReadLock guard(FactionRegistry::instance().lock);
    const auto& neighbours = FactionRegistry::instance().stateNeighbours;
    ASSERT_TRUE(neighbours.contains(1));
    EXPECT_TRUE(neighbours.at(1).contains(2));
}

TEST_F(SettlementCreation, ARichSettlementFoundsAColonyWithAFifthOfItsFoodAndThreeFamiliesInANewState)
{
    HistoryInvariants invariants;
    const int parent = richTown(colonyCentre);
    const std::vector<int> four = families(parent, 4);
    feed(colonyCell(8 + colonyRadius, 8 + colonyRadius));
    // Only the parent exists so far, so a second settlement must be the colony.
    const int colony = runUntilSettled(1);
    ASSERT_NE(colony, 0);

    const Faction founded = settlementRecord(colony);
    const Faction home = settlementRecord(parent);
    EXPECT_EQ(founded.level, 1);
    EXPECT_EQ(founded.race, "kin");
    EXPECT_EQ(founded.region, colonyCell(8 + colonyRadius, 8 + colonyRadius));
    EXPECT_EQ(founded.wealth, 100);
    // The parent pays the full cost of 500 and keeps 4500; the colony begins with 100.
    EXPECT_EQ(home.wealth, 5000 - colonyCost);
    // A fifth of the 1000 plums is 200, and what the colony gains is exactly what the parent
    // loses.
    EXPECT_EQ(home.resources.at("plum"), 800.0);
    EXPECT_EQ(founded.resources.at("plum"), 200.0);
    EXPECT_FALSE(founded.resources.contains("stone")) << "only food moves";
    // Families of four move until ten people have: three of them.
    EXPECT_EQ(founded.childIds.size(), 3u);
    EXPECT_EQ(home.childIds.size(), 1u);
    // The link between family and settlement is stored at both ends, so each family must name the
    // settlement that lists it.
    for (const int kin : four)
        EXPECT_EQ(familyRecord(kin).parentId, founded.childIds.contains(kin) ? colony : parent);
    // A parent without a state founds one with its colony.
    EXPECT_NE(home.parentId, 0);
    EXPECT_EQ(founded.parentId, home.parentId);
    const WorldRegion place = region(founded.region);
    EXPECT_EQ(place.settlementId, colony);
    EXPECT_EQ(place.siteTile, colonyPicture);
    // The state's claim is written to the map for both places, the new one and the parent's own
    // region.
    EXPECT_EQ(place.value1, home.parentId);
    EXPECT_EQ(region(colonyCentre).value1, home.parentId);
    EXPECT_THAT(invariants.faults(), testing::IsEmpty());
}

TEST_F(SettlementCreation, ARuinOfTheRaceIsResettledFirstAndCostsNothing)
{
    HistoryInvariants invariants;
    // Both ruins are made before the parent, and the second one has the higher id, by which the
    // simulator chooses. Its 40 gold shows later that a ruin keeps its own wealth and gets none
    // from the parent.
    const int older = town(colonyCell(2, 2), 0, 0);
    const int ruin = town(colonyCell(14, 14), 40, 0);
    changeFactions([&](FactionRegistry& factions) {
        factions.getSettlement(older).level = 0;
        factions.getSettlement(ruin).level = 0;
    });
    const int parent = richTown(colonyCentre);
    families(parent, 3);
    // A fit place for a new colony is on offer too, so the test shows that the ruin is preferred
    // and not merely the only choice.
    feed(colonyCell(8 + colonyRadius, 8 + colonyRadius));
    // All 400 runs go by, yet only one move happens: two families make 8 people, short of ten, so
    // the third goes too and the parent has none left to send.
    ASSERT_EQ(runUntilSettled(3), 0) << "no settlement is founded while a ruin waits";
    const Faction resettled = settlementRecord(ruin);
    EXPECT_EQ(resettled.level, 1);
    EXPECT_EQ(resettled.wealth, 40);
    EXPECT_EQ(resettled.childIds.size(), 3u);
    EXPECT_EQ(settlementRecord(older).level, 0) << "the highest ruin goes first";
    EXPECT_EQ(settlementRecord(parent).wealth, 5000);
    // The ruin was empty, so its plums are the parent's fifth: resettling costs no gold but still
    // takes food along.
    EXPECT_EQ(resettled.resources.at("plum"), 200.0);
    EXPECT_EQ(region(colonyCell(14, 14)).siteTile, colonyPicture);
    EXPECT_EQ(region(colonyCell(8 + colonyRadius, 8 + colonyRadius)).settlementId, 0);
    EXPECT_THAT(invariants.faults(), testing::IsEmpty());
}

} // namespace
