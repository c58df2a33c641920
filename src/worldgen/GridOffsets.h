#pragma once
// The neighbour orders of the world-map stages. Each stage walks its neighbours in its own fixed
// order, and the random draws and the sums of the stages follow those orders, so they are part of
// what a seed gives.

#include <array>

#include <glm/ext/vector_int2.hpp>

#include "Kelvane/map/TileDirections.h"

// Clockwise from north: plate seeds claim these, moisture gathers from them.
inline constexpr const std::array<glm::ivec2, 8>& clockwiseNeighbours = TileDirections::eight2D;

// Sides first, then corners: the order in which a water body or a land mass is filled.
inline constexpr std::array<glm::ivec2, 8> fillNeighbours{
    {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};

// West, south, north, east: plate growth, the coast pass and river flow.
inline constexpr const std::array<glm::ivec2, 4>& sideNeighbours = TileDirections::four2D;
