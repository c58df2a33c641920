/*
 * Steps a camera shake through its bounces by hand and checks where it stands after each update. A
 * shake splits its duration evenly over its bounces and moves from a start to a target position
 * within each segment; once a segment is full, the next update turns it round and raises the
 * count. Reaching the set number of bounces finishes it. Directions come from a random source
 * shared by the class, so tests that compare random runs seed it first.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/render/BounceCameraShake.h"

using Kelvane::BounceCameraShake;
using Kelvane::CameraShakeSettings;

namespace {

// A firstPosition left at zero gives no first direction; the test that needs exact positions
// passes one.
CameraShakeSettings settingsOf(float strength, float deviation, int bounces, glm::vec2 firstPosition = {0, 0})
{
    CameraShakeSettings settings;
    settings.strength = strength;
    settings.deviation = deviation;
    settings.bounces = bounces;
    settings.firstPosition = firstPosition;
    settings.positionRange = {1, 1};
    return settings;
}

// Stops early when the shake finishes, so the result may hold fewer than steps positions.
std::vector<glm::vec2> run(BounceCameraShake& shake, int steps, float elapsed, glm::vec2 focus)
{
    std::vector<glm::vec2> positions;
    for (int i = 0; i < steps && !shake.finished(); ++i) {
        shake.update(elapsed, focus, {0, 0});
        positions.push_back(shake.position);
    }
    return positions;
}

// Returns an AssertionResult so that a failure prints both points. The tolerance absorbs float
// rounding in directions such as 0.6 and 0.8.
testing::AssertionResult near(glm::vec2 actual, glm::vec2 expected)
{
    if (std::fabs(actual.x - expected.x) < 1e-4f && std::fabs(actual.y - expected.y) < 1e-4f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") expected (" << expected.x
                                       << ", " << expected.y << ")";
}

} // namespace

TEST(BounceCameraShake, FirstDirectionSetsTheFirstBounceAndEachBounceTurnsBack)
{
    // Without deviation every bounce goes straight back along the first direction.
    BounceCameraShake shake({100, 100}, {0, 0}, 400, settingsOf(10, 0, 4, {3, 4}));
    // 400 ms over 4 bounces is 100 each. The direction (3, 4) has length 5 and becomes (0.6, 0.8),
    // and strength 10 puts the target at (106, 108).
    EXPECT_EQ(shake.segment, 100.0f);
    EXPECT_TRUE(near(shake.dirPosition, glm::vec2(0.6f, 0.8f)));
    EXPECT_TRUE(near(shake.targetPosition, glm::vec2(106, 108)));

    shake.update(50, {100, 100}, {0, 0});
    EXPECT_TRUE(near(shake.position, glm::vec2(103, 104)));
    shake.update(50, {100, 100}, {0, 0});
    EXPECT_TRUE(near(shake.position, glm::vec2(106, 108)));

    shake.update(50, {100, 100}, {0, 0}); // a new bounce starts; its step's time is not added
    EXPECT_EQ(shake.count, 1);
    EXPECT_TRUE(near(shake.startPosition, glm::vec2(106, 108)));
    EXPECT_TRUE(near(shake.targetPosition, glm::vec2(100, 100)));
    EXPECT_TRUE(near(shake.position, glm::vec2(106, 108)));

    // The shake follows the camera when the camera moves.
    shake.update(50, {120, 90}, {0, 0});
    // Half of the way back from (106, 108) to (100, 100) is (103, 104); the focus has moved by
    // (20, -10) since the start, and the shake is carried along.
    EXPECT_TRUE(near(shake.position, glm::vec2(103 + 20, 104 - 10)));
}

TEST(BounceCameraShake, FinishesWhenTheLastBounceBegins)
{
    BounceCameraShake shake({0, 0}, {0, 0}, 1000, settingsOf(5, 0.4f, 4));
    EXPECT_EQ(shake.segment, 250.0f);
    int updates = 0;
    while (!shake.finished() && updates < 1000) {
        shake.update(250, {0, 0}, {0, 0});
        ++updates;
    }
    EXPECT_EQ(shake.count, 4);
    EXPECT_EQ(updates, 8); // one step fills a segment, the next starts the bounce

    // With no bounces the shake is over before its first update.
    EXPECT_TRUE(BounceCameraShake({0, 0}, {0, 0}, 1000, settingsOf(5, 0.4f, 0)).finished());
}

TEST(BounceCameraShake, RandomBouncesAreUnitStepsAndRepeatForASeed)
{
    BounceCameraShake::seedRandom(1234);
    BounceCameraShake first({50, 50}, {0, 0}, 600, settingsOf(8, 0.4f, 6));
    const auto firstPositions = run(first, 100, 25, {50, 50});

    // The seed is set again before the second shake is built, so draws made in the constructor
    // repeat too.
    BounceCameraShake::seedRandom(1234);
    BounceCameraShake second({50, 50}, {0, 0}, 600, settingsOf(8, 0.4f, 6));
    // Compared exactly: the same seed and steps must give the same floats. Both runs end by
    // finishing, well before 100 steps.
    EXPECT_EQ(run(second, 100, 25, {50, 50}), firstPositions);

    // Range (1, 1) gives unit directions, so every bounce ends 8 pixels from where it started.
    BounceCameraShake::seedRandom(99);
    BounceCameraShake shake({0, 0}, {0, 0}, 600, settingsOf(8, 0.4f, 6));
    for (int bounce = 0; bounce < 5; ++bounce) {
        EXPECT_NEAR(glm::length(shake.targetPosition - shake.startPosition), 8.0f, 1e-4) << bounce;
        const int count = shake.count;
        // Steps until the next bounce begins, when start and target are replaced. Five of the six
        // bounces are measured, so the shake is not yet finished.
        while (shake.count == count)
            shake.update(100, {0, 0}, {0, 0});
    }
}

TEST(BounceCameraShake, ZeroOffsetRangesLeaveTheOffsetWhereItStarted)
{
    BounceCameraShake::seedRandom(5);
    BounceCameraShake shake({0, 0}, {2, 3}, 300, settingsOf(8, 0.4f, 3));
    // The settings name no range for the offset, so it has to stay at the (2, 3) given to the
    // constructor and to each update.
    for (int i = 0; i < 20 && !shake.finished(); ++i) {
        shake.update(40, {0, 0}, {2, 3});
        EXPECT_EQ(shake.offset, glm::vec2(2, 3));
    }
}
