// The world's registries shared between threads: readers beside a writer see whole records, and a
// lock taken out of order stops a checked build at once, naming both locks.

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "core/WorldTaskGate.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/manager/Manager.h"

namespace {

// One writer adds families and events while three readers keep checking them under shared locks.
// Any half-made record a reader sees is counted, and the total is compared once all threads have
// joined.
TEST(WorldLocks, ThreeReadersAndAWriterOnFactionsAndEvents)
{
    FactionRegistry factions;
    HistoryEventLog events;
    std::atomic<bool> writing{true};
    constexpr int families = 300;

    std::thread writer([&] {
        int settlement = 0;
        {
            WorldWriteLock guard(factions.lock);
            // Only the id is kept, since it is needed after this guard has gone.
            settlement = factions.createSettlement("Oakford", 1, 0, "human").id;
        }
        for (int i = 0; i < families; ++i) {
            {
                // The family and its second member go in under one guard. Between the two calls
                // the family has a single member, which a reader would count as an inconsistency
                // if the lock were dropped there. The member ids run from 1 to 300 and from 1000
                // to 1299, so they never coincide.
                WorldWriteLock guard(factions.lock);
                Faction& family =
                    factions.createFamily({static_cast<unsigned>(i + 1)}, settlement, i, "human");
                factions.addFamilyMember(static_cast<unsigned>(i + 1000), family.id);
            }
            // The faction guard ended with its block, so this thread holds no faction lock while
            // it records the event.
            HistoryEvent birth(1, i % 100 + 1, static_cast<unsigned>(i + 1), "", i + 1);
            birth.kind = 1;
            events.recordEvent(birth);
        }
        // Set after the last event, this lets each reader finish its current pass and leave its
        // loop.
        writing = false;
    });
    std::vector<std::thread> readers;
    std::atomic<int> inconsistencies{0};
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (writing) {
                {
                    WorldReadLock guard(factions.lock);
                    const FactionRegistry& view = factions;
                    // A reader may arrive before the settlement exists; the count keeps it from
                    // asking for an unknown id and gives it an empty list instead.
                    const auto ids =
                        view.settlements.count(1) ? view.getSettlementFamilyIds(1) : std::vector<int>{};
                    for (int id : ids) {
                        if (view.getFamily(id).members.size() != 2)
                            ++inconsistencies;
                    }
                    if (view.serialize().empty())
                        ++inconsistencies;
                }
                // The faction guard has already ended, so a reader never holds both locks at once.
                WorldReadLock guard(events.lock);
                for (std::size_t i = 0; i < events.events.size(); ++i) {
                    // Ids start at 1 and follow the order of recording without gaps, so the event
                    // at index 0 has id 1 and the one at index 299 has id 300.
                    if (events.events[i].id != i + 1)
                        ++inconsistencies;
                }
            }
        });
    }
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(inconsistencies, 0);
    // The readers may have stopped before seeing the last events, so the full count is checked
    // here after the joins.
    WorldReadLock guard(events.lock);
    EXPECT_EQ(events.events.size(), static_cast<std::size_t>(families));
    EXPECT_EQ(events.eventCounter, static_cast<unsigned>(families));
}

TEST(WorldLocksDeathTest, ALockOutOfOrderStopsNamingBothLocks)
{
    // In this style the child process runs the test binary afresh instead of going on from a bare
    // fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Locks must be taken in rising rank, so asking for rank 20 while holding rank 30 stops the
    // process, even though the second lock is only a shared one. The brackets are escaped because
    // the expected text is a regular expression.
    EXPECT_DEATH(
        {
            FactionRegistry factions;
            CompanyRegistry companies;
            WorldWriteLock first(factions.lock);
            WorldReadLock second(companies.lock);
        },
        "taking 'CompanyRegistry' \\(rank 20\\) while holding 'FactionRegistry' \\(rank 30\\)");
    EXPECT_DEATH(
        {
            FactionRegistry factions;
            WorldWriteLock first(factions.lock);
            WorldReadLock gate(WorldTaskGate::instance().lock);
        },
        "taking 'world-task gate'.*while holding 'FactionRegistry'");
    // A shared hold is not enough to change the registry: createState stops unless the lock is
    // held exclusively.
    EXPECT_DEATH(
        {
            FactionRegistry factions;
            WorldReadLock reading(factions.lock);
            factions.createState("North");
        },
        "Lock not held: changing under 'FactionRegistry'");
}

TEST(WorldLocks, APoolTaskHoldingTheBuildingsDelaysAMainThreadRead)
{
    BuildingRegistry buildings;
    buildings.definitions["farm"].id = "farm";
    // Tells the main thread that the task has the write lock. Without this wait the read below
    // could get in first and find no building.
    std::promise<void> taken;
    std::atomic<bool> released{false};
    auto task = Kelvane::globalThreadPool().push([&] {
        WorldWriteLock guard(buildings.lock);
        taken.set_value();
        // Long enough that the read below is certainly waiting; the outcome does not depend on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        buildings.createBuilding("farm");
        // Set while the guard is still held, so a reader that gets the lock afterwards is bound to
        // see it as true.
        released = true;
    });
    taken.get_future().wait();
    {
        WorldReadLock reading(buildings.lock);
        EXPECT_TRUE(released);
        EXPECT_EQ(buildings.buildings.size(), 1u);
    }
    // The task refers to this test's locals, so it must be over before they go.
    task.get();
}

TEST(WorldLocks, LocksInOrderAndDroppedAroundACallAreFine)
{
    CompanyRegistry companies;
    FactionRegistry factions;
    WorldReadLock gate(WorldTaskGate::instance().lock);
    WorldWriteLock company(companies.lock);
    WorldWriteLock faction(factions.lock);
    // The locks are dropped from the top rank down and taken again from the lower one up, with the
    // gate held throughout. Taking the factions before the companies again would break the order.
    faction.unlock();
    company.unlock();
    company.lock();
    faction.lock();
    EXPECT_TRUE(factions.lock.heldExclusive());
    EXPECT_EQ(factions.createState("North").id, 1);
}

} // namespace

namespace {

TEST(WorldLockSet, TakesItsLocksInRankOrderAndLetsTheTopGoAroundACall)
{
    CompanyRegistry companies;
    FactionRegistry factions;
    BuildingRegistry buildings;
    Manager manager;
    {
        // Named in the wrong order, taken in the right one: a checked build would stop otherwise.
        WorldLockSet locks{{buildings.lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive},
                           {companies.lock, LockMode::Shared},
                           {factions.lock, LockMode::Exclusive}};
        EXPECT_TRUE(factions.lock.heldExclusive() || !Kelvane::lockChecks);
        {
            // Lets go of the manager and of the buildings, which rank above it, and keeps the
            // companies and factions. The end of this block takes the released ones again.
            const auto around = locks.releasedFrom(manager.mutex);
            // As the entity factory does: the manager on its own, under the lower locks still held.
            EXPECT_TRUE(manager.mutex.try_lock());
            // The probe has to give the mutex back by hand, or the set could not take it again
            // when the block ends.
            manager.mutex.unlock();
            EXPECT_TRUE(buildings.lock.try_lock());
            buildings.lock.unlock();
            EXPECT_FALSE(factions.lock.try_lock()) << "the faction lock stays held";
        }
        EXPECT_FALSE(manager.mutex.try_lock()) << "taken again";
        EXPECT_FALSE(buildings.lock.try_lock());
    }
    // Every lock is free once the set is gone, an exception included.
    try {
        WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {manager.mutex, LockMode::Shared}};
        // Unwinding destroys the set, which must free both locks; the loop below checks that it
        // did.
        throw std::runtime_error("a step failed");
    } catch (const std::runtime_error&) {
    }
    for (Kelvane::RankedSharedMutex* lock : {&companies.lock, &factions.lock, &manager.mutex, &buildings.lock}) {
        // An exclusive try fails against a shared hold too, so this also shows that the shared
        // holds on the companies and the manager are gone.
        EXPECT_TRUE(lock->try_lock()) << lock->name();
        lock->unlock();
    }
}

} // namespace
