/*
 * Fills the global registries as a played world would, calls resetWorldState and checks what is
 * emptied, what returns to a starting value and what survives. The fixture's constructor does the
 * filling, and its destructor removes what a reset leaves in place, since the singletons are
 * shared by the tests of the process. The first test goes through the holders one by one. The
 * other two are about timing: a reset asked for by a system during the update pass, and a reset
 * asked for while another thread holds the world task gate.
 */
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/widgets/ToastList.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/WorldTaskGate.h"
#include "core/maps/RegionMap.h"
#include "data/character/GameDifficulty.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"
#include "data/world/WorldEventRegistry.h"

namespace {

// A world played for a while: something in every holder the reset empties, and the mod data and
// settings it must keep.
class FilledWorld : public ::testing::Test
{
  protected:
    // Values the reset has to change differ from those expected afterwards: phase 9 against 4,
    // currentWeather 0 against -1, gameDifficulty 0 against 1. A new field needs the same care,
    // because one filled with its starting value would pass even if the reset skipped it.
    FilledWorld()
    {
        ModLoader::instance().currentMod = "my_mod";

        RegionMap& map = RegionMap::instance();
        map.setLevelMap(LocalMap({4, 4}), {0, 0, 0});
        // A second level at z -1 shows that the reset drops more than level 0.
        map.setLevelMap(LocalMap({4, 4}), {0, 0, -1});
        map.savedRegionIndices = {3, 9};
        map.worldChanges.addUniqueEntity("dragon");
        map.worldChanges.durabilityReduction = 2;
        map.regionIndex = 9;
        map.worldFolderName = "Old World";
        map.installWorld(2, std::vector<WorldRegion>(4));
        map.worldRegions.name = "Old World";

        WorldEventRegistry& events = WorldEventRegistry::instance();
        events.events[4] = WorldEvent{};
        events.flowTargets.emplace_back(1, 2, 3);
        events.pendingCount = 3;
        // The next three are settings, not world state: the reset must leave 20, 40 and 12.5 as
        // they are while it empties the events, the flow targets and the pending count.
        events.howOftenMin = 20;
        events.howOftenMax = 40;
        events.flowSpeedMs = 12.5f;

        Manager& manager = Manager::instance();
        // Five entities move the counter well past its start, so getting id 2 after the reset
        // proves that numbering began again.
        for (int i = 0; i < 5; ++i)
            manager.deathCandidates.insert(manager.createEntity());
        playerEntityId = manager.entityCounter;
        // Taken before a test adds systems of its own, so comparing with it afterwards also shows
        // whether an added system is gone.
        systemsBefore = manager.systems.size();

        WorldClock& clock = WorldClock::instance();
        clock.minute = 700.0f;
        clock.year = 3;
        clock.day = 42;
        clock.phase = 9;
        clock.reserved = 1;
        clock.dayDisabled = true;
        clock.nightDisabled = true;
        // These two stay as they are through a reset, unlike minute, year and day above.
        clock.lastSimulatedYear = 3;
        clock.lastSimulatedDay = 40;

        MessageLog::instance().add(
            Kelvane::TextLabel("You feel watched.", Kelvane::Color(255, 255, 255, 255), 0));
        // The events tab: a shout heard in this world.
        MessageLog::secondaryInstance().add(
            Kelvane::TextLabel("Brannock shouts: To arms!", Kelvane::Color(255, 255, 255, 255), 0));

        WeatherDatabase& weather = WeatherDatabase::instance();
        // One definition mixes both kinds of data: lastCheck and startTime belong to the running
        // world and go back to 0, while duration describes the weather and must still be 60.
        WeatherDefinition rain;
        rain.id = "rain";
        rain.lastCheck = 120.0f;
        rain.startTime = 90.0f;
        rain.duration = 60.0f;
        weather.definitions = {rain};
        weather.currentWeather = 0;

        BuildingRegistry& buildings = BuildingRegistry::instance();
        buildings.definitions["smithy"] = BuildingDefinition{};
        // The naming rules are the one building table here that outlasts a reset; the definitions,
        // maps, groups and lists around them are emptied.
        buildings.namingRules["smithy"] = BuildingNamingRules{};
        buildings.buildingMaps["smithy_map"] = BuildingMap{};
        buildings.groups["crafts"] = BuildingGroup{};
        buildings.foodList = {"farm"};
        buildings.wealthList = {"smithy"};
        buildings.militaryList = {"barracks"};

        buildings.buildings[7] = BuildingDefinition{};
        buildings.lastBuildingId = 7;
        buildings.instances[7] = BuildingInstance{};
        buildings.orders[7].push_back(CraftingOrder{});
        buildings.lastOrderId = 1;

        FactionRegistry& factions = FactionRegistry::instance();
        factions.settlements[1] = Faction{};
        factions.families[2] = Faction{};
        factions.states[3] = Faction{};
        factions.lastFamilyId = 2;
        CompanyRegistry::instance().companies[4] = Company{};
        CompanyRegistry::instance().companyCounter = 4;
        CaravanRegistry::instance().caravans[5] = Caravan{};
        CaravanRegistry::instance().caravanCounter = 5;
        HistoryEventLog::instance().events.push_back(HistoryEvent{});
        HistoryEventLog::instance().eventCounter = 1;

        gameDifficulty = 0;
        Kelvane::ToastList::instance().add("Autosaved");
    }

    // Undoes mainly what resetWorldState keeps, such as weather definitions, naming rules, the
    // region index and the event timings. Levels, factions, buildings and the like are not cleared
    // here, so a test on this fixture has to run a reset itself or it hands a filled world to the
    // next one.
    ~FilledWorld() override
    {
        WeatherDatabase::instance().definitions.clear();
        BuildingRegistry::instance().namingRules.clear();
        RegionMap::instance().regionIndex = -1;
        RegionMap::instance().worldFolderName.clear();
        WorldEventRegistry::instance().howOftenMin = 0;
        WorldEventRegistry::instance().howOftenMax = 0;
        WorldEventRegistry::instance().flowSpeedMs = 0.0f;
        WorldClock::instance().lastSimulatedYear = 0;
        WorldClock::instance().lastSimulatedDay = 0;
    }

    std::size_t systemsBefore = 0;
};

TEST_F(FilledWorld, AResetLeavesNothingOfTheWorldAndKeepsTheModsData)
{
    resetWorldState();

    EXPECT_EQ(ModLoader::instance().currentMod, "");

    const RegionMap& map = RegionMap::instance();
    EXPECT_EQ(map.levelAt(0), nullptr);
    EXPECT_EQ(map.levelAt(-1), nullptr);
    EXPECT_TRUE(map.savedRegionIndices.empty());
    EXPECT_TRUE(map.worldChanges.uniqueEntities.empty());
    EXPECT_EQ(map.worldChanges.durabilityReduction, 0);
    EXPECT_EQ(map.regionIndex, 9) << "the next world sets it";
    EXPECT_EQ(map.worldFolderName, "") << "a new world writes nothing into the last one's folder";
    EXPECT_FALSE(map.worldRegions.hasRegions());
    EXPECT_EQ(map.worldRegions.name, "");
    EXPECT_EQ(map.worldRegions.size, 0);

    const WorldEventRegistry& events = WorldEventRegistry::instance();
    EXPECT_TRUE(events.events.empty());
    EXPECT_TRUE(events.flowTargets.empty());
    EXPECT_EQ(events.pendingCount, 0);
    EXPECT_EQ(events.howOftenMin, 20);
    EXPECT_EQ(events.howOftenMax, 40);
    EXPECT_EQ(events.flowSpeedMs, 12.5f);

    Manager& manager = Manager::instance();
    EXPECT_TRUE(manager.entities.empty());
    EXPECT_TRUE(manager.deathCandidates.empty());
    EXPECT_EQ(playerEntityId, 0);
    EXPECT_EQ(manager.systems.size(), systemsBefore);
    // Comes after the check for empty entities because it creates one itself.
    EXPECT_EQ(manager.createEntity(), 2);

    const WorldClock& clock = WorldClock::instance();
    EXPECT_EQ(clock.minute, 0.0f);
    EXPECT_EQ(clock.year, 0);
    EXPECT_EQ(clock.day, 0);
    EXPECT_EQ(clock.phase, 4);
    EXPECT_EQ(clock.reserved, 0);
    EXPECT_FALSE(clock.dayDisabled);
    EXPECT_FALSE(clock.nightDisabled);
    EXPECT_EQ(clock.lastSimulatedDay, 40);
    EXPECT_EQ(clock.daysPerYear, 100);

    EXPECT_TRUE(MessageLog::instance().lines.empty());
    EXPECT_TRUE(MessageLog::secondaryInstance().lines.empty()) << "another world's shouts in the events tab";

    const WeatherDatabase& weather = WeatherDatabase::instance();
    EXPECT_EQ(weather.currentWeather, -1);
    // Stops the test here if the definition is gone, since the lines below index element 0.
    ASSERT_EQ(weather.definitions.size(), 1u);
    EXPECT_EQ(weather.definitions[0].lastCheck, 0.0f);
    EXPECT_EQ(weather.definitions[0].startTime, 0.0f);
    EXPECT_EQ(weather.definitions[0].duration, 60.0f);

    const BuildingRegistry& buildings = BuildingRegistry::instance();
    EXPECT_TRUE(buildings.definitions.empty());
    EXPECT_TRUE(buildings.buildingMaps.empty());
    EXPECT_TRUE(buildings.groups.empty());
    EXPECT_TRUE(buildings.foodList.empty() && buildings.wealthList.empty() && buildings.militaryList.empty());
    // Size 1 is the "smithy" rule from the fixture, still present although the definition of the
    // same name is gone.
    EXPECT_EQ(buildings.namingRules.size(), 1u);
    EXPECT_TRUE(buildings.buildings.empty());
    EXPECT_EQ(buildings.lastBuildingId, 0);
    EXPECT_TRUE(buildings.instances.empty() && buildings.orders.empty());
    EXPECT_EQ(buildings.lastOrderId, 0);

    const FactionRegistry& factions = FactionRegistry::instance();
    EXPECT_TRUE(factions.settlements.empty() && factions.families.empty() && factions.states.empty());
    EXPECT_EQ(factions.lastFamilyId, 0);
    EXPECT_TRUE(CompanyRegistry::instance().companies.empty());
    EXPECT_EQ(CompanyRegistry::instance().companyCounter, 0);
    EXPECT_TRUE(CaravanRegistry::instance().caravans.empty());
    EXPECT_EQ(CaravanRegistry::instance().caravanCounter, 0);
    EXPECT_TRUE(HistoryEventLog::instance().events.empty());
    EXPECT_EQ(HistoryEventLog::instance().eventCounter, 0u);

    // The reset goes to difficulty 1, not to zero as with the counters above.
    EXPECT_EQ(gameDifficulty, 1);
    EXPECT_TRUE(Kelvane::ToastList::instance().texts.empty());
}

TEST_F(FilledWorld, AResetAskedForWhileTheSystemsRunWaitsForTheirPassToEnd)
{
    // A system's slot that leaves the game resets the world from inside the update pass: the registry
    // is rebuilt once the pass is over, and the next entity still gets id 2.
    Manager& manager = Manager::instance();
    // Calls the reset from inside its own update, that is, while the manager is still going
    // through its systems. Destroying the systems at that moment would destroy the object whose
    // method is running.
    struct Leaver : Kelvane::System
    {
        int update(float) override
        {
            resetWorldState();
            return 0;
        }
    };
    manager.addSystem(std::make_unique<Leaver>());
    manager.updateSystems(16.0f);
    EXPECT_TRUE(manager.entities.empty());
    EXPECT_EQ(manager.createEntity(), 2);
    // The added Leaver is not in systemsBefore, so equal counts mean that the rebuilt registry no
    // longer holds it.
    EXPECT_EQ(manager.systems.size(), systemsBefore);
}

TEST_F(FilledWorld, AResetWaitsForARunningWorldTaskToLetGoOfTheGate)
{
    // The promises fix the order across threads: the task holds the gate, the reset thread starts,
    // the task is released, and it reads the world before letting go. Without taskHolds the reset
    // could take the gate first and the task would find an empty world.
    std::promise<void> taskHolds;
    std::promise<void> resetEntered;
    std::promise<void> release;
    std::promise<bool> filledAtRelease;
    std::thread task([&] {
        // Held until the lambda returns, so the check further down still runs under the gate.
        WorldReadLock held(WorldTaskGate::instance().lock);
        taskHolds.set_value();
        release.get_future().wait();
        // The reset has been asked for by now; while the task holds the gate, nothing is cleared.
        filledAtRelease.set_value(RegionMap::instance().levelAt(0) != nullptr &&
                                  !FactionRegistry::instance().settlements.empty());
    });
    taskHolds.get_future().wait();
    std::thread reset([&] {
        // Signalled before the call, because the call is meant to block until the task lets go. A
        // signal placed after it would never arrive while the main thread waits to release the
        // task, and the test would hang.
        resetEntered.set_value();
        resetWorldState();
    });
    resetEntered.get_future().wait();
    release.set_value();
    EXPECT_TRUE(filledAtRelease.get_future().get());
    // Both threads must be finished before the main thread reads the registries, or it would race
    // with the reset.
    task.join();
    reset.join();
    EXPECT_EQ(RegionMap::instance().levelAt(0), nullptr);
    EXPECT_TRUE(FactionRegistry::instance().settlements.empty());

    // Once the reset is over a task may take the gate again.
    std::thread next([] { WorldReadLock held(WorldTaskGate::instance().lock); });
    // If the reset had kept the gate, this join would never return: the failure would show as a
    // hanging test, not as a failed expectation.
    next.join();
}

} // namespace
