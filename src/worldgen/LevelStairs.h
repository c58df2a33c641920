#pragma once
// Stairs between the levels of a region's map, so that every level made can be reached.

#include <map>
#include <random>

#include "data/history/BuildingInstance.h"

class Manager;
struct ProceduralMapSettings;
struct RaceSettlement;

void linkSettlementLevels(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                          const RaceSettlement& race, int regionIndex,
                          const std::map<unsigned, BuildingInstance>& instances, const BuildingMapRect& areaRect,
                          const BuildingMapRect& centreRect);
