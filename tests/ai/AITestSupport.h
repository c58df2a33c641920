/*
 * Builds the world in which creature rules are tested and takes it down again. SetUp registers the
 * components, resets the clock, seeds the random engine, hooks up the counters, lays the level and
 * then places the player on it; derived fixtures call it before adding their own parts. A
 * creature's place is kept twice, in its Position2D and as a layer in the region map, and moveTo
 * changes both together. makeLevel replaces the map but not the entities, so whoever was made
 * earlier has no layer until it is moved or placed again.
 */
#pragma once
// A small world for the creatures' rules: the game's region map holding one level of floor (walls
// where a test wants them) in daylight, a player, and builders of creatures and items standing on it.
// The clock, the player, the hooks and the map are put back after each test.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/util/Random.h"
#include "ai/AIHooks.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Fighter.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Tags.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

// The manager lives and dies with the fixture, but the region map, the clock, the hooks and
// playerEntityId are global. A test that changes further global state has to put it back itself.
class AIWorld : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        manager.registerComponents();
        WorldClock::instance() = WorldClock{};
        // A fixed start, so that random choices come out the same on each run unless a test seeds
        // again.
        Kelvane::seedRandom(7);
        AIHooks& hooks = aiHooks();
        hooks.playCombatMusic = [this] { ++combatMusicRequests; };
        hooks.activateTutorialSubject = [this](int subject) { tutorialSubjects.push_back(subject); };
        makeLevel(16, {});
        player = creature({1, 1, 0}, {"human"}, {});
        // The player is built like any other creature and then loses its AI, so that planning and
        // movement do not steer it.
        manager.removeComponent(player, Kelvane::componentTypeId<ArtificialIntelligence>);
        manager.addComponent(player, Player{});
        playerEntityId = player;
    }

    void TearDown() override
    {
        RegionMap::instance().clearLevelMaps();
        WorldClock::instance() = WorldClock{};
        playerEntityId = 0;
        // The hooks capture this fixture, which is destroyed after the test, so they must not
        // outlive it.
        resetAIHooks();
    }

    // A square level of floor in full daylight; walls on the listed tiles.
    void makeLevel(int side, const std::vector<Kelvane::GridPosition>& walls)
    {
        LocalMap level({side, side});
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) {
                TileLayer floor;
                floor.name = "floor";
                level.pushLayer(floor, {x, y, 0});
            }
        for (const Kelvane::GridPosition& at : walls) {
            TileLayer wall;
            wall.name = "wall";
            wall.blocksMovement = true;
            wall.blocksLight = true;
            level.pushLayer(wall, at);
        }
        std::fill(level.light.begin(), level.light.end(), 1.0f);
        // Done once the walls are in, so that the areas are worked out from the finished level
        // before the region gets it.
        level.changed = true;
        level.computeAreas(manager);
        RegionMap& region = RegionMap::instance();
        // Drops the former level along with the layers of whoever stood on it.
        region.clearLevelMaps();
        region.setLevelMap(level, {0, 0, 0});
        region.currentLevel = {0, 0, 0};
    }

    void setLight(float light)
    {
        LocalMap* level = RegionMap::instance().levelAt(0);
        std::fill(level->light.begin(), level->light.end(), light);
    }

    // A fighting creature with sight 8 facing +x, its layer on top of the tile.
    int creature(const Kelvane::GridPosition& at, std::vector<std::string> tags, std::vector<std::string> enemies,
                 std::vector<std::string> allies = {})
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("creature", "creature", "", "", ""));
        manager.addComponent(entity, Position2D(at, 0));
        manager.addComponent(entity, Actor{});
        manager.addComponent(entity, ArtificialIntelligence(std::move(allies), std::move(enemies)));
        Sight sight(8, false);
        sight.desiredFacing = {1, 0};
        manager.addComponent(entity, sight);
        manager.addComponent(entity, Moveable{});
        manager.addComponent(entity, Fighter{});
        manager.addComponent(entity, Health{});
        Tags tagged;
        tagged.tags = std::move(tags);
        manager.addComponent(entity, tagged);
        placeLayer(entity, at, true);
        return entity;
    }

    // Unlike a creature's, the layer of an item does not block the tile.
    int item(const Kelvane::GridPosition& at, int itemType = 1)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("item", "item", "", "", ""));
        manager.addComponent(entity, Position2D(at, 0));
        manager.addComponent(entity, Item(itemType, 0));
        placeLayer(entity, at, false);
        return entity;
    }

    // Touches the map alone: Position2D is left to the caller, and a second call for the same
    // entity adds a second layer.
    void placeLayer(int entity, const Kelvane::GridPosition& at, bool blocks)
    {
        TileLayer layer;
        layer.entityId = entity;
        layer.name = "thing";
        layer.blocksMovement = blocks;
        RegionMap::instance().pushLayer(layer, at);
    }

    void moveTo(int entity, const Kelvane::GridPosition& to)
    {
        Position2D& position = manager.getComponent<Position2D>(entity);
        RegionMap& region = RegionMap::instance();
        // A level made after the entity was placed does not hold its layer yet.
        if (region.findLayer(entity, position.grid()))
            region.moveEntity(position.grid(), to, entity);
        else
            placeLayer(entity, to, true);
        // Written last, because both the lookup and the move above find the layer by the old
        // position.
        position.x = to.x;
        position.y = to.y;
        position.z = to.z;
    }

    ArtificialIntelligence& aiOf(int entity) { return manager.getComponent<ArtificialIntelligence>(entity); }
    std::deque<Action>& queueOf(int entity) { return manager.getComponent<Actor>(entity).actionQueue; }

    Manager manager;
    int player = 0;
    int combatMusicRequests = 0;
    std::vector<int> tutorialSubjects;
};
