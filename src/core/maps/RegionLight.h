#pragma once
// What the light reset keeps of each region map's levels between turns, dropped with the levels.

class RegionMap;

// The slot's, or with -1 every slot's.
void forgetLevelLight(const RegionMap& map, int slot);
