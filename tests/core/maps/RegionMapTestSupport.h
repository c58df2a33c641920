#pragma once
// A region map of the tests' own (not the game's), a registry for the entities on it, and small
// builders of levels and layers.

#include <memory>

#include <gtest/gtest.h>

#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

class RegionMapTest : public ::testing::Test
{
  protected:
    explicit RegionMapTest(std::unique_ptr<RegionMap> region = std::make_unique<RegionMap>())
        : owned(std::move(region)), map(*owned)
    {
        manager.registerComponents();
    }
    ~RegionMapTest() override { EntityDatabase::instance().setServices(defaultEntityServices()); }

    static TileLayer floorLayer(const std::string& name = "floor")
    {
        TileLayer layer;
        layer.name = name;
        return layer;
    }

    static TileLayer wallLayer()
    {
        TileLayer layer;
        layer.name = "wall";
        layer.blocksMovement = true;
        layer.blocksLight = true;
        return layer;
    }

    TileLayer entityLayer(bool blocks = false)
    {
        TileLayer layer;
        layer.entityId = manager.createEntity();
        layer.name = "thing";
        layer.blocksMovement = blocks;
        return layer;
    }

    // A level with a floor on every tile, walls where `wall` says, and its areas computed.
    template <typename WallRule> static LocalMap floorLevel(Kelvane::Manager& manager, WallRule wall)
    {
        LocalMap level;
        for (int x = 0; x < level.width(); ++x)
            for (int y = 0; y < level.height(); ++y) {
                level.pushLayer(floorLayer(), {x, y, 0});
                if (wall(x, y))
                    level.pushLayer(wallLayer(), {x, y, 0});
            }
        level.changed = true;
        level.computeAreas(manager);
        return level;
    }

    LocalMap openLevel()
    {
        return floorLevel(manager, [](int, int) { return false; });
    }

    void setPlayer(int entity)
    {
        EntityServices services = defaultEntityServices();
        services.playerEntity = [entity] { return entity; };
        EntityDatabase::instance().setServices(services);
    }

    Manager manager;
    std::unique_ptr<RegionMap> owned;
    RegionMap& map;
};
