/*
 * Shapes caverns and dungeons as wall and floor cells on one grid that the steps share and change
 * in place. A cavern grows out of smoothed random noise whose larger floor regions become rooms,
 * while a dungeon sets down rectangles and digs them out. Either way a first pass joins each room
 * still without a link to its nearest one, and forced rounds then tie in what the main room cannot
 * reach. The main room has to be marked before the joining, and doors can be judged only once the
 * last corridor is dug. Random choices draw from one engine held by reference, so adding or
 * reordering a draw changes what follows.
 */
#include "worldgen/CaveGenerator.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>

#include "Kelvane/map/BaseMap.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/util/Random.h"
#include "data/locations/SpecialLocation.h"
#include "worldgen/PlacementRecords.h"

namespace {

constexpr int kCaveWall = 1;
// The header's setFloor writes a plain 0, so this value cannot change on its own.
constexpr int kCaveFloor = 0;
constexpr int kCaveFarAway = 10000;
constexpr int kCavePassageLength = 100;
constexpr int kCavePassageMaxRadius = 2;
constexpr int kDungeonCorridorLimit = 5000;
constexpr int kDungeonRoomTries = 100;

using CaveCell = std::pair<int, int>;

struct CaveRoomLists
{
    std::vector<Room*> from;
    std::vector<Room*> to;
};

// Forced: the rooms the main room cannot reach yet, against those it can.
CaveRoomLists caveRoomLists(const RoomList& rooms, bool force)
{
    // Without force both lists hold every room, so callers must skip a room paired with itself.
    CaveRoomLists lists;
    for (const auto& room : rooms) {
        if (!force || !room->isAccessibleFromMainRoom())
            lists.from.push_back(room.get());
        if (!force || room->isAccessibleFromMainRoom())
            lists.to.push_back(room.get());
    }
    return lists;
}

// Edges are inclusive: a room ending at x 5 touches one starting at 6, but not one starting at 7,
// because x 6 stays free between them.
bool roomsTouch(const LocationRect& rect, const LocationRect& other)
{
    // Grown by a cell, so rooms always keep a wall between them.
    return rect.x0 <= other.x1 + 1 && rect.x1 >= other.x0 - 1 && rect.y0 <= other.y1 + 1 &&
           rect.y1 >= other.y0 - 1;
}

// Width and height are distances between the edges, one less than the cells covered: x 3 to 7
// gives width 4 but five cells.
LocationRect caveRect(int x0, int y0, int x1, int y1)
{
    return {x0, y0, x1, y1, x1 - x0, y1 - y0};
}

} // namespace

// Links one way only; the free connectRooms calls it for both rooms. If the other room can be
// reached, this one and the rooms joined to it so far are marked before the new link is added.
// isMainRoom is tested too, because setting it does not set the accessible flag.
void Room::connect(Room& other)
{
    if (!accessibleFromMainRoom && (other.isAccessibleFromMainRoom() || other.isMainRoom))
        setAccessibleFromMainRoom();
    connectedRooms.push_back(&other);
}

bool Room::isConnected(const Room& other) const
{
    return std::find(connectedRooms.begin(), connectedRooms.end(), &other) != connectedRooms.end();
}

void Room::setAccessibleFromMainRoom()
{
    // A loop, not recursion: a long chain of joined rooms must not run the stack out.
    std::vector<Room*> pending{this};
    // Rooms are marked when they are queued, so each is queued at most once and rings of joined
    // rooms come to an end.
    accessibleFromMainRoom = true;
    while (!pending.empty()) {
        Room* room = pending.back();
        pending.pop_back();
        for (Room* joined : room->connectedRooms)
            if (!joined->accessibleFromMainRoom) {
                joined->accessibleFromMainRoom = true;
                pending.push_back(joined);
            }
    }
}

void connectRooms(Room& a, Room& b)
{
    a.connect(b);
    b.connect(a);
}

RoomRectangle::RoomRectangle(const LocationRect& rectangle) : rect(rectangle)
{
    for (int x = rect.x0; x <= rect.x1; ++x)
        for (int y = rect.y0; y <= rect.y1; ++y) {
            // Exactly one of the two must hold, which leaves out the corners: in a room from 2 to
            // 5 on both axes, (2, 3) is an edge cell and (2, 2) is not. A room of at most two
            // cells each way gets no edge cells.
            const bool sideX = x == rect.x0 || x == rect.x1;
            const bool sideY = y == rect.y0 || y == rect.y1;
            if (sideX != sideY)
                edgeTiles.emplace_back(x, y);
        }
}

void CaveGenerator::resize(const LocationAlgorithmParameters& parameters, int fill)
{
    const auto [sizeRows, sizeCols] = locationSizeForClass(engine, parameters.size);
    grid.assign(static_cast<std::size_t>(sizeRows), std::vector<int>(static_cast<std::size_t>(sizeCols), fill));
}

void CaveGenerator::generateCave(const LocationAlgorithmParameters& parameters)
{
    grid.clear();
    rooms.clear();
    resize(parameters, kCaveWall);
    randomFill(parameters);
    for (int i = 0; i < parameters.smoothIterations; ++i)
        smooth();
    processRegions(parameters);
    if (rooms.empty())
        return;
    // Ascending, so the smallest region becomes the main room; equal sizes keep the order they
    // were found in. The casts hold because rooms was emptied above and processRegions adds
    // nothing but RoomCave.
    std::stable_sort(rooms.begin(), rooms.end(), [](const auto& a, const auto& b) {
        return static_cast<const RoomCave&>(*a).tiles.size() < static_cast<const RoomCave&>(*b).tiles.size();
    });
    rooms.front()->isMainRoom = true;
    connectClosestRooms(false);
}

void CaveGenerator::randomFill(const LocationAlgorithmParameters& parameters)
{
    for (int x = 0; x < rows(); ++x)
        for (int y = 0; y < cols(); ++y) {
            int& cell = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (x == 0 || y == 0 || x == rows() - 1 || y == cols() - 1)
                cell = kCaveWall;
            else
                cell = parameters.preFillPercent > Kelvane::randomDouble(engine) ? kCaveWall : kCaveFloor;
        }
}

// Reads the old grid and writes to a copy, so the scan order does not affect the result. Of eight
// neighbours, five or more walls make a wall, three or fewer make floor, and four leave the cell
// as it was. Cells past the grid count as wall, which keeps the outer ring closed: a side cell has
// three neighbours outside and two on the ring, five in all.
void CaveGenerator::smooth()
{
    CellGrid next = grid;
    for (int x = 0; x < rows(); ++x)
        for (int y = 0; y < cols(); ++y) {
            int walls = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (!isInside(nx, ny) || grid[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)] == kCaveWall)
                        ++walls;
                }
            int& cell = next[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (walls > 4)
                cell = kCaveWall;
            else if (walls < 4)
                cell = kCaveFloor;
        }
    grid = std::move(next);
}

void CaveGenerator::processRegions(const LocationAlgorithmParameters& parameters)
{
    const auto small = [&](const CellList& region) {
        return static_cast<long long>(region.size()) < parameters.clearThreshold;
    };
    // Wall islands go first, since turning them to floor can enlarge or merge the floor regions
    // measured next.
    for (const CellList& region : getRegions(kCaveWall))
        if (small(region))
            for (const auto& [x, y] : region)
                grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = kCaveFloor;
    for (CellList& region : getRegions(kCaveFloor)) {
        if (small(region)) {
            for (const auto& [x, y] : region)
                grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = kCaveWall;
            continue;
        }
        // Must come before the move below empties the region. Small regions filled in earlier do
        // not affect it, since no two floor regions share a side.
        const CellList edges = edgeTiles(region);
        rooms.push_back(std::make_unique<RoomCave>(std::move(region), edges));
    }
}

// Each unseen cell of the type starts a fill, and its whole region is then marked so that it is
// listed once. Through the stable sort, the scan order also decides which of several equally small
// caves becomes the main room.
std::vector<CellList> CaveGenerator::getRegions(int tileType) const
{
    std::vector<CellList> regions;
    std::vector<std::vector<bool>> seen(grid.size(), std::vector<bool>(static_cast<std::size_t>(cols()), false));
    for (int x = 0; x < rows(); ++x)
        for (int y = 0; y < cols(); ++y) {
            if (seen[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] ||
                grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] != tileType)
                continue;
            CellList region = regionTiles(x, y);
            for (const auto& [rx, ry] : region)
                seen[static_cast<std::size_t>(rx)][static_cast<std::size_t>(ry)] = true;
            regions.push_back(std::move(region));
        }
    return regions;
}

// Breadth-first fill over cells of the start's value that share a side; touching at a corner does
// not join regions. A start outside the grid gives an empty list.
CellList CaveGenerator::regionTiles(int startX, int startY) const
{
    CellList region;
    if (!isInside(startX, startY))
        return region;
    const int value = grid[static_cast<std::size_t>(startX)][static_cast<std::size_t>(startY)];
    std::vector<std::vector<bool>> queued(grid.size(), std::vector<bool>(static_cast<std::size_t>(cols()), false));
    std::deque<CaveCell> queue{{startX, startY}};
    queued[static_cast<std::size_t>(startX)][static_cast<std::size_t>(startY)] = true;
    static constexpr std::array<CaveCell, 4> kSteps{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};
    while (!queue.empty()) {
        const CaveCell cell = queue.front();
        queue.pop_front();
        region.push_back(cell);
        for (const auto& [dx, dy] : kSteps) {
            const int nx = cell.first + dx;
            const int ny = cell.second + dy;
            if (!isInside(nx, ny) || queued[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)] ||
                grid[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)] != value)
                continue;
            // Marked on entering the queue, or a cell with two filled neighbours could be listed
            // twice.
            queued[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)] = true;
            queue.emplace_back(nx, ny);
        }
    }
    return region;
}

// The break lists a cell once even with walls on several sides. Unlike in smooth, the end of the
// grid does not count as wall.
CellList CaveGenerator::edgeTiles(const CellList& region) const
{
    CellList edges;
    static constexpr std::array<CaveCell, 4> kSteps{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};
    for (const auto& [x, y] : region)
        for (const auto& [dx, dy] : kSteps)
            if (isInside(x + dx, y + dy) &&
                grid[static_cast<std::size_t>(x + dx)][static_cast<std::size_t>(y + dy)] == kCaveWall) {
                edges.emplace_back(x, y);
                break;
            }
    return edges;
}

void CaveGenerator::connectClosestRooms(bool forceAccessibilityFromMainRoom)
{
    bool force = forceAccessibilityFromMainRoom;
    // Each forced round joins one unreachable room to a reachable one, so the rounds run out.
    while (true) {
        const CaveRoomLists lists = caveRoomLists(rooms, force);
        int best = kCaveFarAway;
        bool found = false;
        Room* bestA = nullptr;
        Room* bestB = nullptr;
        CaveCell tileA;
        CaveCell tileB;
        for (Room* a : lists.from) {
            if (!force) {
                // Reset for each room, so the first pass finds a nearest partner per room, passing
                // over those already linked. A forced round does not reset it and so ends with one
                // closest pair overall.
                found = false;
                if (!a->connectedRooms.empty())
                    continue;
            }
            for (Room* b : lists.to) {
                if (b == a || a->isConnected(*b))
                    continue;
                for (const CaveCell& ta : a->edgeTiles)
                    for (const CaveCell& tb : b->edgeTiles) {
                        // The larger offset counts, so offsets of 3 and 5 give 5. `found` is
                        // tested first, which makes the starting value of `best` irrelevant.
                        const int distance = std::max(std::abs(tb.first - ta.first), std::abs(tb.second - ta.second));
                        if (!found || distance < best) {
                            best = distance;
                            found = true;
                            bestA = a;
                            bestB = b;
                            tileA = ta;
                            tileB = tb;
                        }
                    }
            }
            if (!force && found)
                createPassage(*bestA, *bestB, tileA, tileB);
        }
        if (!force) {
            force = true;
            continue;
        }
        if (!found)
            return;
        createPassage(*bestA, *bestB, tileA, tileB);
    }
}

// The double colon below is needed because the member connectRooms hides the free function.
void CaveGenerator::createPassage(Room& roomA, Room& roomB, std::pair<int, int> tileA, std::pair<int, int> tileB)
{
    ::connectRooms(roomA, roomB);
    // Capped: two rooms further apart than that stay joined on paper only, and the level's own area
    // joining has to finish the way.
    for (const Kelvane::GridPosition& step :
         Kelvane::linePositions({tileA.first, tileA.second, 0}, {tileB.first, tileB.second, 0}, kCavePassageLength)) {
        // Drawn anew for each step, so the width varies along the way. Discs may reach past the
        // grid; setFloor ignores those cells.
        const int radius = Kelvane::randomInt(engine, 0, kCavePassageMaxRadius);
        for (const Kelvane::GridPosition& cell : Kelvane::discPositions(step, radius))
            setFloor(cell.x, cell.y);
    }
}

CellGrid CaveGenerator::generateDungeon(const LocationAlgorithmParameters& parameters)
{
    grid.clear();
    rooms.clear();
    doors.clear();
    resize(parameters, kCaveWall);
    placeRooms(parameters);
    for (const auto& room : rooms) {
        const LocationRect& rect = static_cast<const RoomRectangle&>(*room).rect;
        for (int x = rect.x0; x <= rect.x1; ++x)
            for (int y = rect.y0; y <= rect.y1; ++y)
                setFloor(x, y);
    }
    if (!rooms.empty()) {
        std::stable_sort(rooms.begin(), rooms.end(), [](const auto& a, const auto& b) {
            const LocationRect& ra = static_cast<const RoomRectangle&>(*a).rect;
            const LocationRect& rb = static_cast<const RoomRectangle&>(*b).rect;
            return ra.width * ra.height < rb.width * rb.height;
        });
        rooms.front()->isMainRoom = true;
        connectRooms(false);
    }
    // Doors go back one by one into an emptied list, because isDoorCandidate also looks at those
    // already accepted: of two neighbours, the first one found stays.
    const CellList collected = std::move(doors);
    doors.clear();
    for (const CaveCell& door : collected)
        if (isDoorCandidate(door))
            doors.push_back(door);
    return grid;
}

// Each room starts at the centre and is moved until it touches no other. One that finds no place
// within its tries is dropped, so fewer than parameters.rooms may come out.
void CaveGenerator::placeRooms(const LocationAlgorithmParameters& parameters)
{
    const int cx = rows() / 2;
    const int cy = cols() / 2;
    std::vector<CaveCell> directions{{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    const auto place = [&](const LocationRect& rect) {
        // The first room is centred whatever its size; what lies past the grid is cut off.
        rooms.push_back(std::make_unique<RoomRectangle>(caveRect(std::max(rect.x0, 0), std::max(rect.y0, 0),
                                                                 std::min(rect.x1, rows() - 1),
                                                                 std::min(rect.y1, cols() - 1))));
    };
    for (int i = 0; i < parameters.rooms; ++i) {
        const int h = Kelvane::randomInt(engine, parameters.roomDimensionMin, parameters.roomDimensionMax);
        const int w = Kelvane::randomInt(engine, parameters.roomDimensionMin, parameters.roomDimensionMax);
        const int y0 = cy - h / 2;
        const int x0 = cx - w / 2;
        const LocationRect start = caveRect(x0, y0, x0 + w, y0 + h);
        const int step = std::max(w, h) + 1;
        if (rooms.empty()) {
            place(start);
            continue;
        }
        // With dimensions of zero or more the first try is blocked, since this rectangle and the
        // first room both cover the centre cell.
        LocationRect rect = start;
        for (int attempt = 0; attempt < kDungeonRoomTries; ++attempt) {
            const bool blocked = std::any_of(rooms.begin(), rooms.end(), [&](const auto& room) {
                return roomsTouch(rect, static_cast<const RoomRectangle&>(*room).rect);
            });
            if (!blocked) {
                place(rect);
                break;
            }
            // Half the step, rounded down: w 6 and h 4 give a step of 7 and moves of 3 cells. Only
            // the front direction is used, and the shuffled order carries over to the next room.
            const int dx = step / 2 * directions.front().first;
            const int dy = step / 2 * directions.front().second;
            const LocationRect moved = caveRect(rect.x0 + dx, rect.y0 + dy, rect.x1 + dx, rect.y1 + dy);
            // Strict on every side, so moved rooms leave the outer ring as wall. One that would
            // reach it returns to the centre, which uses up a try as well.
            if (moved.x0 > 0 && moved.y0 > 0 && moved.x1 < rows() - 1 && moved.y1 < cols() - 1) {
                rect = moved;
            } else {
                rect = start;
                Kelvane::shuffleList(engine, directions);
            }
        }
    }
}

// Takes the same two passes as connectClosestRooms, but gathers all cell pairs at the shortest
// distance and digs between one pair picked at random.
void CaveGenerator::connectRooms(bool forceAccessibilityFromMainRoom)
{
    bool force = forceAccessibilityFromMainRoom;
    while (true) {
        const CaveRoomLists lists = caveRoomLists(rooms, force);
        int best = kCaveFarAway;
        bool found = false;
        Room* bestA = nullptr;
        Room* bestB = nullptr;
        CellList tiesA;
        CellList tiesB;
        // Needs at least one tie, which `found` ensures. Both lists are filled together, so one
        // index picks a matching pair.
        const auto carveATie = [&] {
            const int i = Kelvane::randomInt(engine, 0, static_cast<int>(tiesA.size()) - 1);
            carveCorridor(*bestA, *bestB, tiesA[static_cast<std::size_t>(i)], tiesB[static_cast<std::size_t>(i)]);
        };
        for (Room* a : lists.from) {
            if (!force) {
                found = false;
                if (!a->connectedRooms.empty())
                    continue;
            }
            for (Room* b : lists.to) {
                if (b == a || a->isConnected(*b))
                    continue;
                for (const CaveCell& ta : a->edgeTiles)
                    for (const CaveCell& tb : b->edgeTiles) {
                        // Counts steps along the axes, as the corridors are dug: offsets of 3 and
                        // 5 give 8.
                        const int distance = std::abs(tb.first - ta.first) + std::abs(tb.second - ta.second);
                        if (found && distance > best)
                            continue;
                        if (!found || distance < best) {
                            best = distance;
                            tiesA.clear();
                            tiesB.clear();
                        } else if (a != bestA || b != bestB) {
                            // An equal distance between two other rooms is ignored, or the ties
                            // would mix in cells that do not belong to bestA and bestB.
                            continue;
                        }
                        tiesA.push_back(ta);
                        tiesB.push_back(tb);
                        bestA = a;
                        bestB = b;
                        found = true;
                    }
            }
            if (!force && found)
                carveATie();
        }
        if (!force) {
            force = true;
            continue;
        }
        if (!found)
            return;
        carveATie();
    }
}

// The join is recorded before the search, so a pair whose search falls short is not tried again
// and the rounds in connectRooms still run out.
void CaveGenerator::carveCorridor(Room& roomA, Room& roomB, std::pair<int, int> cellA, std::pair<int, int> cellB)
{
    ::connectRooms(roomA, roomB);
    // Every cell is open to the search: corridors cut through walls and other rooms alike.
    const Kelvane::BaseMap open(rows(), cols());
    Kelvane::PathGraph graph;
    graph.heuristic = manhattanDistance;
    graph.eightDirections = false;
    const Kelvane::GridPosition goal{cellB.first, cellB.second, 0};
    std::vector<Kelvane::GridPosition> path;
    Kelvane::findPath(graph, path, nullptr, open, {cellA.first, cellA.second, 0}, goal, kDungeonCorridorLimit, false);
    // A search cut short by its limit ends elsewhere; such a corridor opens nothing.
    if (path.empty() || !(path.front() == goal))
        return;
    for (const Kelvane::GridPosition& cell : path)
        setFloor(cell.x, cell.y);
    // The goal is at the front, so these are the second cell from either end. In a path of three
    // cells both are the same one, and isDoorCandidate later rejects the repeat.
    if (path.size() > 1) {
        doors.emplace_back(path[1].x, path[1].y);
        doors.emplace_back(path[path.size() - 2].x, path[path.size() - 2].y);
    }
}

// Accepts a cell with walls on two opposite sides and no accepted door on it or sharing a side
// with it; doors at its corners do not matter. The answer depends on what grid and doors hold at
// the time of the call.
bool CaveGenerator::isDoorCandidate(std::pair<int, int> position) const
{
    const auto [x, y] = position;
    // The outer ring has no cell beyond it to wall the door in.
    if (x <= 0 || y <= 0 || x >= rows() - 1 || y >= cols() - 1)
        return false;
    const auto wall = [&](int cx, int cy) {
        return grid[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)] == kCaveWall;
    };
    if (!(wall(x - 1, y) && wall(x + 1, y)) && !(wall(x, y - 1) && wall(x, y + 1)))
        return false;
    const auto taken = [&](int cx, int cy) {
        return std::find(doors.begin(), doors.end(), CaveCell{cx, cy}) != doors.end();
    };
    return !taken(x, y) && !taken(x - 1, y) && !taken(x + 1, y) && !taken(x, y - 1) && !taken(x, y + 1);
}
