/*
 * Feeds the sound queue through a fake world with chosen elapsed times, then reads what it plays,
 * shows and draws. An update takes an entry that is due from the player's queue and moves heard
 * positions and sensed entities from the world into the queue's own lists, where timers hold them.
 * Drawing works from those lists and timers, so the drawing tests set them directly without
 * calling update.
 */
#include "systems/sound/SoundQueue.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/audio/AudioTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "SoundTestSupport.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "data/assets/AssetRegistry.h"

using SoundTest::FakeSoundWorld;

namespace {

constexpr float step = 16.666666f;

class SoundQueueTest : public testing::Test
{
  protected:
    SoundQueueTest() { manager.registerComponents(); }

    // Updates until the player's queue has shrunk to `left`, returning how many updates it took.
    int updatesUntilQueueHolds(std::size_t left, float elapsed = step)
    {
        int updates = 0;
        // The limit of 1000 ends the loop when the queue stops shrinking, so a failure shows as a
        // count and not as a hang.
        while (world.queuedSounds.size() > left && updates < 1000) {
            queue.update(elapsed);
            ++updates;
        }
        return updates;
    }

    FakeSoundWorld world;
    Manager manager;
    AssetRegistry assets;
    SoundQueue queue{manager, world, assets};
};

} // namespace

TEST_F(SoundQueueTest, QueuedSoundsPlayAQuarterSecondApart)
{
    world.queuedSounds = {0, 0, 0};

    EXPECT_EQ(updatesUntilQueueHolds(2), 1);
    // Fifteen steps of 16.666666 ms leave a sliver of the 250 ms; the sixteenth plays the next one.
    EXPECT_EQ(updatesUntilQueueHolds(1), 16);
    EXPECT_EQ(updatesUntilQueueHolds(0), 16);
    // The full 250 is set again after the last entry; the overshoot of the sixteenth step, about
    // 16.7 ms, is not carried over.
    EXPECT_DOUBLE_EQ(queue.soundDelay, 250.0);
}

TEST_F(SoundQueueTest, PlaysEachQueuedTypeOnceAndAPauseNotAtAll)
{
    SdlAudioScope sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    Kelvane::AudioEngine engine;
    engine.init();
    ASSERT_TRUE(engine.isOpen());
    // Single-sound types, so the registry keeps the channel each one played on.
    assets.soundBoard().addSound(34, engine.loadSoundEffect(audioTestFile("beep.wav")));
    assets.soundBoard().addSound(35, engine.loadSoundEffect(audioTestFile("tone.wav")));
    world.queuedSounds = {0, 34, 35};

    // Each call stops right after one entry is taken, so the channels can be compared between
    // entries. After the first entry, a 250 ms gap takes three updates of 100 ms.
    updatesUntilQueueHolds(2, 100.0f);
    EXPECT_EQ(assets.getSound(34)->channel, -1);
    updatesUntilQueueHolds(1, 100.0f);
    EXPECT_NE(assets.getSound(34)->channel, -1);
    EXPECT_EQ(assets.getSound(35)->channel, -1);
    updatesUntilQueueHolds(0, 100.0f);
    EXPECT_NE(assets.getSound(35)->channel, -1);
    // Stops every channel before the engine and the sounds go out of use at the end of the test.
    Mix_HaltChannel(-1);
}

TEST_F(SoundQueueTest, EveryPlayedEntryAtNightActivatesTheTutorialHint)
{
    struct Case
    {
        float minutes;
        int minutesPerDay;
        bool heldAtNight;
        bool heldAtDay;
        bool night;
    };
    // The clock reads (minutes + 480) mod the day length, and night runs from 1260 through 240. On
    // the 360-minute days 120 is day and 320 is night, the reverse of what those limits would
    // give, so they cannot be applied to a short day as they are. One held flag alone settles the
    // answer whatever the minutes.
    const Case cases[] = {
        {0.0f, 1440, false, false, false},   // (0 + 480) mod 1440 = 480
        {800.0f, 1440, false, false, true},  // 1280
        {779.9f, 1440, false, false, false}, // 1259, the last minute of day
        {1200.0f, 1440, false, false, true}, // 240, the last minute of night
        {1201.0f, 1440, false, false, false},
        {800.0f, 0, false, false, true},  // a broken day length counts as 1440
        {0.0f, 1440, true, true, false},  // 360-minute days: 120
        {200.0f, 1440, true, true, true}, // 320
        {0.0f, 1440, true, false, true},
        {800.0f, 1440, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        FakeSoundWorld caseWorld;
        // A new world and queue for each case: a used queue would still be waiting out its 250 ms,
        // and hints gathered earlier would still be in the list.
        SoundQueue caseQueue(manager, caseWorld, assets);
        caseWorld.time = {c.minutes, c.minutesPerDay, c.heldAtNight, c.heldAtDay};
        caseWorld.queuedSounds = {0};

        caseQueue.update(step);

        EXPECT_EQ(caseWorld.tutorialSubjects, c.night ? std::vector<int>{7} : std::vector<int>{});
    }
}

TEST_F(SoundQueueTest, WithoutAPlayerNothingIsTakenOver)
{
    // playerSenses then returns nothing, so the queue has no lists to take from or to empty.
    world.hasPlayer = false;
    world.queuedSounds = {0};
    world.heardPositions = {{1, 2, 0}};

    queue.update(step);

    EXPECT_EQ(world.queuedSounds.size(), 1u);
    EXPECT_TRUE(queue.heardPositions.empty());
}

TEST_F(SoundQueueTest, HeardPositionsAreTakenOverOncePerMarkerAnimation)
{
    world.heardPositions = {{1, 2, 0}};
    queue.update(step);
    EXPECT_EQ(queue.heardPositions, (std::vector<Kelvane::GridPosition>{{1, 2, 0}}));
    EXPECT_TRUE(world.heardPositions.empty());
    EXPECT_DOUBLE_EQ(queue.heardTimer, 400.0);

    world.heardPositions = {{5, 5, 0}};
    // 400 - 350 leaves 50 ms, so the new position waits in the world; the next 60 ms use that up
    // and let it in.
    queue.update(350.0f);
    EXPECT_EQ(queue.heardPositions, (std::vector<Kelvane::GridPosition>{{1, 2, 0}}));

    queue.update(60.0f);
    EXPECT_EQ(queue.heardPositions, (std::vector<Kelvane::GridPosition>{{5, 5, 0}}));

    queue.update(500.0f);
    EXPECT_TRUE(queue.heardPositions.empty());
}

TEST_F(SoundQueueTest, SensedEntitiesStayUntilTheirTimeIsUpOrTheWorldMovesOn)
{
    world.time.minutes = 10.0f;
    world.sensedEntities = {7, 8};
    queue.update(step);
    EXPECT_EQ(queue.sensedEntities, (std::vector<int>{7, 8}));
    EXPECT_TRUE(world.sensedEntities.empty());
    EXPECT_FLOAT_EQ(world.sensedTime, 10.0f);

    // Same minute: kept, whatever the player sensed meanwhile.
    world.sensedEntities = {9};
    queue.update(500.0f);
    EXPECT_EQ(queue.sensedEntities, (std::vector<int>{7, 8}));

    // The player acted: replaced at once, before the 1000 ms are up.
    world.time.minutes = 11.0f;
    queue.update(step);
    EXPECT_EQ(queue.sensedEntities, (std::vector<int>{9}));

    // Run out with nothing new: the display is cleared.
    queue.update(1000.0f);
    EXPECT_TRUE(queue.sensedEntities.empty());
}

TEST(SoundQueueFade, WeightRisesAndFallsOverTheFirstAndLastTenth)
{
    // The weight is the distance to the nearer end divided by 100 and held to 1: (1000 - 980) /
    // 100 = 0.2, and 20 / 100 = 0.2.
    const std::pair<double, double> cases[] = {
        {1000.0, 0.0}, {980.0, 0.2}, {900.0, 1.0}, {500.0, 1.0}, {100.0, 1.0}, {20.0, 0.2},
    };
    for (const auto& [timer, weight] : cases)
        EXPECT_NEAR(sensedFadeWeight(timer), weight, 1e-9) << timer;
}

namespace {

// The saved values are member initialisers, so they are read before the constructor body
// overwrites the settings. The settings object is shared, and the destructor restores it so that
// later tests see the old tile size and background.
class SoundQueueDrawing : public RecordingGpuTest
{
  protected:
    SoundQueueDrawing()
    {
        manager.registerComponents();
        settings.tileDimensions = {32, 24};
        settings.baseBackground = {11, 21, 31, 255};
        renderer.initShaders();
        renderer.initSpriteBatch();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 800, 600));

        Kelvane::Texture heard;
        // An arbitrary id by which a quad can be recognised as coming from this sheet of four
        // tiles in one row.
        heard.id = 4711;
        assets.tileSheets[19] = Kelvane::TileSheet(heard, 4, 1);
        writeTestFile("glyphs.png", makePng(8, 8, solidPixels(8, 8, 255, 255, 255)));
        glyphs = Kelvane::TextureCache::getTexture("glyphs.png");
        assets.glyphTileSheets["wolf"] = Kelvane::TileSheet(glyphs, 4, 2);
    }
    ~SoundQueueDrawing() override
    {
        settings.tileDimensions = savedTiles;
        settings.baseBackground = savedBackground;
    }

    int sensedEntity(int x, int y, Glyph glyph)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Position2D{{x, y, 0}, 0});
        manager.addComponent(entity, glyph);
        manager.addComponent(entity, Name("wolf", "Wolf", "", "", ""));
        return entity;
    }

    // Returns what has been queued since the last begin, so a test that draws more than once
    // begins again before each draw.
    std::vector<Kelvane::QueuedQuad> draw()
    {
        queue.drawWorld(renderer, camera);
        return renderer.queuedQuads();
    }

    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 savedTiles = settings.tileDimensions;
    const glm::u8vec4 savedBackground = settings.baseBackground;
    TempWorkFolder folder;
    FakeSoundWorld world;
    Manager manager;
    AssetRegistry assets;
    SoundQueue queue{manager, world, assets};
    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    Kelvane::Texture glyphs;
};

Glyph glyphOfCell(int cell, Kelvane::Color color)
{
    return Glyph({GlyphFrame{cell, color, 0}}, false);
}

} // namespace

TEST_F(SoundQueueDrawing, HeardMarkersPlayTheirFourTilesBackwards)
{
    queue.heardPositions = {{2, 3, 5}};
    // The tile is the timer divided by 100, rounded down and held to 3: 400 gives 4 and is held to
    // 3, 250 gives 2, 99 gives 0. As the timer runs down, the tiles go from 3 to 0.
    const std::pair<float, float> cases[] = {{400.0f, 3.0f}, {399.0f, 3.0f}, {250.0f, 2.0f}, {99.0f, 0.0f}};
    for (const auto& [timer, tile] : cases) {
        SCOPED_TRACE(timer);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 800, 600));
        queue.heardTimer = timer;

        const auto quads = draw();

        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].texture, 4711u);
        // 2 * 32 = 64 and 3 * 24 = 72; the level, 5, does not shift the marker.
        EXPECT_TRUE(rectNear(quads[0].destination, 64, 72, 32, 24));
        EXPECT_TRUE(rectNear(quads[0].uv, tile / 4.0f, 0, 0.25f, 1));
        EXPECT_EQ(quads[0].depth, 100.0f);
        EXPECT_EQ(quads[0].color, Kelvane::Color(216, 45, 15, 255));
    }
}

TEST_F(SoundQueueDrawing, SensedGlyphsFadeFromTheBackgroundColour)
{
    queue.sensedEntities = {sensedEntity(1, 1, glyphOfCell(6, {201, 101, 51, 255}))};
    // Truncating each share matters: red is 40.2 + 8.8, which gives 48 when truncated separately,
    // while rounding the sum would give 49.
    const std::pair<float, Kelvane::Color> cases[] = {
        {500.0f, {201, 101, 51, 255}}, // full weight
        {980.0f, {48, 36, 34, 255}},   // weight 0.2: 40 + 8, 20 + 16, 10 + 24 (each share truncated)
    };
    for (const auto& [timer, color] : cases) {
        SCOPED_TRACE(timer);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 800, 600));
        queue.sensedTimer = timer;

        const auto quads = draw();

        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].texture, glyphs.id);
        EXPECT_TRUE(rectNear(quads[0].destination, 32, 24, 32, 24));
        EXPECT_TRUE(rectNear(quads[0].uv, 0.5f, 0.5f, 0.25f, 0.5f)); // cell 6: column 2, row 1
        EXPECT_FLOAT_EQ(quads[0].depth, 21.1f);
        EXPECT_EQ(quads[0].color, color);
    }
}

TEST_F(SoundQueueDrawing, LayeredGlyphsAreDrawnInTheirMarkerColourWithoutFading)
{
    Glyph portrait = glyphOfCell(0, {1, 1, 1, 255});
    portrait.layers.resize(3);
    const int entity = sensedEntity(4, 0, portrait);
    queue.sensedEntities = {entity};
    // At 990 a fading glyph would have a weight of 0.1, so getting the plain marker colour shows
    // that no fade was applied.
    queue.sensedTimer = 990.0f;

    EXPECT_TRUE(draw().empty());
    ASSERT_EQ(world.layeredDraws.size(), 1u);
    EXPECT_EQ(world.layeredDraws[0].layerCount, 3u);
    EXPECT_TRUE(rectNear(world.layeredDraws[0].tile, 128, 0, 32, 24));
    EXPECT_EQ(world.layeredDraws[0].depth, 19.0f);
    EXPECT_EQ(world.layeredDraws[0].color, world.entityMarkerColour(entity));
}

// An entity can be destroyed between being sensed and being drawn; a glyph may have no frame.
TEST_F(SoundQueueDrawing, EntitiesWithoutAPictureOrAPlaceAreSkipped)
{
    const int drawn = sensedEntity(0, 0, glyphOfCell(1, {9, 9, 9, 255}));
    const int destroyed = sensedEntity(1, 0, glyphOfCell(1, {9, 9, 9, 255}));
    manager.destroyEntity(destroyed);
    const int frameless = sensedEntity(2, 0, Glyph{});
    const int bare = manager.createEntity();
    manager.addComponent(bare, Position2D{{3, 0, 0}, 0});
    // The drawable entity stands last, so each of the others must be skipped without ending the
    // loop.
    queue.sensedEntities = {destroyed, frameless, bare, drawn};
    queue.sensedTimer = 500.0f;

    const auto quads = draw();

    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(rectNear(quads[0].destination, 0, 0, 32, 24));
}
