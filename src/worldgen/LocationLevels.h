#pragma once
// Special locations that reach over several levels, and the rectangle a location takes.

#include <random>
#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/world/WorldRegion.h"

class Manager;
struct ProceduralMapSettings;
struct RaceSettlement;
struct SpecialLocation;

// All zero when the starting level has no scenario.
LocationRect buildLocationLevels(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                                 RaceSettlement& race, const SpecialLocation& location, int regionIndex,
                                 const std::string& riverEdges, const std::string& seaEdges);
// The location's size class around the point, kept off the map's edges.
LocationRect locationRectAround(std::mt19937_64& engine, const SpecialLocation& location,
                                const Kelvane::GridPosition& centre);
// Only logs what is odd about the location's levels.
void checkLocationLevels(const SpecialLocation& location);
