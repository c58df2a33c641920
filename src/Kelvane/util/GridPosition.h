#pragma once
// The tile coordinate used everywhere: x and y on the map, z the level. Kept light, it is included widely.

#include <string>
#include <string_view>

#include <glm/ext/vector_int3.hpp>

namespace Kelvane {

using GridPosition = glm::ivec3;

// Default of every position field that holds no tile.
inline constexpr GridPosition noPosition{-10000000, -10000000, -10000000};

// "x*y*z" in decimal, the form positions take inside save fields.
std::string positionToString(const GridPosition& position);

// Reads "x*y*z": pieces that are missing or not numbers leave their coordinate 0. Never throws.
GridPosition stringToPosition(std::string_view text);

} // namespace Kelvane
