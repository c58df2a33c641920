#include "history/HistoryParallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/util/Random.h"

namespace history {

namespace {

thread_local Kelvane::ThreadPool* scopePool = nullptr;
thread_local bool insideChunk = false;

// Shared with the workers' tasks, which may start after the walk is over: they find no chunk left and
// never touch `work`.
struct Walk
{
    const std::function<void(std::size_t, std::size_t)>* work = nullptr;
    std::size_t count = 0;
    std::size_t grain = 1;
    std::size_t chunks = 0;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t done = 0;
    // The first failing chunk's message: the same failure whichever worker met it first. Only text
    // crosses between threads (an exception object's count is freed where the thread checker cannot see).
    std::size_t failedChunk = 0;
    std::string failure;
};

// A chunk's draws land in an engine nobody reads; any draw at all shows as a changed state. The
// thread's sentinel is made once and put back only after a draw: seeding one per chunk cost more than
// many chunks' work.
void runChunk(Walk& walk, std::size_t chunk)
{
    const std::size_t begin = chunk * walk.grain;
    const std::size_t end = std::min(walk.count, begin + walk.grain);
    static const std::mt19937_64 untouched;
    thread_local std::mt19937_64 sentinel;
    Kelvane::ScopedRandomEngine noDraws(sentinel);
    insideChunk = true;
    (*walk.work)(begin, end);
    if (sentinel != untouched) {
        sentinel = untouched;
        throw std::logic_error("a history walk drew a random number inside a parallel chunk");
    }
}

void takeChunks(Walk& walk)
{
    for (std::size_t chunk = walk.next.fetch_add(1); chunk < walk.chunks; chunk = walk.next.fetch_add(1)) {
        std::string failure;
        bool failed = false;
        try {
            runChunk(walk, chunk);
        } catch (const std::exception& error) {
            failed = true;
            failure = error.what();
        } catch (...) {
            failed = true;
            failure = "unknown error";
        }
        insideChunk = false;
        std::lock_guard lock(walk.mutex);
        if (failed && (walk.failure.empty() || chunk < walk.failedChunk)) {
            walk.failedChunk = chunk;
            walk.failure = failure.empty() ? "unknown error" : failure;
        }
        if (++walk.done == walk.chunks)
            walk.allDone.notify_all();
    }
}

} // namespace

ParallelScope::ParallelScope(Kelvane::ThreadPool& pool) : previous_(scopePool)
{
    scopePool = &pool;
}

ParallelScope::~ParallelScope()
{
    scopePool = previous_;
}

void forEachChunk(std::size_t count, std::size_t grain,
                  const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    if (count == 0)
        return;
    grain = std::max<std::size_t>(grain, 1);
    auto walk = std::make_shared<Walk>();
    walk->work = &work;
    walk->count = count;
    walk->grain = grain;
    walk->chunks = (count + grain - 1) / grain;
    Kelvane::ThreadPool* pool = insideChunk ? nullptr : scopePool;
    if (pool != nullptr && pool->workerCount() > 1 && walk->chunks > 1) {
        // The calling thread is one of the pool's workers.
        const std::size_t helpers = std::min(pool->workerCount() - 1, walk->chunks - 1);
        for (std::size_t i = 0; i < helpers; ++i)
            pool->push([walk] { takeChunks(*walk); });
    }
    takeChunks(*walk);
    std::unique_lock lock(walk->mutex);
    walk->allDone.wait(lock, [&] { return walk->done == walk->chunks; });
    if (!walk->failure.empty())
        throw std::runtime_error(walk->failure);
}

} // namespace history
