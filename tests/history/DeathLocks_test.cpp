// Every booked death takes the same locks in the same order, on the tasks and on the main thread.

#include <atomic>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "data/history/DeathLocks.h"
#include "history/HistoryTestSupport.h"
#include "history/simulators/NaturalDeathSimulator.h"

namespace {

TEST(DeathLocksDeathTest, AManagerHeldBeforeTheRegistriesStopsACheckedBuildNamingBoth)
{
    if (!Kelvane::lockChecks)
        GTEST_SKIP() << "lock checks are off in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Manager manager;
            WorldWriteLock first(manager.mutex);
            DeathLocks locks(manager);
        },
        "taking 'CompanyRegistry' \\(rank 20\\) while holding 'Manager' \\(rank 60\\)");
}

class DyingCaravanLeaders : public historytest::HistoryWorld
{
};

// Deaths of caravan leaders on four workers, with the caravans' own writers and the main thread's
// deaths beside them: every run finishes.
TEST_F(DyingCaravanLeaders, AThousandRunsOnFourWorkersNeverDeadlock)
{
    const int home = family(settlement());
    Kelvane::ThreadPool pool(4);
    constexpr int runs = 1000;
    std::atomic<int> finished{0};
    std::vector<std::future<void>> tasks;
    for (int run = 0; run < runs; ++run) {
        const int leader = person(home, 1, 90);
        {
            WorldLockSet locks{{CaravanRegistry::instance().lock, LockMode::Exclusive},
                               {manager.mutex, LockMode::Exclusive}};
            // The old die on the workers meanwhile: one may be gone before he leads anything.
            if (manager.has<Member>(leader)) {
                Caravan& caravan = CaravanRegistry::instance().createCaravan();
                caravan.leader = static_cast<unsigned>(leader);
                manager.getComponent<Member>(leader).caravan = caravan.id;
            }
        }
        switch (run % 4) {
        case 0:
            // The old die on a worker.
            tasks.push_back(pool.push([&] {
                NaturalDeathSimulator().run(400);
                ++finished;
            }));
            break;
        case 1:
            // A caravan journey's writer: factions, then caravans, then the manager.
            tasks.push_back(pool.push([&] {
                WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Exclusive},
                                   {CaravanRegistry::instance().lock, LockMode::Exclusive},
                                   {manager.mutex, LockMode::Shared}};
                for (auto& [id, caravan] : CaravanRegistry::instance().caravans)
                    ++caravan.pathIndex;
                ++finished;
            }));
            break;
        case 2:
            // A death in play, on the calling thread.
            {
                DeathLocks locks(manager);
                manager.recordWorldDeath(leader, clock.year, clock.day, 3);
            }
            ++finished;
            break;
        default:
            tasks.push_back(pool.push([&, leader] {
                DeathLocks locks(manager);
                manager.recordWorldDeath(leader, clock.year, clock.day, 3);
                ++finished;
            }));
            break;
        }
    }
    for (std::future<void>& task : tasks)
        ASSERT_EQ(task.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    EXPECT_EQ(finished.load(), runs);
    WorldReadLock guard(CaravanRegistry::instance().lock);
    for (const auto& [id, caravan] : CaravanRegistry::instance().caravans) {
        WorldReadLock people(manager.mutex);
        EXPECT_TRUE(manager.has<Member>(static_cast<int>(caravan.leader))) << "caravan " << id << " outlived its leader";
    }
}

} // namespace
