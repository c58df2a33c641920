#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMapTestSupport.h"

namespace {

using Kelvane::GridPosition;

// Rooms of roof over a level of `w` × `h`: covered blocks with open gaps, so both the edge and the
// deep-inside rules apply.
LocalMap roofedLevel(int w, int h, int seed)
{
    LocalMap level({w, h});
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            level.covered[static_cast<std::size_t>(x + y * w)] = (x + seed) % 7 != 0 && (y + seed) % 5 != 0;
            TileLayer floor;
            floor.name = "floor";
            level.pushLayer(floor, {x, y, 0});
        }
    return level;
}

// What a map that never lit these levels gives for them as they stand now.
std::vector<std::vector<float>> lightFromScratch(const RegionMap& map, const std::vector<int>& heights)
{
    RegionMap fresh;
    for (int z : heights)
        fresh.setLevelMap(*map.levelAt(z), {0, 0, z});
    fresh.resetLightAndVisibility();
    std::vector<std::vector<float>> light;
    for (int z : heights)
        light.push_back(fresh.levelAt(z)->light);
    return light;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Turn after turn the map relights its levels with sources coming and going, roofs built and torn
// down, the day passing and a level replaced by one of another shape: each time its light must be
// exactly what lighting the same levels from scratch gives, and nothing may stay visible.
TEST_F(RegionMapTest, RelightingTurnAfterTurnMatchesLightingFromScratch)
{
    WorldClock& clock = WorldClock::instance();
    const int savedPhase = clock.phase;
    const bool savedFade = GlobalSettings::instance().moveFade;
    const std::vector<int> heights{-1, 0, 1};
    map.clearLevelMaps();
    for (int z : heights)
        map.setLevelMap(roofedLevel(12, 9, z + 2), {0, 0, z});

    std::mt19937 random(41);
    auto pick = [&random](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    for (int turn = 0; turn < 160; ++turn) {
        SCOPED_TRACE(turn);
        const int z = heights[static_cast<std::size_t>(pick(3))];
        LocalMap& level = *map.levelAt(z);
        const auto tile = [&] { return static_cast<std::size_t>(pick(level.width() * level.height())); };
        switch (pick(6)) {
        case 0: // a lit source brightens a few tiles, as the sight pass does after the reset
            for (int i = 0; i < 4; ++i) {
                float& light = level.light[tile()];
                light = std::min(1.0f, light + 0.3f * static_cast<float>(pick(4)));
            }
            break;
        case 1: {
            const std::size_t at = tile();
            level.covered[at] = !level.covered[at];
            break;
        }
        case 2:
            clock.phase = pick(12);
            break;
        case 3: { // the same slot, the same number of tiles, another shape
            const bool wide = level.width() == 12;
            map.setLevelMap(roofedLevel(wide ? 9 : 12, wide ? 12 : 9, turn), {0, 0, z});
            break;
        }
        case 4:
            GlobalSettings::instance().moveFade = pick(2) == 0;
            break;
        default: // nothing changed since the last turn
            break;
        }
        for (int height : heights) {
            LocalMap& shown = *map.levelAt(height);
            TileLayer& layer = shown.stackAt({pick(shown.width()), pick(shown.height()), 0}).front();
            layer.visible = true;
            layer.fade = 1000;
        }

        const std::vector<std::vector<float>> expected = lightFromScratch(map, heights);
        map.resetLightAndVisibility();
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const LocalMap& lit = *map.levelAt(heights[i]);
            ASSERT_TRUE(sameBits(lit.light, expected[i])) << "level " << heights[i];
            for (const std::vector<LayerStack>& column : lit.tiles)
                for (const LayerStack& stack : column)
                    for (const TileLayer& layer : stack) {
                        ASSERT_FALSE(layer.visible);
                        ASSERT_EQ(layer.fade, GlobalSettings::instance().moveFade ? layer.fade : 0);
                    }
        }
    }
    clock.phase = savedPhase;
    GlobalSettings::instance().moveFade = savedFade;
}

// The roof rule read tile by tile as it is told: x outer, y inner, in place; a covered tile with an
// open neighbour takes the daylight, one deep inside takes its brightest neighbour dimmed, or dark.
std::vector<float> roofRuleTileByTile(const LocalMap& level, float ambient)
{
    const int w = level.width();
    const int h = level.height();
    std::vector<float> light = level.light;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::size_t here = static_cast<std::size_t>(x + y * w);
            if (!level.covered[here]) {
                light[here] = ambient;
                continue;
            }
            bool underEdge = false;
            float brightest = 0.0f;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const std::size_t next = static_cast<std::size_t>(nx + ny * w);
                    underEdge = underEdge || !level.covered[next];
                    brightest = std::max(brightest, light[next]);
                }
            if (underEdge)
                light[here] = ambient;
            else if (brightest > ambient + 0.25f)
                light[here] = brightest - 0.25f;
            else if (ambient >= brightest)
                light[here] = 0.0f;
            else
                light[here] = ambient;
        }
    return light;
}

// A torch carried under roofs with holes in them, roofs meeting the level's border and one-tile strips,
// its light added after each reset as the sight pass does, so every reset starts from the last one's
// light: the light is the rule's, tile by tile, at every phase of the day, whether the cover is new
// to the map or the same as the turn before.
TEST_F(RegionMapTest, RoofLightFollowsTheRuleUnderAMovingTorch)
{
    WorldClock& clock = WorldClock::instance();
    const int savedPhase = clock.phase;
    const std::vector<std::pair<const char*, std::pair<int, int>>> shapes{
        {"wide", {23, 11}}, {"tall", {7, 19}}, {"one row", {15, 1}}, {"one tile", {1, 1}}};
    for (const auto& [name, size] : shapes) {
        SCOPED_TRACE(name);
        const auto [w, h] = size;
        LocalMap level({w, h});
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                // A roof over all but a gap column, holes on a diagonal, strips one tile across.
                level.covered[static_cast<std::size_t>(x + y * w)] = x % 9 != 4 && (x + 2 * y) % 11 != 3;
        map.clearLevelMaps();
        map.setLevelMap(std::move(level), {0, 0, 0});
        LocalMap& lit = *map.levelAt(0);
        for (int turn = 0; turn < 3 * (w + h); ++turn) {
            SCOPED_TRACE(turn);
            clock.phase = (turn / 5) % 12;
            if (turn % 17 == 16) { // a hole torn in the roof, another mended
                const std::size_t at = static_cast<std::size_t>((turn * 7) % (w * h));
                lit.covered[at] = !lit.covered[at];
            }
            const std::vector<float> expected = roofRuleTileByTile(lit, ambientLight(clock.phase));
            map.resetLightAndVisibility();
            ASSERT_TRUE(sameBits(lit.light, expected));
            const int tx = turn % w;
            const int ty = (turn / w) % h;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    if (tx + dx >= 0 && ty + dy >= 0 && tx + dx < w && ty + dy < h) {
                        float& light = lit.light[static_cast<std::size_t>(tx + dx + (ty + dy) * w)];
                        light = std::clamp(light + 1.0f - static_cast<float>(dx * dx + dy * dy) / 9.0f, 0.0f,
                                           1.0f);
                    }
        }
    }
    clock.phase = savedPhase;
}

// Every layer of every level is hidden, whatever its place in its stack: a bare tile between full ones,
// the one layer a tile holds in itself and the layers of a tall stack kept apart from it, on levels
// of another shape too. Fades go only where the moves do not fade.
TEST_F(RegionMapTest, HidingReachesEveryLayerOfEveryStackOnEveryLevel)
{
    const bool savedFade = GlobalSettings::instance().moveFade;
    map.clearLevelMaps();
    const std::vector<std::pair<int, std::pair<int, int>>> levels{{-2, {5, 3}}, {0, {4, 6}}, {3, {1, 1}}};
    for (const auto& [z, size] : levels) {
        LocalMap level({size.first, size.second});
        for (int x = 0; x < size.first; ++x)
            for (int y = 0; y < size.second; ++y) {
                // Bare, one layer, two and five layers, by turns.
                const int layers =
                    std::array<int, 4>{0, 1, 2, 5}[static_cast<std::size_t>((x + 2 * y + z) & 3)];
                for (int i = 0; i < layers; ++i) {
                    TileLayer layer = floorLayer();
                    layer.visible = true;
                    layer.fade = 400 + i;
                    level.pushLayer(layer, {x, y, 0});
                }
            }
        map.setLevelMap(std::move(level), {0, 0, z});
    }
    for (const bool fades : {true, false}) {
        SCOPED_TRACE(fades);
        GlobalSettings::instance().moveFade = fades;
        map.resetLightAndVisibility();
        for (const auto& [z, size] : levels) {
            const LocalMap& level = *map.levelAt(z);
            for (int x = 0; x < size.first; ++x)
                for (int y = 0; y < size.second; ++y) {
                    const LayerStack& stack = level.stackAt({x, y, 0});
                    for (std::size_t i = 0; i < stack.size(); ++i) {
                        EXPECT_FALSE(stack[i].visible) << z << ": " << x << ", " << y << " layer " << i;
                        EXPECT_EQ(stack[i].fade, fades ? 400 + static_cast<int>(i) : 0)
                            << z << ": " << x << ", " << y << " layer " << i;
                    }
                }
        }
    }
    GlobalSettings::instance().moveFade = savedFade;
}

// The tiles on `heights` with a layer still in view, or faded in where moves do not fade.
std::vector<GridPosition> shownTiles(const RegionMap& map, const std::vector<int>& heights)
{
    const bool keepFade = GlobalSettings::instance().moveFade;
    std::vector<GridPosition> shown;
    for (int z : heights) {
        const LocalMap& level = *map.levelAt(z);
        for (int x = 0; x < level.width(); ++x)
            for (int y = 0; y < level.height(); ++y)
                for (const TileLayer& layer : level.stackAt({x, y, 0}))
                    if (layer.visible || (!keepFade && layer.fade != 0)) {
                        shown.push_back({x, y, z});
                        break;
                    }
    }
    return shown;
}

// After the first pass only the tiles written since are looked at again: whatever way a layer came into
// view (seen, written through the map, pushed already seen, on a level swapped in or refilled) it is
// hidden by the next pass, and so are the tiles seen from where the player stood before.
TEST_F(RegionMapTest, EveryLayerShownSinceTheLastPassIsHiddenByTheNext)
{
    const bool savedFade = GlobalSettings::instance().moveFade;
    GlobalSettings::instance().moveFade = false;
    const std::vector<int> heights{-1, 0};
    auto floored = [](int side) {
        LocalMap level({side, side});
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                level.pushLayer(floorLayer(), {x, y, 0});
        return level;
    };
    map.clearLevelMaps();
    for (int z : heights)
        map.setLevelMap(floored(16), {0, 0, z});
    const auto seeAround = [&](const GridPosition& centre) {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                map.revealTile(manager, centre + GridPosition{dx, dy, 0});
    };
    struct Showing
    {
        const char* what;
        std::function<void()> show;
    };
    const std::vector<Showing> showings{
        {"seen where the player stands",
         [&] {
             seeAround({4, 4, 0});
         }},
        {"seen after a step away",
         [&] {
             seeAround({11, 9, 0});
         }},
        {"seen on the level below",
         [&] {
             seeAround({3, 12, -1});
         }},
        {"written through the map",
         [&] {
             TileLayer* layer = map.findLayer(0, {14, 2, 0});
             ASSERT_NE(layer, nullptr);
             layer->visible = true;
             layer->fade = 1000;
         }},
        {"pushed already seen",
         [&] {
             TileLayer seen = floorLayer("rug");
             seen.visible = true;
             seen.fade = 600;
             map.levelAt(-1)->pushLayer(seen, {7, 1, 0});
         }},
        {"on a level swapped in",
         [&] {
             LocalMap swapped = floored(12);
             for (int x = 0; x < 12; ++x)
                 swapped.stackAt({x, x, 0}).front().visible = true;
             map.setLevelMap(std::move(swapped), {0, 0, -1});
         }},
        {"on a level refilled",
         [&] {
             LocalMap& level = *map.levelAt(0);
             level.clear();
             TileLayer seen = floorLayer();
             seen.visible = true;
             seen.fade = 1000;
             for (int x = 0; x < level.width(); ++x)
                 level.insertBottomLayer(seen, {x, 15 - x, 0});
         }},
    };
    for (const Showing& showing : showings) {
        SCOPED_TRACE(showing.what);
        showing.show();
        ASSERT_FALSE(shownTiles(map, heights).empty());
        map.resetLightAndVisibility();
        EXPECT_EQ(shownTiles(map, heights), std::vector<GridPosition>{});
    }

    // Fades a pass kept are gone once moves stop fading, on tiles nobody wrote since.
    GlobalSettings::instance().moveFade = true;
    seeAround({8, 8, 0});
    for (int dx = -2; dx <= 2; ++dx)
        map.levelAt(0)->stackAt({8 + dx, 8, 0}).front().fade = 1000;
    map.resetLightAndVisibility();
    map.resetLightAndVisibility();
    GlobalSettings::instance().moveFade = false;
    ASSERT_FALSE(shownTiles(map, heights).empty());
    map.resetLightAndVisibility();
    EXPECT_EQ(shownTiles(map, heights), std::vector<GridPosition>{});
    GlobalSettings::instance().moveFade = savedFade;
}

} // namespace
