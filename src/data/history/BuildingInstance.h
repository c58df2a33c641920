#pragma once
// Where one building of the world stands and how its map was laid out, and the crafting orders placed
// with a workplace building.

#include <map>
#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/locations/BuildingMap.h"

struct BuildingInstance
{
    std::string definitionId;
    unsigned id = 0;
    std::string mapName;
    int region = -1;
    // Quarter turns, 0..3.
    int rotation = 0;
    bool mirrored = false;
    // The default: not placed yet.
    Kelvane::GridPosition position{-10000000, -10000000, -10000000};
    BuildingMapRect footprint;
    // Resource type -> the entity that pays that part of the map's cost.
    std::map<int, std::string> materials;

    bool operator==(const BuildingInstance&) const = default;
};

struct CraftingOrder
{
    int id = 0;
    // 1: a new item; 2: an upgrade of `result`.
    int kind = 0;
    std::string item;
    int quantity = 1;
    std::map<std::string, int> ingredients;
    unsigned customer = 0;
    unsigned crafter = 0;
    // Kind 1: the item made, 0 until made; kind 2: the item to upgrade.
    unsigned result = 0;
    bool started = false;
    bool done = false;
    // Only in the copies handed to the crafting screen.
    int listIndex = 0;

    bool operator==(const CraftingOrder&) const = default;
};
