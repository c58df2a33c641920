/*
 * Draws a small lit level through drawLocalMapTiles, or through drawLocalMapPreview in the last
 * test, and checks the queued quads. Quads are sorted out by texture: the floor texture for
 * backgrounds and markers, one sheet for glyphs, another for the frame pieces at the edge of the
 * level. The fixture owns the level, manager, camera and renderer; thing() makes layers backed by
 * an entity, while the floor tests at the end use layers made from definitions without one. Those
 * tests replace the definitions of the shared EntityDatabase and load the saved copy again when
 * done. A test that draws twice calls begin in between to empty the queue.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Background.h"
#include "components/Glyph.h"
#include "components/GlyphTop.h"
#include "core/drawing/LevelDrawing.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/LocalMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

namespace {

constexpr std::uint32_t kGlyphTexture = 600;
constexpr std::uint32_t kEdgeTexture = 700;

// An 8 x 8 level of 24-pixel tiles in full view of the camera, on a black base background.
class LevelDrawing : public RecordingGpuTest
{
  protected:
    LevelDrawing()
    {
        // The folder member is already constructed when the constructor body runs, so the picture
        // can be written and then loaded through the texture cache.
        manager.registerComponents();
        writeTestFile("floor.png", makePng(2, 2, solidPixels(2, 2, 255, 255, 255)));
        floorTexture = Kelvane::TextureCache::getTexture("floor.png").id;
        // Full light everywhere, so the colours a test expects follow from alpha and dimming
        // alone.
        level.light.assign(level.light.size(), 1.0f);
        renderer.initShaders();
        renderer.initSpriteBatch();
        // 192 pixels are 8 tiles of 24, so the view covers the whole level exactly.
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 192.0f, 192.0f));
        camera.init(Kelvane::Rect(0.0f, 0.0f, 192.0f, 192.0f));
        settings.baseBackground = {0, 0, 0, 255};
        settings.drawAllGlyphs = false;
        assets.glyphTileSheets["thing"] = Kelvane::TileSheet(namedTexture(kGlyphTexture, 64, 64), 4, 4);
        assets.tileSheets[46] = Kelvane::TileSheet(namedTexture(kEdgeTexture, 96, 96), 3, 3);
    }

    ~LevelDrawing() override
    {
        settings.baseBackground = savedBase;
        settings.drawAllGlyphs = savedAllGlyphs;
        // Set by the preview test and global, so it is switched off here for whatever runs next.
        revealAllTiles = false;
        assets.glyphTileSheets.erase("thing");
        assets.tileSheets.erase(46);
    }

    // A layer of a live entity with a glyph frame (cell, alpha) and, when floorAlpha is above 0, a floor.
    TileLayer thing(int cell, int alpha, int floorAlpha, bool visible, int fade = 0)
    {
        const int entity = manager.createEntity();
        // A single frame; the alpha given here belongs to the glyph and is separate from the
        // floor's.
        manager.addComponent(entity, Glyph({GlyphFrame{cell, Kelvane::Color(200, 100, 50, alpha), 0}}, false));
        if (floorAlpha > 0) {
            Background floor;
            floor.color = Kelvane::Color(100, 50, 200, floorAlpha);
            manager.addComponent(entity, floor);
        }
        TileLayer layer;
        layer.entityId = entity;
        // The same name as the key of the glyph sheet registered in the constructor.
        layer.name = "thing";
        layer.visible = visible;
        // Visible and remembered exclude each other here: a layer that is not seen counts as
        // remembered. With fade 1000 a seen layer is drawn at full strength.
        layer.remembered = !visible;
        layer.fade = fade;
        return layer;
    }

    void draw(int dimming = 0, glm::ivec2 tile = {24, 24})
    {
        drawLocalMapTiles(level, manager, renderer, camera, tile, floorTexture, Kelvane::TileSheet(), {},
                          {0.0f, 0.0f}, 0.0f, dimming);
    }

    std::vector<Kelvane::QueuedQuad> quadsOf(std::uint32_t texture) const
    {
        // Keeps the renderer's order, which some tests rely on to tell lower quads from upper
        // ones.
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.texture == texture)
                found.push_back(quad);
        return found;
    }

    GlobalSettings& settings = GlobalSettings::instance();
    const glm::u8vec4 savedBase = settings.baseBackground;
    const bool savedAllGlyphs = settings.drawAllGlyphs;
    AssetRegistry& assets = AssetRegistry::instance();
    Manager manager;
    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    TempWorkFolder folder;
    std::uint32_t floorTexture = 0;
    LocalMap level{{8, 8}};
};

TEST_F(LevelDrawing, FloorsFadeFromRememberedToSeenLessTheDimming)
{
    struct Case
    {
        bool visible;
        int fade;
        int dimming;
        int alpha;
    };
    // A remembered floor has alpha 130 and a fully seen one 255, and the dimming is subtracted:
    // 130 - 30 = 100, 255 - 40 = 215.
    const Case cases[] = {{false, 0, 0, 130}, {false, 0, 30, 100}, {true, 1000, 0, 255}, {true, 1000, 40, 215}};
    for (const Case& c : cases) {
        level.clear();
        // Filled again after clear(), so that the light is 1 in each case whatever clearing does
        // to it.
        level.light.assign(level.light.size(), 1.0f);
        level.pushLayer(thing(1, 255, 255, c.visible, c.fade), {3, 3, 0});
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 192.0f, 192.0f));
        draw(c.dimming);
        const std::vector<Kelvane::QueuedQuad> floors = quadsOf(floorTexture);
        ASSERT_EQ(floors.size(), 1u) << c.alpha;
        const float f = static_cast<float>(c.alpha) / 255.0f;
        // The floor is mixed into the black base and stays opaque. At alpha 100 the factor is 100
        // / 255, so (100, 50, 200) becomes (39, 19, 78), each part cut to a whole number.
        EXPECT_EQ(floors[0].color, Kelvane::Color(static_cast<int>(100 * f), static_cast<int>(50 * f),
                                                  static_cast<int>(200 * f), 255))
            << "alpha " << c.alpha;
        // Tile 3 starts at 3 * 24 = 72.
        EXPECT_TRUE(rectNear(floors[0].destination, 72, 72, 24, 24));
    }
}

TEST_F(LevelDrawing, OnlyTheTopGlyphShowsUnlessAllGlyphsAreDrawn)
{
    level.pushLayer(thing(1, 255, 255, true, 1000), {2, 2, 0});
    // Floor alpha 0 means no Background component: this layer brings a glyph and no floor.
    level.pushLayer(thing(5, 255, 0, true, 1000), {2, 2, 0});
    draw();
    std::vector<Kelvane::QueuedQuad> glyphs = quadsOf(kGlyphTexture);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].uv.x(), assets.glyphTileSheets["thing"].tileUv(5).x()) << "the table, not the floor";
    EXPECT_EQ(glyphs[0].color, Kelvane::Color(200, 100, 50, 255));

    settings.drawAllGlyphs = true;
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 192.0f, 192.0f));
    draw();
    glyphs = quadsOf(kGlyphTexture);
    ASSERT_EQ(glyphs.size(), 2u);
    // A larger depth is nearer to the viewer.
    EXPECT_LT(glyphs[0].depth, glyphs[1].depth) << "the upper layer above";
}

TEST_F(LevelDrawing, AnInvisibleEntityOnABareTileShowsAsAYellowMarker)
{
    // Nothing to draw in the usual way: the glyph's alpha is 0, there is no floor and the layer is
    // not seen.
    level.pushLayer(thing(1, 0, 0, false), {4, 4, 0});
    draw();
    const std::vector<Kelvane::QueuedQuad> floors = quadsOf(floorTexture);
    ASSERT_EQ(floors.size(), 1u);
    // The marker uses the floor texture and keeps its own alpha of 100, unlike the floors, which
    // are mixed into the base and come out opaque.
    EXPECT_EQ(floors[0].color, Kelvane::Color(200, 200, 0, 100));
    EXPECT_TRUE(quadsOf(kGlyphTexture).empty());
}

TEST_F(LevelDrawing, BorderTilesThatCanBeWalkedOffCarryTheirFramePiece)
{
    const Kelvane::TileSheet& frame = assets.tileSheets[46];
    struct Case
    {
        Kelvane::GridPosition tile;
        bool walled;
        int piece; // -1: no mark
    };
    // The 3 x 3 sheet is numbered by rows, piece = row * 3 + column. Tile (7,0) is on the right
    // and top edge, so 0 * 3 + 2 = 2; (3,7) is in the middle of the bottom edge, so 2 * 3 + 1 = 7.
    // The wall takes the mark from (7,4), and (4,4) is not on the border at all.
    const Case cases[] = {{{7, 0, 0}, false, 2}, {{0, 0, 0}, false, 0}, {{3, 7, 0}, false, 7},
                          {{0, 4, 0}, false, 3}, {{7, 4, 0}, true, -1}, {{4, 4, 0}, false, -1}};
    for (const Case& c : cases) {
        level.clear();
        level.pushLayer(thing(1, 255, 255, true, 1000), c.tile);
        if (c.walled) {
            TileLayer wall = thing(2, 255, 0, true, 1000);
            // One blocking layer on the tile is enough to remove the mark, although the walkable
            // floor is still beneath it.
            wall.blocksMovement = true;
            level.pushLayer(wall, c.tile);
        }
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 192.0f, 192.0f));
        draw();
        const std::vector<Kelvane::QueuedQuad> marks = quadsOf(kEdgeTexture);
        // Leaves before marks[0] is read, which would be out of range for an empty list.
        if (c.piece < 0) {
            EXPECT_TRUE(marks.empty()) << c.tile.x << "," << c.tile.y;
            continue;
        }
        ASSERT_FALSE(marks.empty()) << c.tile.x << "," << c.tile.y;
        EXPECT_EQ(marks[0].uv.x(), frame.tileUv(c.piece).x()) << c.tile.x << "," << c.tile.y;
        EXPECT_EQ(marks[0].uv.y(), frame.tileUv(c.piece).y()) << c.tile.x << "," << c.tile.y;
        EXPECT_EQ(marks[0].color, Kelvane::WHITE);
    }
}

TEST_F(LevelDrawing, TreeTopsNeedTilesOfAtLeast24Pixels)
{
    TileLayer tree = thing(1, 255, 0, true, 1000);
    GlyphTop top;
    // The two floats are the layer's offset in pixels from the tile, here 2 right and 3 down.
    top.layers.push_back(GlyphTopLayer{9, Kelvane::Color(10, 200, 10, 255), 2.0f, 3.0f, ""});
    top.layers.push_back(GlyphTopLayer{10, Kelvane::Color(10, 200, 10, 255), -2.0f, 5.0f, ""});
    // The top belongs to the entity, not to the layer, so it is found through the layer's
    // entityId.
    manager.addComponent(tree.entityId, top);
    level.pushLayer(tree, {2, 2, 0});

    draw(0, {16, 16});
    EXPECT_EQ(quadsOf(kGlyphTexture).size(), 1u) << "the trunk alone";
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 192.0f, 192.0f));
    draw(0, {24, 24});
    const std::vector<Kelvane::QueuedQuad> drawn = quadsOf(kGlyphTexture);
    // The trunk and both layers of the top.
    ASSERT_EQ(drawn.size(), 3u);
    // Index 0 is the trunk, so index 1 is the first top layer: tile (2,2) starts at 48, plus its
    // offset of 2 and 3.
    EXPECT_TRUE(rectNear(drawn[1].destination, 48 + 2, 48 + 3, 24, 24)) << "no wind, no sway";
}

TEST_F(LevelDrawing, NothingOutsideTheCameraIsQueued)
{
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            level.pushLayer(thing(1, 255, 255, true, 1000), {x, y, 0});
    camera.init(Kelvane::Rect(0.0f, 0.0f, 48.0f, 48.0f));
    // A view of 48 centred on 96 runs from 72 to 120 on both axes, which is exactly tiles 3 and 4.
    camera.centerOn({96.0f, 96.0f});
    draw();
    const std::vector<Kelvane::QueuedQuad> quads = renderer.queuedQuads();
    ASSERT_FALSE(quads.empty());
    for (const Kelvane::QueuedQuad& quad : quads) {
        // The comparisons are strict: tile 2 ends at 72 and tile 5 starts at 120, so tiles that
        // merely touch the view must not be queued.
        EXPECT_GT(quad.destination.x() + quad.destination.width, 72.0f);
        EXPECT_LT(quad.destination.x(), 120.0f);
        EXPECT_GT(quad.destination.y() + quad.destination.height, 72.0f);
        EXPECT_LT(quad.destination.y(), 120.0f);
    }
    EXPECT_EQ(quadsOf(floorTexture).size(), 4u) << "the 2 x 2 tiles in view";
}

// A floor definition of that red, drawn without an entity.
nlohmann::json floorDefinition(const char* id, int red)
{
    // The extra braces round "color" matter: they make the background an object with one key,
    // where a single pair would make it a list of two values.
    return nlohmann::json{{"id", id},
                          {"name", id},
                          {"description", ""},
                          {"components", {"name", "background"}},
                          {"background", {{"color", {red, 0, 0, 255}}}}};
}

TEST_F(LevelDrawing, EachFloorOfADefinitionShowsItsOwnColour)
{
    EntityDatabase& database = EntityDatabase::instance();
    // A copy, not a reference, because the load below changes the database it comes from.
    const std::map<std::string, nlohmann::json> saved = database.definitions();
    database.loadDefinitions(
        {{"zz_sand", floorDefinition("zz_sand", 200)}, {"zz_moss", floorDefinition("zz_moss", 100)}});
    // Runs of one floor and single tiles between them, as neighbouring tiles are drawn.
    const std::vector<const char*> row{"zz_sand", "zz_sand", "zz_moss", "zz_sand", "zz_moss", "zz_moss"};
    for (std::size_t y = 0; y < row.size(); ++y) {
        TileLayer layer = database.makeTileEntry(row[y]);
        ASSERT_EQ(layer.name, row[y]) << "a floor of its own definition, without an entity";
        layer.visible = true;
        // Fully faded in and lit, so the red of the definition reaches the quad unchanged.
        layer.fade = 1000;
        level.pushLayer(layer, {1, static_cast<int>(y), 0});
    }
    draw();
    std::vector<Kelvane::QueuedQuad> floors = quadsOf(floorTexture);
    // Sorted by row so that the check does not depend on the order of drawing; what matters is
    // that each tile has its own colour.
    std::sort(floors.begin(), floors.end(), [](const Kelvane::QueuedQuad& a, const Kelvane::QueuedQuad& b) {
        return a.destination.y() < b.destination.y();
    });
    // One quad for each tile, so neighbours with the same floor are not merged into one.
    ASSERT_EQ(floors.size(), row.size());
    for (std::size_t y = 0; y < row.size(); ++y)
        EXPECT_EQ(floors[y].color.r, std::string(row[y]) == "zz_sand" ? 200 : 100) << "tile " << y;
    database.loadDefinitions(saved);
}

TEST_F(LevelDrawing, StackedFloorsOfThreeDefinitionsEachShowTheirOwnColour)
{
    EntityDatabase& database = EntityDatabase::instance();
    const std::map<std::string, nlohmann::json> saved = database.definitions();
    database.loadDefinitions({{"zz_sand", floorDefinition("zz_sand", 200)},
                              {"zz_moss", floorDefinition("zz_moss", 100)},
                              {"zz_clay", floorDefinition("zz_clay", 50)}});
    const std::map<std::string, int> red{{"zz_sand", 200}, {"zz_moss", 100}, {"zz_clay", 50}};
    // Bottom first, tile after tile down one column: a floor under another, the same pair again, pairs
    // swapped and a third name, as the stacks of neighbouring tiles meet the drawing.
    const std::vector<std::vector<const char*>> column{
        {"zz_sand", "zz_moss"}, {"zz_sand", "zz_moss"},
        {"zz_moss", "zz_sand"}, {"zz_clay"},
        {"zz_sand", "zz_clay"}, {"zz_moss"},
        {"zz_clay", "zz_moss"}, {"zz_clay", "zz_clay"},
    };
    // Filled in the order of pushing, bottom floor first and then down the column. It starts 200,
    // 100, 200, 100, 100, 200, 50 and has 14 entries in all.
    std::vector<int> expected;
    for (std::size_t y = 0; y < column.size(); ++y)
        for (const char* id : column[y]) {
            TileLayer layer = database.makeTileEntry(id);
            layer.visible = true;
            layer.fade = 1000;
            level.pushLayer(layer, {2, static_cast<int>(y), 0});
            expected.push_back(red.at(id));
        }
    draw();
    const std::vector<Kelvane::QueuedQuad> floors = quadsOf(floorTexture);
    // Floors covered by another opaque floor are queued too, even the two equal clay ones of the
    // last tile.
    ASSERT_EQ(floors.size(), expected.size());
    // Compared without sorting, unlike the test above: here the order is part of the check, since
    // a floor queued after the one on top of it would cover it.
    for (std::size_t i = 0; i < floors.size(); ++i)
        EXPECT_EQ(floors[i].color.r, expected[i]) << "floor " << i << " in drawing order";
    database.loadDefinitions(saved);
}

// The editors' preview: grass and floors are a colour without a glyph, drawn as such alone, under a
// glyph without a colour of its own and under nothing once hidden.
TEST_F(LevelDrawing, ThePreviewDrawsFloorsThatHaveNoGlyph)
{
    EntityDatabase& database = EntityDatabase::instance();
    const std::map<std::string, nlohmann::json> saved = database.definitions();
    database.loadDefinitions({{"zz_grass", floorDefinition("zz_grass", 120)}});
    // Sets visible but no fade, since the preview is drawn with all tiles revealed.
    const auto floorAt = [&](glm::ivec2 tile, bool hidden) {
        TileLayer layer = database.makeTileEntry("zz_grass");
        layer.visible = true;
        layer.hidden = hidden;
        level.pushLayer(layer, {tile.x, tile.y, 0});
    };
    floorAt({1, 1}, false);
    floorAt({2, 2}, false);
    // A glyph with no Background of its own, so the tile's colour has to come from the grass
    // beneath it.
    level.pushLayer(thing(5, 255, 0, true, 1000), {2, 2, 0});
    floorAt({3, 3}, true);
    revealAllTiles = true;
    drawLocalMapPreview(level, manager, renderer, camera, {24, 24}, floorTexture, {0.0f, 0.0f}, 0);
    std::vector<Kelvane::QueuedQuad> floors = quadsOf(floorTexture);
    std::sort(floors.begin(), floors.end(), [](const Kelvane::QueuedQuad& a, const Kelvane::QueuedQuad& b) {
        return a.destination.x() < b.destination.x();
    });
    // Three floors were pushed; the hidden one at (3,3) must queue nothing.
    ASSERT_EQ(floors.size(), 2u);
    EXPECT_TRUE(rectNear(floors[0].destination, 24, 24, 24, 24));
    EXPECT_TRUE(rectNear(floors[1].destination, 48, 48, 24, 24)) << "under the glyph";
    for (const Kelvane::QueuedQuad& floor : floors)
        EXPECT_EQ(floor.color, Kelvane::Color(120, 0, 0, 255));
    // Only the thing at (2,2) has a glyph, so the floors must not queue one of their own.
    EXPECT_EQ(quadsOf(kGlyphTexture).size(), 1u);
    database.loadDefinitions(saved);
}

} // namespace
