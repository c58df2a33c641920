/*
 * Tests the digging of ways through hills: which tiles may be dug, the grid of passable cells made
 * from that, the corridors cut along it, and the links from a settlement's centre to the map's
 * edge. The tests build rock, walls and doors on a grass map, run one step of the digging, and
 * then look at the tile stacks or ask whether one tile can be reached from another. Reachability
 * depends on the level's computed areas, so these are computed again after the tiles change and
 * before the question is asked. Where the code draws at random, the engine has a fixed seed, so a
 * run can be repeated.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "data/character/RaceSettlement.h"
#include "data/locations/SpecialLocation.h"
#include "worldgen/CarvedPassages.h"
#include "worldgen/GenerationTiles.h"
#include "worldgen/TerrainSteps.h"
#include "worldgen/LocalMapTestSupport.h"

namespace {

constexpr int kCarveSide = 30;

class CarvedPassages : public LocalMapTest
{
  protected:
    CarvedPassages()
    {
        definitions["timber_wall"] = thingDefinition("timber_wall", {"collidable"});
        definitions["tunnel_floor"] = thingDefinition("tunnel_floor", {});
        loadDefinitions();
        startOnGrass(kCarveSide);
    }

    // The ASSERT leaves only this helper and not the test that called it, so the test goes on
    // without the entity, though it is marked as failed.
    void put(const std::string& name, const Kelvane::GridPosition& at)
    {
        const int entity = EntityDatabase::instance().createEntity(name, at, manager, 0, kRegion);
        ASSERT_NE(entity, 0) << name;
        map.levelAt(at.z)->pushLayer(makeTileEntry(manager, entity), at);
    }

    std::string topAt(const Kelvane::GridPosition& at) const { return map.topLayerAt(at).name; }

    // Searches the whole stack, while topAt sees only the uppermost layer; rock left under a new
    // floor is found here and missed there.
    bool holds(const Kelvane::GridPosition& at, const std::string& name) const
    {
        for (const TileLayer& layer : map.tileAt(at))
            if (layer.name == name)
                return true;
        return false;
    }

    // A grid that lets a corridor go anywhere on the level.
    static Kelvane::MapForCarving openGrid()
    {
        Kelvane::MapForCarving grid(kCarveSide, kCarveSide);
        for (int x = 0; x < kCarveSide; ++x)
            for (int y = 0; y < kCarveSide; ++y)
                grid.setCarved(x, y, true);
        return grid;
    }

    // Whether any tile of the map's edge can be walked to from `from`.
    bool edgeReachable(const Kelvane::GridPosition& from)
    {
        // The areas have to match the tiles as they are now, or isReachable would answer for the
        // map before the last change.
        recomputeLevelAreas(manager);
        for (int i = 0; i < kCarveSide; ++i)
            for (const Kelvane::GridPosition edge : {Kelvane::GridPosition{i, 0, 0}, Kelvane::GridPosition{i, kCarveSide - 1, 0},
                                                    Kelvane::GridPosition{0, i, 0}, Kelvane::GridPosition{kCarveSide - 1, i, 0}})
                if (map.levelAt(0)->canEnter(manager, edge, false, true) && map.levelAt(0)->isReachable(edge, from))
                    return true;
        return false;
    }
};

TEST_F(CarvedPassages, ATreeIsDugOnlyWhereDiggingItOpensNothingButGroundRockAndDoors)
{
    struct Case
    {
        const char* neighbour; // beside the tree, east; nullptr for open grass all round
        bool carvable;
    };
    // What stands beside the tree decides, not the tree alone. A building wall or a pebble to the
    // east forbids digging, while hill rock, plain rock, a door or a second tree allows it.
    const std::vector<Case> cases{
        {nullptr, true}, {"timber_wall", false}, {"hillside", true}, {"rock", true}, {"door", true},
        {"tree", true},   {"pebble", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.neighbour == nullptr ? "open" : c.neighbour);
        startOnGrass(kCarveSide);
        put("tree", {10, 10, 0});
        if (c.neighbour != nullptr)
            put(c.neighbour, {11, 10, 0});
        EXPECT_EQ(judgeCarvable(manager, settings, {10, 10, 0}, map.topLayerAt({10, 10, 0})), c.carvable);
    }
}

TEST_F(CarvedPassages, TheGridLetsThroughOpenFloorEvenWhenItsNameMayNotBeDug)
{
    put("timber_wall", {5, 5, 0});
    put("hillside", {6, 5, 0});
    put("tree", {7, 5, 0});
    // This wall touches the tree at (7, 5). The race may dig timber_wall itself, as (5, 5) shows,
    // but that does not free the tree beside one.
    put("timber_wall", {7, 6, 0});
    RaceSettlement race;
    race.nonCarvables = {"grass", "hillside"};
    race.carvables = {"timber_wall"};
    BuildingInstance centre;
    // The centre is put on level -5, away from the tiles of level 0 that are tested.
    centre.position = {0, 0, -5};
    const Kelvane::MapForCarving grid = initCarvingGrid(manager, 0, centre, settings, race);
    EXPECT_TRUE(grid.isPassable(nullptr, {2, 2, 0}, false, false)) << "bare grass, though listed as not to be dug";
    EXPECT_TRUE(grid.isPassable(nullptr, {5, 5, 0}, false, false)) << "a wall the race digs";
    EXPECT_FALSE(grid.isPassable(nullptr, {6, 5, 0}, false, false)) << "hill wall the race may not dig";
    EXPECT_FALSE(grid.isPassable(nullptr, {7, 5, 0}, false, false)) << "a tree against a building wall";
}

TEST_F(CarvedPassages, ACorridorWithoutAFloorDigsThroughRockLaidAsBareTerrain)
{
    definitions["bare_rock"] = terrainDefinition("bare_rock", true);
    loadDefinitions();
    // The hill's wall is named in the settings, so the terrain laid below counts as the hill's
    // rock although it has no entity.
    settings.hill_wall = "bare_rock";
    const TileLayer rock = EntityDatabase::instance().makeTileEntry("bare_rock");
    ASSERT_TRUE(rock.blocksMovement);
    // The band of rock is five columns wide and runs the full height of the map, so there is no
    // way round it and only digging can join column 5 to column 15.
    for (int x = 8; x <= 12; ++x)
        for (int y = 0; y < kCarveSide; ++y)
            map.levelAt(0)->pushLayer(rock, {x, y, 0});
    // One rock with an entity follows the bare terrain, so the corridor meets both kinds on its
    // way.
    put("rock", {13, 5, 0});
    BuildingInstance centre;
    centre.position = {0, 0, -5};
    const Kelvane::MapForCarving grid = initCarvingGrid(manager, 0, centre, settings, RaceSettlement{});

    carveCorridor(manager, grid, {5, 5, 0}, {15, 5, 0}, ProceduralMapSettings{}, "", "", -1);

    LocalMap& level = *map.levelAt(0);
    // The level is marked as changed and its areas are computed anew, so that the answer below
    // takes the digging into account.
    level.changed = true;
    level.computeAreas(manager);
    EXPECT_TRUE(level.isReachable({5, 5, 0}, {15, 5, 0}));
    // Digging has to take the rock off the stack and stop at the grass; a tile emptied completely
    // would have no ground left.
    for (int x = 8; x <= 13; ++x)
        EXPECT_EQ(map.bottomLayerAt({x, 5, 0}).name, "grass") << "the ground stays under the corridor at x " << x;
}

// A people inside a hill whose other buildings all went below the surface: the centre's way out is
// still dug.
TEST_F(CarvedPassages, TheCentreInsideAHillIsDugOutWhenEveryOtherBuildingLiesBelowIt)
{
    for (int x = 8; x <= 22; ++x)
        for (int y = 8; y <= 22; ++y)
            put("hillside", {x, y, 0});
    const TileLayer floor = EntityDatabase::instance().makeTileEntry("cave_floor");
    for (int x = 13; x <= 16; ++x)
        for (int y = 13; y <= 16; ++y) {
            // The rock's entities are destroyed with their layers first. A floor pushed on top
            // alone would leave the rock in the tile and the room closed.
            clearTileDestroying(manager, *map.levelAt(0), {x, y, 0});
            map.levelAt(0)->pushLayer(floor, {x, y, 0});
        }
    LocalMap below({kCarveSide, kCarveSide});
    for (int x = 0; x < kCarveSide; ++x)
        for (int y = 0; y < kCarveSide; ++y)
            below.pushLayer(floor, {x, y, -1});
    map.setLevelMap(below, {0, 0, -1});
    BuildingInstance centre;
    centre.position = {13, 13, 0};
    // The corner at 13 plus the width of 3 gives 16, the last column of the hollow, so the
    // footprint covers the whole room.
    centre.footprint = BuildingMapRect(13, 13, 3, 3);
    std::map<unsigned, BuildingInstance> others;
    // The only other building stands on level -1, so nothing on the surface asks for a way to the
    // centre.
    others[1].position = {4, 4, -1};
    others[1].footprint = BuildingMapRect(4, 4, 2, 2);
    RaceSettlement race;
    race.insideHill = true;
    std::mt19937_64 engine(5);

    carvePassages(engine, manager, race, others, centre, settings, kRegion, LocationAlgorithm{});

    LocalMap& surface = *map.levelAt(0);
    surface.changed = true;
    surface.computeAreas(manager);
    bool out = false;
    // A single edge tile that can be reached is enough, and the search stops once one is found.
    for (int i = 0; i < kCarveSide && !out; ++i)
        for (const Kelvane::GridPosition edge : {Kelvane::GridPosition{0, i, 0}, Kelvane::GridPosition{i, 0, 0},
                                                 Kelvane::GridPosition{kCarveSide - 1, i, 0},
                                                 Kelvane::GridPosition{i, kCarveSide - 1, 0}})
            out = out || surface.isReachable({14, 14, 0}, edge);
    EXPECT_TRUE(out);
}

// A corridor through a hill: its tiles lose their rock and get the floor, a door on the way stays, and the
// hill's rock beside the way becomes the settlement's wall; rock further off is left alone.
TEST_F(CarvedPassages, ACorridorClearsItsWayLaysItsFloorAndWallsItsSides)
{
    // A block of hill 13 tiles long and 7 deep, with one gap left at (10, 10) for the door. The
    // corridor runs along its middle row.
    for (int x = 4; x <= 16; ++x)
        for (int y = 7; y <= 13; ++y)
            if (x != 10 || y != 10)
                put("hillside", {x, y, 0});
    put("door", {10, 10, 0});
    carveCorridor(manager, openGrid(), {5, 10, 0}, {15, 10, 0}, settings, "tunnel_floor", "timber_wall", kRegion);

    for (int x = 5; x <= 15; ++x) {
        SCOPED_TRACE(x);
        const Kelvane::GridPosition on{x, 10, 0};
        if (x == 10) {
            EXPECT_EQ(topAt(on), "door") << "a door on the way stays";
            continue;
        }
        EXPECT_FALSE(holds(on, "hillside"));
        EXPECT_TRUE(holds(on, "tunnel_floor"));
        EXPECT_TRUE(map.levelAt(0)->canEnter(manager, on, false, false));
        for (int side : {9, 11})
            EXPECT_EQ(topAt({x, side, 0}), "timber_wall") << "beside the way, y " << side;
        // Row 7 is three rows from the corridor, beyond the rows 9 and 11 that are turned into
        // walls.
        EXPECT_EQ(topAt({x, 7, 0}), "hillside") << "further off";
    }
}

TEST_F(CarvedPassages, ADoorBetweenFloorAndRockHasItsFarSideOpened)
{
    struct Case
    {
        const char* name;
        const char* onTile;
        bool rockEast;
        bool rockWest;
        bool eastOpened;
    };
    // The tiles north and south of the door are grass in all four cases, yet with rock on both
    // east and west nothing is opened. So the side to come from has to lie straight across the
    // door from the rock.
    const Case cases[] = {
        {"floor west, rock east", "door", true, false, true},
        {"floor on both sides", "door", false, false, true},
        {"rock on both sides: no floor to come from", "door", true, true, false},
        {"no door", "pebble", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOnGrass(kCarveSide);
        put(c.onTile, {10, 10, 0});
        if (c.rockEast)
            put("hillside", {11, 10, 0});
        if (c.rockWest)
            put("hillside", {9, 10, 0});
        openDoorway(manager, {10, 10, 0});
        // This asks only whether the east tile is free of rock, so the case with floor on both
        // sides passes without any digging.
        EXPECT_EQ(!holds({11, 10, 0}, "hillside"), c.eastOpened);
        EXPECT_EQ(topAt({10, 10, 0}), c.onTile) << "the doorway itself stays";
    }
}

// A settlement's centre shut in by a hill gets a way out to the point of the map's edge drawn for it;
// one that stands open on the edge's ground gets none, and its walls stay whole.
TEST_F(CarvedPassages, TheCentreIsLinkedToTheMapEdge)
{
    for (bool shutIn : {true, false}) {
        SCOPED_TRACE(shutIn ? "shut in" : "open");
        startOnGrass(kCarveSide);
        BuildingInstance centre;
        centre.position = {12, 11, 0};
        centre.footprint = BuildingMapRect(12, 11, 4, 5);
        // Counts the rock as it is placed, to be compared with what is left after the call.
        int rock = 0;
        for (int x = 0; x < kCarveSide; ++x)
            for (int y = 0; y < kCarveSide; ++y) {
                // The room is 5 by 5 tiles with its door in the north or south wall line at y 11.
                // Shut in, rock fills all 900 tiles but these 26, which makes 874; in the open
                // only the ring around the room is rock, 49 - 26 = 23 tiles.
                const bool inside = x >= 12 && x <= 16 && y >= 12 && y <= 16;
                const bool doorway = x == 14 && y == 11;
                const bool wall = x >= 11 && x <= 17 && y >= 11 && y <= 17;
                if (!inside && !doorway && (shutIn || wall)) {
                    put("hillside", {x, y, 0});
                    ++rock;
                }
            }
        put("door", {14, 11, 0});
        // Confirms the starting position first: without it, a room that was never closed would
        // pass the check after the call.
        ASSERT_EQ(edgeReachable({14, 13, 0}), !shutIn);

        std::mt19937_64 engine(7);
        // The one grid handed over is for level 0 and is passable throughout, so the rock itself
        // does not limit where the way may run.
        connectToMapEdge(engine, manager, centre, {{0, openGrid()}});
        EXPECT_TRUE(edgeReachable({14, 13, 0}));
        int left = 0;
        for (int x = 0; x < kCarveSide; ++x)
            for (int y = 0; y < kCarveSide; ++y)
                left += holds({x, y, 0}, "hillside") ? 1 : 0;
        // In the open case the count must be unchanged, which shows that an existing way out
        // prevents any digging.
        EXPECT_EQ(left == rock, !shutIn) << "only a shut-in centre is dug out";
    }
}

} // namespace
