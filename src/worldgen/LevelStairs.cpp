#include "worldgen/LevelStairs.h"

// No stairs yet: until caverns and buildings make levels of their own there is nothing to link.
void linkSettlementLevels(std::mt19937_64&, Manager&, const ProceduralMapSettings&, const RaceSettlement&, int,
                          const std::map<unsigned, BuildingInstance>&, const BuildingMapRect&,
                          const BuildingMapRect&)
{
}
