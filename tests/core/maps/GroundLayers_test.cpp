#include <random>

#include <gtest/gtest.h>

#include "Kelvane/util/Random.h"
#include "components/Background.h"
#include "core/maps/GroundLayers.h"
#include "core/maps/RegionMapTestSupport.h"
#include "data/entities/EntityTestSupport.h"

namespace {

using Kelvane::Color;
using Kelvane::GridPosition;

const Color kGrass(40, 140, 40, 255);
const Color kSand(220, 200, 120, 255);
const Color kWater(30, 60, 200, 255);

// The glyph the three variants 0, 1 and 2 give for a shape whose first variant is `first`.
std::array<int, 3> variantsOf(int first)
{
    return {first, first + 30, first + 15};
}

class GroundTransitions : public RegionMapTest
{
  protected:
    GroundTransitions() { map.setLevelMap(LocalMap({3, 3}), {0, 0, 0}); }

    // A floor of that colour: a live entity with a Background.
    TileLayer floorOf(Color color)
    {
        TileLayer layer = entityLayer();
        Background background;
        background.color = color;
        manager.addComponent(layer.entityId, background);
        return layer;
    }

    // Grass in the middle, the given floors around it in the order (-1, 0), (0, +1), (+1, 0), (0, -1).
    void surround(const std::array<Color, 4>& around)
    {
        const std::array<GridPosition, 4> at{{{0, 1, 0}, {1, 2, 0}, {2, 1, 0}, {1, 0, 0}}};
        map.pushLayer(floorOf(kGrass), {1, 1, 0});
        for (std::size_t d = 0; d < 4; ++d)
            map.pushLayer(floorOf(around[d]), at[d]);
    }

    // The middle's overlay as the tile (x, 1) of a level as wide as needed shows it, for a column of each
    // of the three variants.
    std::array<TileLayer, 3> middleForEachVariant(const std::array<Color, 4>& around)
    {
        std::array<TileLayer, 3> layers;
        for (int x = 1, found = 0; found < 7; ++x) {
            const int variant = transitionVariant(x, 1);
            if (found & (1 << variant))
                continue;
            map.clearLevelMaps();
            map.setLevelMap(LocalMap({x + 2, 3}), {0, 0, 0});
            const std::array<GridPosition, 4> at{{{x - 1, 1, 0}, {x, 2, 0}, {x + 1, 1, 0}, {x, 0, 0}}};
            map.pushLayer(floorOf(kGrass), {x, 1, 0});
            for (std::size_t d = 0; d < 4; ++d)
                map.pushLayer(floorOf(around[d]), at[d]);
            updateTileTransitions(manager, map, {x, 1, 0});
            layers[static_cast<std::size_t>(variant)] = map.bottomLayerAt({x, 1, 0});
            found |= 1 << variant;
        }
        return layers;
    }
};

struct SidesCase
{
    const char* name;
    std::array<Color, 4> around;
    int firstVariant;
    Color color;
};

TEST_F(GroundTransitions, TheFirstDifferentFloorMetGivesTheShapeAndColour)
{
    const std::vector<SidesCase> cases{
        {"sand on the left", {kSand, kGrass, kGrass, kGrass}, 7, kSand},
        {"sand left, water right: the first differing colour wins",
         {kSand, kGrass, kWater, kGrass},
         7,
         kSand},
        {"sand left and below", {kSand, kSand, kGrass, kGrass}, 3, kSand},
        {"water above only", {kGrass, kGrass, kGrass, kWater}, 11, kWater},
        {"sand all round", {kSand, kSand, kSand, kSand}, 6, kSand},
        {"water on three sides, sand first", {kSand, kWater, kWater, kWater}, 7, kSand},
        {"sand right and above", {kGrass, kGrass, kSand, kSand}, 9, kSand},
    };
    for (const SidesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<TileLayer, 3> layers = middleForEachVariant(c.around);
        const std::array<int, 3> glyphs = variantsOf(c.firstVariant);
        for (std::size_t variant = 0; variant < 3; ++variant) {
            EXPECT_EQ(layers[variant].transitionGlyph, glyphs[variant]) << "variant " << variant;
            EXPECT_EQ(layers[variant].transitionColor, c.color);
        }
    }
}

// The ragged edge a tile shows is the tile's own: the same on the first visit, after a load and after
// the next, whatever the shared engine drew meanwhile.
TEST_F(GroundTransitions, ATilesVariantIsItsOwnWhateverTheEngineDrew)
{
    surround({kSand, kGrass, kGrass, kGrass});
    Kelvane::seedRandom(1);
    updateTileTransitions(manager, map, {1, 1, 0});
    const int first = map.bottomLayerAt({1, 1, 0}).transitionGlyph;
    for (std::uint64_t seed : {2u, 99u, 12345u}) {
        Kelvane::seedRandom(seed);
        Kelvane::randomInt(0, 2);
        updateTileTransitions(manager, map, {1, 1, 0});
        EXPECT_EQ(map.bottomLayerAt({1, 1, 0}).transitionGlyph, first) << seed;
    }
}

TEST_F(GroundTransitions, SameFloorsWallsAndOverlaysFromTheOtherSideSetNoSide)
{
    surround({kGrass, kGrass, kGrass, kGrass});
    TileLayer& middle = map.levelAt(0)->stackAt({1, 1, 0}).front();
    middle.transitionGlyph = 12;
    middle.transitionColor = kWater;
    updateTileTransitions(manager, map, {1, 1, 0});
    EXPECT_EQ(map.bottomLayerAt({1, 1, 0}).transitionGlyph, -1);
    EXPECT_EQ(map.bottomLayerAt({1, 1, 0}).transitionColor, kWater) << "the colour is left";

    // A wall with a floor of its own on the left does not spread its colour.
    map.clearTile({0, 1, 0});
    map.pushLayer(floorOf(kSand), {0, 1, 0});
    TileLayer wall = floorOf(kSand);
    wall.elevation = 1;
    map.pushLayer(wall, {0, 1, 0});
    updateTileTransitions(manager, map, {1, 1, 0});
    EXPECT_EQ(map.bottomLayerAt({1, 1, 0}).transitionGlyph, -1);
}

struct ExclusionCase
{
    const char* name;
    GridPosition neighbour;
    int neighbourGlyph;
    bool excluded;
};

TEST_F(GroundTransitions, ANeighbourWhoseOverlayDrawsOverTheBorderIsLeftOut)
{
    const std::vector<ExclusionCase> cases{
        {"left, drawing to its right", {0, 1, 0}, 5, true},
        {"left, drawing to its left", {0, 1, 0}, 7, false},
        {"below, drawing upwards", {1, 2, 0}, 11, true},
        {"right, third variant", {2, 1, 0}, 37, true},
        {"right, drawing to its right", {2, 1, 0}, 5, false},
        // Above: the list holds the shape of 4, 19 and 34 where 8, 23 and 38 would mirror the others.
        {"above, glyph 4", {1, 0, 0}, 4, true},
        {"above, glyph 34", {1, 0, 0}, 34, true},
        {"above, glyph 8", {1, 0, 0}, 8, false},
        {"above, glyph 23", {1, 0, 0}, 23, false},
    };
    for (const ExclusionCase& c : cases) {
        SCOPED_TRACE(c.name);
        map.clearLevelMaps();
        map.setLevelMap(LocalMap({3, 3}), {0, 0, 0});
        map.pushLayer(floorOf(kGrass), {1, 1, 0});
        TileLayer sand = floorOf(kSand);
        sand.transitionGlyph = c.neighbourGlyph;
        map.pushLayer(sand, c.neighbour);
        updateTileTransitions(manager, map, {1, 1, 0});
        EXPECT_EQ(map.bottomLayerAt({1, 1, 0}).transitionGlyph == -1, c.excluded);
    }
}

TEST_F(GroundTransitions, AWholeLevelSeesTheOverlaysAlreadyRenewedBeforeEachTile)
{
    LocalMap level({2, 1});
    level.pushLayer(floorOf(kGrass), {0, 0, 0});
    level.pushLayer(floorOf(kSand), {1, 0, 0});
    level.computeTransitions(manager);
    // The grass takes the sand's colour on its right; the sand then meets that overlay and takes none.
    EXPECT_EQ(level.stackAt({0, 0, 0}).front().transitionColor, kSand);
    const int glyph = level.stackAt({0, 0, 0}).front().transitionGlyph;
    EXPECT_TRUE(glyph == 5 || glyph == 20 || glyph == 35) << glyph;
    EXPECT_EQ(level.stackAt({1, 0, 0}).front().transitionGlyph, -1);
    // An empty tile is left alone.
    LocalMap holes({2, 1});
    holes.pushLayer(floorOf(kGrass), {1, 0, 0});
    holes.computeTransitions(manager);
    EXPECT_EQ(holes.stackAt({1, 0, 0}).front().transitionGlyph, -1);
}

TEST_F(GroundTransitions, AWholeLevelGivesWhatEachTileGivesInTurn)
{
    // Runs of floors with and without entities, some of one colour, empty tiles, walls, and stale
    // overlays left by an earlier save: the whole-level walk must match one tile update after another.
    std::mt19937 random(20261215);
    const std::array<Color, 3> colors{kGrass, kSand, kWater};
    LocalMap level({12, 9});
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 9; ++y) {
            const unsigned kind = random() % 7;
            if (kind == 0)
                continue;
            TileLayer ground = kind < 4 ? floorOf(colors[kind - 1]) : floorLayer(kind < 6 ? "mud" : "clay");
            ground.transitionGlyph = random() % 3 == 0 ? static_cast<int>(random() % 45) : -1;
            level.pushLayer(ground, {x, y, 0});
            if (random() % 6 == 0) {
                TileLayer wall = floorOf(kSand);
                wall.elevation = 1;
                level.pushLayer(wall, {x, y, 0});
            }
        }
    map.setLevelMap(level, {0, 0, 0});

    level.computeTransitions(manager);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 9; ++y)
            updateTileTransitions(manager, map, {x, y, 0});
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 9; ++y) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            const LayerStack& whole = level.stackAt({x, y, 0});
            if (whole.empty())
                continue;
            const TileLayer& one = map.bottomLayerAt({x, y, 0});
            EXPECT_EQ(whole.front().transitionGlyph, one.transitionGlyph);
            if (one.transitionGlyph != -1) {
                EXPECT_EQ(whole.front().transitionColor, one.transitionColor);
            }
        }
}

class GroundPlacing : public EntityWorld
{
  protected:
    GroundPlacing()
    {
        load({"layers.json"});
        RegionMap::instance().setLevelMap(LocalMap({4, 4}), {0, 0, 0});
    }
    ~GroundPlacing() override { RegionMap::instance().clearLevelMaps(); }

    RegionMap& map = RegionMap::instance();
};

TEST_F(GroundPlacing, ANewGroundTakesTheOldGroundsPlaceUnderTheLayersAbove)
{
    map.pushLayer(database().makeTileEntry("lay_wall"), {1, 1, 0});
    TileLayer loot;
    loot.entityId = manager.createEntity();
    loot.name = "lay_loot";
    map.pushLayer(loot, {1, 1, 0});

    placeGroundDefinition(manager, "lay_floor", {1, 1, 0}, true, false, 3);
    ASSERT_EQ(map.layerCount({1, 1, 0}), 2);
    const TileLayer& ground = map.bottomLayerAt({1, 1, 0});
    EXPECT_EQ(ground.name, "lay_floor");
    EXPECT_EQ(ground.entityId, 0);
    EXPECT_TRUE(ground.visible);
    EXPECT_FALSE(ground.remembered);
    EXPECT_EQ(ground.fade, 1000);
    EXPECT_EQ(map.topLayerAt({1, 1, 0}).entityId, loot.entityId);

    // A name that is no terrain becomes a live entity in the ground's place.
    placeGroundDefinition(manager, "lay_chest", {1, 1, 0}, false, true, 3);
    ASSERT_EQ(map.layerCount({1, 1, 0}), 2);
    EXPECT_NE(map.bottomLayerAt({1, 1, 0}).entityId, 0);
    EXPECT_EQ(map.bottomLayerAt({1, 1, 0}).name, "lay_chest");
    EXPECT_EQ(map.bottomLayerAt({1, 1, 0}).fade, 0);

    // On an empty tile the ground is laid on top; off the map nothing happens.
    placeGroundDefinition(manager, "lay_floor", {2, 2, 0}, true, true, 3);
    EXPECT_EQ(map.layerCount({2, 2, 0}), 1);
    placeGroundDefinition(manager, "lay_floor", {9, 9, 0}, true, true, 3);
}

TEST_F(GroundPlacing, ThePlacedGroundRenewsItsOverlayFirstThenItsNeighbours)
{
    for (int x = 0; x < 3; ++x) {
        TileLayer wall = database().makeTileEntry("lay_wall");
        wall.transitionGlyph = 1;
        map.pushLayer(wall, {x, 0, 0});
    }
    placeGroundDefinition(manager, "lay_floor", {1, 0, 0}, true, true, 3);
    // The walls' floor differs from the flagstones' on both sides; the neighbours then meet the new
    // overlay, which already draws over their borders, and lose their old ones.
    const int middle = map.bottomLayerAt({1, 0, 0}).transitionGlyph;
    EXPECT_TRUE(middle == 0 || middle == 15 || middle == 30) << middle;
    EXPECT_EQ(map.bottomLayerAt({0, 0, 0}).transitionGlyph, -1);
    EXPECT_EQ(map.bottomLayerAt({2, 0, 0}).transitionGlyph, -1);
}

} // namespace
