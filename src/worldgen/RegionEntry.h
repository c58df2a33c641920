#pragma once
// Entering a region by walking over the edge of the one beside it, rather than from the world map.
// Main thread, game screen current.

#include <glm/vec2.hpp>

#include "Kelvane/util/GridPosition.h"

class Manager;

// Where a walk over an edge arrives: `tile`, just inside the side `edge` of the region entered (a unit
// step pointing at that side), at the place along it that matches the tile left.
struct EdgeArrival
{
    Kelvane::GridPosition tile;
    glm::ivec2 edge{0, 0};
};

// As Manager::enterRegion, but the player arrives at arrival.tile, settlement or not; where nobody can
// stand there, on the nearest tile it can stand on from which it can walk out over that same edge.
void enterRegionOverEdge(Manager& manager, int regionIndex, const EdgeArrival& arrival);
