#pragma once
// Ken Perlin's improved gradient noise (2002) in three dimensions.

#include <array>

namespace Kelvane {

// The reference permutation of the algorithm, repeated twice, as improvedNoise expects it.
const std::array<int, 512>& improvedNoisePermutation();

// Noise at (x, y, z) scaled into [0, 1]; 0.5 at integer coordinates.
double improvedNoise(const std::array<int, 512>& permutation, double x, double y, double z);

} // namespace Kelvane
