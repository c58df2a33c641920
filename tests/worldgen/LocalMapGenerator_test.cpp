#include <gtest/gtest.h>

#include "Kelvane/util/Random.h"
#include "components/Player.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/LocalMapTestSupport.h"

namespace {

constexpr int kOtherRegion = 12;

class LocalMapGeneration : public LocalMapTest
{
  protected:
    LocalMapGeneration()
    {
        settings.river = "water";
        settings.road = "road";
        settings.bridge = "bridge";
        settings.entities = {{"tree", 300}, {"flowers", 200}};
        WorldRegion& region = map.worldRegions.getRegion(kRegion);
        region.biome = kMapBiome;
        region.riverEdges = "ew";
        region.roadEdges = "ns";
    }

    std::size_t generateIn(Manager& into, int regionIndex)
    {
        LocalMapGenerator generator(map.worldSeed, regionIndex);
        generator.generateRegion(into, regionIndex, map.worldRegions.getRegion(regionIndex), settings);
        return levelHash();
    }
};

TEST_F(LocalMapGeneration, EnteringANewRegionLaysRiversRoadsAndScatteredPlants)
{
    WorldDatabase::instance().mapSettings[kMapBiome] = {settings};
    makePlayer();
    manager.getComponent<Player>(player).state = 31;
    manager.getComponent<Position2D>(player).region = -1;
    manager.getComponent<Position2D>(player).lastValue = 56;
    map.regionIndex = -1;

    manager.enterRegion(kRegion);

    ASSERT_EQ(map.regionIndex, kRegion);
    EXPECT_EQ(map.worldRegions.getRegion(kRegion).proceduralSettingsId, settings.id);
    EXPECT_GT(surfaceTilesTopped("water"), 2 * 150) << "two rivers three tiles wide across the map";
    EXPECT_GT(surfaceTilesTopped("road"), 150);
    EXPECT_GT(surfaceTilesTopped("tree"), 200);
    EXPECT_GT(surfaceTilesTopped("flowers"), 150);
    EXPECT_GT(surfaceTilesTopped("bridge"), 0) << "the north-south road crosses the east-west rivers";
    expectNoOrphans(kRegion);
}

// The ragged borders between floors of different colours are there from the first visit on, as every
// load of the region works them out again.
TEST_F(LocalMapGeneration, ANewRegionShowsTheBordersALoadWouldDraw)
{
    for (const auto& [name, color] : {std::pair{"grass", nlohmann::json::array({40, 140, 40})},
                                      std::pair{"water", nlohmann::json::array({30, 60, 200})},
                                      std::pair{"road", nlohmann::json::array({150, 120, 80})}}) {
        definitions[name]["components"].push_back("background");
        definitions[name]["background"] = {{"color", color}};
    }
    loadDefinitions();
    generateIn(manager, kRegion);

    int borders = 0;
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        LocalMap* level = map.levelInSlot(slot);
        if (level == nullptr)
            continue;
        std::vector<int> drawn;
        for (int x = 0; x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y) {
                const LayerStack& stack = level->stackAt({x, y, 0});
                drawn.push_back(stack.empty() ? -1 : stack.front().transitionGlyph);
                borders += drawn.back() >= 0 ? 1 : 0;
            }
        level->computeTransitions(manager);
        std::size_t i = 0;
        for (int x = 0; x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y, ++i) {
                const LayerStack& stack = level->stackAt({x, y, 0});
                ASSERT_EQ(stack.empty() ? -1 : stack.front().transitionGlyph, drawn[i]) << x << "," << y;
            }
    }
    EXPECT_GT(borders, 100) << "grass meets the rivers and the road";
}

TEST_F(LocalMapGeneration, ARegionIsTheSameWhateverWasGeneratedOrDrawnBefore)
{
    Manager first;
    first.registerComponents();
    const std::size_t once = generateIn(first, kRegion);
    Manager second;
    second.registerComponents();
    EXPECT_EQ(generateIn(second, kRegion), once);

    map.worldRegions.getRegion(kOtherRegion) = map.worldRegions.getRegion(kRegion);
    const std::size_t other = generateIn(second, kOtherRegion);
    for (int i = 0; i < 100; ++i)
        Kelvane::randomInt(0, 1000);
    Manager third;
    third.registerComponents();
    EXPECT_EQ(generateIn(third, kRegion), once);
    EXPECT_NE(other, once) << "another region of the same biome is another map";
    expectNoOrphans(third, kRegion);
}

// A special location that never makes its objective: the map is made three times, and only the last
// one's entities remain. Region 0 is never made again.
TEST_F(LocalMapGeneration, ARetryLeavesOnlyTheEntitiesOfTheLastRun)
{
    settings.river.clear();
    settings.road.clear();
    settings.entities = {{"tree", 300}};
    for (int regionIndex : {kRegion, 0}) {
        SCOPED_TRACE(regionIndex);
        WorldRegion& region = map.worldRegions.getRegion(regionIndex);
        region.specialLocation = "lost_shrine";
        const int before = manager.entityCounter;
        generateIn(manager, regionIndex);
        const int made = manager.entityCounter - before;
        ASSERT_GT(surfaceTilesTopped("tree"), 250);
        // Trees, and the walls of any pocket they closed in.
        const int standing = surfaceEntityTiles();
        if (regionIndex == 0)
            EXPECT_EQ(made, standing);
        else
            EXPECT_GT(made, 5 * standing / 2) << "three runs' worth were made";
        expectNoOrphans(regionIndex);
        int alive = 0;
        for (int entity = before + 1; entity <= manager.entityCounter; ++entity)
            alive += manager.entities.contains(entity) ? 1 : 0;
        EXPECT_EQ(alive, standing);
    }
}

TEST_F(LocalMapGeneration, APreviewWithoutBiomeOrGroundTouchesNothing)
{
    const int kept = manager.createEntity();
    for (const auto& [biome, ground] : {std::pair<int, const char*>{0, "grass"}, {kMapBiome, ""}}) {
        SCOPED_TRACE(biome);
        settings.biome = biome;
        settings.background = ground;
        LocalMapGenerator generator;
        generator.generate(manager, settings, "", "");
        EXPECT_TRUE(manager.entities.contains(kept));
        EXPECT_EQ(manager.entityCounter, kept);
        EXPECT_EQ(map.tileAt({5, 5, 0}).size(), 0u);
    }
    settings.biome = kMapBiome;
    settings.background = "grass";
    LocalMapGenerator generator;
    generator.generate(manager, settings, "", "");
    EXPECT_FALSE(manager.entities.contains(kept)) << "a preview starts from an empty registry";
    EXPECT_GT(surfaceTilesTopped("grass"), 10000);
}

} // namespace
