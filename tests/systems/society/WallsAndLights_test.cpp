/*
 * Drives the wall-passing and lighting systems one update at a time in a small world where the
 * player starts at {3, 3, 0} and the clock at minute 100. A test queues an action on an actor,
 * calls update and reads the outcome from the queue, components, region map and clock. A pass
 * needs one update to charge its cost and start the animation, and a later one, once the animation
 * is gone, to move the player; a refused pass leaves the queue in its first update. Lighting takes
 * one action per actor in an update.
 */
#include "components/ActionNames.h"
#include "components/LightSource.h"
#include "components/MoveAnimation.h"
#include "components/Player.h"
#include "components/Sight.h"
#include "systems/society/SocietyTestSupport.h"

namespace {

class WallsAndLights : public SocietyWorld
{
  protected:
    // The tile is recorded twice, in the position component and as a layer of the region map, so
    // the wall is found from either side. The returned id is the target an order takes.
    int standingWall(Kelvane::GridPosition tile)
    {
        TileLayer layer = wall();
        give(layer.entityId, Position2D(tile, 0));
        RegionMap::instance().pushLayer(layer, tile);
        return layer.entityId;
    }

    PassWall passWall{manager};
    LightUp lightUp{manager};
};

TEST_F(WallsAndLights, AWallIsPassedTwoTilesOnInTwoSteps)
{
    struct Case
    {
        const char* what;
        Kelvane::GridPosition wall;
        Kelvane::GridPosition beyond;
    };
    // The landing tile mirrors the player's tile in the wall: 2 * 4 - 3 = 5 straight on, and 2 * 2
    // - 3 = 1 on both axes diagonally.
    const Case cases[] = {
        {"straight on", {4, 3, 0}, {5, 3, 0}},
        {"diagonally", {2, 2, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // Cleared first, so that finding it set at the end proves the move did it.
        give<Sight>(player).fovDirty = false;
        // Ten of fifty spent leaves just enough.
        manager.getComponent<Stamina>(player).stamina = 10.0f;
        order(player, ActionType::PassWall, standingWall(c.wall));

        passWall.update(16.0f);
        ASSERT_TRUE(manager.has<MoveAnimation>(player));
        const MoveAnimation& animation = manager.getComponent<MoveAnimation>(player);
        EXPECT_EQ(animation.end, c.beyond);
        EXPECT_EQ(animation.start, (Kelvane::GridPosition{3, 3, 0}));
        // Stamina counts what is spent: 10 + 40 reaches the limit of 50.
        EXPECT_EQ(spentStamina(), 50.0f);
        EXPECT_EQ(WorldClock::instance().minute, 101.0f);
        EXPECT_TRUE(RegionMap::instance().findLayer(player, {3, 3, 0})->moving);
        // The action waits for the animation.
        passWall.update(16.0f);
        EXPECT_EQ(queueOf(player).size(), 1u);
        EXPECT_EQ(spentStamina(), 50.0f);

        // Taking the component away stands for the end of the animation, which is what lets the
        // next update finish the move.
        manager.removeComponent(player, Kelvane::componentTypeId<MoveAnimation>);
        passWall.update(16.0f);
        EXPECT_TRUE(queueOf(player).empty());
        EXPECT_EQ(manager.getComponent<Position2D>(player).grid(), c.beyond);
        EXPECT_TRUE(onTile(player, c.beyond));
        EXPECT_FALSE(onTile(player, {3, 3, 0}));
        EXPECT_TRUE(manager.getComponent<Sight>(player).fovDirty);
    }
}

TEST_F(WallsAndLights, AWallThatCannotBePassedCostsNothing)
{
    struct Case
    {
        const char* what;
        Kelvane::GridPosition from;
        Kelvane::GridPosition wall;
        float spent;
        std::string message;
    };
    // From {3, 1, 0} the landing tile behind {3, 0, 0} would be {3, -1, 0}; behind {3, 4, 0} it is
    // {3, 5, 0}, where a wall is put in every case. With 11 spent, 11 + 40 = 51 exceeds 50.
    const Case cases[] = {
        {"too far", {3, 3, 0}, {5, 3, 0}, 0.0f, "Too far away to reach."},
        {"a level up and a tile aside", {3, 3, 0}, {4, 3, 1}, 0.0f, "Too far away to reach."},
        {"straight above", {3, 3, 0}, {3, 3, 1}, 0.0f, "There is no way through there."},
        {"a second wall behind it", {3, 3, 0}, {3, 4, 0}, 0.0f, "There is no way through there."},
        {"the map's edge behind it", {3, 1, 0}, {3, 0, 0}, 0.0f, "There is no way through there."},
        {"eleven of fifty spent", {3, 3, 0}, {4, 3, 0}, 11.0f, "You are too tired for that."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        RegionMap::instance().moveEntity({3, 3, 0}, c.from, player);
        Position2D& place = manager.getComponent<Position2D>(player);
        // The map and the position component must name the same tile; the starting tiles differ
        // only in y.
        place.y = c.from.y;
        standingWall({3, 5, 0});
        manager.getComponent<Stamina>(player).stamina = c.spent;
        order(player, ActionType::PassWall, standingWall(c.wall));

        passWall.update(16.0f);

        EXPECT_TRUE(queueOf(player).empty());
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_FALSE(manager.has<MoveAnimation>(player));
        EXPECT_EQ(spentStamina(), c.spent);
        EXPECT_EQ(WorldClock::instance().minute, 100.0f);
        EXPECT_EQ(manager.getComponent<Position2D>(player).grid(), c.from);
    }
}

TEST_F(WallsAndLights, LightsAreLitAndPutOutByAnyoneUnlessTheGameIsHeld)
{
    give<Player>(player);
    const int keeper = spawnBeing({5, 5, 0});
    const int lamp = spawn();
    give(lamp, LightSource{}).lit = false;
    const int torch = spawn();
    give<LightSource>(torch);
    const int stone = spawn();
    const auto orderAll = [&] {
        manager.getComponent<Actor>(player).actionQueue.emplace_back(ActionType::Lighting, "Light", lamp);
        manager.getComponent<Actor>(keeper).actionQueue.emplace_back(ActionType::Extinguishing, "Put out", torch);
        // The stone has no light source, so this order has nothing to switch.
        manager.getComponent<Actor>(keeper).actionQueue.emplace_back(ActionType::Lighting, "Light", stone);
    };
    orderAll();
    for (const int held : {PlayerState::Settings, PlayerState::DeathMessage}) {
        manager.getComponent<Player>(player).state = held;
        lightUp.update(16.0f);
        EXPECT_EQ(queueOf(player).size(), 1u);
        EXPECT_EQ(queueOf(keeper).size(), 2u);
        EXPECT_FALSE(manager.getComponent<LightSource>(lamp).lit);
    }
    manager.getComponent<Player>(player).state = PlayerState::Normal;

    lightUp.update(16.0f);
    EXPECT_TRUE(manager.getComponent<LightSource>(lamp).lit);
    EXPECT_FALSE(manager.getComponent<LightSource>(torch).lit);
    EXPECT_TRUE(queueOf(player).empty());
    // One action an update; something that gives no light only leaves the queue.
    EXPECT_EQ(queueOf(keeper).size(), 1u);
    lightUp.update(16.0f);
    EXPECT_TRUE(queueOf(keeper).empty());
}

} // namespace
