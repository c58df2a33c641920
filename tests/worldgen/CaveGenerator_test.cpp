/*
 * Tests the generator of caves and dungeons on grids where 1 is wall and 0 is floor. Caves are
 * filled at random, smoothed by counting neighbouring walls, cleared of small regions and then
 * joined by passages; dungeons place rectangular rooms with walls between them, and doors. Some
 * tests run a whole generation and check rules that hold for any layout, others write a small grid
 * into the generator and call a single step. The finished rooms are held as Room pointers, with
 * the main room at the front.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "data/locations/SpecialLocation.h"
#include "worldgen/CaveGenerator.h"

namespace {

// Rows of text, '#' a wall: row i is x = i.
CellGrid cellsFrom(const std::vector<std::string>& rows)
{
    // The grid is addressed as [x][y], so a line of text is one x and the position within it is y;
    // a pattern reads downwards along x.
    CellGrid grid;
    for (const std::string& row : rows) {
        std::vector<int> column;
        for (char c : row)
            column.push_back(c == '#' ? 1 : 0);
        grid.push_back(column);
    }
    return grid;
}

int floorCount(const CellGrid& grid)
{
    int count = 0;
    for (const auto& column : grid)
        count += static_cast<int>(std::count(column.begin(), column.end(), 0));
    return count;
}

class CaveGrid : public ::testing::Test
{
  protected:
    // Members are initialised in the order they are declared, so the engine has to stand before
    // the generator that is built from it.
    std::mt19937_64 engine{7};
    CaveGenerator cave{engine};
    LocationAlgorithmParameters parameters;
};

TEST_F(CaveGrid, PreFillDecidesWallsAlone)
{
    parameters.size = 2;
    parameters.preFillPercent = 1.0;
    cave.generateCave(parameters);
    EXPECT_EQ(floorCount(cave.grid), 0);
    EXPECT_TRUE(cave.rooms.empty());

    parameters.preFillPercent = 0.0;
    cave.generateCave(parameters);
    ASSERT_EQ(cave.rooms.size(), 1u);
    const int rows = cave.rows();
    const int cols = cave.cols();
    for (int x = 0; x < rows; ++x)
        for (int y = 0; y < cols; ++y) {
            const bool border = x == 0 || y == 0 || x == rows - 1 || y == cols - 1;
            // The smoothing closes these four cells. The cell at (1, 1) sees five walls of the
            // border and becomes wall, while (1, 2) sees three, or four once (1, 1) is closed, and
            // stays floor.
            const bool nextToCorner = (x == 1 || x == rows - 2) && (y == 1 || y == cols - 2);
            EXPECT_EQ(cave.grid[x][y], border || nextToCorner ? 1 : 0) << x << "," << y;
        }
}

TEST_F(CaveGrid, FourWallNeighboursKeepTheCell)
{
    // The centre sees four walls; outside the grid counts as wall, so a corner sees five.
    for (const char centre : {'.', '#'}) {
        cave.grid = cellsFrom({".....", "..#..", std::string(".#") + centre + "#.", "..#..", "....."});
        cave.smooth();
        EXPECT_EQ(cave.grid[2][2], centre == '#' ? 1 : 0);
        EXPECT_EQ(cave.grid[0][0], 1);
        // This cell sees three walls outside the grid and one below it in x, four in all, and
        // keeps its floor. That needs counts taken from the grid before the pass: with the corner
        // already closed, (0, 1) would close next and then this cell.
        EXPECT_EQ(cave.grid[0][2], 0);
        // A wall with only two or three walls around it falls below four and turns into floor.
        EXPECT_EQ(cave.grid[1][2], 0);
    }
}

TEST_F(CaveGrid, ClearThresholdDropsSmallRegions)
{
    // A lone floor cell, a lone wall pocket inside a big floor, and that big floor.
    const std::vector<std::string> rows{"#######", "#.#...#", "###.#.#", "#.....#", "#######"};
    struct Case
    {
        int threshold;
        std::size_t rooms;
        int lonelyFloor;
        int pocket;
    };
    // A region goes only when it is smaller than the threshold: a single cell survives a threshold
    // of 1 and is dropped at 2. A dropped floor is filled with wall and a dropped wall is opened,
    // so both values flip in the last case.
    for (const Case& c : {Case{0, 2, 0, 1}, Case{1, 2, 0, 1}, Case{2, 1, 1, 0}}) {
        cave.grid = cellsFrom(rows);
        // Rooms from the case before must not enter this count.
        cave.rooms.clear();
        parameters.clearThreshold = c.threshold;
        cave.processRegions(parameters);
        EXPECT_EQ(cave.rooms.size(), c.rooms) << c.threshold;
        EXPECT_EQ(cave.grid[1][1], c.lonelyFloor) << c.threshold;
        EXPECT_EQ(cave.grid[2][4], c.pocket) << c.threshold;
    }
}

TEST_F(CaveGrid, CavernsJoinEveryRoomToTheSmallestOne)
{
    for (int size : {2, 5, 10}) {
        parameters.size = size;
        parameters.clearThreshold = 3;
        cave.generateCave(parameters);
        ASSERT_FALSE(cave.rooms.empty()) << size;
        // The cast holds because generateCave makes rooms of the type RoomCave; a dungeon's rooms
        // are RoomRectangle.
        const auto tiles = [](const Room& room) { return static_cast<const RoomCave&>(room).tiles.size(); };
        EXPECT_TRUE(cave.rooms.front()->isMainRoom);
        for (const auto& room : cave.rooms) {
            EXPECT_LE(tiles(*cave.rooms.front()), tiles(*room));
            // A single room has nothing to be joined to, so the link is asked for only when there
            // are more.
            if (cave.rooms.size() > 1) {
                EXPECT_TRUE(room->isMainRoom || room->isAccessibleFromMainRoom()) << size;
            }
        }
    }
}

TEST_F(CaveGrid, PassagesOpenTheirLineAndNoMoreThanTwoCellsAround)
{
    cave.grid = CellGrid(30, std::vector<int>(30, 1));
    RoomCave a({{3, 3}}, {{3, 3}});
    RoomCave b({{25, 20}}, {{25, 20}});
    cave.createPassage(a, b, {3, 3}, {25, 20});
    EXPECT_TRUE(a.isConnected(b));
    EXPECT_TRUE(b.isConnected(a));
    // The line runs 22 along x; each step's cell lies within two cells of the line.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y) {
            if (cave.grid[x][y] != 0)
                continue;
            // The line climbs 17 in y over 22 in x, so at x 14 it is at 3 + 11 * 17 / 22 = 11.5. A
            // cell opened two columns from its step is already about 1.5 off through the slope,
            // which is why 3.5 is allowed and not 2.
            const double lineY = 3.0 + (x - 3) * 17.0 / 22.0;
            EXPECT_LE(std::abs(y - lineY), 3.5) << x << "," << y;
            // The ends lie at x 3 and x 25, and two cells beyond them give the limits 1 and 27.
            EXPECT_GE(x, 1);
            EXPECT_LE(x, 27);
        }
    // Every column on the way needs an open cell within one of the line, or the passage would be
    // broken there.
    for (int x = 4; x <= 25; ++x) {
        const int y = static_cast<int>(std::lround(3.0 + (x - 3) * 17.0 / 22.0));
        bool open = false;
        for (int dy = -1; dy <= 1; ++dy)
            open = open || cave.grid[x][y + dy] == 0;
        EXPECT_TRUE(open) << x;
    }
}

TEST(RoomRectangleEdges, BorderWithoutCornersInGridOrder)
{
    // The far edges belong to the room: x 2 to 4 and y 5 to 7 are nine cells, although width and
    // height are given as 2. Without the centre and the four corners, four cells remain.
    const RoomRectangle room({2, 5, 4, 7, 2, 2});
    const CellList expected{{2, 6}, {3, 5}, {3, 7}, {4, 6}};
    EXPECT_EQ(room.edgeTiles, expected);
}

class DungeonGrid : public CaveGrid
{
  protected:
    // Every floor cell in one piece.
    bool floorInOnePiece()
    {
        // The value 0 asks for regions of floor; a grid with no floor at all passes as well.
        const std::vector<CellList> regions = cave.getRegions(0);
        return regions.size() <= 1;
    }
};

TEST_F(DungeonGrid, RoomsKeepAWallBetweenThemAndAllJoin)
{
    parameters.size = 10;
    parameters.rooms = 15;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        engine.seed(seed);
        const CellGrid grid = cave.generateDungeon(parameters);
        EXPECT_EQ(grid, cave.grid);
        ASSERT_FALSE(cave.rooms.empty());
        EXPECT_TRUE(cave.rooms.front()->isMainRoom);
        const auto area = [](const Room& room) {
            const LocationRect& r = static_cast<const RoomRectangle&>(room).rect;
            return r.width * r.height;
        };
        for (std::size_t i = 0; i < cave.rooms.size(); ++i) {
            const LocationRect& a = static_cast<const RoomRectangle&>(*cave.rooms[i]).rect;
            EXPECT_LE(area(*cave.rooms.front()), area(*cave.rooms[i]));
            for (std::size_t j = i + 1; j < cave.rooms.size(); ++j) {
                const LocationRect& b = static_cast<const RoomRectangle&>(*cave.rooms[j]).rect;
                // The far edges are inclusive, so a room ending at 4 and one starting at 6 leave
                // one column of wall between them, as 4 + 1 < 6. A start at 5 would touch and
                // fail.
                const bool apart = a.x1 + 1 < b.x0 || b.x1 + 1 < a.x0 || a.y1 + 1 < b.y0 || b.y1 + 1 < a.y0;
                EXPECT_TRUE(apart) << seed << ": " << i << " and " << j;
            }
        }
        EXPECT_TRUE(floorInOnePiece()) << seed;
        for (const auto& door : cave.doors)
            EXPECT_EQ(cave.grid[door.first][door.second], 0);
    }
}

TEST_F(DungeonGrid, OddSizesStayInsideTheGrid)
{
    struct Case
    {
        int rooms;
        int low;
        int high;
    };
    // A first room wider than any 10-cell grid, and no room at all.
    for (const Case& c : {Case{3, 30, 30}, Case{1, 20, 25}, Case{0, 5, 10}, Case{-2, 5, 10}}) {
        parameters.size = 1;
        parameters.rooms = c.rooms;
        parameters.roomDimensionMin = c.low;
        parameters.roomDimensionMax = c.high;
        cave.generateDungeon(parameters);
        for (const auto& room : cave.rooms) {
            const LocationRect& r = static_cast<const RoomRectangle&>(*room).rect;
            // Two opposite corners inside the grid are enough to place the whole rectangle inside.
            EXPECT_TRUE(cave.isInside(r.x0, r.y0) && cave.isInside(r.x1, r.y1)) << c.low;
        }
        // A count of zero or less gives a grid that is wall throughout, without rooms or doors.
        if (c.rooms < 1) {
            EXPECT_TRUE(cave.rooms.empty());
            EXPECT_EQ(floorCount(cave.grid), 0);
            EXPECT_TRUE(cave.doors.empty());
        }
    }
}

TEST_F(DungeonGrid, DoorsNeedWallsOnOneAxisAndNoDoorNextToThem)
{
    // Two rooms are joined by the single gap at (3, 3), which has walls on both sides along y and
    // floor on both sides along x.
    cave.grid = cellsFrom({"#######", "#.....#", "#.....#", "###.###", "#.....#", "#.....#", "#######"});
    struct Case
    {
        std::pair<int, int> at;
        CellList doors;
        bool accepted;
    };
    // A door directly beside the cell rules it out, but one at a corner does not. The cell (0, 3)
    // has walls on both sides along y and is still refused, because it lies on the outer ring; a
    // position off the grid is refused too.
    for (const Case& c : {Case{{3, 3}, {}, true},        // walled along y
                          Case{{3, 3}, {{3, 3}}, false}, // already a door
                          Case{{3, 3}, {{2, 3}}, false}, // a door beside it
                          Case{{3, 3}, {{2, 2}}, true},  // only diagonally
                          Case{{1, 2}, {}, false},       // inside a room
                          Case{{0, 3}, {}, false},       // the outer ring
                          Case{{3, 6}, {}, false},
                          Case{{-1, 3}, {}, false}}) {
        cave.doors = c.doors;
        EXPECT_EQ(cave.isDoorCandidate(c.at), c.accepted) << c.at.first << "," << c.at.second;
    }
}

} // namespace
