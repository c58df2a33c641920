#pragma once
// How one kind of procedurally generated local map looks: the entity definitions of its ground, walls,
// river, road, bridge, hills, sea and shore, and what stands scattered on it. One record per file of a
// mod's "procedural_maps" folder.

#include <string>
#include <utility>
#include <vector>

struct MapEntityDensity
{
    std::string index;
    int density = 0;
};

struct ProceduralMapSettings
{
    // Unique within a biome.
    int id = 0;
    std::string name;
    int biome = 0;
    std::string background;
    std::string underground_background;
    std::string underground_wall;
    std::string river;
    std::string road;
    std::string bridge;
    std::string hill_wall;
    std::string hill_slope_up;
    std::string hill_slope_down;
    // Never read from or written to a file.
    std::string seaEntity = "core_2_Sea";
    std::string shoreEntity = "430";
    // (minimum, maximum), both included.
    std::pair<int, int> hill_size{0, 0};
    std::pair<int, int> hill_amount{0, 0};
    std::pair<int, int> slope_amount{0, 0};
    std::vector<MapEntityDensity> entities;
    // Where the record was read from or last written to (the mod, and the file name inside its
    // "procedural_maps" folder); empty for a record no file holds yet. Never written to a file.
    std::string sourceMod;
    std::string sourceFile;
};
