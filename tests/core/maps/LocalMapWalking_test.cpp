#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/DamageApplier.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/MoveAnimation.h"
#include "components/Openable.h"
#include "components/Seen.h"
#include "core/maps/LocalMap.h"
#include "data/manager/Manager.h"

namespace {

class LocalMapWalking : public ::testing::Test
{
  protected:
    LocalMapWalking() { manager.registerComponents(); }

    template <typename... Components> TileLayer entityLayer(bool blocks, Components... components)
    {
        TileLayer layer;
        layer.entityId = manager.createEntity();
        layer.blocksMovement = blocks;
        (manager.addComponent(layer.entityId, components), ...);
        return layer;
    }
    static TileLayer ground()
    {
        TileLayer layer;
        layer.name = "floor";
        return layer;
    }

    Manager manager;
};

TEST_F(LocalMapWalking, TheTopmostBlockingLayerDecidesEntry)
{
    const TileLayer door = entityLayer(true, Openable{});
    const TileLayer creature = entityLayer(true, Health{}, Actor{});
    const TileLayer wall = entityLayer(true);
    TileLayer site = entityLayer(true);
    site.inProgress = true;
    const TileLayer harm = entityLayer(false, DamageApplier{});
    TileLayer hiddenHarm = harm;
    hiddenHarm.hidden = true;
    TileLayer buildingHarm = harm;
    buildingHarm.inProgress = true;

    struct Case
    {
        const char* what;
        LayerStack stack;
        bool creaturesBlock, doorsOpen, expected;
    };
    const std::vector<Case> cases{
        {"empty tile", {}, false, true, false},
        {"bare floor", {ground()}, true, true, true},
        {"harmful surface", {ground(), harm}, true, true, false},
        {"hidden harmful surface", {ground(), hiddenHarm}, true, true, true},
        {"harmful surface under construction", {ground(), buildingHarm}, true, true, true},
        {"closed door, doors shut", {ground(), door}, true, false, false},
        {"closed door, doors open", {ground(), door}, true, true, true},
        {"creature that blocks", {ground(), creature}, true, true, false},
        {"creature ignored", {ground(), creature}, false, true, true},
        {"construction site", {ground(), site}, true, true, true},
        {"wall", {ground(), wall}, false, true, false},
        // The door decides: the harm beneath it is never looked at.
        {"harm beneath a door", {ground(), harm, door}, true, true, true},
        {"harm above a door", {ground(), door, harm}, true, true, false},
    };
    for (const Case& c : cases) {
        LocalMap map({1, 1});
        map.stackAt({0, 0, 0}) = c.stack;
        EXPECT_EQ(map.canEnter(manager, {0, 0, 0}, c.creaturesBlock, c.doorsOpen), c.expected) << c.what;
    }
}

// Rows from top: '.' floor, '#' wall, ' ' nothing.
LocalMap sketch(Manager& manager, const std::vector<std::string>& rows)
{
    LocalMap map({static_cast<int>(rows[0].size()), static_cast<int>(rows.size())});
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            const char cell = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (cell == ' ')
                continue;
            TileLayer layer;
            layer.name = "floor";
            map.pushLayer(layer, {x, y, 0});
            if (cell == '#') {
                layer.entityId = manager.createEntity();
                layer.blocksMovement = true;
                map.pushLayer(layer, {x, y, 0});
            }
        }
    return map;
}

TEST_F(LocalMapWalking, AreasJoinDiagonalsAndMarkTheirObstacles)
{
    LocalMap map = sketch(manager, {
                                       "..##.",
                                       "###.#",
                                       "###..",
                                       "  ###",
                                   });
    EXPECT_FALSE(map.isReachable({0, 0, 0}, {1, 0, 0})) << "no areas before the first computation";
    map.computeAreas(manager);
    EXPECT_FALSE(map.changed);
    const std::vector<std::vector<int>> expected{
        {1, 0, -1, -1}, {1, 0, -1, -1}, {0, 0, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0},
    };
    EXPECT_EQ(map.areas, expected);

    struct Case
    {
        Kelvane::GridPosition from, to;
        bool expected;
    };
    const std::vector<Case> cases{
        {{3, 1, 0}, {4, 0, 0}, true},                                 // joined only diagonally
        {{0, 0, 0}, {3, 1, 0}, false},                                // another area
        {{0, 0, 0}, {2, 0, 0}, true},                                 // a wall next to the area
        {{3, 1, 0}, {0, 1, 0}, false},                                // a wall next to another area only
        {{3, 2, 0}, {4, 3, 0}, true},   {{0, 3, 0}, {1, 3, 0}, true}, // two empty tiles no fill met: both -1
        {{0, 1, 0}, {2, 3, 0}, true},                                 // two obstacles: both 0
        {{-1, 0, 0}, {0, 0, 0}, false}, {{0, 0, 0}, {5, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.isReachable(c.from, c.to), c.expected)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;

    // Nothing is recomputed until a blocking change.
    map.areas[0][0] = 42;
    map.computeAreas(manager);
    EXPECT_EQ(map.areas[0][0], 42);
    const TileLayer wall = map.stackAt({2, 0, 0}).back();
    map.popLayer({2, 0, 0});
    map.computeAreas(manager);
    EXPECT_EQ(map.areas[0][0], 1);
    EXPECT_EQ(map.areas[4][0], 1) << "the opened wall joins both areas";

    // Areas made from the same walkable grid are the same: a wall back in its place parts them again,
    // and asking again unchanged keeps them.
    map.pushLayer(wall, {2, 0, 0});
    map.computeAreas(manager);
    EXPECT_EQ(map.areas, expected);
    map.changed = true;
    map.computeAreas(manager);
    EXPECT_EQ(map.areas, expected);
    EXPECT_FALSE(map.changed);
}

// Each area is numbered in the order of its first tile, column by column; a blocked or empty tile next
// to an area, diagonally too, is 0, and one no area touches is -1. Expected pictures: a digit per tile.
TEST_F(LocalMapWalking, AreasAreNumberedByTheirFirstTileColumnByColumn)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> sketch;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"a column's first and last runs joined further on, the one between them alone",
         {"......", "####.#", ".#.#.#", "####.#", "......"},
         {"111111", "000010", "203010", "000010", "111111"}},
        {"diagonal steps join both ways", {".#.#.", "#.#.#", ".#.#."}, {"10101", "01010", "10101"}},
        {"runs that meet only at a corner, and empty tiles",
         {"..#.#..", "#..#..#", "##...##", "   #   ", ".# #  ."},
         {"1101011", "0110110", "0011100", "0000000", "20---03"}},
        {"an area inside walls, walls no area touches",
         {"#####", "#...#", "#.#.#", "#...#", "#####", "#####", "##.##"},
         {"00000", "01110", "01010", "01110", "00000", "-000-", "-020-"}},
    };
    for (const Case& c : cases) {
        LocalMap map = sketch(manager, c.sketch);
        map.computeAreas(manager);
        std::vector<std::vector<int>> expected(c.expected[0].size(), std::vector<int>(c.expected.size()));
        for (std::size_t y = 0; y < c.expected.size(); ++y)
            for (std::size_t x = 0; x < c.expected[y].size(); ++x)
                expected[x][y] = c.expected[y][x] == '-' ? -1 : c.expected[y][x] - '0';
        EXPECT_EQ(map.areas, expected) << c.what;
    }
}

// The areas made from the tiles written since the last ones are those a reading of every tile makes,
// after each of a run of writes; a copy of the level reads all of it, knowing nothing of its writes.
TEST_F(LocalMapWalking, AreasFromWritesMatchAFullReading)
{
    LocalMap map = sketch(manager, {
                                       "..#..",
                                       "..#..",
                                       "..#..",
                                       ".....",
                                   });
    map.computeAreasFromWrites(manager);
    const auto fullAreas = [&](const LocalMap& level) {
        LocalMap copy = level;
        copy.changed = true;
        copy.computeAreas(manager);
        return copy.areas;
    };
    EXPECT_EQ(map.areas, fullAreas(map));
    const TileLayer wall = std::as_const(map).stackAt({2, 0, 0}).back();
    const TileLayer floor = std::as_const(map).stackAt({0, 0, 0}).front();
    const std::vector<std::pair<const char*, std::function<void()>>> writes{
        {"a wall closes the gap", [&] { map.pushLayer(wall, {2, 3, 0}); }},
        {"a second wall on a written tile", [&] { map.pushLayer(wall, {1, 3, 0}); }},
        {"nothing written", [] {}},
        {"a wall taken away", [&] { map.popLayer({2, 1, 0}); }},
        {"a tile emptied", [&] { map.clearTile({0, 0, 0}); }},
        {"a stack replaced through its tile", [&] { map.stackAt({2, 2, 0}) = LayerStack{floor}; }},
        {"the level resized", [&] { map.resize({6, 4}); }},
        {"the new column floored", [&] {
             for (int y = 0; y < 4; ++y)
                 map.pushLayer(floor, {5, y, 0});
         }},
    };
    for (const auto& [what, write] : writes) {
        write();
        map.computeAreasFromWrites(manager);
        EXPECT_EQ(map.areas, fullAreas(map)) << what;
        EXPECT_FALSE(map.changed) << what;
    }
    // What it does not see, by its contract: a wall that becomes a door without a write to its tile.
    manager.addComponent(std::as_const(map).stackAt({2, 0, 0}).back().entityId, Openable{});
    map.computeAreasFromWrites(manager);
    EXPECT_NE(map.areas, fullAreas(map));
}

TEST_F(LocalMapWalking, RevealingMarksLayersSeenAndRemembered)
{
    GlobalSettings& settings = GlobalSettings::instance();
    const bool fade = settings.moveFade;
    const TileLayer chest = entityLayer(true);
    TileLayer item = entityLayer(false);
    item.rememberable = false;
    MoveAnimation sliding;
    sliding.kind = 1;
    const TileLayer walker = entityLayer(false, sliding);
    LocalMap map({1, 1});
    map.stackAt({0, 0, 0}) = {ground(), chest, item, walker};

    settings.moveFade = false;
    map.revealTile(manager, {0, 0, 0});
    const LayerStack& stack = map.stackAt({0, 0, 0});
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(stack[i].visible) << i;
        EXPECT_EQ(stack[i].fade, 1000) << i;
    }
    EXPECT_TRUE(stack[0].remembered && stack[1].remembered);
    EXPECT_FALSE(stack[2].remembered);
    EXPECT_FALSE(stack[3].visible) << "a moving entity shows when it arrives";
    EXPECT_TRUE(manager.has<Seen>(chest.entityId));
    EXPECT_FALSE(manager.has<Seen>(item.entityId));

    settings.moveFade = true;
    map.stackAt({0, 0, 0})[0].fade = 0;
    map.revealTile(manager, {0, 0, 0});
    EXPECT_EQ(map.stackAt({0, 0, 0})[0].fade, 0) << "with fading on, the animation brings it in";
    settings.moveFade = fade;
}

TEST_F(LocalMapWalking, AnimationAdvancesInWholeFiftyMillisecondSteps)
{
    Glyph glyph({GlyphFrame{1, {}, 1000}, GlyphFrame{2, {}, 1000}}, false);
    TileLayer torch = entityLayer(false, glyph);
    torch.animated = true;
    torch.remembered = true;
    torch.visible = true;
    torch.pulse = TilePulse{3, 40, 50, 120, 200};
    LocalMap map({1, 1});
    map.stackAt({0, 0, 0}) = {torch};
    const TileLayer& layer = map.stackAt({0, 0, 0})[0];

    struct Step
    {
        float frameMs;
        int glyphClock, fade, pulseRemaining;
        float clockLeft;
    };
    const std::vector<Step> steps{
        {30.0f, 0, 0, 120, 30.0f},    // below one step: nothing moves
        {90.0f, 100, 900, 20, 20.0f}, // 120 ms: two steps, 20 ms kept
        {30.0f, 150, 1000, 0, 0.0f},  // the pulse runs out and is cleared
    };
    for (const Step& s : steps) {
        map.updateAnimations(manager, s.frameMs);
        EXPECT_EQ(manager.getComponent<Glyph>(torch.entityId).clock, s.glyphClock);
        EXPECT_EQ(layer.fade, s.fade);
        EXPECT_EQ(layer.pulse.remaining, s.pulseRemaining);
        EXPECT_FLOAT_EQ(map.animationClock, s.clockLeft);
    }
    EXPECT_EQ(layer.pulse, TilePulse{});

    // Fading runs 0 → 450 → 900 → 1000 in view and back down out of it.
    map.stackAt({0, 0, 0})[0].fade = 0;
    for (int expected : {450, 900, 1000, 1000}) {
        map.updateAnimations(manager, 50.0f);
        EXPECT_EQ(layer.fade, expected);
    }
    map.stackAt({0, 0, 0})[0].visible = false;
    for (int expected : {550, 100, 0}) {
        map.updateAnimations(manager, 50.0f);
        EXPECT_EQ(layer.fade, expected);
    }
}

// The animation visits only the tiles with something to move; a tile that stirs after the level has
// settled must be visited from then on, whichever way it was changed.
TEST_F(LocalMapWalking, TilesThatStirAfterTheLevelSettledAnimate)
{
    GlobalSettings& settings = GlobalSettings::instance();
    const bool fading = settings.moveFade;
    settings.moveFade = true;
    const Glyph flicker({GlyphFrame{1, {}, 1000}, GlyphFrame{2, {}, 1000}}, false);
    TileLayer torch = entityLayer(false, flicker);
    torch.animated = true;
    torch.remembered = true;
    const int torchEntity = torch.entityId;
    auto glyphClock = [&] { return manager.getComponent<Glyph>(torchEntity).clock; };
    const Kelvane::GridPosition spot{1, 2, 0};
    auto settled = [&] {
        LocalMap map({3, 4});
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 4; ++y)
                map.pushLayer(ground(), {x, y, 0});
        // The first step visits the whole level and leaves only still tiles behind it.
        map.updateAnimations(manager, 50.0f);
        return map;
    };

    struct Case
    {
        const char* what;
        std::function<void(LocalMap&)> change;
        int glyphClock, fade, pulseRemaining;
    };
    const std::vector<Case> cases{
        {"nothing changed", [](LocalMap&) {}, 0, 0, 0},
        {"an animated entity placed", [&](LocalMap& map) { map.pushLayer(torch, spot); }, 50, 0, 0},
        {"an animated entity put under the top layer",
         [&](LocalMap& map) { map.insertBottomLayer(torch, spot); }, 50, 0, 0},
        {"a layer replaced by an animated entity",
         [&](LocalMap& map) { map.replaceGroundLayer(torch, spot); }, 50, 0, 0},
        {"the tile revealed",
         [&](LocalMap& map) { map.revealTile(manager, spot); }, 0, 450, 0},
        {"a pulse handed to the ground",
         [&](LocalMap& map) { map.stackAt(spot).front().pulse = TilePulse{3, 40, 50, 120, 200}; }, 0, 0, 70},
    };
    for (const Case& c : cases) {
        manager.getComponent<Glyph>(torchEntity).clock = 0;
        LocalMap map = settled();
        c.change(map);
        map.updateAnimations(manager, 50.0f);
        EXPECT_EQ(glyphClock(), c.glyphClock) << c.what;
        const TileLayer& floor = map.stackAt(spot).front();
        EXPECT_EQ(floor.entityId == 0 ? floor.fade : 0, c.fade) << c.what;
        EXPECT_EQ(floor.pulse.remaining, c.pulseRemaining) << c.what;
    }
    settings.moveFade = fading;
}

TEST_F(LocalMapWalking, AnimationGoesOnUntilTheTileIsStillAgain)
{
    GlobalSettings& settings = GlobalSettings::instance();
    const bool fading = settings.moveFade;
    settings.moveFade = true;
    TileLayer torch = entityLayer(false, Glyph({GlyphFrame{1, {}, 1000}, GlyphFrame{2, {}, 1000}}, false));
    torch.animated = true;
    const Kelvane::GridPosition lit{0, 0, 0};
    const Kelvane::GridPosition seen{2, 1, 0};
    LocalMap map({3, 2});
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            map.pushLayer(ground(), {x, y, 0});
    map.updateAnimations(manager, 50.0f);
    map.pushLayer(torch, lit);
    const Glyph& glyph = manager.getComponent<Glyph>(torch.entityId);
    map.updateAnimations(manager, 50.0f);
    EXPECT_EQ(glyph.clock, 0) << "never seen, the torch is not drawn burning";
    // Entering a region marks its layers remembered in place, without a mark.
    map.tiles[0][0].back().remembered = true;
    map.revealTile(manager, seen);
    const TileLayer& floor = std::as_const(map).stackAt(seen).front();

    // Steps with no write between them: the torch keeps burning, the seen tile fades in and stays.
    for (int expected : {450, 900, 1000, 1000}) {
        map.updateAnimations(manager, 50.0f);
        EXPECT_EQ(floor.fade, expected);
    }
    EXPECT_EQ(glyph.clock, 200);
    // The light's reset hides every tile by writing to the level's tiles in place, without a mark.
    map.tiles[2][1].front().visible = false;
    for (int expected : {550, 100, 0, 0}) {
        map.updateAnimations(manager, 50.0f);
        EXPECT_EQ(floor.fade, expected);
    }
    map.removeEntityAt(torch.entityId, lit);
    map.updateAnimations(manager, 50.0f);
    EXPECT_EQ(glyph.clock, 400) << "the torch taken away no longer burns";
    settings.moveFade = fading;
}

} // namespace
