/*
 * Checks RegionMap's lookups, edits, sight, height, light and minimap answers against small
 * hand-built levels. Tests place levels under (0, 0, z) keys, push layers onto their tiles and
 * read the results back through the map's queries. The fixture gives each test a fresh map and
 * entity manager. WorldClock, GlobalSettings and EntityTemplates are singletons that outlive a
 * test, so the tests that change the clock or the fade setting put a value back before they end.
 */
#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "Kelvane/map/TileDirections.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMapTestSupport.h"
#include "data/entities/EntityTemplates.h"

namespace {

using Kelvane::GridPosition;

// A small level whose tiles tell apart: light and cover differ per tile, every third tile is empty.
LocalMap markedLevel(int side, int tag)
{
    LocalMap level({side, side});
    level.name = std::to_string(tag);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            // Tiles are stored row by row, so the index is x + y * side. With side 5 and tag 2,
            // tile (3, 1) has index 8, light 2008 and, since 3 + 1 + 2 is even, a cover mark; a
            // lookup that lands on the wrong tile or level thus gives a different light.
            const std::size_t i = static_cast<std::size_t>(x + y * side);
            level.light[i] = static_cast<float>(tag * 1000 + static_cast<int>(i));
            level.covered[i] = (x + y + tag) % 2 == 0;
            if ((x + y) % 3 != 0) {
                TileLayer layer;
                // The tag serves as a plain id here; no entity is created for it in the manager.
                layer.entityId = tag;
                level.pushLayer(layer, {x, y, 0});
            }
        }
    return level;
}

// The level of a position found the plain way: the first slot keyed (0, 0, z).
const LocalMap* scannedLevel(const RegionMap& map, int z)
{
    // Slots are compared by their whole key, so a level stored under (1, 0, z) is passed over.
    // This slow scan is the reference the map's own lookup is held to.
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
        if (map.levelInSlot(slot) != nullptr && map.levelKey(slot) == GridPosition(0, 0, z))
            return map.levelInSlot(slot);
    return nullptr;
}

TEST_F(RegionMapTest, EveryQueryFindsTheLevelThePlainKeyScanFinds)
{
    // The fixed seed makes a failing layout come up again on the next run; the trace below names
    // the layout and position.
    std::mt19937 random(27);
    for (int layout = 0; layout < 40; ++layout) {
        map.clearLevelMaps();
        // Close z use the direct table, far ones the sorted search; some keys are not level keys.
        const int spread = layout % 2 == 0 ? 6 : 5000;
        std::uniform_int_distribution<int> zOf(-spread, spread);
        // From 0 to 66 levels, so both an empty map and one offered as many levels as it has slots
        // can occur. With the narrow spread there are only 13 different z, so many keys repeat and
        // replace an earlier level.
        const int count = static_cast<int>(random() % 67);
        for (int i = 0; i < count; ++i) {
            GridPosition key{0, 0, zOf(random)};
            // About one key in eight gets x = 1. It takes up a slot, but a query for its z must
            // not find it.
            if (random() % 8 == 0)
                key.x = 1;
            map.setLevelMap(markedLevel(5, i + 1), key);
        }
        // One step beyond each side of the 5 × 5 level, so probes also fall just outside it.
        std::uniform_int_distribution<int> xy(-1, 5);
        for (int probe = 0; probe < 300; ++probe) {
            // Three probes in four take the z of a random slot, since a random z would rarely hit
            // a level in the wide spread. The slot may be empty or hold a key that is not a level
            // key; the scan then decides what the right answer is.
            const int z = random() % 4 == 0 ? zOf(random) : map.levelKey(static_cast<int>(random() % 66)).z;
            const GridPosition p{xy(random), xy(random), z};
            const LocalMap* level = scannedLevel(map, z);
            const bool inside = level != nullptr && p.x >= 0 && p.y >= 0 && p.x < 5 && p.y < 5;
            SCOPED_TRACE(testing::Message()
                         << "layout " << layout << " at " << p.x << "," << p.y << "," << p.z);
            ASSERT_EQ(map.levelAt(z), level);
            ASSERT_EQ(map.isInBounds(p), inside);
            if (!inside) {
                EXPECT_TRUE(map.tileAt(p).empty());
                EXPECT_EQ(map.lightAt(p), 0.0f);
                EXPECT_FALSE(map.hasFloorMark(p));
                // The checks below index into the level, which may be null or too small for this
                // position.
                continue;
            }
            const std::size_t i = static_cast<std::size_t>(p.x + p.y * 5);
            // Addresses are compared, so the map must hand out the level's own stack and not an
            // equal copy.
            EXPECT_EQ(&map.tileAt(p), &level->stackAt(p));
            EXPECT_EQ(map.layerCount(p), static_cast<int>(level->stackAt(p).size()));
            EXPECT_EQ(map.lightAt(p), level->light[i]);
            EXPECT_EQ(map.hasFloorMark(p), level->covered[i]);
            // The marked layers are neither visible nor remembered, so a tile holding one is
            // unexplored, while an empty tile inside a level counts as explored.
            EXPECT_EQ(map.isTileExplored(p), level->stackAt(p).empty());
        }
    }
}

TEST_F(RegionMapTest, APresentKeyIsReplacedAndASixtySeventhKeyIsNotStored)
{
    map.setLevelMap(markedLevel(3, 1), {0, 0, 4});
    map.setLevelMap(markedLevel(3, 2), {0, 0, 4});
    EXPECT_EQ(map.levelAt(4)->name, "2");
    // The second level took over slot 0; had the key been added again, slot 1 would be filled.
    EXPECT_EQ(map.levelInSlot(1), nullptr);

    // One slot is already taken by z 4, so this fills the remaining kSlotCount - 1. With 66 slots
    // z runs from 5 to 69.
    for (int z = 5; z < 5 + RegionMap::kSlotCount - 1; ++z)
        map.setLevelMap(markedLevel(3, z), {0, 0, z});
    // No slot is left and the key is new, so the level is dropped without disturbing the stored
    // ones.
    map.setLevelMap(markedLevel(3, 99), {0, 0, 500});
    EXPECT_EQ(map.levelAt(500), nullptr);
    ASSERT_NE(map.levelAt(69), nullptr);
    EXPECT_EQ(map.levelAt(69)->name, "69");

    // Clearing resets the slots only. The current level and the region index must survive it, so
    // both get values that differ from a cleared state.
    map.currentLevel = {0, 0, 3};
    map.regionIndex = 12;
    map.clearLevelMaps();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        EXPECT_EQ(map.levelKey(slot), Kelvane::noPosition);
        EXPECT_EQ(map.levelInSlot(slot), nullptr);
    }
    EXPECT_EQ(map.levelAt(4), nullptr);
    EXPECT_EQ(map.currentLevel, GridPosition(0, 0, 3));
    EXPECT_EQ(map.regionIndex, 12);
}

TEST_F(RegionMapTest, PositionsOutsideEveryLevelGetTheFixedAnswers)
{
    map.setLevelMap(openLevel(), {0, 0, 0});
    // One position on a z without a level, then one past the low x edge, the high x edge and the
    // high y edge. A default level is 192 tiles wide and high, so 191 is its last valid
    // coordinate.
    const std::vector<GridPosition> outside{{0, 0, 1}, {-1, 5, 0}, {192, 0, 0}, {5, 192, 0}};
    for (const GridPosition& p : outside) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
        EXPECT_FALSE(map.isPassable(manager, p, false, true));
        EXPECT_TRUE(map.isBlocked(manager, p, false, true));
        // The two sight queries disagree outside a level: the plain one reports a block, the one
        // that also stops at actors does not. Code that swaps one for the other changes what
        // happens at the map's edge.
        EXPECT_TRUE(map.blocksLine(p));
        EXPECT_FALSE(map.blocksLineOrActor(manager, p));
        EXPECT_FALSE(map.isOpenToBelow(p));
        // Unlike an empty tile inside a level, which counts as explored.
        EXPECT_FALSE(map.isTileExplored(p));
        EXPECT_FALSE(map.hasFloorMark(p));
        EXPECT_EQ(map.layerCount(p), 0);
        EXPECT_EQ(map.topLayerAt(p), TileLayer{});
        EXPECT_EQ(map.bottomLayerAt(p), TileLayer{});
        EXPECT_EQ(map.findLayer(0, p), nullptr);
        EXPECT_EQ(map.usableEntityAt(p), 0);
        EXPECT_EQ(map.tileHeight(manager, p, true), 0);
        EXPECT_EQ(map.minimapColorAt(p), Kelvane::Color(0, 0, 0, 0));
        EXPECT_FALSE(map.isReachable({1, 1, 0}, p));
        // Changes leave the map as it was.
        map.pushLayer(wallLayer(), p);
        map.insertGroundLayer(wallLayer(), p);
        map.removeEntitiesAt(p);
        map.clearTile(p);
        map.revealTile(manager, p);
    }
    // Tile (0, 0, 0) shares x and y with the first outside position, so a change that ignored z
    // would show up here.
    EXPECT_EQ(map.layerCount({0, 0, 0}), 1);
}

TEST_F(RegionMapTest, NoCallerCanWriteIntoADefaultLayer)
{
    map.setLevelMap(LocalMap({4, 4}), {0, 0, 0});
    const TileLayer entity = entityLayer();
    map.pushLayer(floorLayer(), {1, 1, 0});
    map.pushLayer(entity, {1, 1, 0});

    // A default answer is a const reference and findLayer answers "none" rather than a default.
    EXPECT_EQ(map.findLayer(entity.entityId + 1, {1, 1, 0}), nullptr);
    // The id exists, but not at this position, which lies off the 4 × 4 level.
    EXPECT_EQ(map.findLayer(entity.entityId, {9, 9, 0}), nullptr);
    EXPECT_EQ(map.topLayerAt({2, 2, 0}).entityId, 0);
    TileLayer* found = map.findLayer(entity.entityId, {1, 1, 0});
    ASSERT_NE(found, nullptr);
    // The pointer leads to the layer stored in the map, so this write must show in the next query.
    // The empty tile (2, 2) still answers with the default layer, which must stay unchanged.
    found->hidden = true;
    EXPECT_TRUE(map.topLayerAt({1, 1, 0}).hidden);
    EXPECT_FALSE(map.topLayerAt({2, 2, 0}).hidden);
}

TEST_F(RegionMapTest, LinesNeighboursAndHeightsReadTheLayers)
{
    map.setLevelMap(openLevel(), {0, 0, 0});
    // Sight: a light-blocking layer blocks unless it is still being built; a creature on top blocks
    // only the line that stops at actors.
    TileLayer site = wallLayer();
    // The site keeps the wall's blocksLight flag, so only inProgress lets the line through.
    site.inProgress = true;
    site.entityId = manager.createEntity();
    map.pushLayer(site, {3, 3, 0});
    EXPECT_FALSE(map.blocksLine({3, 3, 0}));
    EXPECT_EQ(map.usableEntityAt({3, 3, 0}), site.entityId);
    const TileLayer creature = entityLayer(true);
    // The Actor component marks this layer as a creature. It does not block light, which is why
    // the plain line passes over it.
    manager.addComponent(creature.entityId, Actor{});
    map.pushLayer(creature, {4, 3, 0});
    EXPECT_FALSE(map.blocksLine({4, 3, 0}));
    EXPECT_TRUE(map.blocksLineOrActor(manager, {4, 3, 0}));

    // Surrounded by walls but for one gap: the gap is the free neighbour.
    for (const glm::ivec3& step : TileDirections::eight3D)
        map.pushLayer(wallLayer(), GridPosition{10, 10, 0} + step);
    EXPECT_TRUE(map.isSurrounded(manager, {10, 10, 0}));
    EXPECT_EQ(map.findFreeNeighbour(manager, {10, 10, 0}), Kelvane::noPosition);
    // The wall has no entity id, so removing entities leaves it standing. Clearing the tile takes
    // it away, and a floor is then laid to make the gap walkable.
    map.removeEntitiesAt({11, 9, 0});
    map.clearTile({11, 9, 0});
    map.pushLayer(floorLayer(), {11, 9, 0});
    EXPECT_FALSE(map.isSurrounded(manager, {10, 10, 0}));
    EXPECT_EQ(map.findFreeNeighbour(manager, {10, 10, 0}), GridPosition(11, 9, 0));

    // Height: without a floor colour of their own only raised layers count, and only when asked.
    TileLayer raised = floorLayer("raised");
    raised.elevation = 2;
    map.pushLayer(raised, {20, 20, 0});
    // The same tile gives 0 or 2 depending on the last argument alone.
    EXPECT_EQ(map.tileHeight(manager, {20, 20, 0}, false), 0);
    EXPECT_EQ(map.tileHeight(manager, {20, 20, 0}, true), 2);
}

TEST_F(RegionMapTest, EntitiesLeaveTilesAndLevels)
{
    map.setLevelMap(LocalMap({8, 8}), {0, 0, 0});
    map.setLevelMap(LocalMap({8, 8}), {0, 0, 1});
    const TileLayer blocker = entityLayer(true);
    const TileLayer loose = entityLayer(false);
    map.pushLayer(floorLayer(), {2, 2, 0});
    map.pushLayer(blocker, {2, 2, 0});
    map.pushLayer(floorLayer("rug"), {2, 2, 0});
    map.pushLayer(loose, {2, 2, 0});
    // Reset after the pushes, so the check below passes only if removing the entities sets the
    // flag again.
    map.levelAt(0)->changed = false;

    map.removeEntitiesAt({2, 2, 0});
    // Both entity layers go, the one between floor and rug included, and the remaining layers
    // close up in their old order: the rug moves from index 2 to index 1.
    ASSERT_EQ(map.layerCount({2, 2, 0}), 2);
    EXPECT_EQ(map.tileAt({2, 2, 0})[1].name, "rug");
    EXPECT_TRUE(map.levelAt(0)->entities.empty());
    EXPECT_TRUE(map.levelAt(0)->changed);

    // Everywhere: every layer on each level, a leftover second one too, and the id in each entity set.
    map.pushLayer(loose, {1, 1, 0});
    // The same entity now lies on two tiles of one level and on a third tile of another, so a
    // removal that stops at the first match would fail.
    map.pushLayer(loose, {6, 6, 0});
    map.pushLayer(loose, {5, 5, 1});
    map.removeEntityEverywhere(loose.entityId);
    EXPECT_EQ(map.layerCount({1, 1, 0}), 0);
    EXPECT_EQ(map.layerCount({6, 6, 0}), 0);
    EXPECT_EQ(map.layerCount({5, 5, 1}), 0);
    EXPECT_FALSE(map.levelAt(1)->entities.contains(loose.entityId));

    // Between levels only the sets change.
    map.pushLayer(blocker, {3, 3, 0});
    // The layer itself stays at (3, 3, 0), as the count below shows. A caller that wants the tile
    // changed as well needs moveEntity.
    map.moveEntityBetweenLevels({3, 3, 0}, {3, 3, 1}, blocker.entityId);
    EXPECT_FALSE(map.levelAt(0)->entities.contains(blocker.entityId));
    EXPECT_TRUE(map.levelAt(1)->entities.contains(blocker.entityId));
    EXPECT_EQ(map.layerCount({3, 3, 0}), 1);
    // Only z selects the level here; x and y may lie far off the map.
    map.forgetEntityOnLevel(blocker.entityId, {-50, -50, 1});
    EXPECT_TRUE(map.levelAt(1)->entities.empty());
}

TEST_F(RegionMapTest, AGroundLayerGoesBeneathAndCoversTheLevelBelow)
{
    map.setLevelMap(LocalMap({4, 4}), {0, 0, 1});
    map.pushLayer(floorLayer("rug"), {1, 1, 1});
    map.insertGroundLayer(entityLayer(), {1, 1, 1});
    EXPECT_EQ(map.bottomLayerAt({1, 1, 1}).name, "thing");
    // Inserting at the bottom must register the entity with its level, just as pushing on top
    // does.
    EXPECT_EQ(map.levelAt(1)->entities.size(), 1u);
    EXPECT_FALSE(map.hasFloorMark({1, 1, 1}));

    map.setLevelMap(LocalMap({4, 4}), {0, 0, 0});
    // Unlike the first insert, this one lays a plain floor and has a level beneath it. It leaves a
    // mark on its own tile, while the tile filled earlier gets none afterwards.
    map.insertGroundLayer(floorLayer(), {2, 1, 1});
    EXPECT_TRUE(map.hasFloorMark({2, 1, 1}));
    EXPECT_FALSE(map.hasFloorMark({1, 1, 1}));
}

// One destination stack, listed from bottom to top, and the index at which the moved layer must be
// found in it.
struct MoveCase
{
    const char* name;
    std::vector<TileLayer> destination;
    std::size_t landsAt;
};

TEST_F(RegionMapTest, AMovedLayerLandsOnTopOrBeneathABlockingTopLayer)
{
    TileLayer table = floorLayer("table");
    table.blocksMovement = true;
    TileLayer site = table;
    site.inProgress = true;
    // With floor and table the mover slips in at index 1 and the table moves up to 2, so the table
    // stays on top. A table alone is the bottom layer and nothing goes beneath it, so the mover
    // lands above it. A site still being built does not count as blocking, so the mover goes on
    // top at index 2.
    const std::vector<MoveCase> cases{
        {"floor only", {floorLayer()}, 1},
        {"floor and table", {floorLayer(), table}, 1},
        {"table alone", {table}, 1},
        {"floor and a site being built", {floorLayer(), site}, 2},
        {"empty tile", {}, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs empty stacks, as the map is shared by the whole loop.
        map.clearLevelMaps();
        map.setLevelMap(LocalMap({4, 4}), {0, 0, 0});
        const TileLayer mover = entityLayer(true);
        map.pushLayer(floorLayer(), {0, 0, 0});
        map.pushLayer(mover, {0, 0, 0});
        for (const TileLayer& layer : c.destination)
            map.pushLayer(layer, {1, 0, 0});
        map.moveEntity({0, 0, 0}, {1, 0, 0}, mover.entityId);
        // Must hold before the stack is indexed by landsAt, or the access could run past its end.
        ASSERT_EQ(map.layerCount({1, 0, 0}), static_cast<int>(c.destination.size() + 1));
        EXPECT_EQ(map.tileAt({1, 0, 0})[c.landsAt].entityId, mover.entityId);
        EXPECT_EQ(map.layerCount({0, 0, 0}), 1);
        EXPECT_TRUE(map.levelAt(0)->entities.contains(mover.entityId));
    }
}

TEST_F(RegionMapTest, ThePlayerChangingLevelMovesTheCurrentLevel)
{
    map.setLevelMap(LocalMap({8, 8}), {0, 0, 0});
    map.setLevelMap(LocalMap({8, 8}), {0, 0, 1});
    const TileLayer player = entityLayer();
    const TileLayer other = entityLayer();
    // Lets the map recognise the player by id through the entity services. The fixture's
    // destructor restores the default services, so the id does not leak into later tests.
    setPlayer(player.entityId);
    map.pushLayer(player, {5, 5, 0});
    map.pushLayer(other, {4, 4, 0});

    map.moveEntity({4, 4, 0}, {4, 4, 1}, other.entityId);
    // Another entity changing level moves its id between the entity sets but leaves the current
    // level alone.
    EXPECT_EQ(map.currentLevel, GridPosition(0, 0, 0));
    EXPECT_TRUE(map.levelAt(1)->entities.contains(other.entityId));
    EXPECT_FALSE(map.levelAt(0)->entities.contains(other.entityId));

    map.moveEntity({5, 5, 0}, {5, 5, 1}, player.entityId);
    EXPECT_EQ(map.currentLevel, GridPosition(0, 0, 1));
    EXPECT_EQ(map.topLayerAt({5, 5, 1}).entityId, player.entityId);

    // No level there, or a tile off the level: the layer stays where it is.
    map.moveEntity({5, 5, 1}, {5, 5, 2}, player.entityId);
    map.moveEntity({5, 5, 1}, {8, 5, 1}, player.entityId);
    EXPECT_EQ(map.topLayerAt({5, 5, 1}).entityId, player.entityId);
    EXPECT_TRUE(map.tileAt({8, 5, 1}).empty());
}

TEST_F(RegionMapTest, LookingDownAHoleRevealsTheTileBelow)
{
    // Turned off for this test and set to true at its end, because the setting is shared by the
    // whole test program.
    GlobalSettings::instance().moveFade = false;
    map.setLevelMap(LocalMap({4, 4}), {0, 0, 0});
    map.setLevelMap(LocalMap({4, 4}), {0, 0, 1});
    map.pushLayer(floorLayer(), {2, 2, 0});
    map.pushLayer(floorLayer(), {1, 2, 1});
    // Tile (2, 2, 1) has no layers, so the look goes through to the floor at (2, 2, 0).
    map.revealTile(manager, {2, 2, 1});
    EXPECT_TRUE(map.bottomLayerAt({2, 2, 0}).visible);
    // The query is given the lower tile, which has a floor of its own; the hole is in the level
    // above it.
    EXPECT_TRUE(map.isOpenToBelow({2, 2, 0}));
    // This tile has a floor, so the tile itself is revealed and becomes remembered and explored.
    map.revealTile(manager, {1, 2, 1});
    EXPECT_TRUE(map.bottomLayerAt({1, 2, 1}).remembered);
    EXPECT_TRUE(map.isTileExplored({1, 2, 1}));
    GlobalSettings::instance().moveFade = true;
}

TEST_F(RegionMapTest, EdgeEntryScansOneInFromTheEdgeFromTheMiddleOut)
{
    // Walls everywhere on level 0 except the listed tiles.
    const std::vector<GridPosition> open{{190, 150, 0}, {190, 44, 0}, {1, 191, 0}, {120, 1, 0}, {60, 190, 0}};
    // The search has few candidates, so each direction has one expected answer. Middle is 96: y 44
    // lies 52 away and y 150 lies 54 away, so 44 is met first on the x = 190 column.
    map.setLevelMap(floorLevel(manager,
                               [&](int x, int y) {
                                   return std::find(open.begin(), open.end(), GridPosition(x, y, 0)) ==
                                          open.end();
                               }),
                    {0, 0, 0});
    // (190, 44) is the mirror of (190, 148), tried before (190, 150).
    EXPECT_EQ(map.findEdgeEntry(manager, {1, 0}), GridPosition(190, 44, 0));
    // The farthest offset, 96 + 95 = 191, so the scan must reach the last row.
    EXPECT_EQ(map.findEdgeEntry(manager, {-1, 0}), GridPosition(1, 191, 0));
    EXPECT_EQ(map.findEdgeEntry(manager, {0, -1}), GridPosition(120, 1, 0));
    EXPECT_EQ(map.findEdgeEntry(manager, {0, 1}), GridPosition(60, 190, 0));
    // Without a direction there is no edge to scan.
    EXPECT_EQ(map.findEdgeEntry(manager, {0, 0}), Kelvane::noPosition);
    map.clearLevelMaps();
    // An open level is present, but at z 1, while the current level is still (0, 0, 0).
    map.setLevelMap(openLevel(), {0, 0, 1});
    EXPECT_EQ(map.findEdgeEntry(manager, {1, 0}), Kelvane::noPosition);
}

// A clock phase and the light expected on a tile without a roof during it.
struct LightCase
{
    int phase;
    float uncovered;
};

TEST_F(RegionMapTest, LightFollowsThePhaseAndDimsUnderRoofs)
{
    WorldClock& clock = WorldClock::instance();
    // Saved because the clock is shared; it is put back at the end of the test.
    const int savedPhase = clock.phase;
    GlobalSettings::instance().moveFade = true;
    const std::vector<LightCase> phases{{0, 0.0f}, {2, 0.0f}, {3, 0.3f}, {4, 0.6f}, {5, 1.0f},
                                        {6, 1.0f}, {7, 0.8f}, {8, 0.6f}, {9, 0.3f}, {11, 0.0f}};
    LocalMap level({6, 6});
    // A 5 × 5 roof in the corner: its inner 3 × 3 tiles have only covered neighbours.
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            level.covered[static_cast<std::size_t>(x + y * 6)] = true;
    TileLayer seen = floorLayer();
    seen.visible = true;
    // A nonzero fade, so that keeping it and resetting it can be told apart below.
    seen.fade = 1000;
    level.pushLayer(seen, {5, 5, 0});
    map.setLevelMap(level, {0, 0, 0});
    for (const LightCase& c : phases) {
        SCOPED_TRACE(c.phase);
        clock.phase = c.phase;
        // Light already in the level feeds into the next reset, so it is wiped to keep one phase
        // from brightening the next.
        map.levelAt(0)->light.assign(36, 0.0f);
        map.resetLightAndVisibility();
        EXPECT_FLOAT_EQ(map.lightAt({5, 5, 0}), c.uncovered);
        // Tile (4, 4) is covered but touches the open tile (5, 5), so it gets the full outdoor
        // light. All neighbours of (2, 2) are covered, so it stays dark.
        EXPECT_FLOAT_EQ(map.lightAt({4, 4, 0}), c.uncovered) << "under the roof's edge";
        EXPECT_FLOAT_EQ(map.lightAt({2, 2, 0}), 0.0f) << "deep under the roof";
    }
    EXPECT_FALSE(map.topLayerAt({5, 5, 0}).visible);
    EXPECT_EQ(map.topLayerAt({5, 5, 0}).fade, 1000) << "fading moves keep the fade";

    // A light source under the roof brightens the tiles after it by one step less.
    clock.phase = 0;
    GlobalSettings::instance().moveFade = false;
    // Phase 0 gives no daylight, so the brightness found under the roof comes from this source at
    // (2, 1). One step costs 0.25, straight to (1, 1) or diagonally to (1, 2): 1.0 - 0.25 = 0.75.
    map.levelAt(0)->light[static_cast<std::size_t>(2 + 1 * 6)] = 1.0f;
    map.resetLightAndVisibility();
    EXPECT_FLOAT_EQ(map.lightAt({1, 1, 0}), 0.75f);
    EXPECT_FLOAT_EQ(map.lightAt({1, 2, 0}), 0.75f);
    // With fading moves off, the same reset drops the fade that it kept before.
    EXPECT_EQ(map.topLayerAt({5, 5, 0}).fade, 0);
    GlobalSettings::instance().moveFade = true;
    clock.phase = savedPhase;
}

TEST_F(RegionMapTest, TheMinimapShowsTheTopmostRememberedLayerThatIsNotHidden)
{
    // Colours are looked up by layer name in a shared registry, so the name is chosen to belong to
    // this test alone.
    EntityTemplates::instance().setMinimapColor("region_test_moss", Kelvane::Color(10, 120, 30, 255));
    map.setLevelMap(LocalMap({4, 4}), {0, 0, 0});
    TileLayer moss = floorLayer("region_test_moss");
    moss.remembered = true;
    TileLayer unseen = floorLayer("region_test_moss");
    TileLayer hidden = moss;
    hidden.hidden = true;
    map.pushLayer(moss, {1, 1, 0});
    map.pushLayer(unseen, {1, 1, 0});
    map.pushLayer(hidden, {1, 1, 0});
    EXPECT_EQ(map.minimapColorAt({1, 1, 0}), Kelvane::Color(10, 120, 30, 255));
    // A remembered layer without a colour of its own decides too: no colour at all.
    TileLayer plain = floorLayer("region_test_no_colour");
    plain.remembered = true;
    // The coloured moss still lies below, but the search ends at this layer and does not fall
    // through to it.
    map.pushLayer(plain, {1, 1, 0});
    EXPECT_EQ(map.minimapColorAt({1, 1, 0}), Kelvane::Color(0, 0, 0, 0));
    EXPECT_EQ(map.minimapColorAt({2, 1, 0}), Kelvane::Color(0, 0, 0, 0));
}

TEST_F(RegionMapTest, TheRegionTextHoldsTheCurrentLevelAndRegion)
{
    map.regionIndex = 57;
    // The fields are the current level's x, y and z, then the region index, joined by bars. No
    // level has to be stored for this.
    EXPECT_EQ(map.serialize(), "0|0|0|57");
    map.currentLevel = {0, 0, -3};
    map.regionIndex = -1;
    EXPECT_EQ(map.serialize(), "0|0|-3|-1");
}

} // namespace
