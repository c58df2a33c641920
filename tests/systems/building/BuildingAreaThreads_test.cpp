// Marking an area beside the world's history tasks: a task holding the building registry holds the
// marking back until it lets go, and tasks reading the registries meanwhile see each area whole. Run
// under ThreadSanitizer by tools/tsan.sh.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "systems/building/BuildingAreas.h"

namespace {

constexpr int kThreadsRegion = 7;

// Starts each test from emptied registries holding two building types and one settlement. The
// registries are singletons, so whatever a test marks would otherwise reach the next one.
class BuildingAreaThreads : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        clearRegistries();
        BuildingRegistry& buildings = BuildingRegistry::instance();
        {
            // The inner block lets go of the building lock before the faction lock is taken.
            // Holding both here would take them in the opposite order to the readers below, which
            // lock factions before buildings.
            WorldWriteLock guard(buildings.lock);
            for (const char* id : {"d_well", "d_barracks"}) {
                BuildingDefinition type;
                type.id = id;
                type.name = id;
                buildings.definitions[type.id] = type;
            }
            // The military kind sends an area to the settlement's company, while d_well goes to
            // the settlement itself, so both ways of linking get used.
            buildings.definitions.at("d_barracks").kinds = {static_cast<int>(BuildingKind::Military)};
        }
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        Faction& town = factions.createSettlement("Oakford", kThreadsRegion, 0, factions.playerFactionName);
        town.members = {31};
        // The id is copied out because the reference to the settlement may be used only under the
        // lock.
        settlement = town.id;
    }

    void TearDown() override { clearRegistries(); }

    // Each registry is reset under its own write lock, and no two of these locks are held at once.
    static void clearRegistries()
    {
        {
            WorldWriteLock guard(CompanyRegistry::instance().lock);
            CompanyRegistry::instance().reset();
        }
        {
            WorldWriteLock guard(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        BuildingRegistry::instance().reset();
    }

    AreaOrder order(const std::string& type, int left) const
    {
        AreaOrder made;
        made.definitionId = type;
        made.area = {left, 2, 3, 3};
        made.region = kThreadsRegion;
        made.settlementId = settlement;
        made.companyPrefix = "Guard of ";
        return made;
    }

    int settlement = 0;
};

TEST_F(BuildingAreaThreads, APoolTaskHoldingTheBuildingLockDelaysMakingAnArea)
{
    Kelvane::ThreadPool pool(1);
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // The task reports that it has the lock, then keeps it until told to let go. Its result is
    // counted before the guard is released, so an area made meanwhile would show in it.
    auto task = pool.push([&] {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldWriteLock guard(buildings.lock);
        holding = true;
        while (!release)
            std::this_thread::yield();
        return buildings.instances.size();
    });
    // The marking must not start before the task has the lock, or it could finish first.
    while (!holding)
        std::this_thread::yield();

    // Atomic because this thread reads it while the marker may write it; 0 stands for no area,
    // both before the marking ends and when it fails.
    std::atomic<unsigned> made{0};
    std::thread marker([&] { made = markBuildingArea(order("d_well", 2)); });
    // Time enough for a marking that ignored the lock to finish; one that waits cannot.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // This must not be an ASSERT: returning here would leave the task spinning and destroy a
    // thread that was not joined, which ends the program.
    EXPECT_EQ(made, 0u) << "the area was made while a task held the building registry";
    // Has to come before task.get(), which would otherwise wait forever.
    release = true;
    EXPECT_EQ(task.get(), 0u) << "the task saw no area of a marking that had to wait";
    marker.join();
    ASSERT_NE(made, 0u);

    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    EXPECT_TRUE(std::as_const(factions).getSettlement(settlement).buildings.contains(made));
}

// Readers take the locks as the history's simulators do; each area they see is in the registry, linked
// to its settlement or its company, never half made.
TEST_F(BuildingAreaThreads, ReadersBesideTheMarkingSeeEveryAreaWhole)
{
    Kelvane::ThreadPool pool(2);
    std::atomic<bool> marking{true};
    std::atomic<int> halfMade{0};
    // Holding all three read locks at once, in the order companies, factions, buildings, gives one
    // view of the registries in which no marking can be half way. The links are gathered first,
    // then each placed instance is looked up in them.
    const auto reader = [&] {
        while (marking) {
            CompanyRegistry& companies = CompanyRegistry::instance();
            FactionRegistry& factions = FactionRegistry::instance();
            BuildingRegistry& buildings = BuildingRegistry::instance();
            WorldReadLock companyGuard(companies.lock);
            WorldReadLock factionGuard(factions.lock);
            WorldReadLock buildingGuard(buildings.lock);
            std::set<unsigned> linked = std::as_const(factions).getSettlement(settlement).buildings;
            // The company exists only once a barracks has been marked, so it is asked for before
            // it is fetched.
            if (companies.hasCompanyOfSettlement(settlement)) {
                const std::set<unsigned>& run = std::as_const(companies).findCompanyOfSettlement(settlement).buildings;
                linked.insert(run.begin(), run.end());
            }
            for (const auto& [id, placed] : buildings.instances)
                if (!linked.contains(id) || !buildings.buildings.contains(id))
                    ++halfMade;
        }
    };
    auto first = pool.push(reader);
    auto second = pool.push(reader);
    std::vector<unsigned> made;
    // Areas are 3 wide and start 4 apart, so they never overlap. Every third, from k = 0, is a
    // barracks: 14 of them and 26 wells.
    for (int k = 0; k < 40; ++k)
        made.push_back(markBuildingArea(order(k % 3 == 0 ? "d_barracks" : "d_well", 4 * k)));
    // The readers loop until this is cleared, so waiting for them first would never end.
    marking = false;
    first.get();
    second.get();
    EXPECT_EQ(halfMade, 0);
    EXPECT_EQ(std::count(made.begin(), made.end(), 0u), 0);
}

} // namespace
