/*
 * Takes a set of ranked mutexes in rising rank and releases them in falling rank. add() keeps the
 * array sorted, and a Released guard takes back what releasedFrom() let go, using the same rank.
 * Each entry's held flag keeps both walks from locking or unlocking twice.
 */
#include "data/history/WorldLocks.h"

#include <stdexcept>

WorldLockSet::WorldLockSet(std::initializer_list<Need> needs)
{
    for (const Need& need : needs)
        add(need.lock, need.mode);
    takeAll();
}

WorldLockSet::~WorldLockSet()
{
    releaseFrom(0);
}

void WorldLockSet::add(Kelvane::RankedSharedMutex& lock, LockMode mode)
{
    for (std::size_t i = 0; i < count_; ++i) {
        if (locks_[i].lock == &lock) {
            // A lock named twice keeps one entry in the stronger mode; Exclusive is never lowered
            // to Shared.
            if (mode == LockMode::Exclusive)
                locks_[i].mode = mode;
            return;
        }
    }
    if (count_ == locks_.size())
        throw std::logic_error("WorldLockSet: more locks than the world has");
    // Kept in rank order, so taking them front to back keeps the program's lock order.
    std::size_t at = count_;
    while (at > 0 && locks_[at - 1].lock->rank() > lock.rank()) {
        locks_[at] = locks_[at - 1];
        --at;
    }
    locks_[at] = Held{&lock, mode, false};
    ++count_;
}

void WorldLockSet::takeFrom(int rank)
{
    for (std::size_t i = 0; i < count_; ++i) {
        Held& entry = locks_[i];
        if (entry.held || entry.lock->rank() < rank)
            continue;
        if (entry.mode == LockMode::Exclusive)
            entry.lock->lock();
        else
            entry.lock->lock_shared();
        entry.held = true;
    }
}

void WorldLockSet::releaseFrom(int rank)
{
    // Lower ranks stay held: with 20, 30, 60 and 80 held, a rank of 60 releases 80, then 60.
    for (std::size_t i = count_; i > 0; --i) {
        Held& entry = locks_[i - 1];
        if (!entry.held || entry.lock->rank() < rank)
            continue;
        if (entry.mode == LockMode::Exclusive)
            entry.lock->unlock();
        else
            entry.lock->unlock_shared();
        entry.held = false;
    }
}

WorldLockSet::Released WorldLockSet::releasedFrom(const Kelvane::RankedSharedMutex& lock)
{
    releaseFrom(lock.rank());
    return Released(*this, lock.rank());
}
