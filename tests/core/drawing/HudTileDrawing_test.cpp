/*
 * Checks the small drawing helpers of the interface: layered glyphs and portraits, marker colours,
 * effect veils, animation frames, action icons, the scroll bar's place and the occupied tiles of
 * the current level. The drawing tests share a fixture that registers textures with known ids and
 * sizes, call a helper and then read the queued quads for texture, mask, depth and uv. The
 * remaining tests need no renderer and compare returned values. Those that touch GlobalSettings or
 * RegionMap save the values they change and put them back at the end.
 */
#include "core/drawing/HudTileDrawing.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/Scroll.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "components/Glyph.h"
#include "components/Party.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr std::uint32_t kHeadTexture = 510;
constexpr std::uint32_t kBorderTexture = 511;
constexpr std::uint32_t kMaskTexture = 512;
constexpr std::uint32_t kBlankTexture = 513;

// A head sheet of 4 x 2 cells of 50 x 40 pixels, the border sheet and the two interface images.
class GlyphDrawing : public RecordingGpuTest
{
  protected:
    GlyphDrawing()
    {
        manager.registerComponents();
        renderer.initShaders();
        renderer.initSpriteBatch();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 400.0f, 400.0f));
        // 200 x 80 pixels in 4 x 2 cells give cells of 50 x 40, the sizes used in the uv sums of
        // the tests.
        assets.portraitPartTileSheets["head"] = Kelvane::TileSheet(namedTexture(kHeadTexture, 200, 80), 4, 2);
        assets.tileSheets[41] = Kelvane::TileSheet(namedTexture(kBorderTexture, 64, 64), 2, 2);
        assets.uiImages[146] = namedTexture(kMaskTexture, 32, 32);
        assets.uiImages[1] = namedTexture(kBlankTexture, 32, 32);
    }
    ~GlyphDrawing() override
    {
        assets.portraitPartTileSheets.erase("head");
        assets.tileSheets.erase(41);
        assets.uiImages.erase(146);
        assets.uiImages.erase(1);
        playerEntityId = savedPlayer;
    }

    // Makes one layer for each colour, all showing cell 5 of the head sheet, so layers differ only
    // in colour. Overlay cell 3 is the last cell of the 2 x 2 border sheet.
    static Glyph glyphOf(std::vector<Kelvane::Color> colours)
    {
        Glyph glyph;
        for (Kelvane::Color colour : colours)
            glyph.layers.push_back(PortraitLayer{5, "head", colour, 0});
        glyph.overlayCell = 3;
        return glyph;
    }

    Manager manager;
    Kelvane::Renderer renderer;
    AssetRegistry& assets = AssetRegistry::instance();
    const int savedPlayer = playerEntityId;
    const Kelvane::Rect tile{10.0f, 20.0f, 32.0f, 32.0f};
};

TEST_F(GlyphDrawing, APortraitIsMaskedInsideItsFrameAndClosedByTheBorder)
{
    const Kelvane::Color border(1, 2, 3, 255);
    const float end = drawGlyphLayers(renderer, glyphOf({{9, 9, 9, 255}, {8, 8, 8, 0}}), tile, 4.0f, border);
    // Each step costs 0.01 of depth: two layers and the border take 4.0 to 4.03. The caller can go
    // on drawing from the returned value.
    EXPECT_NEAR(end, 4.03f, 1e-5f);
    const auto quads = renderer.queuedQuads();
    // The transparent layer spends its depth but queues nothing.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, kHeadTexture);
    EXPECT_EQ(quads[0].mask, kMaskTexture);
    // The first layer lies at 4.0 + 1.11. The transparent one uses up 5.12, which is why the
    // border further down is at 5.13 and not directly behind this quad.
    EXPECT_NEAR(quads[0].depth, 5.11f, 1e-5f);
    // Cell 5 is column 1, row 1; 11 and 13 pixels off its start, 20 off its size.
    EXPECT_TRUE(rectNear(quads[0].uv, 0.25f + 11.0f / 200.0f, 0.5f + 13.0f / 80.0f, 0.25f - 20.0f / 200.0f,
                         0.5f - 20.0f / 80.0f));
    EXPECT_TRUE(rectNear(quads[0].destination, 10.0f, 20.0f, 32.0f, 32.0f));
    EXPECT_EQ(quads[1].texture, kBorderTexture);
    EXPECT_NEAR(quads[1].depth, 5.13f, 1e-5f);
    EXPECT_EQ(quads[1].color, border);
    // Overlay cell 3 is column 1, row 1 of the 2 x 2 sheet, hence the lower right quarter.
    EXPECT_TRUE(rectNear(quads[1].uv, 0.5f, 0.5f, 0.5f, 0.5f));
}

TEST_F(GlyphDrawing, APlainPictureTakesWholeCellsAndAppliesTheCrop)
{
    // The final true asks for the plain picture: no mask inset and no border, so a single layer
    // costs 0.01 and nothing is added after it.
    const float end = drawGlyphLayers(renderer, glyphOf({{9, 9, 9, 255}}), tile, 0.0f, Kelvane::WHITE,
                                      Kelvane::Rect(0.5f, 0.0f, 0.5f, 1.0f), true);
    EXPECT_NEAR(end, 0.01f, 1e-6f);
    const auto quads = renderer.queuedQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, kHeadTexture);
    // The crop is a fraction of the cell, not of the sheet. Cell 5 starts at 0.25 and is 0.25
    // wide; its right half starts at 0.375 and is 0.125 wide.
    EXPECT_TRUE(rectNear(quads[0].uv, 0.25f + 0.125f, 0.5f, 0.125f, 0.5f));

    // Without layers only the border of a portrait draws.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 400.0f, 400.0f));
    // Each begin starts an empty queue, so the count below belongs to this call alone.
    EXPECT_NEAR(drawGlyphLayers(renderer, glyphOf({}), tile, 0.0f, Kelvane::WHITE), 0.01f, 1e-6f);
    EXPECT_EQ(renderer.queuedQuads().size(), 1u);
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 400.0f, 400.0f));
    EXPECT_NEAR(drawGlyphLayers(renderer, glyphOf({}), tile, 0.0f, Kelvane::WHITE, Kelvane::Rect(), true), 0.0f,
                1e-6f);
    EXPECT_TRUE(renderer.queuedQuads().empty());
}

TEST_F(GlyphDrawing, TheMarkerColourTellsHowTheEntityStandsToThePlayer)
{
    const int player = manager.createEntity();
    playerEntityId = player;
    const int foe = manager.createEntity();
    ArtificialIntelligence hating;
    // The foe's list holds the player, which is what makes its marker red.
    hating.visibleEnemies.insert(static_cast<std::uint32_t>(player));
    manager.addComponent(foe, hating);
    const int follower = manager.createEntity();
    // The follower hates the player just as the foe does but is also in a party: the party must
    // win, giving green instead of red.
    manager.addComponent(follower, hating);
    manager.addComponent(follower, Party{});
    const int stranger = manager.createEntity();
    manager.addComponent(stranger, ArtificialIntelligence{});
    // A party without ArtificialIntelligence stays grey like a stranger, so Party alone does not
    // make a follower.
    const int partyWithoutMind = manager.createEntity();
    manager.addComponent(partyWithoutMind, Party{});

    const struct
    {
        int entity;
        Kelvane::Color colour;
    } cases[] = {
        {player, {0x38, 0x62, 0x82, 0xFF}},
        {foe, {0x7F, 0x2C, 0x27, 0xFF}},
        {follower, {0x35, 0x6E, 0x30, 0xFF}},
        {stranger, {0x6E, 0x6E, 0x6E, 0xFF}},
        {partyWithoutMind, {0x6E, 0x6E, 0x6E, 0xFF}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entityMarkerColour(manager, c.entity), c.colour) << c.entity;
}

TEST_F(GlyphDrawing, EveryHidingModifierLaysOneVeil)
{
    const int entity = manager.createEntity();
    // An entity without Effects must be accepted and draw nothing.
    drawEffectOverlay(manager, renderer, tile, entity, 2.0f);
    EXPECT_TRUE(renderer.queuedQuads().empty());

    Effects effects;
    ActiveEffect hiding;
    // Two Hide entries with a Fear between them: veils are counted by modifier and not by active
    // effect, and other kinds add none, so two quads are expected.
    hiding.ability.effects = {AbilityEffect{EffectKind::Hide, {}}, AbilityEffect{EffectKind::Fear, {}},
                              AbilityEffect{EffectKind::Hide, {}}};
    effects.activeEffects.push_back(hiding);
    manager.addComponent(entity, effects);
    drawEffectOverlay(manager, renderer, tile, entity, 2.0f);
    const auto quads = renderer.queuedQuads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, kBlankTexture);
    EXPECT_EQ(quads[0].mask, kMaskTexture);
    EXPECT_NEAR(quads[0].depth, 3.3f, 1e-5f);
    EXPECT_EQ(quads[0].color, Kelvane::Color(0x9B, 0x9B, 0x9B, 0x7D));
}

TEST(DirectionAnimationFrame, IdleAndTurningRunsPickTheirFrames)
{
    // Pairs an idle time and a turn with the expected frame. The turn is given by the direction
    // before it, its sense and its progress. The last two rows use directions that are not one of
    // the eight single steps, (0,0) and (2,0), and get frame 0 even with a sense set.
    const struct
    {
        float idle;
        glm::ivec2 direction;
        glm::ivec2 previous;
        int sense;
        float turn;
        int frame;
    } cases[] = {
        {0.0f, {1, 0}, {0, -1}, -1, 95.0f, 69},
        {0.0f, {-1, -1}, {0, 1}, 1, 0.0f, 95},
        {0.0f, {0, -1}, {1, 1}, 1, 40.0f, 52},
        {450.0f, {0, 1}, {0, 1}, 0, 0.0f, 32},
        // The same direction does not turn whatever the sense.
        {450.0f, {0, 1}, {0, 1}, 1, 60.0f, 32},
        {450.0f, {0, 0}, {0, 1}, 0, 0.0f, 0},
        {450.0f, {2, 0}, {0, 1}, -1, 0.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(directionAnimationFrame(c.idle, c.direction, c.previous, c.sense, c.turn), c.frame)
            << c.direction.x << "," << c.direction.y << " sense " << c.sense;
}

TEST(ActionTypeIcon, KnownTypesHaveTheirCellsAndOthersTheDefault)
{
    // 37 is the default cell. Type 38 lies between known types and still gets it, so the known
    // types are not one closed range.
    const std::pair<int, int> cases[] = {{3, 30}, {9, 14}, {26, 2}, {43, 24}, {49, 82},
                                         {0, 37}, {1, 37}, {38, 37}, {50, 37}};
    for (const auto& [type, cell] : cases)
        EXPECT_EQ(actionTypeIcon(type), cell) << type;
}

TEST(PlaceScrollBar, TheTrackRunsAlongThePanelsLeftEdge)
{
    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 savedResolution = settings.resolution;
    const float savedScaling = settings.scaling;
    // The expected rectangle depends on the interface scale, so resolution and scaling are fixed
    // first instead of taken from whatever ran before.
    settings.resolution = {1920, 1080};
    settings.scaling = 3.0f;
    const float s = settings.getUiScale();
    Kelvane::Scroll scroll;
    const Kelvane::Rect panel(100.0f, 50.0f, 300.0f, 200.0f);
    placeScrollBar(scroll, panel);
    // Each offset is scaled and then rounded down. With s = 1.5, for example, the track would be
    // at x 97 and y 57, 7 wide and 176 high.
    EXPECT_TRUE(rectNear(scroll.bounds, std::floor(100.0f - 2.0f * s), std::floor(5.0f * s + 50.0f),
                         std::floor(5.0f * s), 200.0f - std::floor(16.0f * s)));
    // The wheel works over the whole panel, not just over the narrow track.
    EXPECT_TRUE(rectNear(scroll.wheelArea, 100.0f, 50.0f, 300.0f, 200.0f));
    settings.resolution = savedResolution;
    settings.scaling = savedScaling;
}

TEST(OccupiedTileBits, TilesWithLayersOfTheCurrentLevelAreSet)
{
    RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition savedLevel = map.currentLevel;
    // With no level loaded, the map pointer is null and the bits are an empty grid; callers must
    // expect both.
    map.clearLevelMaps();
    EXPECT_EQ(currentLevelMap(), nullptr);
    EXPECT_TRUE(occupiedTileBits().empty());

    LocalMap level({4, 4});
    TileLayer layer;
    level.tiles[2][1].push_back(layer);
    // An empty level at z 0 beside the filled one at z 1: reading the wrong level would leave
    // every bit unset.
    map.setLevelMap(LocalMap({4, 4}), {0, 0, 0});
    map.setLevelMap(level, {0, 0, 1});
    map.currentLevel = {0, 0, 1};
    ASSERT_NE(currentLevelMap(), nullptr);
    EXPECT_FALSE(currentLevelMap()->tiles[2][1].empty());
    const auto bits = occupiedTileBits();
    // The size has to be right before the loops index the grid.
    ASSERT_EQ(bits.size(), 4u);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(bits[x][y], x == 2 && y == 1) << x << "," << y;
    map.clearLevelMaps();
    map.currentLevel = savedLevel;
}

} // namespace
