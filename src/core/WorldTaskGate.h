#pragma once
// Keeps world-wide changes (a reset, a save) apart from the background tasks that change the world.
// A task holds the gate's shared side while it runs; a reset or a save takes the exclusive side, which
// waits for the running tasks and keeps new ones from starting meanwhile. The gate ranks below every
// registry lock, so a task takes it first.

#include "data/history/WorldLocks.h"

class WorldTaskGate
{
  public:
    static WorldTaskGate& instance();

    WorldTaskGate() = default;
    WorldTaskGate(const WorldTaskGate&) = delete;
    WorldTaskGate& operator=(const WorldTaskGate&) = delete;

    Kelvane::RankedSharedMutex lock = makeWorldLock(WorldLockRank::WorldTaskGate, "world-task gate");
};
