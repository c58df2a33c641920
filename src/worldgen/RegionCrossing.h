#pragma once
// Walking off a region's edge into the region beyond it. The world map, where a player would choose a
// way of its own after leaving, is not there to take the player's input: the walk goes straight on into
// the neighbouring region, arriving on the side it came from. Main thread, game screen current.

class Manager;

// The player has just stepped onto the edge tile (edgeX, edgeY) of the current region. True when it
// now stands in the neighbouring region. A crossing that cannot be made (no region beyond a border of
// the world that does not wrap, a region that cannot be entered) leaves the player on the tile it stood
// on, says why in the log, and saves nothing of the attempt.
bool crossIntoNeighbour(Manager& manager, int edgeX, int edgeY);
