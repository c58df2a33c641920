/*
 * Checks a 2D camera through its view rectangle, focus and matrix. Centring, gliding and shaking
 * move the view and raise a flag, and updateMatrix turns the view into a clip-space matrix and
 * lowers the flag again. A glide is a list of pixels planned by moveTo, and update walks along it;
 * shakes are advanced by the same update and dropped when finished. Tests lower the flag by hand
 * to see whether a call raises it.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Kelvane/render/BounceCameraShake.h"
#include "Kelvane/render/Camera2D.h"
#include "RenderTestSupport.h"

using Kelvane::Camera2D;
using Kelvane::CameraShakeSettings;
using Kelvane::Rect;

namespace {

// What ability animations pass.
CameraShakeSettings abilityShake(float strength, int bounces)
{
    CameraShakeSettings settings;
    settings.strength = strength;
    settings.unused = 20;
    settings.deviation = 0.4f;
    settings.bounces = bounces;
    settings.positionRange = {1, 1};
    return settings;
}

testing::AssertionResult mapsTo(const glm::mat4& matrix, glm::vec2 world, glm::vec2 expected)
{
    // Treats the world point as lying at z = 0 and compares x and y alone.
    const glm::vec4 clip = matrix * glm::vec4(world, 0.0f, 1.0f);
    if (std::fabs(clip.x - expected.x) < 1e-5f && std::fabs(clip.y - expected.y) < 1e-5f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << world.x << ", " << world.y << ") maps to (" << clip.x << ", " << clip.y << ")";
}

} // namespace

TEST(Camera2D, MatrixMapsTheViewOntoClipSpace)
{
    Camera2D camera;
    camera.init(Rect(0, 0, 800, 600));
    // An 800 by 600 view centred here spans x 100 to 900 and y 50 to 650, the corners mapped to -1
    // and 1 below. Larger world y gives larger clip y.
    camera.centerOn({500, 350});
    camera.updateMatrix();

    EXPECT_FALSE(camera.needsMatrixUpdate);
    EXPECT_TRUE(mapsTo(camera.cameraMatrix, {100, 50}, glm::vec2(-1, -1)));
    EXPECT_TRUE(mapsTo(camera.cameraMatrix, {900, 650}, glm::vec2(1, 1)));
    EXPECT_TRUE(mapsTo(camera.cameraMatrix, {500, 350}, glm::vec2(0, 0)));
    EXPECT_EQ(camera.cameraMatrix[2][2], 0.0f); // the scale flattens z

    camera.scale = 2.0f;
    // scale is a plain field, so writing it raises no flag. At scale 2 the view's corner lands at
    // 2, twice as far from the centre as before.
    camera.needsMatrixUpdate = true;
    camera.updateMatrix();
    EXPECT_TRUE(mapsTo(camera.cameraMatrix, {900, 650}, glm::vec2(2, 2)));
}

TEST(Camera2D, CenterOnSnapsToWholePixelsOnlyWhenAsked)
{
    struct Case
    {
        bool snap;
        glm::vec2 corner, focus;
    };
    // The unsnapped corner is 100.7 - 640 = -539.3 and 50.2 - 360 = -309.8. Snapping rounds down
    // to -540 and -310, where cutting off the fraction would give -539 and -309. It also leaves
    // the focus where it was.
    const Case cases[] = {{true, {-540, -310}, {0, 0}}, {false, {-539.3f, -309.8f}, {100.7f, 50.2f}}};
    for (const Case& c : cases) {
        Camera2D camera;
        camera.init(Rect(0, 0, 1280, 720));
        camera.needsMatrixUpdate = false;
        camera.centerOn({100.7f, 50.2f}, c.snap);
        EXPECT_NEAR(camera.view.x(), c.corner.x, 1e-3) << c.snap;
        EXPECT_NEAR(camera.view.y(), c.corner.y, 1e-3) << c.snap;
        EXPECT_NEAR(camera.focus.x, c.focus.x, 1e-3) << c.snap;
        EXPECT_EQ(camera.view.width, 1280);
        EXPECT_TRUE(camera.needsMatrixUpdate);
    }

    Camera2D camera;
    camera.init(Rect(0, 0, 1280, 720));
    camera.needsMatrixUpdate = false;
    // (640, 360) is already the centre of this view, so nothing moves and no new matrix is asked
    // for.
    camera.centerOn({640, 360});
    EXPECT_FALSE(camera.needsMatrixUpdate);
}

TEST(Camera2D, MoveToGlidesOneToFiveHundredPixelsAndJumpsOtherwise)
{
    struct Case
    {
        glm::vec2 target;
        bool glides;
    };
    // Distances are straight lines from the centre (640, 360), with both limits included: 1 and
    // 500 pixels glide, 0.6 and 501 jump. The target (940, 760) is 300 and 400 away, exactly 500,
    // while (1000, 760) is about 538.
    const Case cases[] = {{{640.6f, 360}, false}, {{1140, 360}, true}, {{1141, 360}, false},
                          {{641, 360}, true},     {{940, 760}, true},  {{1000, 760}, false}};
    for (const Case& c : cases) {
        Camera2D camera;
        camera.init(Rect(0, 0, 1280, 720));
        camera.moveTo(c.target);
        EXPECT_EQ(!camera.movePath.empty(), c.glides) << c.target.x << ", " << c.target.y;
        if (c.glides) {
            // Path points are whole pixels, so the target is truncated for the comparison. The
            // view stays put until the first update.
            EXPECT_EQ(camera.movePath.back(), glm::ivec2(c.target));
            EXPECT_EQ(camera.view.center(), glm::vec2(640, 360));
        } else {
            EXPECT_EQ(camera.view.center(), c.target);
            EXPECT_EQ(camera.focus, c.target);
        }
    }

    // A pixel away, yet on the same whole pixel once both ends are truncated: no path to walk.
    Camera2D camera;
    camera.init(Rect(0, 0, 1280, 720));
    camera.centerOn({0.5f, 0});
    // The distance is 1.1, enough for a glide, but 0.5 and -0.6 both truncate to 0. With no path
    // to walk, the camera must jump or it would never arrive.
    camera.moveTo({-0.6f, 0});
    EXPECT_TRUE(camera.movePath.empty());
    EXPECT_NEAR(camera.view.center().x, -0.6f, 1e-4);
}

TEST(Camera2D, GlideSlowsTowardsItsEndAndFinishesOnTheTarget)
{
    Camera2D camera;
    camera.init(Rect(0, 0, 1280, 720));
    camera.moveTo({740, 360});
    // One point for each of the 100 pixels, the starting pixel left out.
    ASSERT_EQ(camera.movePath.size(), 100u);

    camera.update(16.666666f);
    // The first step brings progress to about 0.133, which on 100 points selects index 13. As
    // index 0 is already one pixel on, the view stands at 640 + 14 = 654.
    EXPECT_NEAR(camera.moveProgress, 4 * 16.666666f / 500, 1e-5);
    EXPECT_EQ(camera.view.center(), glm::vec2(654, 360)); // path point 13, 14 pixels on
    EXPECT_EQ(camera.focus, glm::vec2(654, 360));

    for (int i = 0; i < 100 && !camera.movePath.empty(); ++i)
        camera.update(16.666666f);
    EXPECT_TRUE(camera.movePath.empty());
    // Progress goes back to zero at the end, so the next glide begins at its own start.
    EXPECT_EQ(camera.moveProgress, 0.0f);
    EXPECT_EQ(camera.view.center(), glm::vec2(740, 360));
}

// The glyph drawing system rebuilds the matrix every frame but plans no new glide while one runs: the
// drawn world must follow the glide's steps to its end, not stay where it began.
TEST(Camera2D, MatrixFollowsTheGlideToItsEnd)
{
    Camera2D camera;
    camera.init(Rect(0, 0, 1280, 720));
    camera.moveTo({740, 488});
    camera.updateMatrix();
    // Planning a glide moves nothing yet, so the matrix still centres on the old position.
    ASSERT_TRUE(mapsTo(camera.cameraMatrix, {640, 360}, {0, 0}));
    while (!camera.movePath.empty()) {
        camera.update(16.666666f);
        camera.updateMatrix();
        EXPECT_TRUE(mapsTo(camera.cameraMatrix, camera.view.center(), {0, 0}));
    }
    EXPECT_TRUE(mapsTo(camera.cameraMatrix, {740, 488}, {0, 0}));
}

TEST(Camera2D, IdleUpdateAndZeroStrengthShakeChangeNothing)
{
    Camera2D camera;
    camera.init(Rect(0, 0, 800, 600));
    camera.needsMatrixUpdate = false;
    // A shake of zero strength is not even stored, which leaves update with nothing to do.
    camera.shake(1000, abilityShake(0, 4));
    camera.update(16);
    EXPECT_TRUE(camera.shakes.empty());
    EXPECT_FALSE(camera.needsMatrixUpdate);
    EXPECT_EQ(camera.view.center(), glm::vec2(400, 300));
}

TEST(Camera2D, ShakeMovesTheViewAlthoughItsOffsetsSumToZero)
{
    // The distance bounds below depend on the random directions, so the seed is fixed.
    Kelvane::BounceCameraShake::seedRandom(7);
    Camera2D camera;
    camera.init(Rect(0, 0, 800, 600));
    camera.centerOn({400.5f, 300.5f});
    camera.shake(1000, abilityShake(6, 4));
    ASSERT_EQ(camera.shakes.size(), 1u);

    float farthest = 0.0f;
    // Five updates of 50 ms fill a 250 ms segment and a sixth starts the next bounce, so four
    // bounces take 24. One more update finds the shake finished and removes it.
    int steps = 0;
    for (; steps < 200 && !camera.shakes.empty(); ++steps) {
        camera.needsMatrixUpdate = false;
        camera.update(50);
        if (!camera.shakes.empty()) {
            EXPECT_TRUE(camera.needsMatrixUpdate);
            EXPECT_EQ(camera.view.x(), std::floor(camera.view.x())); // snapped
        }
        farthest = std::max(farthest, glm::length(camera.view.center() - glm::vec2(400.5f, 300.5f)));
        // The view moves through the shake's position, so a zero offset must not be taken to mean
        // that there is nothing to apply.
        EXPECT_EQ(camera.shakeOffset, glm::vec2(0, 0));
    }
    EXPECT_GT(farthest, 3.0f);
    // Four bounces of 6 pixels reach 24 at most, with one more allowed for snapping to whole
    // pixels.
    EXPECT_LT(farthest, 4 * 6 + 1.0f);
    // Four bounces of 250 ms: each new bounce starts on the step after the segment is used up.
    EXPECT_EQ(steps, 25);
}

TEST(Camera2D, ShakeWithoutBouncesIsRemovedOnTheFirstStepLeavingTheView)
{
    Camera2D camera;
    camera.init(Rect(0, 0, 800, 600));
    camera.shake(1000, abilityShake(5, 0));
    // Unlike one of zero strength, a shake without bounces is stored and has to be cleared by
    // update.
    ASSERT_EQ(camera.shakes.size(), 1u);
    camera.needsMatrixUpdate = false;
    camera.update(16);
    EXPECT_TRUE(camera.shakes.empty());
    EXPECT_FALSE(camera.needsMatrixUpdate);
    EXPECT_EQ(camera.view.x(), 0.0f);
}
