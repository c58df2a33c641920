#pragma once
// The biome types of the world map and the names the data files use for them.

#include <string>
#include <string_view>

// "shallow_ocean" 1 ... "snow" 18; 0 for any other text. Ids 5 and 11 are not used.
int biomeFromName(std::string_view name);
// The data name of a biome type; "invalid" for any other id.
std::string biomeTypeName(int biome);
// The name the player sees ("Jungle", "Hills"); "None" for any other id.
std::string biomeDisplayName(int biome);
// Shallow ocean, ocean and deep ocean: where only ships go.
inline bool isSeaBiome(int biome)
{
    return biome >= 1 && biome <= 3;
}
