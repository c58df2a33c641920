#pragma once
// The settlements a new world starts with: every culture with a level-0 settlement settles the regions
// that feed best, as many as the settlement amount, the world size and its race allow, never closer to
// another than a distance that grows with the map; each then founds its own state. Draws from the
// global engine in a fixed order. Takes the faction and building locks itself.

#include <cstdint>

#include "core/maps/WorldRegions.h"

// The least Manhattan distance, in regions, between two first settlements on a grid of that side.
int firstSettlementDistance(std::int32_t side);

void placeFirstSettlements(WorldRegions& world, int settlementAmount, int worldPower);
