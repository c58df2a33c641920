#pragma once
// The world-map look of one biome ("world_tiles.json"): its base tiles, colour, river and overlay
// tiles and its place in the drawing order.

#include <string>
#include <vector>

#include "Kelvane/render/Color.h"

// Tiles for one set of edges, as for rivers and roads.
struct DirectionalTile
{
    // The edge letters ("e", "n", "s", "w") in ascending order.
    std::string directions;
    std::vector<int> images;
};

struct WorldTile
{
    std::vector<int> base;
    Kelvane::Color color{0, 0, 0, 255};
    std::vector<DirectionalTile> rivers;
    std::vector<int> overlays;
    // False as read; when set, a checked overlay draw finds no overlay.
    bool flag = false;
    int hierarchy = 0;
};
