#include "worldgen/Dungeons.h"

// No dungeon is dug yet: an all-zero rectangle, which the generator reads as not made.
LocationRect buildDungeon(std::mt19937_64&, Manager&, const ProceduralMapSettings&, const SpecialLocation&, int,
                          const std::string&, int)
{
    return {};
}
