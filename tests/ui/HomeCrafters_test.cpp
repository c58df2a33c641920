// Whom a new character finds to order from at home: a people's home with nobody who takes orders leaves
// its new characters no crafter to go to.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "components/Crafter.h"
#include "components/Member.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "systems/crafting/CraftingOrders.h"
#include "worldgen/HistoryYearsTestSupport.h"
#include "worldgen/NewWorldPipeline.h"
#include "worldgen/OfferedHomes.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/WorldSeed.h"

namespace {

class HomeCrafters : public NewWorldPipeline
{
};

// Where someone who knows recipes but takes no orders works, for the failure's message.
std::string workplaceOf(Manager& manager, int person)
{
    const std::uint32_t workplace = manager.getComponent<Member>(person).workplace;
    if (workplace == Member::noneId)
        return "no workplace";
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    const auto building = buildings.buildings.find(workplace);
    return building == buildings.buildings.end() ? "a building gone" : building->second.id;
}

// Every home holds a crafter at work with a recipe it can make there, once the history has run to the
// date play starts on, as the world generation screen runs it; the Grask warren's bonepickers need the
// cutter their workplace holds. "tolvren" is the play scripts' world, whose Tarn home once had sent all
// its smiths to the farms (a smithy with no ore in the stock made nothing); "harrowmere" holds a Tarn
// hamlet, which raises no smithy of its own: it has to start with one.
TEST_F(HomeCrafters, EveryPeoplesHomeHoldsSomeoneWhoTakesOrders)
{
    for (const char* seed : {"saltmarsh", "tolvren", "harrowmere"}) {
        SCOPED_TRACE(seed);
        resetWorldState();
        world.seedText = seed;
        world.settlementAmount = 2;
        world.worldNameText = seed;
        generateWorld(world);
        world.historyRunner.stopped = true;
        Kelvane::ThreadPool pool(2);
        HistorySimulationRunner runner(world.historyRunner.interval, pool);
        runner.advanceClock = true;
        WorldClock& clock = WorldClock::instance();
        runner.targetYear = 100;
        runner.targetDay = historyTargetDay(RegionMap::instance().worldSeed, clock.daysPerYear);
        runner.stopped = false;
        while (!runner.stopped)
            runner.update(runner.interval, clock, true);
        ASSERT_TRUE(saveNewWorld(world));
        Manager& manager = Manager::instance();
        const int player = manager.createDefaultPlayer();
        std::set<std::string> peoples;
        for (const OfferedHome& home : offeredHomes()) {
            manager.enterRegion(home.region);
            ASSERT_EQ(RegionMap::instance().regionIndex, home.region);
            peoples.insert(home.race);
            int takers = 0;
            std::string knowing;
            for (int person : manager.getEntities(Kelvane::componentTypeId<Member>)) {
                if (person == player || !manager.has<Position2D>(person) ||
                    manager.getComponent<Position2D>(person).region != home.region)
                    continue;
                if (takesOrders(manager, person))
                    ++takers;
                else if (manager.has<Crafter>(person) && !manager.getComponent<Crafter>(person).knownRecipes.empty())
                    knowing += " " + std::to_string(person) + " at " + workplaceOf(manager, person) + ";";
            }
            EXPECT_GT(takers, 0) << "region " << home.region << ", people " << home.race << ", year " << clock.year
                                 << " day " << clock.day << ": nobody there takes orders; knowing recipes:"
                                 << knowing;
        }
        EXPECT_EQ(peoples.size(), 4u) << "the world holds a home of each founding people";
    }
}

} // namespace
