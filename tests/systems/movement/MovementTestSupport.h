#pragma once
// A small region for the walking systems: the item world's two real 16×16 level maps (levels 0 and 1)
// with a floor under every tile of level 0, the core mod's texts, the clock at minute 0, and helpers
// that put creatures, walls and doors on tiles. The player is an actor of the test's choosing.

#include <string>

#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/BlockLight.h"
#include "components/Collidable.h"
#include "components/Health.h"
#include "components/MapConnector.h"
#include "components/Moveable.h"
#include "components/Ownership.h"
#include "components/Openable.h"
#include "components/Player.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "data/manager/PlayerEntity.h"
#include "systems/items/ItemsTestSupport.h"
#include "systems/movement/MovementRules.h"

class MovementWorld : public ItemWorld
{
  protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        for (int x = 0; x < kLevelSide; ++x) {
            for (int y = 0; y < kLevelSide; ++y)
                RegionMap::instance().pushLayer(floorLayer(), {x, y, 0});
        }
        WorldClock::instance().minute = 0.0f;
    }

    void TearDown() override
    {
        playerEntityId = 0;
        WorldClock::instance().minute = 0.0f;
        ItemWorld::TearDown();
    }

    // A fresh world for the next case of a table.
    void restart()
    {
        TearDown();
        manager.reset();
        SetUp();
    }

    static TileLayer floorLayer()
    {
        TileLayer layer;
        layer.name = "floor";
        layer.visible = true;
        return layer;
    }

    // A creature that walks, turns and blocks the tile it stands on.
    int creature(Kelvane::GridPosition tile, bool mind = true)
    {
        const int entity = spawn();
        give<Actor>(entity);
        give<Moveable>(entity);
        give<Sight>(entity);
        give<Health>(entity);
        give(entity, Position2D(tile, 0));
        give(entity, Name("t_creature", "Creature", "", "", ""));
        if (mind)
            give<ArtificialIntelligence>(entity);
        place(entity, tile, true);
        return entity;
    }

    int makePlayer(Kelvane::GridPosition tile)
    {
        const int entity = creature(tile, false);
        give<Player>(entity);
        give<Equipment>(entity);
        player = entity;
        playerEntityId = entity;
        return entity;
    }

    int wall(Kelvane::GridPosition tile)
    {
        const int entity = spawn();
        give<Collidable>(entity);
        give(entity, Position2D(tile, 0));
        give(entity, Name("t_wall", "Wall", "", "", ""));
        place(entity, tile, true);
        return entity;
    }

    // A closed door whose other state lets walkers and light through.
    int door(Kelvane::GridPosition tile)
    {
        const int entity = wall(tile);
        give<BlockLight>(entity);
        Openable openable;
        openable.description = "Open door";
        give(entity, openable);
        return entity;
    }

    void place(int entity, Kelvane::GridPosition tile, bool blocks)
    {
        TileLayer layer;
        layer.entityId = entity;
        layer.blocksMovement = blocks;
        layer.visible = true;
        RegionMap::instance().pushLayer(layer, tile);
    }

    // A "Move" along `path`, given next step last.
    static Action moveAlong(std::vector<Kelvane::GridPosition> path)
    {
        Action move(ActionType::Moving, "Move", 0, path.front());
        move.path = std::move(path);
        return move;
    }

    Actor& actorOf(int entity) { return manager.getComponent<Actor>(entity); }
    Sight& sightOf(int entity) { return manager.getComponent<Sight>(entity); }
    Kelvane::GridPosition tileOf(int entity) { return manager.getComponent<Position2D>(entity).grid(); }
};
