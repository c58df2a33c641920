#pragma once
// A reader/writer lock with a place in the program's lock order. A thread may only take a lock ranked
// above every lock it already holds, so two threads can never wait on each other. Checked builds
// (no NDEBUG) abort on a lock taken out of order, naming both locks, and let the code that relies on
// a lock assert that the calling thread holds it.
//
// Use it through the standard guards: std::unique_lock for the exclusive side, std::shared_lock for
// the shared side.
//
// A waiting writer goes before readers that come after it: readers that take turns without a pause
// (a screen reading every frame, several history tasks) would otherwise keep a writer out for good.

#include <condition_variable>
#include <mutex>

namespace Kelvane {

class RankedSharedMutex
{
  public:
    RankedSharedMutex(int rank, const char* name) : rank_(rank), name_(name) {}
    RankedSharedMutex(const RankedSharedMutex&) = delete;
    RankedSharedMutex& operator=(const RankedSharedMutex&) = delete;

    void lock();
    // Never waits, so it keeps no place in the lock order.
    bool try_lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

    int rank() const { return rank_; }
    const char* name() const { return name_; }

    // Checked builds abort unless the calling thread holds this lock: exclusively, or on either side.
    void assertExclusive() const;
    void assertHeld() const;

    // Whether the calling thread holds it (always false where the checks are off).
    bool heldExclusive() const;
    bool held() const;

  private:
    void checkOrder() const;
    void noteTaken(bool exclusive);
    void noteReleased();

    std::mutex state_;
    std::condition_variable writerTurn_;
    std::condition_variable readerTurn_;
    int readers_ = 0;
    int waitingWriters_ = 0;
    bool writing_ = false;
    int rank_;
    const char* name_;
};

#ifdef NDEBUG
inline constexpr bool lockChecks = false;
#else
inline constexpr bool lockChecks = true;
#endif

} // namespace Kelvane
