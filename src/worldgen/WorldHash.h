#pragma once
// One 64-bit fingerprint of everything a run of the world-map generator leaves behind: every grid of
// every stage, the sea level and every field of every region. Two runs agree on it only when they
// agree bit for bit, which is what a seed promises.

#include <cstdint>

class WorldGenerator;

std::uint64_t worldHash(const WorldGenerator& generator);
