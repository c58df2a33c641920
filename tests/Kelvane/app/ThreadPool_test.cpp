/*
 * Checks the thread pool's worker count, queue order, results, argument copying and shutdown.
 * Tests that need a known queue first park the only worker on a Gate, push their tasks, then open
 * the gate and wait for the results. Waiting on the futures, or joining the stopping thread, is
 * what lets the test thread read what the tasks wrote. A Gate is declared before its pool, since a
 * worker may still be inside the gate's task.
 */
#include <atomic>
#include <future>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"

using Kelvane::ThreadPool;

namespace {

// Occupies one worker until the test opens it.
class Gate
{
  public:
    // Returns once a worker has taken the blocking task, so the queue holds only what is pushed next.
    void blockOneWorker(ThreadPool& pool)
    {
        // Works once per Gate: a promise gives out its future a single time, and a second
        // get_future on `started` would throw.
        pool.push([this] {
            started.set_value();
            released.wait();
        });
        started.get_future().wait();
    }
    void open() { opened.set_value(); }

  private:
    std::promise<void> started;
    std::promise<void> opened;
    // Made from `opened`, so it must stay declared after it.
    std::shared_future<void> released = opened.get_future().share();
};

} // namespace

TEST(ThreadPool, WorkerCountIsHardwareThreadsMinusOneAndAtLeastOne)
{
    struct Case
    {
        unsigned hardwareThreads;
        std::size_t workers;
    };
    // hardware_concurrency may return 0 when the count is unknown, and that still has to give one
    // worker.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{8, 7}})
        EXPECT_EQ(ThreadPool::defaultWorkerCount(c.hardwareThreads), c.workers) << c.hardwareThreads;

    EXPECT_EQ(ThreadPool(0).workerCount(), 1u);
    Kelvane::ThreadPool& global = Kelvane::globalThreadPool();
    EXPECT_EQ(&global, &Kelvane::globalThreadPool());
    EXPECT_EQ(global.workerCount(), ThreadPool::defaultWorkerCount(std::thread::hardware_concurrency()));
}

TEST(ThreadPool, RunsManyShortTasksPushedFromSeveralThreads)
{
    ThreadPool pool(3);
    constexpr int pushers = 4;
    constexpr int perPusher = 500;
    std::vector<std::vector<std::future<long>>> futures(pushers);
    std::vector<std::thread> threads;
    for (int p = 0; p < pushers; ++p) {
        threads.emplace_back([&pool, &futures, p] {
            // Each pusher appends only to its own inner list and the outer one keeps its size, so
            // the lists need no lock. The values 0 to 1999 are each squared once, 2,664,667,000 in
            // all.
            for (int i = 0; i < perPusher; ++i)
                futures[p].push_back(pool.push([](long v) { return v * v; }, p * perPusher + i));
        });
    }
    // Read without a lock while pushers and workers change it.
    for (int i = 0; i < 1000; ++i)
        ASSERT_LE(pool.queuedCount(), static_cast<std::size_t>(pushers * perPusher));
    for (std::thread& t : threads)
        t.join();

    long sum = 0;
    for (auto& list : futures)
        for (auto& f : list)
            sum += f.get();
    long expected = 0;
    for (long v = 0; v < pushers * perPusher; ++v)
        expected += v * v;
    EXPECT_EQ(sum, expected);
    EXPECT_EQ(pool.queuedCount(), 0u);
}

TEST(ThreadPool, RunsNoMoreTasksAtOnceThanItHasWorkers)
{
    ThreadPool pool(2);
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::vector<std::future<void>> futures;
    for (int i = 0; i < 10; ++i) {
        futures.push_back(pool.push([&] {
            const int now = ++running;
            int seen = mostAtOnce.load();
            // Raises the maximum to `now` unless another task has stored as much; a failed
            // exchange reloads `seen`, so the loop compares again with the newer value.
            while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::yield();
            --running;
        }));
    }
    for (auto& f : futures)
        f.get();
    // At most two, not exactly two: the scheduler may never let the tasks overlap.
    EXPECT_LE(mostAtOnce.load(), 2);
}

TEST(ThreadPool, OneWorkerRunsTasksInQueueOrder)
{
    Gate gate; // outlives the pool, whose first task waits on it
    ThreadPool pool(1);
    std::vector<int> order;
    gate.blockOneWorker(pool);
    std::vector<std::future<void>> futures;
    // `order` needs no lock, as one worker alone writes it and it is read after the last future is
    // ready.
    for (int i = 0; i < 10; ++i)
        futures.push_back(pool.push([&order, i] { order.push_back(i); }));
    EXPECT_EQ(pool.queuedCount(), 10u);
    gate.open();
    for (auto& f : futures)
        f.get();
    std::vector<int> expected(10);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

TEST(ThreadPool, ExceptionReachesTheFutureAndTheWorkerGoesOn)
{
    ThreadPool pool(1);
    std::future<int> failing = pool.push([]() -> int { throw std::runtime_error("history group failed"); });
    // Runs on the same single worker, so its result shows that the throw did not end the thread.
    std::future<int> next = pool.push([] { return 7; });
    try {
        failing.get();
        FAIL() << "the task's exception was lost";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "history group failed");
    }
    EXPECT_EQ(next.get(), 7);
}

TEST(ThreadPool, CopiesArgumentsAtPushAndCallsMembers)
{
    struct Saver
    {
        std::string save(const std::string& world, int slot) { return world + "#" + std::to_string(slot); }
    };
    Gate gate;
    ThreadPool pool(1);
    gate.blockOneWorker(pool);
    Saver saver;
    std::string world = "Arvel";
    std::future<std::string> member = pool.pushMember(&Saver::save, &saver, world, 3);
    std::future<std::size_t> length = pool.push([](const std::string& text) { return text.size(); }, world);
    // Both tasks are still waiting behind the gate; a pool that kept references would give 22 as
    // the length, not 5.
    world = "changed after the push";
    gate.open();
    EXPECT_EQ(member.get(), "Arvel#3");
    EXPECT_EQ(length.get(), 5u);
}

TEST(ThreadPool, ShutdownRunsEveryQueuedTaskThenRefusesNewOnes)
{
    Gate gate;
    ThreadPool pool(1);
    std::atomic<int> ran{0};
    int accepted = 0;
    gate.blockOneWorker(pool);
    for (; accepted < 5; ++accepted)
        pool.push([&ran] { ++ran; });

    // shutdown waits for the blocked worker, so it needs its own thread; called here it would not
    // return, as the gate opens further down.
    std::thread stopper([&pool] { pool.shutdown(); });
    // Keep queueing until the pool refuses: every task accepted before that must still run.
    while (true) {
        try {
            pool.push([&ran] { ++ran; });
            ++accepted;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Trying to push task on stopped ThreadPool");
            break;
        }
        std::this_thread::yield();
    }
    // The worker still sits in the gate's task, so none of the accepted tasks has left the queue.
    EXPECT_EQ(pool.queuedCount(), static_cast<std::size_t>(accepted));
    gate.open();
    stopper.join();
    EXPECT_EQ(ran.load(), accepted);
    EXPECT_EQ(pool.queuedCount(), 0u);

    struct Task
    {
        int run() { return 1; }
    } task;
    EXPECT_THROW(
        {
            try {
                pool.pushMember(&Task::run, &task);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Trying to push member func task on stopped ThreadPool");
                // Thrown on after the message is checked, so that EXPECT_THROW sees it too.
                throw;
            }
        },
        std::runtime_error);
    pool.shutdown(); // a second stop, then the destructor's, do nothing
}
