#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "data/entities/EntityDatabase.h"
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

// A level's walls are spawned by the tens of thousands; each layer must still be the one its own
// entity gives, also where a random start frame makes one wall animated and the next still.
TEST_F(LevelMaps, EveryWallLiesAsItsOwnEntityGivesIt)
{
    const nlohmann::json frame = {{"color", {120, 116, 110}}, {"delay", 0}, {"index", 287}};
    nlohmann::json flickering = frame;
    flickering["delay"] = 100;
    definitions["tall_rock"] = thingDefinition("tall_rock", {"collidable", "block_light", "height", "glyph"});
    definitions["tall_rock"]["height"] = 2;
    definitions["tall_rock"]["glyph"] = {{"frames", {frame}}, {"random_frame_start", false}};
    definitions["ember_rock"] = thingDefinition("ember_rock", {"collidable", "glyph"});
    definitions["ember_rock"]["glyph"] = {{"frames", {frame, flickering}}, {"random_frame_start", true}};
    loadDefinitions();
    for (const char* wall : {"rock", "tall_rock", "ember_rock"}) {
        SCOPED_TRACE(wall);
        settings.underground_wall = wall;
        createLevelMap(manager, settings, -1, kRegion);
        const LocalMap& level = *map.levelAt(-1);
        std::set<bool> animated;
        for (int x = 0; x < level.width(); ++x)
            for (int y = 0; y < level.height(); ++y) {
                const TileLayer& layer = level.stackAt({x, y, -1}).back();
                ASSERT_EQ(layer, makeTileEntry(manager, layer.entityId)) << x << "," << y;
                animated.insert(layer.animated);
            }
        EXPECT_EQ(animated.size(), std::string_view(wall) == "ember_rock" ? 2u : 1u);
    }
}

} // namespace
