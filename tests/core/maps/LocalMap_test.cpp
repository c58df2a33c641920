/*
 * Runs LocalMap's layer operations on small maps and checks what each leaves in the tile's stack,
 * in the set of entity ids and in the changed flag. One table drives the stack operations: each
 * row builds a tile, applies one operation and compares all three results, with a fresh map so
 * that no row depends on another. The remaining tests cover visibility taken from the tile
 * beneath, search order over the map, resizing and clearing, and a global setting that gates the
 * clearing of transitions. Stacks are written from bottom to top throughout.
 */
#include "core/maps/LocalMap.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "Kelvane/settings/GlobalSettings.h"

namespace {

// Entity 0 marks a layer that belongs to no entity, such as bare ground. An empty name becomes
// "def" plus the id, so layerOf(3) is "def3" and a removal by name touches only layers that were
// named on purpose.
TileLayer layerOf(int entity, bool blocks = false, std::string name = "")
{
    TileLayer layer;
    layer.entityId = entity;
    layer.blocksMovement = blocks;
    layer.name = name.empty() ? "def" + std::to_string(entity) : std::move(name);
    return layer;
}

std::vector<int> idsOf(const LayerStack& stack)
{
    std::vector<int> ids;
    for (const TileLayer& layer : stack)
        ids.push_back(layer.entityId);
    return ids;
}

// The coordinates differ, so an operation that swapped x and y would land on {2, 1}, which is also
// inside the 3 by 4 map, and would leave this tile's stack wrong.
const Kelvane::GridPosition kTile{1, 2, 0};

TEST(LocalMap, LayerOperationsKeepStackEntitiesAndChangedFlagInStep)
{
    struct Case
    {
        const char* what;
        std::vector<TileLayer> stack;
        // Runs once, after the stack is laid and the flag lowered, so the flag checked afterwards
        // reflects this call alone.
        std::function<void(LocalMap&)> operation;
        std::vector<int> expectedStack;
        // Not always the ids in the expected stack: id 0 is left out, and removeEntity(3) and
        // replaceGroundLayer leave the displaced id in the set, while removeEntityAt, popLayer and
        // clearTile drop it.
        std::set<int> expectedEntities;
        // Depends on the operation as well as on the layer: a blocking layer raises the flag when
        // pushed or inserted under a lone entity, but not through insertBottomLayer or
        // replaceGroundLayer.
        bool expectedChanged;
    };
    // insertLayer picks its place from what is there: on top of lone bare ground, beneath a lone
    // entity, otherwise just under the top, so 5 put into {0, 3, 4} gives {0, 3, 5, 4}.
    // removeEntityAt takes all the entity's layers on the tile, and removal by name needs the
    // whole name, so "rugs" survives "rug". moveLayer takes x, y, an index and a signed offset:
    // index 0 moved by 2 turns {1, 2, 3, 4} into {2, 3, 1, 4}, the layers passed over sliding down
    // by one.
    const std::vector<Case> cases{
        {"push on top",
         {layerOf(0)},
         [](LocalMap& m) { m.pushLayer(layerOf(7, true), kTile); },
         {0, 7},
         {7},
         true},
        {"push entity-less", {}, [](LocalMap& m) { m.pushLayer(layerOf(0), kTile); }, {0}, {}, false},
        {"insert into nothing", {}, [](LocalMap& m) { m.insertLayer(layerOf(5), kTile); }, {5}, {5}, false},
        {"insert over bare ground",
         {layerOf(0)},
         [](LocalMap& m) { m.insertLayer(layerOf(5), kTile); },
         {0, 5},
         {5},
         false},
        {"insert beneath a lone entity",
         {layerOf(3)},
         [](LocalMap& m) { m.insertLayer(layerOf(5, true), kTile); },
         {5, 3},
         {3, 5},
         true},
        {"insert under the top",
         {layerOf(0), layerOf(3), layerOf(4)},
         [](LocalMap& m) { m.insertLayer(layerOf(5), kTile); },
         {0, 3, 5, 4},
         {3, 4, 5},
         false},
        {"insert at the bottom",
         {layerOf(0), layerOf(3, true)},
         [](LocalMap& m) { m.insertBottomLayer(layerOf(5, true), kTile); },
         {5, 0, 3},
         {3, 5},
         false},
        {"replace the ground",
         {layerOf(2), layerOf(3)},
         [](LocalMap& m) { m.replaceGroundLayer(layerOf(6, true), kTile); },
         {6, 3},
         {2, 3, 6},
         false},
        {"replace the ground of an empty tile",
         {},
         [](LocalMap& m) { m.replaceGroundLayer(layerOf(0), kTile); },
         {0},
         {},
         false},
        {"refresh an entity's layer in place",
         {layerOf(0), layerOf(3), layerOf(4)},
         [](LocalMap& m) { m.replaceEntityLayer(3, layerOf(3, true), kTile); },
         {0, 3, 4},
         {3, 4},
         true},
        {"replace an entity's layer by another's",
         {layerOf(0), layerOf(3), layerOf(4)},
         [](LocalMap& m) { m.replaceEntityLayer(3, layerOf(8), kTile); },
         {0, 8, 4},
         {4, 8},
         false},
        {"replace an entity absent from the tile",
         {layerOf(0)},
         [](LocalMap& m) { m.replaceEntityLayer(9, layerOf(9), kTile); },
         {0, 9},
         {9},
         false},
        {"remove an entity where it is first found",
         {layerOf(0), layerOf(3, true)},
         [](LocalMap& m) { m.removeEntity(3); },
         {0},
         {3},
         true},
        {"remove an entity at a tile",
         {layerOf(3), layerOf(0), layerOf(3, true)},
         [](LocalMap& m) { m.removeEntityAt(3, kTile); },
         {0},
         {},
         true},
        {"remove an absent entity at a tile",
         {layerOf(0)},
         [](LocalMap& m) { m.removeEntityAt(11, kTile); },
         {0},
         {},
         false},
        {"remove layers by name",
         {layerOf(0, false, "rug"), layerOf(3, true, "rug"), layerOf(4, false, "rugs")},
         [](LocalMap& m) { m.removeLayersByName("rug", kTile); },
         {4},
         {4},
         true},
        {"remove a layer by index",
         {layerOf(0), layerOf(3, true), layerOf(4)},
         [](LocalMap& m) { m.removeLayer(1, 2, 1); },
         {0, 4},
         {4},
         true},
        {"pop the top", {layerOf(0), layerOf(4)}, [](LocalMap& m) { m.popLayer(kTile); }, {0}, {}, false},
        {"pop an empty tile", {}, [](LocalMap& m) { m.popLayer(kTile); }, {}, {}, false},
        {"clear a tile",
         {layerOf(0), layerOf(3, true), layerOf(4)},
         [](LocalMap& m) { m.clearTile(kTile); },
         {},
         {},
         false},
        {"move a layer up",
         {layerOf(1), layerOf(2), layerOf(3), layerOf(4)},
         [](LocalMap& m) { m.moveLayer(1, 2, 0, 2); },
         {2, 3, 1, 4},
         {1, 2, 3, 4},
         false},
        {"move a layer down",
         {layerOf(1), layerOf(2), layerOf(3), layerOf(4)},
         [](LocalMap& m) { m.moveLayer(1, 2, 3, -3); },
         {4, 1, 2, 3},
         {1, 2, 3, 4},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalMap map({3, 4});
        for (const TileLayer& layer : c.stack)
            map.pushLayer(layer, kTile);
        // Laying a blocking layer during the setup raises the flag too; without this reset, rows
        // that expect false would fail before their operation mattered.
        map.changed = false;
        c.operation(map);
        EXPECT_EQ(idsOf(map.stackAt(kTile)), c.expectedStack);
        EXPECT_EQ(map.entities, c.expectedEntities);
        EXPECT_EQ(map.changed, c.expectedChanged);
    }
}

// A creature laid on a tile the player sees is seen there at once, above or beneath what lies on it; on
// a tile out of view it waits for the view.
TEST(LocalMap, WhatIsLaidOnATileInViewIsInView)
{
    struct Case
    {
        const char* what;
        // Given to the ground and to the layers under the new one alike, so the tile is wholly in
        // view or wholly out of it.
        bool groundSeen;
        std::vector<TileLayer> under;
        bool insert;
    };
    const Case cases[] = {
        {"pushed onto seen ground", true, {}, false},
        {"inserted beneath a seen tile's top", true, {layerOf(3)}, true},
        {"inserted onto seen bare ground", true, {}, true},
        {"pushed onto unseen ground", false, {}, false},
        {"inserted beneath an unseen tile's top", false, {layerOf(3)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalMap map({3, 3});
        TileLayer ground = layerOf(0);
        ground.visible = c.groundSeen;
        map.pushLayer(ground, kTile);
        // Taken by value because the visibility is set here and the case table is const.
        for (TileLayer layer : c.under) {
            layer.visible = c.groundSeen;
            map.pushLayer(layer, kTile);
        }
        if (c.insert)
            map.insertLayer(layerOf(9, true), kTile);
        else
            map.pushLayer(layerOf(9, true), kTile);
        const LayerStack& stack = map.stackAt(kTile);
        // Looked up by id because its index varies: 9 ends on top of bare ground, but in the
        // middle of {0, 9, 3} when inserted under a top.
        const auto laid = std::find_if(stack.begin(), stack.end(), [](const TileLayer& l) { return l.entityId == 9; });
        // Must stop the test here, since the next check dereferences the iterator.
        ASSERT_NE(laid, stack.end());
        EXPECT_EQ(laid->visible, c.groundSeen);
    }
    LocalMap empty({1, 1});
    empty.pushLayer(layerOf(9), {0, 0, 0});
    EXPECT_FALSE(empty.stackAt({0, 0, 0}).front().visible) << "nothing says an empty tile is seen";
}

TEST(LocalMap, RemovingAnEntityTakesOnlyItsFirstLayerInColumnOrder)
{
    // Columns are searched with x outermost, so {0, 2} is met before {2, 0}; a search row by row
    // would reach {2, 0} first and remove the other layer.
    LocalMap map({3, 3});
    map.pushLayer(layerOf(5), {2, 0, 0});
    map.pushLayer(layerOf(5), {0, 2, 0});
    map.removeEntity(5);
    EXPECT_TRUE(map.stackAt({0, 2, 0}).empty());
    EXPECT_EQ(idsOf(map.stackAt({2, 0, 0})), std::vector<int>{5});
    // The id stays, as the entity still has a layer at {2, 0}.
    EXPECT_EQ(map.entities, std::set<int>{5});
}

TEST(LocalMap, ResizeKeepsTilesAndClearKeepsAreasAndName)
{
    LocalMap map({2, 2});
    EXPECT_EQ(map.dimensions(), (std::pair<int, int>{2, 2}));
    map.pushLayer(layerOf(4), {1, 1, 0});
    // Growing the width changes the index of a tile in the flat light and cover arrays, which must
    // now hold 3 * 2 = 6 entries, while the stack at {1, 1} stays at its coordinates.
    map.resize({3, 2});
    EXPECT_EQ(map.width(), 3);
    EXPECT_EQ(idsOf(map.stackAt({1, 1, 0})), std::vector<int>{4});
    EXPECT_EQ(map.light.size(), 6u);
    EXPECT_EQ(map.covered.size(), 6u);
    // Only x and y decide: a height of 9 is still inside, whereas x = 3 is one past the last
    // column.
    EXPECT_TRUE(map.isInside({2, 1, 9}));
    EXPECT_FALSE(map.isInside({3, 0, 0}));

    map.name = "cellar";
    map.areas = {{1}};
    map.changed = true;
    // Light and cover get values other than their defaults, so that the checks after clear() prove
    // a reset and not merely an untouched array.
    map.light[3] = 0.5f;
    map.covered[2] = true;
    map.clear();
    EXPECT_TRUE(map.stackAt({1, 1, 0}).empty());
    EXPECT_TRUE(map.entities.empty());
    EXPECT_EQ(map.light, std::vector<float>(6, 0.0f));
    EXPECT_EQ(map.covered, std::vector<bool>(6, false));
    EXPECT_EQ(map.name, "cellar");
    EXPECT_TRUE(map.changed);
    EXPECT_EQ(map.areas.size(), 1u);
}

TEST(LocalMap, TransitionsAreClearedOnlyWhileTransitionTilesAreDrawn)
{
    // The settings object is shared by the whole process, so the old value is kept and put back at
    // the end. The checks use EXPECT, which carries on after a failure and so still reaches the
    // restore.
    GlobalSettings& settings = GlobalSettings::instance();
    const bool drawn = settings.transitionTiles;
    LocalMap map({1, 1});
    TileLayer edged = layerOf(0);
    edged.transitionGlyph = 9;
    edged.transitionColor = Kelvane::Color(1, 2, 3, 255);
    map.pushLayer(edged, {0, 0, 0});
    // With the setting off the call must leave the glyph at 9; the same call with it on resets the
    // glyph to -1 and the colour to its default.
    settings.transitionTiles = false;
    map.clearTransitions();
    EXPECT_EQ(map.stackAt({0, 0, 0})[0].transitionGlyph, 9);
    settings.transitionTiles = true;
    map.clearTransitions();
    EXPECT_EQ(map.stackAt({0, 0, 0})[0].transitionGlyph, -1);
    EXPECT_EQ(map.stackAt({0, 0, 0})[0].transitionColor, Kelvane::Color{});
    settings.transitionTiles = drawn;
}

} // namespace
