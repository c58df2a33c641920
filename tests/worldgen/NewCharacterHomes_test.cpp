// Where a new character of a made world first stands: in every home the character creation offers, on a
// free tile of the home's centre building, from which it can walk out of the region.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "components/Member.h"
#include "worldgen/HomeWorldTestSupport.h"
#include "worldgen/NewWorldPipeline.h"
#include "worldgen/OfferedHomes.h"
#include "worldgen/SettlementRoom.h"
#include "worldgen/WorldSaving.h"

namespace {

BuildingMapRect centreFootprint(int settlementId)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldReadLock factionGuard(factions.lock);
    WorldReadLock buildingGuard(buildings.lock);
    const auto found = buildings.instances.find(std::as_const(factions).getSettlement(settlementId).centreBuilding);
    return found != buildings.instances.end() ? found->second.footprint : BuildingMapRect{};
}

bool reachesSomeoneOfTheRegion(Manager& manager, int player, const Kelvane::GridPosition& start)
{
    const LocalMap* level = RegionMap::instance().levelAt(start.z);
    if (level == nullptr)
        return false;
    const int region = manager.getComponent<Position2D>(player).region;
    for (int person : manager.getEntities(Kelvane::componentTypeId<Member>)) {
        if (person == player || !manager.has<Position2D>(person))
            continue;
        const Position2D& at = manager.getComponent<Position2D>(person);
        if (at.region == region && at.z == start.z && level->isReachable(start, at.grid()))
            return true;
    }
    return false;
}

// Every people's homes, Tarn halls inside hills among them, on two seeds.
TEST_F(NewWorldPipeline, EveryOfferedHomeStartsItsNewCharacterInItsCentreWithAWayOut)
{
    int homesSeen = 0;
    for (const char* seed : {"emberfall", "tolvren"}) {
        world.seedText = seed;
        // As many peoples' homes as the world generation screen makes by default.
        world.settlementAmount = 2;
        generateWorld(world);
        world.historyRunner.stopped = true;
        world.worldNameText = seed;
        ASSERT_TRUE(saveNewWorld(world)) << seed;
        Manager& manager = Manager::instance();
        const int player = manager.createDefaultPlayer();
        for (const OfferedHome& home : offeredHomes()) {
            const std::string what = std::string("seed ") + seed + ", region " + std::to_string(home.region) +
                                     ", people " + home.race;
            LogCapture errors("errors.log");
            LogCapture general("");
            manager.enterRegion(home.region);
            ASSERT_EQ(RegionMap::instance().regionIndex, home.region) << what;
            ++homesSeen;
            const Kelvane::GridPosition start = manager.getComponent<Position2D>(player).grid();
            const BuildingMapRect centre = centreFootprint(home.settlement);
            // The centre's rectangle as the registry keeps it, its far sides included.
            EXPECT_TRUE(start.x >= centre.x() && start.y >= centre.y() && start.x <= centre.x() + centre.width &&
                        start.y <= centre.y() + centre.height)
                << what << ": the new character stands at (" << start.x << ", " << start.y
                << "), outside its home's centre building from (" << centre.x() << ", " << centre.y() << "), "
                << centre.width << " by " << centre.height;
            EXPECT_TRUE(walksToTheEdge(manager, start))
                << what << ": no walk from (" << start.x << ", " << start.y << ", " << start.z
                << ") reaches the region's edge";
            EXPECT_TRUE(reachesSomeoneOfTheRegion(manager, player, start))
                << what << ": nobody of the region stands where the new character can walk to";
            EXPECT_EQ(errorLines(errors.text() + general.text()), "") << what;
        }
    }
    EXPECT_GT(homesSeen, 3);
}

} // namespace
