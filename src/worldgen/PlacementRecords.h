#pragma once
// What the steps of one local map share: the special locations it holds, their rectangles and sizes.

#include <map>
#include <random>
#include <string>
#include <utility>

#include "data/world/WorldRegion.h"

// Ascending by name; an all-zero rectangle marks a location not generated yet.
using ScenarioTable = std::map<std::string, LocationRect>;

inline bool isGenerated(const LocationRect& rect)
{
    return rect.width > 0;
}

// (width, height) for a location's size class, width drawn first.
std::pair<int, int> locationSizeForClass(std::mt19937_64& engine, int sizeClass);
