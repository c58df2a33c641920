#pragma once
// Walking off a region's edge: an ordinary walk goes straight on into the region beyond it, arriving
// across the edge it walked over at the matching place along it (so a walk back returns there too); a
// walk the world map's travel button began leaves for the world map, where the player chooses a way.
// Main thread, game screen current.

#include <string>

class Manager;
class RegionMap;

// Why the world tile beyond an edge of the current region cannot be crossed into (no region past a
// border of the world that does not wrap, a biome with no map to make), found before anything is left
// behind; empty when the crossing can be tried.
std::string crossingRefusal(const RegionMap& map, int worldTile);

// The player has just stepped onto the edge tile (edgeX, edgeY) of the current region. True when it
// now stands in the neighbouring region. A crossing that cannot be made (no region beyond a border of
// the world that does not wrap, a region that cannot be entered) leaves the player on the tile it stood
// on, says why in the log, and saves nothing of the attempt.
bool crossIntoNeighbour(Manager& manager, int edgeX, int edgeY);

// What a step onto the edge tile does: leaves for the world map when the walk that got there is the
// one the travel button sent (walkingToWorldMap), else crosses into the neighbour. Either way the
// travel button's Player::leavingForWorldMap is cleared here.
bool walkOffRegionEdge(Manager& manager, int edgeX, int edgeY);
