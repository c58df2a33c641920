#pragma once
// A day's heavy walks spread over the history pool's idle workers. The groups run one after another in
// one task (their outcome must not hang on the workers' timing), so on two workers the second one would
// sit idle through every day; a simulator hands it the read-only part of its walk instead, and keeps
// every write, draw and event in its serial part, in order, so the history stays the seed's own.
//
// A chunk runs while its caller holds the step's locks: it takes no lock itself (the caller waits for
// it, so a lock the caller holds would never come), writes only into slots of its own, creates and
// removes nothing, logs nothing and draws nothing. A draw throws once the chunk is through: a chunk's
// draws would come in the workers' order.

#include <cstddef>
#include <functional>

namespace Kelvane {
class ThreadPool;
}

namespace history {

// While it lives, forEachChunk on the constructing thread may use the pool's other workers.
class ParallelScope
{
  public:
    explicit ParallelScope(Kelvane::ThreadPool& pool);
    ~ParallelScope();
    ParallelScope(const ParallelScope&) = delete;
    ParallelScope& operator=(const ParallelScope&) = delete;

  private:
    Kelvane::ThreadPool* previous_;
};

// Calls work(begin, end) over consecutive chunks covering [0, count), each at most `grain` long (0 is
// taken as 1), on the calling thread and the scope's other workers; returns when every chunk is done,
// throwing a std::runtime_error with the message of the first chunk that failed. Outside a scope, on a pool of one worker, or inside a chunk,
// every chunk runs on the calling thread, in order.
void forEachChunk(std::size_t count, std::size_t grain,
                  const std::function<void(std::size_t begin, std::size_t end)>& work);

} // namespace history
