// Whom a new character finds to order from at home: a people's home with nobody who takes orders leaves
// its new characters no crafter to go to.

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "components/Member.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/crafting/CraftingOrders.h"
#include "worldgen/HistoryYearsTestSupport.h"
#include "worldgen/NewWorldPipeline.h"
#include "worldgen/OfferedHomes.h"
#include "worldgen/WorldSaving.h"

namespace {

class HomeCrafters : public NewWorldPipeline
{
};

// Every home holds a crafter at work with a recipe it can make there, once the history has run to the
// year play starts in; the Grask warren's bonepickers need the cutter their workplace holds.
TEST_F(HomeCrafters, EveryPeoplesHomeHoldsSomeoneWhoTakesOrders)
{
    world.seedText = "saltmarsh";
    world.settlementAmount = 2;
    generateWorld(world);
    world.historyRunner.stopped = true;
    Kelvane::ThreadPool pool(2);
    HistorySimulationRunner runner(world.historyRunner.interval, pool);
    runner.advanceClock = true;
    runHistoryYears(runner, std::max(0, 100 - WorldClock::instance().year));
    world.worldNameText = "saltmarsh";
    ASSERT_TRUE(saveNewWorld(world));
    Manager& manager = Manager::instance();
    const int player = manager.createDefaultPlayer();
    std::set<std::string> peoples;
    for (const OfferedHome& home : offeredHomes()) {
        manager.enterRegion(home.region);
        ASSERT_EQ(RegionMap::instance().regionIndex, home.region);
        peoples.insert(home.race);
        int takers = 0;
        for (int person : manager.getEntities(Kelvane::componentTypeId<Member>))
            if (person != player && manager.has<Position2D>(person) &&
                manager.getComponent<Position2D>(person).region == home.region && takesOrders(manager, person))
                ++takers;
        EXPECT_GT(takers, 0) << "region " << home.region << ", people " << home.race << ", year "
                             << WorldClock::instance().year << ": nobody there takes orders";
    }
    EXPECT_EQ(peoples.size(), 4u) << "the world holds a home of each founding people";
}

} // namespace
