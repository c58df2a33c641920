/*
 * Draws single particles into a renderer whose queued quads are read back in place of pixels, and
 * checks the texture, depth, colour and place of the quads. Drawing also writes back: it turns the
 * particle's facing, hands its tile effect to the map and, together with the update step, hides a
 * carried entity's layer, so the tests look at the particle and the map afterwards too. No clock
 * runs; a test sets the time through the particle's delay, where a negative value is the time
 * already run and life is the time left. The last two tests need neither renderer nor map and call
 * the colour, position and progress functions directly.
 */
#include "systems/animation/ParticleDrawing.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AnimationTestSupport.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/drawing/TileDrawing.h"
#include "systems/animation/ParticleMotion.h"

namespace {

// The two ids differ, so that the texture of a queued quad tells the glyph from the block under
// it.
constexpr std::uint32_t kGlyphTexture = 55;
constexpr std::uint32_t kBlockTexture = 66;

class ParticleDrawingTest : public RecordingGpuTest, public AnimationWorld
{
  protected:
    ParticleDrawingTest()
    {
        // At 32 pixels a tile the view shows 20 x 10 tiles, so that column 19 is the last one in
        // sight.
        canvas.view = Kelvane::Rect(0, 0, 640, 320);
        renderer.initShaders();
        renderer.initSpriteBatch();
        renderer.begin(glm::mat4(1.0f), canvas.view);
        canvas.tileSize = {32, 32};
        canvas.glyphs.init(namedTexture(kGlyphTexture, 128, 128), 4, 4);
        canvas.background = namedTexture(kBlockTexture, 8, 8);
        settings.graphics3d = false;
    }

    // Takes the particle by reference because drawing changes it; tests read the changed direction
    // and entity afterwards or draw the same particle again.
    std::vector<Kelvane::QueuedQuad> drawn(AnimationParticle& particle)
    {
        // Beginning anew empties the queue, so a second draw returns its own quads alone. There is
        // no end() before the read, as the quads are wanted while still queued.
        renderer.begin(glm::mat4(1.0f), canvas.view);
        drawParticle(renderer, canvas, manager, map, particle);
        return renderer.queuedQuads();
    }

    // A particle that has begun (delay 0) with 100 ms left. Its two alphas differ, 255 for the
    // glyph and 200 for the block, so that fading can be checked on each.
    static AnimationParticle glowing(Kelvane::GridPosition at)
    {
        AnimationParticle particle = standingParticle(at, 100.0f, 0.0f);
        particle.tileId = 5;
        particle.colors = {Kelvane::Color(255, 0, 0, 255)};
        particle.backgrounds = {Kelvane::Color(0, 0, 255, 200)};
        return particle;
    }

    ParticleCanvas canvas;
    Kelvane::Renderer renderer;
};

} // namespace

TEST_F(ParticleDrawingTest, ABlockUnderAGlyphOnTheParticlesTile)
{
    // Tile (2, 1) at 32 pixels a tile puts both quads at (64, 32).
    AnimationParticle particle = glowing({2, 1, 0});
    const std::vector<Kelvane::QueuedQuad> quads = drawn(particle);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, kBlockTexture);
    EXPECT_FLOAT_EQ(quads[0].depth, kParticleBackgroundDepth);
    EXPECT_EQ(quads[0].color, Kelvane::Color(0, 0, 255, 200));
    EXPECT_TRUE(rectNear(quads[0].destination, 64, 32, 32, 32));
    EXPECT_EQ(quads[1].texture, kGlyphTexture);
    EXPECT_FLOAT_EQ(quads[1].depth, kParticleGlyphDepth);
    EXPECT_EQ(quads[1].color, Kelvane::Color(255, 0, 0, 255));
    EXPECT_TRUE(rectNear(quads[1].destination, 64, 32, 32, 32));

    // Fading: half its time run, half its alpha left; "between glyph and background" lowers the block.
    particle.delay = -100.0f;
    // With 100 ms run and 100 ms left the factor is 100 / 200: the block's alpha goes from 200 to
    // 100, the glyph's from 255 to 127, the half cut off.
    particle.flags = ParticleFlag::fadeAtEnd | ParticleFlag::betweenGlyphAndBackground;
    const std::vector<Kelvane::QueuedQuad> faded = drawn(particle);
    ASSERT_EQ(faded.size(), 2u);
    EXPECT_EQ(faded[0].color.a, 100);
    EXPECT_FLOAT_EQ(faded[0].depth, kParticleLowBackgroundDepth);
    EXPECT_EQ(faded[1].color.a, 127);
}

TEST_F(ParticleDrawingTest, TheGlyphTurnsTowardsItsDirection)
{
    AnimationParticle particle = glowing({2, 1, 0});
    // Without a background the glyph is the only quad, which makes it entry 0 of the batch read
    // below.
    particle.backgrounds.clear();
    particle.direction = {0.0f, 1.0f};
    ASSERT_EQ(drawn(particle).size(), 1u);
    // A quarter turn: each corner takes the place of the one a quarter round before it. The readable view
    // of a quad is upright, so the turned corners are read from the batch.
    const Kelvane::Glyph& quad = renderer.spriteBatch->glyphs().at(0);
    EXPECT_NEAR(quad.topLeft.x, 64.0f, 1e-3);
    EXPECT_NEAR(quad.topLeft.y, 32.0f, 1e-3);
    EXPECT_NEAR(quad.bottomRight.x, 96.0f, 1e-3);
    EXPECT_NEAR(quad.bottomRight.y, 64.0f, 1e-3);

    // Flying from its orbit centre: the facing follows the particle round.
    particle.flags = ParticleFlag::rotateTowardTarget;
    // The particle on (2, 1) is one tile above this centre, so the facing from centre to particle
    // is (0, -1); drawing stores it over the (0, 1) set before.
    particle.centre = {2, 2};
    drawn(particle);
    EXPECT_EQ(particle.direction, glm::vec2(0.0f, -1.0f));
}

TEST_F(ParticleDrawingTest, ElevationLiftsTheQuadsAndTheirDepths)
{
    // The fixture turned 3d drawing off; the saved setting is put back by ~AnimationWorld, so
    // nothing needs undoing here.
    settings.graphics3d = true;
    // The last column lies far right of the view's centre, where the lift also moves a quad
    // sideways.
    AnimationParticle particle = glowing({19, 5, 0});
    particle.elevation = 4;
    const std::vector<Kelvane::QueuedQuad> quads = drawn(particle);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].depth, kParticleBackgroundDepth + 4.0f);
    EXPECT_FLOAT_EQ(quads[1].depth, kParticleGlyphDepth + 4.0f);
    // The expected shift comes from the same function the drawing is held to, so this checks that
    // the shift is applied, not how it is worked out. The check that x is above 0 keeps a zero
    // shift from passing unnoticed.
    const glm::ivec2 lift = heightDrawOffset(4, Kelvane::Rect(19 * 32, 5 * 32, 32, 32).center(), canvas.view);
    EXPECT_GT(lift.x, 0);
    EXPECT_TRUE(rectNear(quads[0].destination, 19 * 32 + lift.x, 5 * 32 + lift.y, 32, 32));

    // Dropping over its life on one tile: a quarter of its time run leaves three quarters of the lift.
    particle.flags = ParticleFlag::elevationDrop;
    particle.elevation = 8;
    // 25 ms run of 25 + 75 leaves 8 * 0.75 = 6 levels of elevation, which is what the depth gains.
    particle.delay = -25.0f;
    particle.life = 75.0f;
    EXPECT_FLOAT_EQ(drawn(particle)[0].depth, kParticleBackgroundDepth + 6.0f);
}

TEST_F(ParticleDrawingTest, NothingIsDrawnWaitingOffTheMapOrEnded)
{
    AnimationParticle waiting = glowing({2, 1, 0});
    // A delay above 0 is time still to wait, so the particle has not begun.
    waiting.delay = 5.0f;
    EXPECT_TRUE(drawn(waiting).empty());
    AnimationParticle away = glowing({2, 1, 3});
    EXPECT_TRUE(drawn(away).empty()) << "no level at z 3";
    AnimationParticle outside = glowing({-1, 1, 0});
    EXPECT_TRUE(drawn(outside).empty());

    // Without the plain block the background is left out, the glyph still drawn.
    canvas.background = Kelvane::Texture{};
    // A new particle on a tile that is on the map, so that the missing block is the only thing
    // that differs from the first test.
    AnimationParticle plain = glowing({2, 1, 0});
    const std::vector<Kelvane::QueuedQuad> glyphOnly = drawn(plain);
    ASSERT_EQ(glyphOnly.size(), 1u);
    EXPECT_EQ(glyphOnly[0].texture, kGlyphTexture);
}

TEST_F(ParticleDrawingTest, TheTileTakesTheParticlesEffectWhenItHasNoneRunning)
{
    // The tile needs a layer of its own, since the effect is kept as the pulse of its bottom
    // layer.
    map.pushLayer(TileLayer{}, {2, 1, 0});
    AnimationParticle particle = glowing({2, 1, 0});
    particle.tileEffect = TileEffect{3, 40, 100, 250, 250};
    drawn(particle);
    EXPECT_EQ(map.bottomLayerAt({2, 1, 0}).pulse, (TilePulse{3, 40, 100, 250, 250}));
    // Every field differs from the first effect, and no time passes between the two draws, so the
    // first is still running and a height bump of 9 would give a replacement away.
    particle.tileEffect = TileEffect{9, 9, 9, 9, 9};
    drawn(particle);
    EXPECT_EQ(map.bottomLayerAt({2, 1, 0}).pulse.heightBump, 3) << "one still running is not replaced";
}

TEST_F(ParticleDrawingTest, ACarriedEntityIsHiddenInFlightAndSetDownWhereTheParticleGotTo)
{
    const int wolf = manager.createEntity();
    manager.addComponent(wolf, Name("wolf", "Wolf", "", "", ""));
    manager.addComponent(wolf, Position2D{{1, 1, 0}, 0});
    TileLayer layer;
    layer.entityId = wolf;
    layer.visible = true;
    // The wolf's layer lies on a plain one, and the tile it will land on has ground as well.
    map.pushLayer(TileLayer{}, {1, 1, 0});
    map.pushLayer(layer, {1, 1, 0});
    map.pushLayer(TileLayer{}, {3, 1, 0});

    // At 10 ms a tile, 25 ms of life cover two whole steps: the flight ends on (3, 1), short of
    // the path's last tile.
    AnimationParticle carry = standingParticle({1, 1, 0}, 25.0f);
    carry.flags = ParticleFlag::moveEntity;
    carry.entity = wolf;
    carry.path = {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}};
    carry.velocity = 10.0f;
    std::vector<AbilityAnimation> impacts;
    updateParticle(carry, 10.0f, map, impacts);
    drawn(carry);
    // In flight the layer stays on the tile it left, hidden and marked as moving, although the
    // particle is already on (2, 1).
    const TileLayer* flying = map.findLayer(wolf, {1, 1, 0});
    ASSERT_NE(flying, nullptr);
    EXPECT_FALSE(flying->visible);
    EXPECT_TRUE(flying->moving);

    // 10 + 15 ms use up the life. Only now do the wolf's position and layer change, straight from
    // (1, 1) to (3, 1).
    updateParticle(carry, 15.0f, map, impacts);
    drawn(carry);
    EXPECT_EQ(carry.entity, 0) << "the slot is free again";
    EXPECT_EQ(manager.getComponent<Position2D>(wolf).grid(), Kelvane::GridPosition(3, 1, 0));
    EXPECT_EQ(map.findLayer(wolf, {1, 1, 0}), nullptr);
    const TileLayer* landed = map.findLayer(wolf, {3, 1, 0});
    ASSERT_NE(landed, nullptr);
    EXPECT_FALSE(landed->moving);
}

TEST(ParticleMotion, BackgroundPulsesBlendBetweenNeighbouringColours)
{
    AnimationParticle particle;
    particle.backgrounds = {Kelvane::Color(0, 0, 0, 255), Kelvane::Color(100, 200, 40, 255)};
    particle.pulseBackground = 1000.0f;
    // 250 of 1000 ms is a quarter of the way from the first colour to the second: 100, 200 and 40
    // give 25, 50 and 10.
    particle.delay = -250.0f;
    EXPECT_EQ(particleBackgroundColor(particle), Kelvane::Color(25, 50, 10, 255));

    // A period under a millisecond or more than 100 colours would divide by zero: the first colour then.
    particle.pulseBackground = 0.5f;
    EXPECT_EQ(particleBackgroundColor(particle), particle.backgrounds[0]);
    particle.pulseBackground = 1000.0f;
    particle.backgrounds.assign(101, Kelvane::Color(7, 7, 7, 255));
    // The first colour is made unlike the other hundred, so that the result shows which one was
    // taken.
    particle.backgrounds[0] = Kelvane::Color(1, 2, 3, 4);
    EXPECT_EQ(particleBackgroundColor(particle), Kelvane::Color(1, 2, 3, 4));

    // A random pick without a pulse holds for the particle's life.
    particle.pulseBackground = 0.0f;
    particle.flags = ParticleFlag::randomColorEveryFrame;
    particle.backgrounds = {Kelvane::Color(1, 0, 0, 255), Kelvane::Color(2, 0, 0, 255),
                            Kelvane::Color(3, 0, 0, 255)};
    const Kelvane::Color first = particleBackgroundColor(particle);
    // The pick is kept by cutting the list down to the chosen colour, so later calls have nothing
    // else to choose from.
    EXPECT_EQ(particle.backgrounds.size(), 1u);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(particleBackgroundColor(particle), first);
}

TEST(ParticleMotion, PositionAndProgressMoveInWholeSteps)
{
    AnimationParticle particle;
    // Off the path, so that the last check can tell the particle's own position from a path tile.
    particle.position = {9, 9, 0};
    particle.path = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}};
    particle.velocity = 40.0f;
    struct StepCase
    {
        float running;
        Kelvane::GridPosition at;
        // The share of the path's weight up to the end of the step under way. The whole path
        // weighs 1.25 + 1 = 2.25, so progress starts at 1.25 / 2.25 and is already 1 at 50 ms,
        // when the second step begins.
        float progress;
    };
    // The diagonal step weighs 1.25 here, so (1, 1) is reached at 50 ms and (2, 1) at 90 ms.
    const StepCase cases[] = {
        {0.0f, {0, 0, 0}, 1.25f / 2.25f},
        {49.0f, {0, 0, 0}, 1.25f / 2.25f},
        {50.0f, {1, 1, 0}, 1.0f},
        {90.0f, {2, 1, 0}, 1.0f},
    };
    for (const StepCase& step : cases) {
        particle.delay = -step.running;
        EXPECT_EQ(particlePosition(particle), step.at) << step.running;
        EXPECT_FLOAT_EQ(particleProgress(particle), step.progress) << step.running;
    }
    // With no velocity the path is not followed and the particle stays at its own position.
    particle.velocity = 0.0f;
    EXPECT_EQ(particlePosition(particle), Kelvane::GridPosition(9, 9, 0));
}
