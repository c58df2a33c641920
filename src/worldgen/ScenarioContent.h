#pragma once
// What a special location's scenario puts into its area: building maps, creatures and rewards.

#include <random>
#include <string>

#include "data/world/WorldRegion.h"

class Manager;
struct ProceduralMapSettings;
struct LocationScenario;
struct SpecialLocation;

// The area, grown by the buildings placed in it.
LocationRect placeSimpleLocation(std::mt19937_64& engine, Manager& manager, const LocationRect& area,
                                 const SpecialLocation& location, const ProceduralMapSettings& settings,
                                 int regionIndex, const std::string& seaEdges, int level);
// Picks the location's scenario meant for the level and places it inside the area.
void placeLocationContent(std::mt19937_64& engine, const LocationRect& area, const SpecialLocation& location,
                          Manager& manager, const ProceduralMapSettings& settings, int level, int regionIndex,
                          const std::string& seaEdges);
// One scenario's buildings, spawns and rewards inside the area.
void placeScenarioContent(std::mt19937_64& engine, const LocationRect& area, const SpecialLocation& location,
                          const LocationScenario& scenario, Manager& manager, const ProceduralMapSettings& settings,
                          int level, int regionIndex, const std::string& seaEdges);
