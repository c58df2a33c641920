#include <gtest/gtest.h>

#include "worldgen/LevelMaps.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/LocalMapTestSupport.h"

namespace {

class LevelMaps : public LocalMapTest
{
  protected:
    LevelMaps() { resetLocalMap(); }
};

TEST_F(LevelMaps, OnlyLevelsBelowGroundWithAFloorStartSolid)
{
    struct Case
    {
        int z;
        const char* floor;
        const char* wall;
        std::vector<std::string> layers;
    };
    const std::vector<Case> cases{
        {0, "cave_floor", "rock", {}},
        {2, "cave_floor", "rock", {}},
        {-1, "", "rock", {}},
        {-2, "cave_floor", "", {"cave_floor"}},
        {-3, "cave_floor", "rock", {"cave_floor", "rock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        settings.underground_background = c.floor;
        settings.underground_wall = c.wall;
        createLevelMap(manager, settings, c.z, kRegion);
        const LocalMap* level = map.levelAt(c.z);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->width(), LocalMap::kLevelSide);
        for (const Kelvane::GridPosition& at : {Kelvane::GridPosition{0, 0, c.z}, {100, 191, c.z}}) {
            std::vector<std::string> names;
            for (const TileLayer& layer : level->stackAt(at))
                names.push_back(layer.name);
            EXPECT_EQ(names, c.layers);
        }
    }
    EXPECT_TRUE(map.topLayerAt({5, 5, -3}).blocksMovement);
    expectNoOrphans(kRegion);
}

TEST_F(LevelMaps, ALevelMadeAgainReplacesTheOldOneAndItsWalls)
{
    createLevelMap(manager, settings, -1, kRegion);
    const std::size_t walls = manager.getEntities(Kelvane::componentTypeId<Position2D>).size();
    createLevelMap(manager, settings, -1, kRegion);
    int slots = 0;
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        slots += map.levelInSlot(slot) != nullptr && map.levelKey(slot).z == -1 ? 1 : 0;
    EXPECT_EQ(slots, 1);
    EXPECT_EQ(manager.getEntities(Kelvane::componentTypeId<Position2D>).size(), walls);
    expectNoOrphans(kRegion);
}

} // namespace
