#pragma once
// A world 30 regions wide with the player standing in region 57 (world tile 27, 1): its surface a
// floor with walls where a test puts them, a save folder of its own, the core mod's messages.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "SourceTree.h"
#include "components/Actor.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTestSupport.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModTraces.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"

class TravelTest : public ::testing::Test
{
  protected:
    static constexpr int kWorldSide = 30;
    static constexpr int kRegion = 57;

    TravelTest()
    {
        resetWorldState();
        manager.registerComponents();
        io.savesFolder = (temp.root() / "saves").string();
        std::filesystem::create_directories(temp.root() / "saves" / "Vale" / "regions");
        map.worldFolderName = "Vale";
        map.currentLevel = {0, 0, 0};
        map.worldRegions.size = kWorldSide;
        map.worldRegions.regions.assign(kWorldSide * kWorldSide, WorldRegion{});
        MessageDatabase& messages = MessageDatabase::instance();
        messages.document = readJsonFixture(coreMessages);
        messages.readSections(true);
        MessageLog::instance().lines.clear();
    }

    ~TravelTest() override
    {
        playerEntityId = 0;
        EntityDatabase::instance().setServices(defaultEntityServices());
        MessageLog::instance().lines.clear();
        resetWorldState();
    }

    // A level of floor with walls where `wall` says; its areas computed.
    template <typename WallRule> LocalMap floorLevel(WallRule wall)
    {
        LocalMap level;
        TileLayer floor;
        floor.name = "floor";
        TileLayer stone;
        stone.name = "wall";
        stone.blocksMovement = true;
        for (int x = 0; x < level.width(); ++x)
            for (int y = 0; y < level.height(); ++y) {
                level.pushLayer(floor, {x, y, 0});
                if (wall(x, y))
                    level.pushLayer(stone, {x, y, 0});
            }
        level.changed = true;
        level.computeAreas(manager);
        return level;
    }

    LocalMap openLevel()
    {
        return floorLevel([](int, int) { return false; });
    }

    // The player, named, seeing and acting, in region 57 without a place on the map yet.
    int makePlayer()
    {
        player = manager.createEntity();
        manager.addComponent(player, Name("hero", "Hero", "", "", ""));
        manager.addComponent(player, Position2D(Kelvane::noPosition, kRegion));
        manager.addComponent(player, Player{});
        manager.addComponent(player, Actor{});
        manager.addComponent(player, Sight{});
        manager.addComponent(player, Health{});
        playerEntityId = player;
        EntityServices services = defaultEntityServices();
        services.playerEntity = [this] { return player; };
        EntityDatabase::instance().setServices(services);
        return player;
    }

    // Puts an entity with a position on the tile, layer and all.
    void standAt(int entity, const Kelvane::GridPosition& at)
    {
        Position2D& position = manager.getOrAdd<Position2D>(entity);
        position.x = at.x;
        position.y = at.y;
        position.z = at.z;
        position.region = kRegion;
        map.pushLayer(makeTileEntry(manager, entity), at);
    }

    Kelvane::GridPosition positionOf(int entity) const { return manager.getComponent<Position2D>(entity).grid(); }

    bool logHas(int message) const
    {
        const std::string& text = MessageDatabase::instance().getMessage(message).text;
        for (const Kelvane::TextLabel& line : MessageLog::instance().lines)
            if (line.text == text)
                return true;
        return false;
    }

    std::filesystem::path worldFolder() const { return temp.root() / "saves" / "Vale"; }

    // Found before the work folder becomes the current one.
    const std::filesystem::path coreMessages =
        std::filesystem::absolute(sourceRoot() / "data" / "mods" / "core_2" / "messages.json");
    TempWorkFolder temp;
    Manager manager;
    RegionMap& map = RegionMap::instance();
    WorldClock& clock = WorldClock::instance();
    SaveGameIO& io = SaveGameIO::instance();
    // Every text table goes back as it was once the fixture is gone.
    SavedModTexts savedTexts;
    int player = 0;
};
