#pragma once
// Rooms of the cave and dungeon grids, and of a level's walkable areas when they are joined: each room
// knows whom it was joined to and whether the main room can be reached from it. The room list owns
// the rooms; rooms only point at each other.
//
// The grid itself is a rectangle of wall (1) and floor (0) cells addressed [x][y]; caverns and dungeons
// are shaped on it before they are carved into a level.

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "data/world/WorldRegion.h"

struct LocationAlgorithmParameters;

using CellList = std::vector<std::pair<int, int>>;
using CellGrid = std::vector<std::vector<int>>;

class Room
{
  public:
    virtual ~Room() = default;

    void connect(Room& other);
    // That very room, not an equal one.
    bool isConnected(const Room& other) const;
    // Spreads to every room joined to this one, and on through theirs.
    void setAccessibleFromMainRoom();
    bool isAccessibleFromMainRoom() const { return accessibleFromMainRoom; }

    CellList edgeTiles;
    // In joining order; a room joined twice is listed twice.
    std::vector<Room*> connectedRooms;
    bool isMainRoom = false;
    bool accessibleFromMainRoom = false;
};

class RoomCave : public Room
{
  public:
    RoomCave(CellList regionTiles, const CellList& regionEdgeTiles) : tiles(std::move(regionTiles))
    {
        edgeTiles = regionEdgeTiles;
    }

    // In the order the fill reached them.
    CellList tiles;
};

// Both edges of each axis belong to the room.
class RoomRectangle : public Room
{
  public:
    explicit RoomRectangle(const LocationRect& rectangle);

    LocationRect rect;
};

using RoomList = std::vector<std::unique_ptr<Room>>;

// Joins two rooms both ways.
void connectRooms(Room& a, Room& b);

class CaveGenerator
{
  public:
    explicit CaveGenerator(std::mt19937_64& randomEngine) : engine(randomEngine) {}

    // Cellular cavern: fill, smooth, drop small regions, join what is left.
    void generateCave(const LocationAlgorithmParameters& parameters);
    void randomFill(const LocationAlgorithmParameters& parameters);
    void smooth();
    void processRegions(const LocationAlgorithmParameters& parameters);
    // Regions of cells holding `tileType`, found x then y ascending.
    std::vector<CellList> getRegions(int tileType) const;
    CellList regionTiles(int startX, int startY) const;
    CellList edgeTiles(const CellList& region) const;
    void connectClosestRooms(bool forceAccessibilityFromMainRoom);
    void createPassage(Room& roomA, Room& roomB, std::pair<int, int> tileA, std::pair<int, int> tileB);

    // Rectangular rooms joined by corridors; a copy of the finished grid.
    CellGrid generateDungeon(const LocationAlgorithmParameters& parameters);
    void placeRooms(const LocationAlgorithmParameters& parameters);
    void connectRooms(bool forceAccessibilityFromMainRoom);
    void carveCorridor(Room& roomA, Room& roomB, std::pair<int, int> cellA, std::pair<int, int> cellB);
    bool isDoorCandidate(std::pair<int, int> position) const;

    int rows() const { return static_cast<int>(grid.size()); }
    int cols() const { return grid.empty() ? 0 : static_cast<int>(grid.front().size()); }
    bool isInside(int x, int y) const { return x >= 0 && y >= 0 && x < rows() && y < cols(); }

    CellGrid grid;
    RoomList rooms;
    CellList doors;

  private:
    void resize(const LocationAlgorithmParameters& parameters, int fill);
    void setFloor(int x, int y)
    {
        if (isInside(x, y))
            grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = 0;
    }

    std::mt19937_64& engine;
};
