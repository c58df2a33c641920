// Placing crafting orders beside the world's history tasks, which write the same family and workplace
// records: every fee and every order lands once, none is lost to a write from the other side, and a
// task holding the building registry holds the order back. Run under ThreadSanitizer by tools/tsan.sh.

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "systems/crafting/CraftingOrders.h"

namespace {

// The building number under which orders are filed; the crafter's workplace must match it.
constexpr unsigned kWorkshop = 12;
constexpr std::int64_t kFee = 3;

// A customer with 10,000 gold and a crafter whose family and workplace tie the order to the shared
// registries. The fee passes from the customer's purse to the wealth of the crafter's family.
class CraftingOrderThreads : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The registries are single instances for the whole process, so they are emptied before
        // the test as well as after it.
        clearRegistries();
        manager.registerComponents();
        customer = manager.createEntity();
        Equipment purse;
        purse.gold = 10'000;
        manager.addComponent(customer, purse);
        crafter = manager.createEntity();
        manager.addComponent(crafter, Crafter{});
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        const int town = factions.createSettlement("Oakford", 0, 0, "human").id;
        // The family needs the settlement's id and the Member below needs the family's, which
        // fixes the order of these steps. The family starts with a wealth of 100.
        family = factions.createFamily({static_cast<unsigned>(crafter)}, town, 100, "human").id;
        Member member;
        member.family = family;
        member.workplace = kWorkshop;
        manager.addComponent(crafter, member);
    }

    void TearDown() override
    {
        clearRegistries();
        manager.reset();
    }

    // The inner block releases the faction lock before the building lock is taken, so the two are
    // never held together here.
    static void clearRegistries()
    {
        {
            WorldWriteLock guard(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        BuildingRegistry::instance().reset();
    }

    // Takes no lock itself, so the locking under test is that of placeCraftingOrder. The log is
    // only listed as an ingredient; nobody in the fixture is given one.
    OrderRefusal place()
    {
        CraftingOrder order;
        order.kind = 1;
        order.item = "t_club";
        order.ingredients = {{"t_log", 1}};
        return placeCraftingOrder(manager, customer, crafter, order, kFee, FactionRegistry::instance(),
                                  BuildingRegistry::instance());
    }

    Manager manager;
    int customer = 0;
    int crafter = 0;
    int family = 0;
};

// As the history's simulators do: the family's wealth and the workshop's orders written under the
// faction and building locks, in rank order.
TEST_F(CraftingOrderThreads, OrdersPlacedBesideTasksWritingTheSameRecordsLandOnceEach)
{
    constexpr int kPlaced = 60;
    constexpr int kTaskWrites = 200;
    Kelvane::ThreadPool pool(2);
    const auto writer = [&] {
        for (int k = 0; k < kTaskWrites; ++k) {
            FactionRegistry& factions = FactionRegistry::instance();
            BuildingRegistry& buildings = BuildingRegistry::instance();
            // Taken anew for each write, so that orders from the main thread can slip in between.
            // Both writers ask for the locks in the same order, so neither can hold one while
            // waiting for the other in a circle.
            WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
            // A read, an addition and a write: without the exclusive lock, two threads could read
            // the same value and one increase would be lost.
            factions.families.at(family).wealth += 1;
            CraftingOrder theirs;
            theirs.kind = 1;
            theirs.item = "t_bowl";
            buildings.addOrder(kWorkshop, theirs);
        }
    };
    auto first = pool.push(writer);
    auto second = pool.push(writer);
    for (int k = 0; k < kPlaced; ++k)
        ASSERT_EQ(place(), OrderRefusal::None);
    // Both tasks must be done before the totals are read.
    first.get();
    second.get();

    EXPECT_EQ(manager.getComponent<Equipment>(customer).gold, 10'000 - kPlaced * kFee);
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Shared}, {buildings.lock, LockMode::Shared}};
    // 100 + 2 x 200 + 60 x 3 = 680; a lost write from either side would leave less.
    EXPECT_EQ(factions.families.at(family).wealth, 100 + 2 * kTaskWrites + kPlaced * kFee);
    const std::vector<CraftingOrder>& listed = buildings.orders.at(kWorkshop);
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(kPlaced + 2 * kTaskWrites));
    std::set<int> ids;
    int ours = 0;
    int started = 0;
    for (const CraftingOrder& order : listed) {
        // The set drops repeated numbers, so its size matches the list only if no number was given
        // twice.
        ids.insert(order.id);
        ours += order.item == "t_club" ? 1 : 0;
        started += order.started ? 1 : 0;
    }
    EXPECT_EQ(ids.size(), listed.size()) << "two orders got the same number";
    EXPECT_EQ(ours, kPlaced);
    EXPECT_EQ(started, 1) << "the idle crafter takes the first order; the rest wait";
    // Holds however the threads interleave: the tasks file their bowls through addOrder alone, so
    // the order that starts must be one of the clubs.
    EXPECT_EQ(manager.getComponent<Crafter>(crafter).plannedItem, "t_club");
}

// Two flags steer the threads: holding says that the task has the lock, release lets it go.
TEST_F(CraftingOrderThreads, ATaskHoldingTheBuildingLockHoldsTheOrderBack)
{
    Kelvane::ThreadPool pool(1);
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    auto task = pool.push([&] {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldWriteLock guard(buildings.lock);
        holding = true;
        while (!release)
            std::this_thread::yield();
        // The size is read before the guard is destroyed, so it is still taken under the lock.
        return buildings.orders.size();
    });
    // The order may start only once the lock is really held; otherwise it could get there first
    // and the test would fail by chance.
    while (!holding)
        std::this_thread::yield();

    std::atomic<bool> placed{false};
    // Needs a thread of its own: if place() waited on this one, release would never be set.
    std::thread customerSide([&] { placed = place() == OrderRefusal::None; });
    // Time enough for an order that ignored the lock to be placed; one that waits cannot be.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(placed) << "the order was placed while a task held the building registry";
    // The purse must be untouched too, so the fee may not be taken ahead of the wait.
    EXPECT_EQ(manager.getComponent<Equipment>(customer).gold, 10'000) << "no fee taken for an order still waiting";
    release = true;
    EXPECT_EQ(task.get(), 0u) << "the task saw an order that had to wait";
    // After the join, placed holds the final result of the order.
    customerSide.join();
    EXPECT_TRUE(placed);
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    // One order brings the family from 100 to 103.
    EXPECT_EQ(factions.families.at(family).wealth, 100 + kFee);
}

} // namespace
