#pragma once
// Which way an entity facing `facing` turns to face a target: one step along the ring of the eight
// neighbour directions, the shorter way.

#include <glm/ext/vector_int3.hpp>

#include "Kelvane/util/GridPosition.h"

// +1 a step forward in the ring's order, -1 a step back, 0 facing it already or standing on the
// target's x and y. A target straight behind turns either way at random (global engine).
int facingTurnDirection(const glm::ivec3& facing, const Kelvane::GridPosition& from,
                        const Kelvane::GridPosition& to);
