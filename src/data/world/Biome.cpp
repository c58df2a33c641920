#include "data/world/Biome.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, std::string_view>, 16> biomeNames{{
    {1, "shallow_ocean"},
    {2, "ocean"},
    {3, "deep_ocean"},
    {4, "desert"},
    {6, "savanna"},
    {7, "tropical_rainforest"},
    {8, "grasslands"},
    {9, "forest"},
    {10, "swamp"},
    {12, "low_mountain"},
    {13, "mountain"},
    {14, "high_mountain"},
    {15, "peak"},
    {16, "boreal_forest"},
    {17, "tundra"},
    {18, "snow"},
}};

} // namespace

int biomeFromName(std::string_view name)
{
    for (const auto& [id, biomeName] : biomeNames) {
        if (biomeName == name)
            return id;
    }
    return 0;
}

std::string biomeTypeName(int biome)
{
    for (const auto& [id, biomeName] : biomeNames) {
        if (id == biome)
            return std::string(biomeName);
    }
    return "invalid";
}
