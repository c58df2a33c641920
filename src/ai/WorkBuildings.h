#pragma once
// What the daily plans read of a creature's work building. The history tasks write the registry from
// worker threads, so every read holds its shared lock, and a lookup never adds a record.

#include <cstdint>
#include <optional>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "data/history/BuildingInstance.h"

// Where a building stands: all the plans read of its placement, without its names and materials.
struct BuildingPlace
{
    int region = -1;
    Kelvane::GridPosition position;
    BuildingMapRect footprint;
};
// Nothing for an id the registry does not hold.
std::optional<BuildingPlace> placeOfBuilding(std::uint32_t buildingId);

// A footprint's columns and rows, edges included, whichever order its corners come in.
struct TileBounds
{
    int left = 0;
    int right = 0;
    int bottom = 0;
    int top = 0;
};
TileBounds tileBounds(const BuildingMapRect& area);
// The building's rectangle at level z, row by row, edges included.
std::vector<Kelvane::GridPosition> buildingTiles(const BuildingMapRect& area, int z);

// How often the plans walked a whole component storage, for the turn benchmark.
struct PlanStorageScans
{
    std::uint64_t pickUp = 0;
    std::uint64_t drinkFromMap = 0;
    std::uint64_t fishing = 0;
    std::uint64_t building = 0;
};
PlanStorageScans& planStorageScans();
