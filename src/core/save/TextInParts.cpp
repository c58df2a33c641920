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

// Shared with the pool tasks, which may start only after the caller has done their run itself and
// returned: they then find it claimed and touch nothing else.
struct Claims
{
    explicit Claims(std::size_t count) : claimed(count) {}

    std::vector<std::atomic<bool>> claimed;
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t done = 0;
};

void runOnce(Claims& claims, std::size_t index, const std::function<void(std::size_t)>& run)
{
    if (claims.claimed[index].exchange(true, std::memory_order_acq_rel))
        return;
    run(index);
    {
        std::lock_guard lock(claims.mutex);
        ++claims.done;
    }
    claims.allDone.notify_all();
}

} // namespace

void runSharedWithPool(std::size_t count, Kelvane::ThreadPool& pool,
                       const std::function<void(std::size_t)>& run)
{
    if (count == 0)
        return;
    auto claims = std::make_shared<Claims>(count);
    for (std::size_t i = 1; i < count; ++i) {
        try {
            pool.push([claims, i, &run] { runOnce(*claims, i, run); });
        } catch (const std::runtime_error&) {
            // A stopped pool: the caller runs what it could not hand out.
            break;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        runOnce(*claims, i, run);
    std::unique_lock lock(claims->mutex);
    claims->allDone.wait(lock, [&] { return claims->done == count; });
}

std::string writeInParts(std::size_t itemCount, std::size_t partCount, std::size_t expectedSize,
                         Kelvane::ThreadPool& pool, const PartWriter& writePart)
{
    const std::size_t count = std::clamp<std::size_t>(partCount, 1, std::max<std::size_t>(itemCount, 1));
    // A little over an even share, so that a part a bit longer than the others is not moved; the first
    // has room for the whole, which the others join without a text of its length again.
    const std::size_t room = expectedSize / count + expectedSize / count / 8;
    std::vector<std::string> texts(count);
    // An exception's message rather than the exception: one handed between threads is freed behind
    // the thread checker's back.
    std::vector<std::optional<std::string>> failures(count);
    runSharedWithPool(count, pool, [&](std::size_t part) {
        try {
            texts[part].reserve(part == 0 ? room * count : room);
            writePart(itemCount * part / count, itemCount * (part + 1) / count, texts[part]);
        } catch (const std::exception& e) {
            failures[part] = e.what();
        } catch (...) {
            failures[part] = "unknown error";
        }
    });
    for (const std::optional<std::string>& failure : failures)
        if (failure)
            throw std::runtime_error(*failure);
    std::size_t total = 0;
    for (const std::string& text : texts)
        total += text.size();
    std::string whole = std::move(texts[0]);
    whole.reserve(total);
    for (std::size_t i = 1; i < count; ++i)
        whole += texts[i];
    return whole;
}
