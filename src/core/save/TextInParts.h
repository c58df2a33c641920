#pragma once
// A long text built in ordered parts on the pool and joined in order: the same bytes as one pass, in
// about the time of the longest part. The calling thread writes the first part and then every part no
// worker has begun, so it only ever waits for parts already under way: safe from a pool task, whatever
// else the pool holds.

#include <cstddef>
#include <functional>
#include <string>

namespace Kelvane {
class ThreadPool;
}

// Appends the text of the items [begin, end) to `text`. Runs on several threads at once.
using PartWriter = std::function<void(std::size_t begin, std::size_t end, std::string& text)>;

// The items 0 to itemCount - 1 in `partCount` runs of nearly equal length (one run for a count of 0
// or 1). `expectedSize` is what the whole text will likely take. A part that throws fails the whole:
// once every part begun is through, its message is thrown again as std::runtime_error.
std::string writeInParts(std::size_t itemCount, std::size_t partCount, std::size_t expectedSize,
                         Kelvane::ThreadPool& pool, const PartWriter& writePart);
