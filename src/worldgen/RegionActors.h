#pragma once
// Only the people of the region being played act: each time a region is entered or its map is loaded,
// its grown-ups and every party member get an Actor starting at the clock's minute, children and people
// elsewhere lose theirs, and people without a place yet are put on a free tile of the map. Main thread;
// the caller holds no manager lock.

#include "Kelvane/map/GridShapes.h"

class Manager;
class RegionMap;
struct Position2D;

void placeRegionActors(Manager& manager, RegionMap& map);

// Each hands its candidates to placeAtFirstFreeTile: the member's own building, or the surroundings of
// its settlement's central building; the middle third of the map at level 0.
void placeMemberAtHome(Manager& manager, RegionMap& map, int entity, Position2D& position);
void placeInMiddleThird(Manager& manager, RegionMap& map, int entity, Position2D& position);
// The first candidate, in this module's shuffled order, whose tile holds the ground alone; the entity
// keeps no position when none does.
void placeAtFirstFreeTile(Manager& manager, RegionMap& map, int entity, Position2D& position,
                          Kelvane::PositionList candidates);
