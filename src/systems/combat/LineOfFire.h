#pragma once
// Whether anything stands between two tiles of one level: a solid layer or a creature on any tile of
// the straight line, the end tile itself not counted.

#include "Kelvane/util/GridPosition.h"

class Manager;
class RegionMap;

bool isLineClear(Manager& manager, const RegionMap& region, const Kelvane::GridPosition& from,
                 const Kelvane::GridPosition& to);
