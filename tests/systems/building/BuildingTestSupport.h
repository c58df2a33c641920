#pragma once
// The item world with the building fixtures loaded, and a player standing at (3, 3) on level 0 who is
// the game's player for the test.

#include "../items/ItemsTestSupport.h"
#include "data/manager/PlayerEntity.h"

class BuildingWorld : public ItemWorld
{
  protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        LogCapture errors;
        auto definitions = entityFixtures({"items.json", "building.json"});
        EntityDatabase::instance().loadDefinitions(definitions);
        ASSERT_EQ(EntityDatabase::instance().definitions().size(), definitions.size()) << errors.text();
        player = spawnActor({3, 3, 0});
        savedPlayer = playerEntityId;
        playerEntityId = player;
    }

    void TearDown() override
    {
        playerEntityId = savedPlayer;
        ItemWorld::TearDown();
    }

    // Level 0 is open ground of the definition that the player sees.
    void laySeenGround(const std::string& definition)
    {
        TileLayer ground = EntityDatabase::instance().makeTileEntry(definition);
        ground.visible = true;
        ground.remembered = true;
        for (int x = 0; x < kLevelSide; ++x)
            for (int y = 0; y < kLevelSide; ++y)
                RegionMap::instance().pushLayer(ground, {x, y, 0});
    }

    int savedPlayer = 0;
};
