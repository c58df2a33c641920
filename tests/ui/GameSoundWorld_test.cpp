/*
 * Checks that the sounds' view of the game answers live from shared state: the biome from the
 * region map's current region, the last action from an entity's queue. The singletons outlive the
 * test, so the world is reset on both sides of it.
 */
#include <gtest/gtest.h>

#include "components/Actor.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "ui/GameSoundWorld.h"

namespace {

TEST(GameSoundWorld, AnswersFromTheLoadedRegionAndTheActorsQueues)
{
    resetWorldState();
    GameSoundWorld& world = GameSoundWorld::instance();
    RegionMap& map = RegionMap::instance();
    EXPECT_EQ(world.biomeOfLevel(0), 0) << "on the world map";
    map.worldRegions.size = 2;
    map.worldRegions.regions.assign(4, WorldRegion{});
    map.worldRegions.getRegion(3).biome = 12;
    map.regionIndex = 3;
    // Index 3 is the last of the 2 by 2 regions; a level below ground still gets its region's
    // biome.
    EXPECT_EQ(world.biomeOfLevel(-2), 12);

    Manager& manager = Manager::instance();
    const int actor = manager.createEntity();
    EXPECT_FALSE(world.lastQueuedAction(actor).has_value());
    manager.addComponent(actor, Actor{});
    EXPECT_FALSE(world.lastQueuedAction(actor).has_value());
    manager.getComponent<Actor>(actor).actionQueue.emplace_back(7, "Move");
    // With 7 queued before 5, the answer must be the back of the queue.
    manager.getComponent<Actor>(actor).actionQueue.emplace_back(5, "Attack", 9);
    ASSERT_TRUE(world.lastQueuedAction(actor).has_value());
    EXPECT_EQ(world.lastQueuedAction(actor)->type, 5);
    EXPECT_EQ(world.lastQueuedAction(actor)->target, 9);
    resetWorldState();
}

} // namespace
