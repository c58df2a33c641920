// Building areas: the border of a dragged rectangle, what makes an area valid, and marking or resizing
// an area with the settlement or its company told.

#include <gtest/gtest.h>

#include "BuildingTestSupport.h"
#include "components/Health.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "systems/building/BuildingAreas.h"

namespace {

// Requirements and counts name a component type by a plain int, hence the cast.
constexpr int kHealthType = static_cast<int>(Kelvane::componentTypeId<Health>);

// Lists the cell for each tile of five shapes. Two by two uses the corner cells of three by three
// (3, 5, 15, 17), while areas one tile thick have cells of their own.
TEST(BuildingAreaBorder, EveryTileShowsItsPlaceInTheRectangle)
{
    struct Case
    {
        const char* what;
        AreaRect area;
        std::vector<int> cells;
    };
    // Cells row by row from the upper left.
    const Case cases[] = {
        {"one tile", {4, 4, 1, 1}, {36}},
        {"one wide, three high", {4, 4, 1, 3}, {38, 27, 37}},
        {"three wide, one high", {4, 4, 3, 1}, {40, 22, 39}},
        {"three by three", {4, 4, 3, 3}, {3, 4, 5, 9, 10, 11, 15, 16, 17}},
        {"two by two", {0, 0, 2, 2}, {3, 5, 15, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> cells;
        // Rows on the outside, to match the order of the expected lists; bottom() and right() lie
        // one past the last tile.
        for (int y = c.area.top; y < c.area.bottom(); ++y)
            for (int x = c.area.left; x < c.area.right(); ++x)
                cells.push_back(borderCell(x, y, c.area));
        EXPECT_EQ(cells, c.cells);
    }
    // Both end tiles count: columns 5 to 7 make a width of 3, rows 2 to 6 a height of 5.
    EXPECT_EQ(rectBetween({7, 2, 0}, {5, 6, 0}), (AreaRect{5, 2, 3, 5})) << "dragged up and to the left";
}

// Adds three building types and the settlement Oakford to the building world: a well with needs, a
// military barracks and a hall. Tests mark areas through mark() and read the settlement through
// town().
class BuildingAreas : public BuildingWorld
{
  protected:
    void SetUp() override
    {
        BuildingWorld::SetUp();
        BuildingRegistry& registry = BuildingRegistry::instance();
        BuildingDefinition well;
        well.id = "d_well";
        well.name = "Well";
        well.minArea = 4;
        // Three layers, floor or rock in any mix, and one entity with the health component. A
        // requirement names either layer ids or a component type.
        well.requirements = {{{"b_floor", "b_rock"}, 0, 3}, {{}, kHealthType, 1}};
        registry.definitions[well.id] = well;
        BuildingDefinition barracks;
        barracks.id = "d_barracks";
        barracks.name = "Barracks";
        barracks.kinds = {static_cast<int>(BuildingKind::Military)};
        registry.definitions[barracks.id] = barracks;
        BuildingDefinition hall;
        hall.id = "40";
        hall.name = "Hall";
        registry.definitions[hall.id] = hall;
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        Faction& made = factions.createSettlement("Oakford", 7, 0, factions.playerFactionName);
        // Leader and parent are set because a company made for the settlement takes both over; the
        // second member shows who does not join it.
        made.leader = 31;
        made.members = {31, 32};
        made.parentId = 4;
        settlement = made.id;
    }

    // The registries are emptied one by one, each under its own lock, before the base fixture is
    // taken down.
    void TearDown() override
    {
        {
            WorldWriteLock companyGuard(CompanyRegistry::instance().lock);
            CompanyRegistry::instance().reset();
        }
        {
            WorldWriteLock factionGuard(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        {
            WorldWriteLock buildingGuard(BuildingRegistry::instance().lock);
            BuildingRegistry::instance().reset();
        }
        BuildingWorld::TearDown();
    }

    // Marks a new area, or resizes the one whose id is given as existing; returns the area's id,
    // or 0 when nothing was done. The marking waits for the building lock, so a caller must not
    // hold it.
    unsigned mark(const std::string& type, AreaRect area, unsigned existing = 0)
    {
        AreaOrder order;
        order.definitionId = type;
        order.existing = existing;
        order.area = area;
        order.region = 7;
        order.settlementId = settlement;
        order.companyPrefix = "Guard of ";
        return markBuildingArea(order);
    }

    // Returns a copy taken under the lock, so it can be read freely afterwards but does not follow
    // later changes: call it again after each marking.
    Faction town()
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        return std::as_const(factions).getSettlement(settlement);
    }

    void ground(const AreaRect& area, const std::string& id)
    {
        for (int x = area.left; x < area.right(); ++x)
            for (int y = area.top; y < area.bottom(); ++y)
                RegionMap::instance().pushLayer(EntityDatabase::instance().makeTileEntry(id), {x, y, 0});
    }

    int settlement = 0;
};

TEST_F(BuildingAreas, AnAreaIsValidWhenItFitsHoldsWhatTheBuildingNeedsAndOverlapsNothing)
{
    const BuildingDefinition& well = BuildingRegistry::instance().definitions.at("d_well");
    // Two floor tiles and one rock tile make up the three layers the well needs; the fourth tile,
    // (3, 3), gets none.
    ground({2, 2, 2, 1}, "b_floor");
    ground({2, 3, 1, 1}, "b_rock");
    // Only components the building asks for are counted, so the set is worked out from its
    // requirements first.
    const std::set<int> types = requiredComponentTypes(well);
    const AreaCounts counts = countArea(manager, {2, 2, 2, 2}, 0, types);
    EXPECT_EQ(counts.layers.at("b_floor"), 2);
    EXPECT_FALSE(counts.components.contains(kHealthType)) << "the player stands at (3, 3) with no health";

    // The same counts with one health component added, so that the cases can differ in the
    // creature alone.
    AreaCounts met = counts;
    met.components[kHealthType] = 1;
    struct Case
    {
        const char* what;
        AreaRect area;
        bool inside;
        const AreaCounts& counts;
        bool overlaps;
        bool valid;
    };
    // Each failing case departs from the first in one thing only. The counts are handed in, not
    // taken again, so the 3 x 1 area fails on its size alone: 3 tiles against a least area of 4.
    const Case cases[] = {
        {"everything met", {2, 2, 2, 2}, true, met, false, true},
        {"a creature missing", {2, 2, 2, 2}, true, counts, false, false},
        {"smaller than its least area", {2, 2, 3, 1}, true, met, false, false},
        {"over another building", {2, 2, 2, 2}, true, met, true, false},
        {"a corner outside the level", {2, 2, 2, 2}, false, met, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAreaValid(well, c.area, c.inside, c.counts, c.overlaps), c.valid) << c.what;
}

TEST_F(BuildingAreas, ANewAreaJoinsTheSettlementAndAResizeKeepsWhatTheBuildingHolds)
{
    // Covers columns 2 to 4 and rows 2 to 3.
    const unsigned well = mark("d_well", {2, 2, 3, 2});
    ASSERT_NE(well, 0u);
    EXPECT_TRUE(town().buildings.contains(well));
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        BuildingInstance& placed = registry.instances.at(well);
        EXPECT_EQ(placed.definitionId, "d_well");
        EXPECT_EQ(placed.position, Kelvane::GridPosition(2, 2, 0));
        EXPECT_EQ(placed.footprint.width, 3);
        // These values are set by hand so that the resize below can be seen to keep the map, the
        // materials and the workers, and to turn the rotation back to 0.
        placed.mapName = "kept_map";
        placed.materials = {{2, "t_stone"}};
        placed.rotation = 2;
        registry.buildings.at(well).workerIds = {31};
    }

    // Over it: overlapping; beside it and on another level: not.
    EXPECT_TRUE(areaOverlaps(7, {4, 3, 2, 2}, 0, 0));
    // The area above shares just the tile (4, 3) with the well. This one starts in column 5 and
    // the next in row 4, right beside it: touching is not overlapping.
    EXPECT_FALSE(areaOverlaps(7, {5, 2, 2, 2}, 0, 0));
    EXPECT_FALSE(areaOverlaps(7, {2, 4, 2, 2}, 0, 0));
    EXPECT_FALSE(areaOverlaps(7, {2, 2, 2, 2}, 1, 0));
    // The last argument is an area to leave out of the check; without it no building could be
    // resized over its own ground.
    EXPECT_FALSE(areaOverlaps(7, {2, 2, 2, 2}, 0, well)) << "an area resized over itself";

    // A resize finds the building by its id and needs no type, and it returns that same id.
    EXPECT_EQ(mark("", {6, 6, 4, 4}, well), well);
    EXPECT_EQ(town().buildings.size(), 1u) << "a resize adds no building";
    EXPECT_EQ(mark("", {1, 1, 1, 1}, 999), 0u) << "an area that is gone";
    EXPECT_EQ(mark("d_unknown", {1, 1, 1, 1}), 0u);
    BuildingRegistry& registry = BuildingRegistry::instance();
    // Taken only after the last marking, since a marking would wait for this lock.
    WorldReadLock guard(registry.lock);
    const BuildingInstance& resized = registry.instances.at(well);
    EXPECT_EQ(resized.position, Kelvane::GridPosition(6, 6, 0));
    EXPECT_EQ(resized.footprint.width, 4);
    EXPECT_EQ(resized.mapName, "kept_map");
    EXPECT_EQ(resized.materials, (std::map<int, std::string>{{2, "t_stone"}}));
    EXPECT_EQ(resized.rotation, 0);
    EXPECT_EQ(registry.buildings.at(well).workerIds, (std::set<unsigned>{31}));
}

TEST_F(BuildingAreas, ACompanyBuildingGoesToTheSettlementsCompanyMadeOnceAndTheHallIsItsCentre)
{
    const unsigned first = mark("d_barracks", {2, 2, 2, 2});
    // The second barracks must find the company the first one made; the list of buildings below
    // then holds both.
    const unsigned second = mark("d_barracks", {8, 8, 2, 2});
    const unsigned hall = mark("40", {5, 5, 2, 2});
    // A company's building is listed with the company and not with the settlement as well.
    EXPECT_FALSE(town().buildings.contains(first));
    EXPECT_TRUE(town().buildings.contains(hall));
    EXPECT_EQ(town().centreBuilding, hall);
    CompanyRegistry& companies = CompanyRegistry::instance();
    // Held to the end of the test, because guardCompany refers to the entry in the registry and is
    // not a copy.
    WorldReadLock guard(companies.lock);
    ASSERT_TRUE(companies.hasCompanyOfSettlement(settlement));
    const Company& guardCompany = std::as_const(companies).findCompanyOfSettlement(settlement);
    EXPECT_EQ(guardCompany.name, "Guard of Oakford");
    EXPECT_EQ(guardCompany.kind, 2);
    EXPECT_EQ(guardCompany.leader, 31u);
    EXPECT_EQ(guardCompany.stateId, 4);
    // Only the leader, 31, joins the new company; the settlement's other member, 32, does not.
    EXPECT_EQ(guardCompany.members, (std::set<unsigned>{31}));
    EXPECT_EQ(guardCompany.buildings, (std::set<unsigned>{first, second}));
}

} // namespace
