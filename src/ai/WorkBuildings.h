#pragma once
// What the daily plans read of a creature's work building. The history tasks write the registry from
// worker threads, so every read holds its shared lock, and a lookup never adds a record.

#include <cstdint>
#include <optional>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "data/history/BuildingInstance.h"

// A copy of the building's placement; nothing for an id the registry does not hold.
std::optional<BuildingInstance> placedBuilding(std::uint32_t buildingId);
// The building's rectangle at level z, row by row, edges included.
std::vector<Kelvane::GridPosition> buildingTiles(const BuildingInstance& placed, int z);

// How often the plans walked a whole component storage, for the turn benchmark.
struct PlanStorageScans
{
    std::uint64_t pickUp = 0;
    std::uint64_t drinkFromMap = 0;
    std::uint64_t fishing = 0;
    std::uint64_t building = 0;
};
PlanStorageScans& planStorageScans();
