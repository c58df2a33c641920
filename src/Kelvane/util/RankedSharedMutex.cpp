#include "Kelvane/util/RankedSharedMutex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Kelvane {

namespace {

struct HeldLock
{
    const RankedSharedMutex* lock;
    bool exclusive;
};

// The locks this thread holds, in the order taken.
thread_local std::vector<HeldLock> locksHeldByThread;

[[noreturn]] void lockFault(const char* what, const RankedSharedMutex& lock, const RankedSharedMutex* other)
{
    if (other)
        std::fprintf(stderr, "Lock order broken: %s '%s' (rank %d) while holding '%s' (rank %d)\n", what,
                     lock.name(), lock.rank(), other->name(), other->rank());
    else
        std::fprintf(stderr, "Lock not held: %s '%s' (rank %d)\n", what, lock.name(), lock.rank());
    std::fflush(stderr);
    std::abort();
}

const HeldLock* findHeld(const RankedSharedMutex* lock)
{
    for (const HeldLock& held : locksHeldByThread) {
        if (held.lock == lock)
            return &held;
    }
    return nullptr;
}

} // namespace

void RankedSharedMutex::checkOrder() const
{
    if (!lockChecks)
        return;
    const HeldLock* highest = nullptr;
    for (const HeldLock& held : locksHeldByThread) {
        if (!highest || held.lock->rank() > highest->lock->rank())
            highest = &held;
    }
    if (highest && highest->lock->rank() >= rank_)
        lockFault("taking", *this, highest->lock);
}

void RankedSharedMutex::noteTaken(bool exclusive)
{
    if (lockChecks)
        locksHeldByThread.push_back({this, exclusive});
}

void RankedSharedMutex::noteReleased()
{
    if (!lockChecks)
        return;
    // Guards may be released out of order (a lock dropped around a call and taken again).
    const auto it = std::find_if(locksHeldByThread.rbegin(), locksHeldByThread.rend(),
                                 [this](const HeldLock& held) { return held.lock == this; });
    if (it == locksHeldByThread.rend())
        lockFault("releasing", *this, nullptr);
    locksHeldByThread.erase(std::next(it).base());
}

void RankedSharedMutex::lock()
{
    checkOrder();
    {
        std::unique_lock guard(state_);
        ++waitingWriters_;
        writerTurn_.wait(guard, [this] { return !writing_ && readers_ == 0; });
        --waitingWriters_;
        writing_ = true;
    }
    noteTaken(true);
}

bool RankedSharedMutex::try_lock()
{
    {
        std::lock_guard guard(state_);
        if (writing_ || readers_ != 0)
            return false;
        writing_ = true;
    }
    noteTaken(true);
    return true;
}

void RankedSharedMutex::unlock()
{
    noteReleased();
    {
        std::lock_guard guard(state_);
        writing_ = false;
    }
    writerTurn_.notify_one();
    readerTurn_.notify_all();
}

void RankedSharedMutex::lock_shared()
{
    checkOrder();
    {
        std::unique_lock guard(state_);
        readerTurn_.wait(guard, [this] { return !writing_ && waitingWriters_ == 0; });
        ++readers_;
    }
    noteTaken(false);
}

void RankedSharedMutex::unlock_shared()
{
    noteReleased();
    bool last = false;
    {
        std::lock_guard guard(state_);
        last = --readers_ == 0;
    }
    if (last)
        writerTurn_.notify_one();
}

bool RankedSharedMutex::heldExclusive() const
{
    const HeldLock* held = findHeld(this);
    return held && held->exclusive;
}

bool RankedSharedMutex::held() const
{
    return findHeld(this) != nullptr;
}

void RankedSharedMutex::assertExclusive() const
{
    if (lockChecks && !heldExclusive())
        lockFault("changing under", *this, nullptr);
}

void RankedSharedMutex::assertHeld() const
{
    if (lockChecks && !held())
        lockFault("reading under", *this, nullptr);
}

} // namespace Kelvane
