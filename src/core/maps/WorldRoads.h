#pragma once
// The running world as the road registry searches and paints it.

#include "core/maps/WorldRegions.h"
#include "data/history/RoadRegistry.h"
#include "data/world/RegionListLock.h"

// Settlement levels come from the faction registry: the caller holds its lock, and not `regionLock`.
RoadWorld roadWorldOf(WorldRegions& world, Kelvane::RankedSharedMutex* regionLock = &regionListLock());
