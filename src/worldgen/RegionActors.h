#pragma once
// Only the people of the region being played act: each time a region is entered or its map is loaded,
// its people are given their place and their turn. Main thread; the caller holds no manager lock.

class Manager;
class RegionMap;

void placeRegionActors(Manager& manager, RegionMap& map);
