#pragma once
// Rooms of the cave and dungeon grids, and of a level's walkable areas when they are joined: each room
// knows whom it was joined to and whether the main room can be reached from it. The room list owns
// the rooms; rooms only point at each other.

#include <memory>
#include <utility>
#include <vector>

using CellList = std::vector<std::pair<int, int>>;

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

using RoomList = std::vector<std::unique_ptr<Room>>;
