#include "worldgen/HillsAndCaverns.h"

#include "worldgen/LocalMapGenerator.h"

// Hills and caverns are not shaped yet: the ground stays flat and no cavern is dug.
void generateHills(LocalMapGenerator&, Manager&, const ProceduralMapSettings&, ScenarioTable&, int,
                   const std::string&)
{
}

LocationRect generateDeepCavern(LocalMapGenerator&, Manager&, const ProceduralMapSettings&, const SpecialLocation&,
                                int, const std::string&)
{
    return {};
}
