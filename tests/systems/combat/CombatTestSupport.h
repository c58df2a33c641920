#pragma once
// A small battlefield for the fighting and crime rules: the item world (registry, skills, two real
// level maps, item definitions, the core mod's texts) with grass on every tile of level 0, the arrow of
// tests/fixtures/entities/combat.json, the player, the world clock and a world of one region. Everything
// shared is put back after each test.

#include <string>
#include <vector>

#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Armor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/Statistics.h"
#include "core/WorldClock.h"
#include "data/manager/PlayerEntity.h"
#include "systems/combat/BaseAttack.h"
#include "systems/items/ItemsTestSupport.h"

class CombatWorld : public ItemWorld
{
  protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        LogCapture errors;
        EntityDatabase::instance().loadDefinitions(entityFixtures({"items.json", "combat.json"}));
        for (int x = 0; x < kLevelSide; ++x) {
            for (int y = 0; y < kLevelSide; ++y)
                RegionMap::instance().pushLayer(ground(), {x, y, 0});
        }
        savedMinute = WorldClock::instance().minute;
        WorldClock::instance().minute = 100.0f;
        RegionMap::instance().regionIndex = 0;
        EntityTemplates::instance().damageNumbers.clear();
        manager.animationQueue.clear();
    }

    void TearDown() override
    {
        playerEntityId = 0;
        WorldClock::instance().minute = savedMinute;
        RegionMap::instance().regionIndex = -1;
        EntityTemplates::instance().damageNumbers.clear();
        ItemWorld::TearDown();
    }

    static TileLayer ground()
    {
        TileLayer layer;
        layer.name = "grass";
        return layer;
    }

    // A wall standing on its tile as a live entity.
    TileLayer wall()
    {
        TileLayer layer;
        layer.entityId = spawn();
        layer.name = "wall";
        layer.blocksMovement = true;
        layer.blocksLight = true;
        return layer;
    }

    // A living, blocking being standing on its tile of level 0, in region 0.
    int spawnBeing(Kelvane::GridPosition tile, Statistics statistics = {})
    {
        const int being = spawn();
        give<Actor>(being);
        give<Health>(being);
        give(being, Position2D(tile, 0));
        give(being, Name("t_being", "Being", "", "", ""));
        give(being, statistics);
        TileLayer layer = makeTileEntry(manager, being);
        layer.blocksMovement = true;
        RegionMap::instance().pushLayer(layer, tile);
        return being;
    }

    int makePlayer(Kelvane::GridPosition tile = {3, 3, 0})
    {
        player = spawnBeing(tile);
        playerEntityId = player;
        return player;
    }

    int makeWeapon(int weaponType, std::vector<DamageEntry> damage, int hands = 1, int range = 1)
    {
        Weapon weapon;
        weapon.weaponType = weaponType;
        weapon.damage = std::move(damage);
        weapon.hands = hands;
        weapon.range = range;
        weapon.attackSpeed = 1.0f;
        const int item = spawn();
        give(item, weapon);
        return item;
    }

    Effects& effectsOf(int entity)
    {
        if (!manager.has<Effects>(entity))
            give<Effects>(entity);
        return manager.getComponent<Effects>(entity);
    }

    // Arrows lying on the map and in the ammunition slot, counted by their stacks.
    int arrowsOnMap() const
    {
        int count = 0;
        for (int x = 0; x < kLevelSide; ++x) {
            for (int y = 0; y < kLevelSide; ++y) {
                for (const TileLayer& layer : RegionMap::instance().tileAt({x, y, 0})) {
                    if (layer.entityId != 0 && manager.has<Stackable>(layer.entityId))
                        count += manager.getComponent<Stackable>(layer.entityId).count;
                }
            }
        }
        return count;
    }

    float savedMinute = 0.0f;
};
