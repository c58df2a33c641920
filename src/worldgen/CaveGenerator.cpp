#include "worldgen/CaveGenerator.h"

#include <algorithm>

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
