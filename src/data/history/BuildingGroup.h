#pragma once
// A group of building types, named by a definition's "group": how the building menu sorts and marks them.

#include <string>

#include "Kelvane/render/Color.h"

struct BuildingGroup
{
    std::string id;
    std::string name;
    int priority = 0;
    int icon = 0;
    Kelvane::Color color{255, 255, 255, 255};
};
