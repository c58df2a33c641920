#include "worldgen/CarvedPassages.h"

// Nothing is carved yet: no settlement building is placed to carve between.
void carvePassages(std::mt19937_64&, Manager&, const RaceSettlement&, std::map<unsigned, BuildingInstance>&,
                   const BuildingInstance&, const ProceduralMapSettings&, int, const LocationAlgorithm&)
{
}
