#pragma once
// The player's moves that change maps without a step: asking to walk off the region, and being put on
// another level of it. Leaving and entering a region are Manager operations (Manager.h).

#include "Kelvane/util/GridPosition.h"

class Manager;
class RegionMap;

// The world tile beyond the current region's edge at (edgeX, edgeY): west or east of it on the left or
// right column, else north or south on the bottom or top row; -1 past a border of the world that does
// not wrap.
int worldTileBeyond(const RegionMap& map, int edgeX, int edgeY);

// Plans a walk to the nearest enterable tile of the region's edge and queues it as the player's move;
// tells the player when there is no way out. A walk `toWorldMap` ends on the world map rather than in
// the neighbouring region, but only while it is still the walk under way when the edge is reached.
void moveToNearestMapEdge(Manager& manager, bool toWorldMap = false);

// The player's walk under way is the one moveToNearestMapEdge sent to the world map: not given up,
// replaced by another order or cut short since.
bool walkingToWorldMap(Manager& manager);

// Puts the player at `to` (another level of the region, a fall, a teleport). False, with the player
// left on its tile, when `to` lies on no loaded level.
bool ChangeMap(Manager& manager, const Kelvane::GridPosition& to);
