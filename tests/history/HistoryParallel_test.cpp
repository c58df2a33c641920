/*
 * Tests how history::forEachChunk cuts an index range into chunks and runs them, with and without
 * a ParallelScope that lends it a thread pool. The first tests call it directly and check
 * coverage, chunk lengths, errors and nested walks. The last one goes through
 * HistorySimulationRunner, with a simulator whose two chunks succeed only if they overlap in time.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/util/Random.h"
#include "history/HistoryParallel.h"
#include "history/HistorySimulationRunner.h"

namespace {

struct Cover
{
    std::size_t workers;
    std::size_t count;
    std::size_t grain;
};

// Each chunk writes only its own slots, as a simulator's walk does.
std::vector<int> visitsOf(std::size_t count, std::size_t grain, std::vector<std::size_t>& lengths)
{
    std::vector<int> visits(count, 0);
    // Rounds up, so a shorter last chunk is counted: 100 by 7 gives 106 / 7 = 15. A grain of 0 is
    // taken as 1, which also avoids dividing by zero.
    const std::size_t chunkCount = grain == 0 ? count : (count + grain - 1) / grain;
    lengths.assign(chunkCount, 0);
    history::forEachChunk(count, grain, [&](std::size_t begin, std::size_t end) {
        // Chunks begin at multiples of the grain, so the division gives the chunk's number: 98 / 7
        // = 14, with length 2.
        lengths[begin / std::max<std::size_t>(grain, 1)] = end - begin;
        for (std::size_t i = begin; i < end; ++i)
            ++visits[i];
    });
    return visits;
}

} // namespace

TEST(HistoryParallel, EveryIndexIsVisitedOnceInChunksOfTheGrainInsideAndOutsideAScope)
{
    // Among the edges are an empty range, a grain larger than the range, a single chunk of exactly
    // the range, and a grain of 0.
    const std::vector<Cover> cases{{1, 7, 3}, {2, 0, 4}, {2, 1, 64}, {2, 100, 7}, {4, 1000, 1}, {4, 64, 64}, {4, 5, 0}};
    for (const Cover& each : cases) {
        SCOPED_TRACE(std::to_string(each.workers) + " workers, " + std::to_string(each.count) + " by " +
                     std::to_string(each.grain));
        Kelvane::ThreadPool pool(each.workers);
        for (const bool scoped : {false, true}) {
            std::vector<std::size_t> lengths;
            std::vector<int> visits;
            if (scoped) {
                const history::ParallelScope scope(pool);
                visits = visitsOf(each.count, each.grain, lengths);
            } else {
                visits = visitsOf(each.count, each.grain, lengths);
            }
            EXPECT_EQ(visits, std::vector<int>(each.count, 1));
            const std::size_t grain = std::max<std::size_t>(each.grain, 1);
            for (std::size_t chunk = 0; chunk < lengths.size(); ++chunk)
                EXPECT_EQ(lengths[chunk], std::min(grain, each.count - chunk * grain)) << "chunk " << chunk;
        }
    }
}

TEST(HistoryParallel, AChunkThatDrawsOrFailsThrowsTheFirstFailingChunksMessageAndLeavesTheCallersEngine)
{
    Kelvane::ThreadPool pool(4);
    const history::ParallelScope scope(pool);
    std::mt19937_64 engine(77);
    // Engines compare by their whole state, so even one number drawn from the caller's engine
    // would show.
    const std::mt19937_64 before = engine;
    const Kelvane::ScopedRandomEngine groupEngine(engine);
    try {
        history::forEachChunk(40, 1, [](std::size_t begin, std::size_t) {
            if (begin == 9)
                (void)Kelvane::randomDouble();
        });
        ADD_FAILURE() << "a draw inside a chunk went through";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("random"), std::string::npos) << error.what();
    }
    EXPECT_EQ(engine, before);

    // The thread that met the draw is clean again for the next walk.
    for (const std::size_t grain : {1, 40}) {
        SCOPED_TRACE(grain);
        // With a single worker, the harmless walk cannot land on a fresh one after the failure.
        // Grain 1 makes four failing chunks, grain 40 just one.
        Kelvane::ThreadPool one(1);
        const history::ParallelScope alone(one);
        EXPECT_THROW(history::forEachChunk(4, grain, [](std::size_t, std::size_t) { (void)Kelvane::randomDouble(); }),
                     std::runtime_error);
        EXPECT_NO_THROW(history::forEachChunk(4, grain, [](std::size_t, std::size_t) {}));
    }

    // Repeated because the threads finish in varying order: whichever chunk throws first in time,
    // the error of the lowest one, at 12, must come out.
    for (int round = 0; round < 20; ++round) {
        try {
            history::forEachChunk(40, 2, [](std::size_t begin, std::size_t) {
                if (begin == 30 || begin == 12 || begin == 38)
                    throw std::runtime_error("chunk at " + std::to_string(begin));
            });
            ADD_FAILURE() << "failing chunks went through";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "chunk at 12");
        }
    }
}

TEST(HistoryParallel, AChunkWalkInsideAChunkRunsOnItsThreadAndEnds)
{
    // Eight outer chunks share two workers, so inner walks that waited for a free worker could
    // hang here. Each outer chunk owns eight slots of its own.
    Kelvane::ThreadPool pool(2);
    const history::ParallelScope scope(pool);
    std::vector<int> visits(64, 0);
    history::forEachChunk(8, 1, [&](std::size_t outer, std::size_t) {
        history::forEachChunk(8, 3, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                ++visits[outer * 8 + i];
        });
    });
    EXPECT_EQ(visits, std::vector<int>(64, 1));
}

namespace {

// Two chunks that each wait for the other to start: they finish only side by side.
class SideBySideSimulator : public SimulatorInterface
{
  public:
    explicit SideBySideSimulator(std::atomic<int>& metBoth) : metBoth(metBoth) {}
    void run(int) override
    {
        std::mutex mutex;
        std::condition_variable arrived;
        int started = 0;
        int met = 0;
        history::forEachChunk(2, 1, [&](std::size_t, std::size_t) {
            std::unique_lock lock(mutex);
            ++started;
            arrived.notify_all();
            // Waiting releases the mutex and lets the other chunk in. Run one after the other, the
            // first would time out after ten seconds and the second find both started, so met
            // would be 1.
            if (arrived.wait_for(lock, std::chrono::seconds(10), [&] { return started == 2; }))
                ++met;
        });
        metBoth = met;
    }

  private:
    std::atomic<int>& metBoth;
};

} // namespace

TEST(HistoryParallel, AGroupOfTheRunnerHandsItsChunksToThePoolsOtherWorker)
{
    Kelvane::ThreadPool pool(2);
    // Starts at -1, a value no run can store, so a simulator that never ran is told apart from one
    // whose chunks missed each other.
    std::atomic<int> metBoth{-1};
    HistorySimulationRunner::Groups groups;
    groups.economy.push_back(std::make_unique<SideBySideSimulator>(metBoth));
    HistorySimulationRunner runner(10.0f, std::move(groups), pool);
    WorldClock clock;
    clock.year = 1;
    clock.day = 2;
    // The last simulated day lies one before the target, which leaves the runner a day to simulate
    // in the single update below.
    clock.lastSimulatedYear = 1;
    clock.lastSimulatedDay = 1;
    runner.targetYear = 1;
    runner.targetDay = 2;
    runner.stopped = false;
    runner.update(10.0f, clock, true);
    EXPECT_EQ(metBoth.load(), 2);
}
