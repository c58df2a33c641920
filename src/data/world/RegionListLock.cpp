/*
 * Creates the region list's single lock on first use, ranked RegionList.
 */
#include "data/world/RegionListLock.h"

#include "data/history/WorldLocks.h"

Kelvane::RankedSharedMutex& regionListLock()
{
    static Kelvane::RankedSharedMutex lock = makeWorldLock(WorldLockRank::RegionList, "RegionList");
    return lock;
}
