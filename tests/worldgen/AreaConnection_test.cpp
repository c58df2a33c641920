#include <gtest/gtest.h>

#include "worldgen/AreaConnection.h"
#include "worldgen/LevelMaps.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/LocalMapTestSupport.h"

namespace {

class AreaConnection : public LocalMapTest
{
  protected:
    AreaConnection()
    {
        // Rock a mod lays as terrain, without an entity, as core hills are.
        definitions["bare_hill"] = terrainDefinition("bare_hill", true);
        loadDefinitions();
        startOver();
    }

    // A grass surface alone, and nothing left of what stood on the last one.
    void startOver()
    {
        for (int entity : manager.getEntities(Kelvane::componentTypeId<Position2D>))
            manager.destroyEntity(entity);
        resetLocalMap();
        const TileLayer grass = EntityDatabase::instance().makeTileEntry("grass");
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                map.levelAt(0)->pushLayer(grass, {x, y, 0});
    }

    // Walls of `wall` around the inside rectangle from (x, y), w by h tiles.
    void enclose(int x, int y, int w, int h, const std::string& wall)
    {
        for (int i = x - 1; i <= x + w; ++i)
            for (int j = y - 1; j <= y + h; ++j)
                if (i < x || j < y || i >= x + w || j >= y + h)
                    put(wall, {i, j, 0});
    }

    // An entity of the definition on the tile, or its bare layer for a terrain definition.
    int put(const std::string& name, const Kelvane::GridPosition& at)
    {
        if (EntityDatabase::instance().isLayerDefinition(name)) {
            map.levelAt(0)->pushLayer(EntityDatabase::instance().makeTileEntry(name), at);
            return 0;
        }
        const int entity = EntityDatabase::instance().createEntity(name, at, manager, 0, kRegion);
        map.levelAt(0)->pushLayer(makeTileEntry(manager, entity), at);
        return entity;
    }

    std::size_t areaCount() { return findWalkableAreas(manager, 0).size(); }

    void connect(bool fillPockets, const std::vector<std::string>& nonCarvables = {})
    {
        connectLevelAreas(engine, manager, settings, 0, kRegion, {}, nonCarvables, fillPockets);
    }

    std::mt19937_64 engine{21};
};

TEST_F(AreaConnection, ALevelInOnePieceIsLeftAlone)
{
    put("tree", {40, 40, 0});
    const std::size_t before = levelHash();
    connect(true);
    EXPECT_EQ(levelHash(), before);
    EXPECT_EQ(areaCount(), 1u);
}

TEST_F(AreaConnection, OnlyPocketsOfAtMostFourBareTilesAreWalledUp)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        bool fill;
        bool filled;
    };
    const std::vector<Case> cases{
        {"four, filling", 2, 2, true, true},
        {"five, filling", 5, 1, true, false},
        {"four, not filling", 2, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        createLevelMap(manager, settings, 1, kRegion);
        enclose(60, 60, c.width, c.height, "rock");
        ASSERT_EQ(areaCount(), 2u);
        connect(c.fill);
        EXPECT_EQ(areaCount(), 1u);
        EXPECT_EQ(map.topLayerAt({60, 60, 0}).name, c.filled ? "hillside" : "grass");
        // A roof over the walled pocket, so the level above has no hole.
        EXPECT_EQ(map.tileAt({60, 60, 1}).size(), c.filled ? 1u : 0u);
        expectNoOrphans(kRegion);
    }
}

TEST_F(AreaConnection, APocketHoldingAnythingButGroundIsJoinedNotFilled)
{
    enclose(80, 80, 2, 1, "rock");
    const int pebble = put("pebble", {81, 80, 0});
    connect(true);
    EXPECT_EQ(areaCount(), 1u);
    EXPECT_EQ(map.topLayerAt({81, 80, 0}).entityId, pebble);
    EXPECT_EQ(map.topLayerAt({80, 80, 0}).name, "grass");
    expectNoOrphans(kRegion);
}

// Core hills are terrain layers: a passage that only took entities off its tiles left the hill standing
// and the room it was dug for shut in.
TEST_F(AreaConnection, APassageThroughAHillOfBareTerrainOpensIt)
{
    settings.hill_wall = "bare_hill";
    enclose(30, 30, 4, 4, "bare_hill");
    ASSERT_EQ(areaCount(), 2u);
    connect(false);
    EXPECT_EQ(areaCount(), 1u);
    int dug = 0;
    for (int x = 29; x <= 34; ++x)
        for (int y = 29; y <= 34; ++y)
            if (map.topLayerAt({x, y, 0}).name == "grass" && (x == 29 || y == 29 || x == 34 || y == 34))
                ++dug;
    EXPECT_GT(dug, 0) << "no tile of the hill's ring was dug down to its ground";
    expectNoOrphans(kRegion);
}

TEST_F(AreaConnection, WallsNamedNonCarvableAreNeverDug)
{
    enclose(100, 100, 6, 6, "rock");
    const std::size_t before = levelHash();
    connect(false, {"rock"});
    EXPECT_EQ(areaCount(), 2u);
    EXPECT_EQ(levelHash(), before);

    connect(false);
    EXPECT_EQ(areaCount(), 1u) << "the same walls are dug when nothing forbids it";
    expectNoOrphans(kRegion);
}

} // namespace
