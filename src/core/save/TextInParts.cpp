#include "core/save/TextInParts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Kelvane/app/ThreadPool.h"

namespace {

// Shared with the pool tasks, which may start only after the caller has done their part itself and
// returned: they then find it claimed and touch nothing else.
struct Parts
{
    explicit Parts(std::size_t count) : claimed(count), texts(count), failures(count) {}

    std::vector<std::atomic<bool>> claimed;
    std::vector<std::string> texts;
    // An exception's message rather than the exception: one handed between threads is freed behind
    // the thread checker's back.
    std::vector<std::optional<std::string>> failures;
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t done = 0;
};

struct Run
{
    std::size_t begin;
    std::size_t end;
};

// False when another thread took the part first.
bool writePartOnce(Parts& parts, std::size_t index, Run run, std::size_t room, const PartWriter& writePart)
{
    if (parts.claimed[index].exchange(true, std::memory_order_acq_rel))
        return false;
    try {
        parts.texts[index].reserve(index == 0 ? room * parts.texts.size() : room);
        writePart(run.begin, run.end, parts.texts[index]);
    } catch (const std::exception& e) {
        parts.failures[index] = e.what();
    } catch (...) {
        parts.failures[index] = "unknown error";
    }
    {
        std::lock_guard lock(parts.mutex);
        ++parts.done;
    }
    parts.allDone.notify_all();
    return true;
}

} // namespace

std::string writeInParts(std::size_t itemCount, std::size_t partCount, std::size_t expectedSize,
                         Kelvane::ThreadPool& pool, const PartWriter& writePart)
{
    const std::size_t count = std::clamp<std::size_t>(partCount, 1, std::max<std::size_t>(itemCount, 1));
    std::vector<Run> runs;
    for (std::size_t i = 0; i < count; ++i)
        runs.push_back({itemCount * i / count, itemCount * (i + 1) / count});
    // A little over an even share, so that a part a bit longer than the others is not moved.
    const std::size_t room = expectedSize / count + expectedSize / count / 8;
    auto parts = std::make_shared<Parts>(count);
    for (std::size_t i = 1; i < count; ++i) {
        try {
            pool.push([parts, i, run = runs[i], room, &writePart] {
                writePartOnce(*parts, i, run, room, writePart);
            });
        } catch (const std::runtime_error&) {
            // A stopped pool: the caller writes the parts it could not hand out.
            break;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        writePartOnce(*parts, i, runs[i], room, writePart);
    {
        std::unique_lock lock(parts->mutex);
        parts->allDone.wait(lock, [&] { return parts->done == count; });
    }
    for (const std::optional<std::string>& failure : parts->failures)
        if (failure)
            throw std::runtime_error(*failure);
    // The first part has room for the whole: the others join it without a text of its length again.
    std::size_t total = 0;
    for (const std::string& text : parts->texts)
        total += text.size();
    std::string whole = std::move(parts->texts[0]);
    whole.reserve(total);
    // Freed here rather than with the last task that still holds the parts.
    for (std::size_t i = 1; i < count; ++i) {
        whole += parts->texts[i];
        std::string().swap(parts->texts[i]);
    }
    return whole;
}
