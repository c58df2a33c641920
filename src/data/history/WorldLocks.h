#pragma once
// The order in which the world's shared locks are taken: a thread takes a lock only while every lock it
// holds ranks below it. The world-task gate comes first, so a history task holds it under everything
// else; the history event log comes last, around one append or pass.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <shared_mutex>

#include "Kelvane/util/RankedSharedMutex.h"

enum class WorldLockRank : int {
    WorldTaskGate = 10,
    Company = 20,
    Faction = 30,
    Road = 40,
    Caravan = 50,
    // The game's entity registry (Manager::mutex).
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

enum class LockMode { Shared, Exclusive };

// The locks a step of the world needs, taken together in rank order whatever order they are named in,
// and released in reverse order on every way out, an exception included:
//
//     WorldLockSet locks{{companies.lock, LockMode::Shared}, {factions.lock, LockMode::Exclusive},
//                        {manager.mutex, LockMode::Exclusive}};
//
// The entity factory and EntityDatabase::applyDefinition lock the manager themselves. Around them a
// step lets go of the manager and of every lock of the set ranked above it, and takes them back in
// order when the returned guard goes:
//
//     { const auto around = locks.releasedFrom(manager.mutex); database.createEntity(...); }
class WorldLockSet
{
  public:
    struct Need
    {
        Kelvane::RankedSharedMutex& lock;
        LockMode mode;
    };

    class Released
    {
      public:
        ~Released() { set_.takeFrom(rank_); }
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

      private:
        friend class WorldLockSet;
        Released(WorldLockSet& set, int rank) : set_(set), rank_(rank) {}
        WorldLockSet& set_;
        int rank_;
    };

    // At most one need per lock.
    WorldLockSet(std::initializer_list<Need> needs);
    ~WorldLockSet();
    WorldLockSet(const WorldLockSet&) = delete;
    WorldLockSet& operator=(const WorldLockSet&) = delete;

    // Lets go of every held lock of the set ranked at or above `lock` until the result goes.
    [[nodiscard]] Released releasedFrom(const Kelvane::RankedSharedMutex& lock);

  protected:
    // For sets chosen at run time: add() in any order, then takeAll().
    WorldLockSet() = default;
    void add(Kelvane::RankedSharedMutex& lock, LockMode mode);
    void takeAll() { takeFrom(0); }

  private:
    struct Held
    {
        Kelvane::RankedSharedMutex* lock = nullptr;
        LockMode mode = LockMode::Shared;
        bool held = false;
    };

    void takeFrom(int rank);
    void releaseFrom(int rank);

    std::array<Held, 9> locks_{};
    std::size_t count_ = 0;
};
