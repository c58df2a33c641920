#pragma once
// The order in which the world's shared locks are taken: a thread takes a lock only while every lock it
// holds ranks below it. The world-task gate comes first, so a history task holds it under everything
// else; the history event log comes last, around one append or pass.

#include <mutex>
#include <shared_mutex>

#include "Kelvane/util/RankedSharedMutex.h"

enum class WorldLockRank : int {
    WorldTaskGate = 10,
    Company = 20,
    Faction = 30,
    Road = 40,
    Caravan = 50,
    Manager = 60,
    RegionList = 70,
    Building = 80,
    HistoryEventLog = 90,
};

inline Kelvane::RankedSharedMutex makeWorldLock(WorldLockRank rank, const char* name)
{
    return Kelvane::RankedSharedMutex(static_cast<int>(rank), name);
}

using WorldWriteLock = std::unique_lock<Kelvane::RankedSharedMutex>;
using WorldReadLock = std::shared_lock<Kelvane::RankedSharedMutex>;
