#include "Kelvane/app/ThreadPool.h"

#include <stdexcept>

namespace Kelvane {

ThreadPool::ThreadPool(std::size_t workerCount)
{
    if (workerCount == 0)
        workerCount = 1;
    workers.reserve(workerCount);
    for (std::size_t i = 0; i < workerCount; ++i)
        workers.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool()
{
    shutdown();
}

std::size_t ThreadPool::defaultWorkerCount(unsigned int hardwareThreads)
{
    return hardwareThreads > 1 ? hardwareThreads - 1 : 1;
}

void ThreadPool::enqueue(std::function<void()> task, const char* stoppedMessage)
{
    {
        // The stop test shares the lock with shutdown: a task accepted here is always run.
        std::lock_guard lock(mutex);
        if (stop)
            throw std::runtime_error(stoppedMessage);
        tasks.push_back(std::move(task));
        queued.store(tasks.size(), std::memory_order_release);
    }
    wake.notify_one();
}

void ThreadPool::workerLoop()
{
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return stop || !tasks.empty(); });
        if (tasks.empty())
            return; // stopped, and nothing left to run
        std::function<void()> task = std::move(tasks.front());
        tasks.pop_front();
        queued.store(tasks.size(), std::memory_order_release);
        lock.unlock();
        task(); // a packaged task: whatever the call raises ends up in its future
        task = nullptr;
        lock.lock();
    }
}

void ThreadPool::shutdown()
{
    std::call_once(joined, [this] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        const std::thread::id self = std::this_thread::get_id();
        for (std::thread& worker : workers) {
            // A worker that ends the process (std::exit from a task) reaches here on its own thread;
            // joining itself would throw and terminate instead of exiting.
            if (worker.get_id() == self)
                worker.detach();
            else
                worker.join();
        }
        workers.clear();
    });
}

ThreadPool& globalThreadPool()
{
    static ThreadPool pool(ThreadPool::defaultWorkerCount(std::thread::hardware_concurrency()));
    return pool;
}

} // namespace Kelvane
