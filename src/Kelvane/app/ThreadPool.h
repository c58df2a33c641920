#pragma once
// The program's only source of worker threads: saving, loading, history simulation and the version check.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kelvane {

class ThreadPool
{
  public:
    // A count of 0 starts one worker.
    explicit ThreadPool(std::size_t workerCount);
    virtual ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Hardware threads minus one, never fewer than one (0 means the count is unknown).
    static std::size_t defaultWorkerCount(unsigned int hardwareThreads);

    // Arguments are copied; the future carries the result or the exception the call raised.
    template <class F, class... Args> auto push(F&& callable, Args&&... args)
    {
        return enqueueCall("Trying to push task on stopped ThreadPool", std::forward<F>(callable),
                           std::forward<Args>(args)...);
    }

    template <class Member, class Object, class... Args>
    auto pushMember(Member member, Object* object, Args&&... args)
    {
        return enqueueCall("Trying to push member func task on stopped ThreadPool", member, object,
                           std::forward<Args>(args)...);
    }

    // Tasks waiting in the queue, running ones not counted. Safe to read from any thread without the lock.
    std::size_t queuedCount() const { return queued.load(std::memory_order_acquire); }

    std::size_t workerCount() const { return workers.size(); }

    // Refuses new tasks, lets the workers finish everything already queued and joins them. The program
    // calls it before main returns, so no task outlives the singletons it uses. Later calls do nothing.
    void shutdown();

  private:
    template <class F, class... Args>
    auto enqueueCall(const char* stoppedMessage, F&& callable, Args&&... args)
    {
        using Result = std::invoke_result_t<std::decay_t<F>&, std::decay_t<Args>&...>;
        auto task = std::make_shared<std::packaged_task<Result()>>(
            [callable = std::forward<F>(callable), ... args = std::forward<Args>(args)]() mutable -> Result {
                return std::invoke(callable, args...);
            });
        std::future<Result> future = task->get_future();
        enqueue([task] { (*task)(); }, stoppedMessage);
        return future;
    }

    void enqueue(std::function<void()> task, const char* stoppedMessage);
    void workerLoop();

    std::vector<std::thread> workers;
    std::deque<std::function<void()>> tasks;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<std::size_t> queued{0};
    std::once_flag joined;
};

// The one pool of the program, built on first use (the program builds it before main runs).
ThreadPool& globalThreadPool();

} // namespace Kelvane
