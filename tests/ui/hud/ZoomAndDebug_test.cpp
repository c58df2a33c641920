/*
 * Drives the zoom, the debug camera and the step warning by placing presses in the fixture's input
 * manager and calling the views' own input, update and drawUI. Results are read from public
 * fields, from the global camera target and reveal flag, and from the recorded quads and texts.
 * Because those globals outlive a test, the fixture resets them before the HUD world is taken
 * down.
 */
#include <SDL2/SDL_keycode.h>

#include "components/OnEnter.h"
#include "core/drawing/RevealAllTiles.h"
#include "ui/hud/ConfirmOnEnter.h"
#include "ui/hud/DebugOverlays.h"
#include "ui/hud/DrawGlyph.h"
#include "ui/hud/HudTestSupport.h"
#include "ui/hud/ZoomView.h"

namespace {

class ZoomAndDebugTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The pointer rests on the player's own tile; the base set-up leaves it on no tile.
        map.mouseTile = {10, 10, 0};
    }
    void TearDown() override
    {
        // cameraTarget hands out a reference to shared state, and 0 stands for following the
        // player.
        DrawGlyph::cameraTarget() = 0;
        revealAllTiles = false;
        settings.debugEnabled = savedDebug;
        HudTest::TearDown();
    }

    const bool savedDebug = settings.debugEnabled;
};

TEST_F(ZoomAndDebugTest, TheWheelStepsTheTileSizeBetween16And96)
{
    // The outer sizes are the limits: 80 up stops at 96 and 24 down stops at 16, while 96 up and
    // 16 down change nothing.
    const struct
    {
        int size;
        std::uint32_t wheel;
        int to;
    } cases[] = {
        {64, Kelvane::WHEEL_UP, 96}, {80, Kelvane::WHEEL_UP, 96},   {32, Kelvane::WHEEL_UP, 48},
        {96, Kelvane::WHEEL_UP, 96}, {112, Kelvane::WHEEL_DOWN, 80}, {24, Kelvane::WHEEL_DOWN, 16},
        {16, Kelvane::WHEEL_DOWN, 16},
    };
    for (const auto& c : cases) {
        ZoomView zoom(manager);
        settings.tileDimensions = {c.size, c.size};
        input = Kelvane::InputManager{};
        input.pressKey(c.wheel);
        zoom.input();
        // A toSize of 0 means no step was started, which is expected when the size is already at
        // its limit. The press is used up in that case too, as the next check shows.
        EXPECT_EQ(zoom.toSize, c.to == c.size ? 0 : c.to) << c.size;
        EXPECT_FALSE(input.isKeyPressed(c.wheel));
    }
}

TEST_F(ZoomAndDebugTest, ASecondTurnDuringAStepIsLeftAlone)
{
    ZoomView zoom(manager);
    settings.tileDimensions = {32, 32};
    input.pressKey(Kelvane::WHEEL_UP);
    zoom.input();
    input = Kelvane::InputManager{};
    input.pressKey(Kelvane::WHEEL_UP);
    zoom.input();
    EXPECT_EQ(zoom.toSize, 48);
    // A press that is still there was not consumed, unlike the first turn of the wheel.
    EXPECT_TRUE(input.isKeyPressed(Kelvane::WHEEL_UP));
    EXPECT_EQ(zoom.update(100.0f), 1);
    // Progress grows by four for each unit of time and stops at 1000: 100 gives 400, and a further
    // 300 would give 1600 but is held at 1000.
    EXPECT_FLOAT_EQ(zoom.progress, 400.0f);
    EXPECT_EQ(zoom.update(300.0f), 1);
    EXPECT_FLOAT_EQ(zoom.progress, 1000.0f);
}

TEST_F(ZoomAndDebugTest, F1WalksTheActorsFromTheLastAndF2ReturnsToThePlayer)
{
    settings.debugEnabled = true;
    const int second = addCreature({12, 10, 0}, 10.0f, 10.0f);
    const int third = addCreature({13, 10, 0}, 10.0f, 10.0f);
    DebugCameraFollow follow(manager);
    std::vector<int> targets;
    // Four presses over three actors: the last created comes first, the player third, and the
    // fourth press runs off the end back to 0. A new input manager makes each press a fresh one.
    for (int press = 0; press < 4; ++press) {
        input = Kelvane::InputManager{};
        input.pressKey(SDLK_F1);
        follow.input();
        targets.push_back(DrawGlyph::cameraTarget());
    }
    EXPECT_EQ(targets, (std::vector<int>{third, second, player, 0}));
    // Running off the end returns the camera but leaves the tiles revealed; F2 is what switches
    // that off.
    EXPECT_TRUE(revealAllTiles);

    DrawGlyph::cameraTarget() = second;
    input = Kelvane::InputManager{};
    input.pressKey(SDLK_F2);
    follow.input();
    EXPECT_EQ(DrawGlyph::cameraTarget(), 0);
    EXPECT_FALSE(revealAllTiles);
}

TEST_F(ZoomAndDebugTest, TheStepWarningIsCentredAndOnlyInItsState)
{
    ConfirmOnEnter warning(manager);
    // Drawn once in the normal state on the same renderer, so the single box counted later can
    // come only from the second draw.
    warning.drawUI(renderer);
    EXPECT_TRUE(quadsOf(renderer, hudImage(34)).empty());

    const int trap = manager.createEntity();
    OnEnter onEnter;
    onEnter.warningHeader = "Careful";
    onEnter.warningDescription = "The floor gives way.";
    manager.addComponent(trap, onEnter);
    Player& state = manager.getComponent<Player>(player);
    state.state = PlayerState::ConfirmOnEnter;
    state.interactionTarget = trap;
    warning.drawUI(renderer);
    const auto box = quadsOf(renderer, hudImage(34));
    ASSERT_EQ(box.size(), 1u);
    // Half the window less half the 32-pixel box: 960 - 16 = 944 and 540 - 16 = 524. The header
    // sits at the centre's x and 16 pixels above the box's top, at 508.
    EXPECT_TRUE(rectNear(box[0].destination, 944.0f, 524.0f, 32.0f, 32.0f));
    ASSERT_EQ(renderer.texts.size(), 2u);
    EXPECT_EQ(renderer.texts[0].text, "Careful");
    EXPECT_EQ(renderer.texts[0].position, glm::vec2(960.0f, 508.0f));
}

} // namespace
