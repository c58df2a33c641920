/*
 * Converts between biome ids, data names and display names by scanning one constant table from the
 * top. The three lookups share that table, so an added row is known to all of them at once, and
 * each has a fixed fallback.
 */
#include "data/world/Biome.h"

#include <array>

namespace {

struct BiomeNames
{
    int id;
    std::string_view dataName;
    std::string_view displayName;
};

// Keep the size equal to the number of rows: a spare row would be zero-filled, and
// biomeTypeName(0) would then give an empty text instead of "invalid".
constexpr std::array<BiomeNames, 16> biomeNames{{
    {1, "shallow_ocean", "Shallow Ocean"},
    {2, "ocean", "Ocean"},
    {3, "deep_ocean", "Deep Ocean"},
    {4, "desert", "Desert"},
    {6, "savanna", "Savanna"},
    {7, "tropical_rainforest", "Jungle"},
    {8, "grasslands", "Grasslands"},
    {9, "forest", "Forest"},
    {10, "swamp", "Swamp"},
    {12, "low_mountain", "Hills"},
    {13, "mountain", "Mountains"},
    {14, "high_mountain", "High Mountains"},
    {15, "peak", "Peak"},
    {16, "boreal_forest", "Boreal Forest"},
    {17, "tundra", "Tundra"},
    {18, "snow", "Snow"},
}};

} // namespace

int biomeFromName(std::string_view name)
{
    for (const BiomeNames& biome : biomeNames) {
        if (biome.dataName == name)
            return biome.id;
    }
    return 0;
}

std::string biomeTypeName(int biome)
{
    for (const BiomeNames& names : biomeNames) {
        if (names.id == biome)
            return std::string(names.dataName);
    }
    return "invalid";
}

std::string biomeDisplayName(int biome)
{
    for (const BiomeNames& names : biomeNames) {
        if (names.id == biome)
            return std::string(names.displayName);
    }
    return "None";
}
