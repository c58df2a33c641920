#pragma once
// A map laid out in levels by z, each level a grid of cells, column then row, each cell the definition
// names standing there, bottom first. Local map generation stacks such levels onto the ground.

#include <map>
#include <string>
#include <vector>

struct MapTemplate
{
    using Cell = std::vector<std::string>;
    using Grid = std::vector<std::vector<Cell>>;

    // Whether the nearest named cell under (x, y), looking down from z - 1 through levels that exist,
    // starts with a name made as a live entity rather than a plain tile. False when a level is missing
    // first. A cell outside a level's grid throws std::out_of_range.
    bool isFreeNameBelow(int z, int x, int y) const;

    std::map<int, Grid> levels;
};
