#pragma once
// Building areas a player marks out in a settlement of their own: a rectangle dragged over the level
// becomes a building of the world's registry, linked to the settlement or, for a building run by a
// company, to the settlement's company. A selected area dragged again keeps its id and what it holds.

#include <map>
#include <set>
#include <string>

#include "Kelvane/util/GridPosition.h"

class Manager;
struct BuildingDefinition;

// The tiles from `left`, `top` on, `width` by `height`.
struct AreaRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool contains(int x, int y) const { return x >= left && x < right() && y >= top && y < bottom(); }
    bool operator==(const AreaRect&) const = default;
};

// Both corners included, in whatever order they were dragged.
AreaRect rectBetween(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b);

// The cell of the animated border sheet that tile (x, y) of the rectangle shows: corners, edges and
// the inside, with the one-tile-wide and one-tile-high strips drawn as such.
int borderCell(int x, int y, const AreaRect& area);

// What lies in the area: layers by name, and entities by component type for the types asked.
struct AreaCounts
{
    std::map<std::string, int> layers;
    std::map<int, int> components;
};
AreaCounts countArea(Manager& manager, const AreaRect& area, int z, const std::set<int>& componentTypes);
// The component types the building's requirement groups count.
std::set<int> requiredComponentTypes(const BuildingDefinition& building);

// Another building of the region stands on a tile of the area (on the level). Takes the building lock.
bool areaOverlaps(int region, const AreaRect& area, int z, unsigned except);

// Inside the level, large enough, free of other buildings, and every requirement met.
bool isAreaValid(const BuildingDefinition& building, const AreaRect& area, bool insideLevel, const AreaCounts& counts,
                 bool overlaps);

struct AreaOrder
{
    // The building type of a new area; ignored for a resize.
    std::string definitionId;
    // The area being resized; 0 for a new one.
    unsigned existing = 0;
    AreaRect area;
    int z = 0;
    int region = -1;
    int settlementId = 0;
    // The name of a company made for the settlement: its text and the settlement's name follow.
    std::string companyPrefix;
};

// Makes or resizes the area under one hold of the company, faction and building locks; returns its id
// (0 when the type is not loaded or the area to resize is gone).
unsigned markBuildingArea(const AreaOrder& order);
