#pragma once
// Walking off a region's edge: an ordinary walk goes straight on into the region beyond it, arriving on
// the side it came from; a walk the world map's travel button began leaves for the world map, where the
// player chooses a way. Main thread, game screen current.

class Manager;

// The player has just stepped onto the edge tile (edgeX, edgeY) of the current region. True when it
// now stands in the neighbouring region. A crossing that cannot be made (no region beyond a border of
// the world that does not wrap, a region that cannot be entered) leaves the player on the tile it stood
// on, says why in the log, and saves nothing of the attempt.
bool crossIntoNeighbour(Manager& manager, int edgeX, int edgeY);

// What a step onto the edge tile does: leaves for the world map when the player asked to
// (Player::leavingForWorldMap, cleared here), else crosses into the neighbour.
bool walkOffRegionEdge(Manager& manager, int edgeX, int edgeY);
