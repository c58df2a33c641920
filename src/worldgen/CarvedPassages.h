#pragma once
// Passages carved between a settlement's buildings where it lies in rock or on an area map.

#include <map>
#include <random>

#include "data/history/BuildingInstance.h"

class Manager;
struct LocationAlgorithm;
struct ProceduralMapSettings;
struct RaceSettlement;

void carvePassages(std::mt19937_64& engine, Manager& manager, const RaceSettlement& race,
                   std::map<unsigned, BuildingInstance>& instances, const BuildingInstance& centre,
                   const ProceduralMapSettings& settings, int regionIndex, const LocationAlgorithm& algorithm);
