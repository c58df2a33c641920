#pragma once
// Work shared between the pool and the thread that asks for it. The calling thread takes on every run
// no worker has begun, so it only ever waits for runs already under way: safe from a pool task,
// whatever else the pool holds, and a caller that would otherwise only wait does its share (a pool of
// one worker on two cores). A long text is built this way in ordered parts and joined in order: the
// same bytes as one pass, in about the time of the longest part.

#include <cstddef>
#include <functional>
#include <string>

namespace Kelvane {
class ThreadPool;
}

// Runs run(0) to run(count - 1) once each, on pool tasks and on the calling thread, and returns once
// all are through. `run` must not throw.
void runSharedWithPool(std::size_t count, Kelvane::ThreadPool& pool,
                       const std::function<void(std::size_t)>& run);

// Appends the text of the items [begin, end) to `text`. Runs on several threads at once.
using PartWriter = std::function<void(std::size_t begin, std::size_t end, std::string& text)>;

// The items 0 to itemCount - 1 in `partCount` runs of nearly equal length (one run for a count of 0
// or 1). `expectedSize` is what the whole text will likely take. A part that throws fails the whole:
// once every part is through, its message is thrown again as std::runtime_error.
std::string writeInParts(std::size_t itemCount, std::size_t partCount, std::size_t expectedSize,
                         Kelvane::ThreadPool& pool, const PartWriter& writePart);
