/*
 * Checks a heap-based path search over tile maps and flat cell grids, largely by putting the same
 * question to a second, literal search and demanding an identical path. A sketch map turns
 * characters into open or barred tiles, and small helpers build the graph settings and run one
 * search. Hand-made maps pin down single rules such as result order, unreachable goals, the border
 * and wrapping; seeded random maps then sweep the combinations. Paths come back goal first, so the
 * front of a result tells whether the goal was reached.
 */
#include "Kelvane/map/PathFinding.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/map/LiteralPathSearch.h"
#include "Kelvane/map/MapForCarving.h"

namespace Kelvane {
namespace {

// Cells: '.' floor, '#' wall, 'D' a door that bars only searches with the blocking flag set.
class SketchMap : public BaseMap
{
  public:
    // The caller passes width * height cells, row by row from y = 0.
    SketchMap(int width, int height, std::vector<char> cells)
        : BaseMap(width, height), cells_(std::move(cells))
    {
    }

    bool isPassable(Manager*, const GridPosition& p, bool blocking, bool) const override
    {
        // The index holds for tiles on the map, so isInside has to be settled before this is
        // asked. Tile (4, 1) on a 5-wide map is entry 4 + 1 * 5 = 9; the level z plays no part.
        const char cell = cells_[static_cast<std::size_t>(p.x + p.y * width_)];
        return cell == '.' || (cell == 'D' && !blocking);
    }

  private:
    std::vector<char> cells_;
};

SketchMap openMap(int width, int height)
{
    return SketchMap(width, height, std::vector<char>(static_cast<std::size_t>(width * height), '.'));
}

std::vector<GridPosition> search(const PathGraph& graph, const BaseMap& map, GridPosition start,
                                 GridPosition goal, int limit = 100000, bool blocking = true)
{
    // The bogus entry plays a path left over from an earlier call. If findPath appended instead of
    // replacing, it would show up in the results compared below.
    std::vector<GridPosition> path{{99, 99, 99}};
    findPath(graph, path, nullptr, map, start, goal, limit, blocking);
    return path;
}

// Leaves edgeAllowed at its default; tests of the border rule set it on the graph they get back.
PathGraph octileGraph(bool eight = true)
{
    PathGraph graph;
    graph.heuristic = octileDistance;
    graph.eightDirections = eight;
    return graph;
}

TEST(PathFinding, HeuristicsMeasureStepsOnTheGridAndIgnoreLevels)
{
    struct Case
    {
        GridPosition a, b;
        int manhattan, octile;
    };
    // A straight step costs 10 and a diagonal one 14. From (0, 0) to (1, 4), Manhattan gives 10 *
    // (1 + 4) = 50, octile 14 * 1 + 10 * 3 = 44. The first and last cases differ in z, which must
    // add nothing.
    const std::vector<Case> cases{
        {{0, 0, 0}, {3, 3, 5}, 60, 42},
        {{2, 1, 0}, {-3, 1, 0}, 50, 50},
        {{0, 0, 0}, {1, 4, 0}, 50, 44},
        {{7, 7, 1}, {7, 7, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manhattanDistance(c.a, c.b), c.manhattan);
        EXPECT_EQ(octileDistance(c.a, c.b), c.octile);
    }
    struct CellCase
    {
        int start, goal, width, expected;
    };
    // Cells are numbered along the rows, so at width 8 cell 9 is (1, 1) and 17 is (1, 2). Straight
    // offsets count cells, while the diagonal ones to 9 and 18 are expected to come out negative,
    // so code using this heuristic must cope with values below zero.
    const std::vector<CellCase> cells{
        {0, 9, 8, -3}, {0, 3, 8, 3}, {17, 1, 8, 2}, {0, 18, 8, -6}, {5, 5, 8, 0}};
    for (const CellCase& c : cells)
        EXPECT_EQ(gridIndexDistance(c.start, c.goal, c.width), c.expected) << c.start << " to " << c.goal;
}

TEST(PathFinding, MapBoundsAndCarvedCells)
{
    // Inside means x from 0 to 4 and y from 0 to 3, whatever the level.
    const BaseMap map(5, 4);
    EXPECT_TRUE(map.isInside({4, 3, -7}));
    EXPECT_FALSE(map.isInside({5, 0, 0}));
    EXPECT_FALSE(map.isInside({0, -1, 0}));
    // The base map calls even a tile far outside passable, so passability is no substitute for the
    // bounds test.
    EXPECT_TRUE(map.isPassable(nullptr, {100, 100, 0}, true, true));
    EXPECT_EQ(map.dimensions(), (std::pair<int, int>{5, 4}));

    MapForCarving carving(3, 2);
    carving.setCarved(2, 1, true);
    EXPECT_TRUE(carving.isPassable(nullptr, {2, 1, 0}, false, false));
    // This is the carved tile with its coordinates swapped. It lies below the last row of the 3 by
    // 2 map and has to read as barred, as does the uncarved tile after it.
    EXPECT_FALSE(carving.isPassable(nullptr, {1, 2, 0}, true, true));
    EXPECT_FALSE(carving.isPassable(nullptr, {0, 0, 0}, true, true));
}

TEST(PathFinding, PathsRunFromTheGoalBackToTheStart)
{
    const SketchMap open = openMap(10, 10);
    const std::vector<GridPosition> diagonal{{3, 3, 0}, {2, 2, 0}, {1, 1, 0}, {0, 0, 0}};
    EXPECT_EQ(search(octileGraph(), open, {0, 0, 0}, {3, 3, 0}), diagonal);
    // Without diagonals the trip takes 3 + 3 steps, hence 7 tiles with the start. Many routes tie
    // at that length, so just the size and the two ends are checked.
    const std::vector<GridPosition> fourWay = search(octileGraph(false), open, {0, 0, 0}, {3, 3, 0});
    ASSERT_EQ(fourWay.size(), 7u);
    EXPECT_EQ(fourWay.front(), (GridPosition{3, 3, 0}));
    EXPECT_EQ(fourWay.back(), (GridPosition{0, 0, 0}));
    // A search that begins on its goal gives that one tile, not an empty path.
    EXPECT_EQ(search(octileGraph(), open, {4, 4, 0}, {4, 4, 0}), (std::vector<GridPosition>{{4, 4, 0}}));
}

TEST(PathFinding, GoalsThatCannotBeEnteredAreStillReachedFromNextToThem)
{
    // Row 1 is walled but for a door; the goal sits in the wall.
    SketchMap walled(5, 3, {'.', '.', '.', '.', '.', '#', '#', 'D', '#', '#', '.', '.', '.', '.', '.'});
    // The wall tile (1, 1) touches the start diagonally, so the path is one step long although
    // isPassable bars its goal.
    const std::vector<GridPosition> intoWall = search(octileGraph(), walled, {0, 0, 0}, {1, 1, 0});
    ASSERT_EQ(intoWall.size(), 2u);
    EXPECT_EQ(intoWall.front(), (GridPosition{1, 1, 0}));

    // The goal lies one column past the right edge. It is exempt from the bounds test in the same
    // way as a wall goal is from passability.
    const std::vector<GridPosition> offMap = search(octileGraph(), walled, {4, 0, 0}, {5, 0, 0});
    EXPECT_EQ(offMap, (std::vector<GridPosition>{{5, 0, 0}, {4, 0, 0}}));

    // The door bars searches with the blocking flag only.
    EXPECT_EQ(search(octileGraph(), walled, {0, 0, 0}, {0, 2, 0}, 100000, false).front(),
              (GridPosition{0, 2, 0}));
    // With the door barred, row 1 is closed from edge to edge and the bottom row is out of reach.
    // The path then ends at some other tile, which is how failure shows.
    EXPECT_NE(search(octileGraph(), walled, {0, 0, 0}, {0, 2, 0}, 100000, true).front(),
              (GridPosition{0, 2, 0}));
}

TEST(PathFinding, AStartOffTheMapClosesTheTileItsKeyNamesButNeverTheGoal)
{
    // On a 5-wide map the start (-1, 2) has the key of tile (4, 1).
    const SketchMap open = openMap(5, 4);
    struct Case
    {
        GridPosition goal;
        bool eight;
    };
    // Both keys are 9: -1 + 2 * 5 and 4 + 1 * 5. The goals are the tile sharing the key and its
    // neighbours above and below, where mistaking the closed key for a visited goal or a blocked
    // way would change the path.
    for (const Case& c :
         {Case{{4, 1, 0}, true}, Case{{4, 1, 0}, false}, Case{{4, 2, 0}, true}, Case{{4, 0, 0}, false}}) {
        SCOPED_TRACE(::testing::Message() << c.goal.x << "," << c.goal.y << (c.eight ? " eight" : " four"));
        PathGraph graph = octileGraph(c.eight);
        const std::vector<GridPosition> path = search(graph, open, {-1, 2, 0}, c.goal);
        EXPECT_EQ(path.front(), c.goal);
        EXPECT_EQ(path, literal::findPath(graph, open, {-1, 2, 0}, c.goal, 100000, true));
    }
}

TEST(PathFinding, UnreachedGoalsEndAtTheLastExpandedNode)
{
    const SketchMap open = openMap(6, 6);
    // Another level is never reached: the search runs out of cells.
    const std::vector<GridPosition> otherLevel = search(octileGraph(), open, {0, 0, 0}, {3, 3, 1});
    ASSERT_FALSE(otherLevel.empty());
    EXPECT_NE(otherLevel.front().z, 1);
    EXPECT_EQ(otherLevel.back(), (GridPosition{0, 0, 0}));
    // A limit of one closed entry stops after the start is expanded.
    EXPECT_EQ(search(octileGraph(), open, {0, 0, 0}, {5, 5, 0}, 1), (std::vector<GridPosition>{{0, 0, 0}}));
}

TEST(PathFinding, PathsKeepOffTheBorderUnlessTheGoalIsOnIt)
{
    const SketchMap open = openMap(8, 8);
    PathGraph graph = octileGraph();
    // Bars columns and rows 0 and 7 of this 8 by 8 map to the path, leaving the inner 6 by 6
    // tiles.
    graph.edgeAllowed = false;
    for (const GridPosition& p : search(graph, open, {1, 1, 0}, {6, 1, 0}))
        EXPECT_TRUE(p.x > 0 && p.x < 7 && p.y > 0 && p.y < 7) << p.x << "," << p.y;
    // The corner is on the border twice over, yet as the goal it may be entered.
    const std::vector<GridPosition> toBorder = search(graph, open, {1, 1, 0}, {7, 0, 0});
    EXPECT_EQ(toBorder.front(), (GridPosition{7, 0, 0}));
}

// A sketch of rows, top row first.
SketchMap sketch(const std::vector<std::string>& rows)
{
    std::vector<char> cells;
    // The first row sets the width, so there must be at least one row and the rest must be equally
    // long.
    const int width = static_cast<int>(rows.front().size());
    for (const std::string& row : rows)
        cells.insert(cells.end(), row.begin(), row.end());
    return SketchMap(width, static_cast<int>(rows.size()), cells);
}

TEST(PathFinding, AGoalShutInAPocketIsToldWithoutASearch)
{
    const std::vector<std::string> ringed{".......", ".......", "..###..", "..#.#..", "..###..", ".......", "......."};
    // The room is the four tiles (2, 2), (3, 2), (4, 2) and (3, 3), with a door below at (3, 4).
    const std::vector<std::string> room{"........", ".#####..", ".#...#..", ".##.##..", "..#D#...", "........"};
    // Walls stand on the four straight sides of (3, 2) while its diagonal neighbours are open, so
    // the answer hangs on the neighbourhood.
    const std::vector<std::string> gaps{".......", "...#...", "..#.#..", "...#...", "......."};
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        GridPosition start, goal;
        // Caps how many tiles the walk out from the goal may take in. With a cap of 2 the
        // four-tile room is not told as shut, so false means "not shown to be shut" rather than
        // "reachable".
        int pocketCells;
        bool eight, blocking, shut;
    };
    const std::vector<Case> cases{
        {"a walled tile", ringed, {0, 0, 0}, {3, 3, 0}, 24, true, true, true},
        {"a wall round the start next to the goal", ringed, {2, 2, 0}, {3, 3, 0}, 24, true, true, false},
        {"a room of four", room, {7, 5, 0}, {3, 2, 0}, 24, true, true, true},
        {"its door open to the search", room, {7, 5, 0}, {3, 2, 0}, 24, true, false, false},
        {"the start in the doorway", room, {3, 4, 0}, {3, 2, 0}, 24, true, true, false},
        {"a room larger than the walk", room, {7, 5, 0}, {3, 2, 0}, 2, true, true, false},
        {"the goal in the wall, the room behind it", room, {7, 5, 0}, {1, 2, 0}, 24, true, true, false},
        {"diagonal gaps, four steps", gaps, {0, 0, 0}, {3, 2, 0}, 24, false, true, true},
        {"diagonal gaps, eight steps", gaps, {0, 0, 0}, {3, 2, 0}, 24, true, true, false},
        {"another level", ringed, {0, 0, 0}, {3, 3, 1}, 24, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SketchMap map = sketch(c.rows);
        const PathGraph graph = octileGraph(c.eight);
        EXPECT_EQ(goalWalledOff(graph, nullptr, map, c.start, c.goal, c.pocketCells, c.blocking), c.shut);
        // Checked in one direction: a shut pocket must make the search fail, but an answer of
        // false promises nothing, as with the capped walk and the goal on another level.
        if (c.shut)
            EXPECT_NE(search(graph, map, c.start, c.goal, 100000, c.blocking).front(), c.goal);
    }
}

// Told a pocket is shut, the search fails; with a walk as large as the map, every goal the search
// fails to reach is told.
TEST(PathFinding, AShutPocketAgreesWithTheSearchOnRandomMaps)
{
    // The fixed seed repeats the same rounds on a given standard library. Every roll draws from
    // this one stream, so adding or moving a roll changes all the maps after it.
    std::mt19937_64 random(8128);
    auto roll = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int shut = 0;
    for (int round = 0; round < 3000; ++round) {
        const int width = roll(1, 14);
        const int height = roll(1, 14);
        const int wallChance = roll(0, 60);
        std::vector<char> cells(static_cast<std::size_t>(width * height));
        for (char& cell : cells) {
            const int r = roll(0, 99);
            // Five rolls in a hundred make a door on top of the wall share. With wallChance 30, 0
            // to 29 is wall, 30 to 34 door and the rest floor.
            cell = r < wallChance ? '#' : r < wallChance + 5 ? 'D' : '.';
        }
        const SketchMap map(width, height, cells);
        PathGraph graph = octileGraph(roll(0, 1) == 1);
        graph.edgeAllowed = roll(0, 2) != 0;
        const GridPosition start{roll(0, width - 1), roll(0, height - 1), 0};
        // The goal may fall one tile outside on each side, while the start stays on the map but
        // may stand in a wall.
        const GridPosition goal{roll(-1, width), roll(-1, height), 0};
        const bool blocking = roll(0, 1) == 1;
        const bool whole = roll(0, 1) == 1;
        // A walk as large as the map cannot run out of room, which is what lets the second check
        // below demand the converse. Small caps test just that no false alarm is raised.
        const int pocketCells = whole ? width * height : roll(1, 6);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        const bool told = goalWalledOff(graph, nullptr, map, start, goal, pocketCells, blocking);
        const bool failed = literal::findPath(graph, map, start, goal, 100000, blocking).front() != goal;
        if (told)
            ASSERT_TRUE(failed);
        else if (whole && start != goal)
            ASSERT_FALSE(failed);
        shut += told ? 1 : 0;
    }
    // Guards against a pass in which goalWalledOff hardly ever says true and the first check has
    // nothing to bite on.
    EXPECT_GT(shut, 100) << "the maps shut too few goals in to show anything";
}

TEST(PathFinding, GridNeighboursWrapAtTheEdges)
{
    // Cell 8 on a width-8 grid; the goal off the grid keeps the search expanding cell 8 alone with limit 1.
    std::vector<int> order;
    // The biome lookup doubles as a probe: it notes each cell the search asks about, which reveals
    // the neighbours and their order.
    const CellBiome recording = [&](int cell) {
        order.push_back(cell);
        return 0;
    };
    std::vector<int> path;
    GridPathGraph graph(gridIndexDistance);
    findGridPath(graph, path, 8, recording, 8, -50, true, false, 1, 2);
    // Cell 8 is the left end of row 1, so the order is right 9, down 16, left wrapped to 15 at the
    // far end of the same row, up 0.
    EXPECT_EQ(order, (std::vector<int>{9, 16, 15, 0}));
    order.clear();
    findGridPath(graph, path, 8, recording, 8, -50, false, false, 1, 2);
    // Without wrapping in x the left neighbour is dropped, not replaced by cell 7 of the row
    // above.
    EXPECT_EQ(order, (std::vector<int>{9, 16, 0}));
    EXPECT_EQ(path, std::vector<int>{8});
}

TEST(PathFinding, GridModesKeepToLandOrSea)
{
    // A 4-wide grid: column 2 is ocean (biome 2) except the bottom row.
    const CellBiome biomes = [](int cell) { return cell % 4 == 2 && cell / 4 < 3 ? 2 : 5; };
    GridPathGraph graph(gridIndexDistance);
    std::vector<int> path;
    // Wrapping is off, since it would join cell 0 to cell 3 directly. The one land route then
    // crosses column 2 in the bottom row, at cell 14.
    findGridPath(graph, path, 4, biomes, 0, 3, false, false, 1000, kLandCellsOnly);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), 3);
    for (int cell : path)
        EXPECT_TRUE(cell % 4 != 2 || cell / 4 == 3) << cell;
    findGridPath(graph, path, 4, biomes, 2, 10, false, false, 1000, kOceanCellsOnly);
    EXPECT_EQ(path, (std::vector<int>{10, 6, 2}));
}

// Random small maps: walls, doors, goals off the map and on other levels, both neighbourhoods, the
// border rule, limits from 1 up. The heap search must give the literal search's path every time.
TEST(PathFinding, HeapSearchAgreesWithTheLiteralSearchOnRandomMaps)
{
    std::mt19937_64 random(2026);
    auto roll = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // The paths must agree for poor estimates too, not just for sensible ones. The third, for a =
    // (0, 0) and b = (3, 3), gives -21 - 9 = -30; the last gives 4000 for tiles one step apart.
    const std::vector<PositionHeuristic> heuristics{
        manhattanDistance, octileDistance,
        // Negative estimates rank last as unsigned sums.
        [](const GridPosition& a, const GridPosition& b) { return (a.x - b.x) * 7 - (a.y + b.y) * 3; },
        [](const GridPosition&, const GridPosition&) { return 0; },
        // Large estimates, so that the open list's f range outgrows its stacks during a search.
        [](const GridPosition& a, const GridPosition& b) { return 400 * manhattanDistance(a, b); }};
    for (int round = 0; round < 3000; ++round) {
        const int width = roll(1, 20);
        const int height = roll(1, 20);
        const int wallChance = roll(0, 45);
        std::vector<char> cells(static_cast<std::size_t>(width * height));
        for (char& cell : cells) {
            const int r = roll(0, 99);
            cell = r < wallChance ? '#' : r < wallChance + 5 ? 'D' : '.';
        }
        const SketchMap map(width, height, cells);
        PathGraph graph;
        graph.heuristic = heuristics[static_cast<std::size_t>(roll(0, 4))];
        graph.eightDirections = roll(0, 1) == 1;
        graph.edgeAllowed = roll(0, 2) != 0;
        const GridPosition start{roll(-1, width), roll(-1, height), 0};
        const GridPosition goal{roll(-1, width), roll(-1, height), roll(0, 5) == 0 ? 1 : 0};
        // A quarter of the rounds get a limit of 30 or less, so that searches cut short are
        // compared as well.
        const int limit = roll(0, 3) == 0 ? roll(1, 30) : roll(1, 100000);
        const bool blocking = roll(0, 1) == 1;
        SCOPED_TRACE(::testing::Message() << "round " << round);
        std::vector<GridPosition> fast;
        findPath(graph, fast, nullptr, map, start, goal, limit, blocking);
        // Whole paths are compared, so ties between equally good routes must be broken alike in
        // both searches.
        ASSERT_EQ(fast, literal::findPath(graph, map, start, goal, limit, blocking));
    }
}

TEST(PathFinding, HeapGridSearchAgreesWithTheLiteralSearchOnRandomGrids)
{
    std::mt19937_64 random(6116);
    auto roll = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // The second heuristic is ten per column and row apart: cells 0 and 9 at width 8 give 20.
    const std::vector<CellHeuristic> heuristics{gridIndexDistance, [](int cell, int goal, int width) {
                                                    return 10 * (std::abs(cell % width - goal % width) +
                                                                 std::abs(cell / width - goal / width));
                                                }};
    for (int round = 0; round < 3000; ++round) {
        const int width = roll(1, 16);
        // The search is told a width and no height, so the grids are square.
        std::vector<int> biome(static_cast<std::size_t>(width * width));
        const int seaChance = roll(0, 60);
        for (int& b : biome)
            b = roll(0, 99) < seaChance ? roll(1, 3) : roll(4, 9);
        const CellBiome biomes = [&biome](int cell) { return biome[static_cast<std::size_t>(cell)]; };
        GridPathGraph graph(heuristics[static_cast<std::size_t>(roll(0, 1))]);
        graph.eightDirections = roll(0, 1) == 1;
        const int cells = width * width;
        const int start = roll(0, cells - 1);
        // One round in ten aims at an index past the last cell, a goal the search cannot arrive
        // at.
        const int goal = roll(0, 9) == 0 ? cells + roll(0, 3) : roll(0, cells - 1);
        const bool wrapX = roll(0, 1) == 1;
        const bool wrapY = roll(0, 1) == 1;
        const int limit = roll(0, 3) == 0 ? roll(1, 20) : roll(1, 100000);
        const int mode = roll(0, 2);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        std::vector<int> fast;
        findGridPath(graph, fast, width, biomes, start, goal, wrapX, wrapY, limit, mode);
        ASSERT_EQ(fast, literal::findGridPath(graph, width, biomes, start, goal, wrapX, wrapY, limit, mode));
    }
}

} // namespace
} // namespace Kelvane
