/*
 * Checks how queued ability animations start and how their particles run out. The processor takes
 * animations from two queues in the manager, an ordinary one that a blocking animation holds up
 * and an immediate one that it does not, and starts them on its AnimationPlayer. The player keeps
 * loose particles in a pool and chained ones in chains, and advances them by the elapsed time
 * multiplied by the animation speed. Queue tests go through the processor, while tests of chains,
 * pool, sound, shake and impact call the player directly.
 */
#include "systems/animation/AnimationPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AnimationTestSupport.h"
#include "Kelvane/render/Camera2D.h"
#include "components/Player.h"
#include "systems/animation/AbilityAnimationProcessor.h"

namespace {

// AnimationWorld is a base and not a member, so the manager and the map exist before the processor
// below is built from them.
class AnimationPlayback : public testing::Test, public AnimationWorld
{
  protected:
    // Gives the manager an input object, on which a blocking animation can capture the keyboard.
    AnimationPlayback() { manager.inputManager = &input; }

    AbilityAnimationProcessor processor{manager, map, soundRecorder()};
    // The processor's own player, not a second one, so particles started from a queue can be read
    // here.
    AnimationPlayer& player = processor.player;
};

} // namespace

// The first update only starts the animation, and its 10 ms do not count towards the hold. After
// 74 more updates 1480 of the 1500 ms have run and the hold stands; the 75th completes it, and
// that same update releases the keyboard and starts the next animation.
TEST_F(AnimationPlayback, ABlockingAnimationHoldsTheQueueAndKeyboardForItsScaledDuration)
{
    settings.animationSpeed = 2.0f;
    struct HoldCase
    {
        float realMs;
        bool captured;
        bool nextStarted;
    };
    // 1500 ms of animation time at speed 2 are 750 ms of real time.
    for (const HoldCase& hold : {HoldCase{740.0f, true, false}, HoldCase{750.0f, false, true}}) {
        // The first case stops in the middle of its hold, so the second needs a processor and a
        // queue without it.
        AbilityAnimationProcessor fresh{manager, map, soundRecorder()};
        manager.animationQueue.clear();
        manager.animationQueue.push_back(animationOfSteps({standingParticle({1, 1, 0}, 1500.0f)}, 1500.0f));
        manager.animationQueue.push_back(animationOfSteps({standingParticle({2, 2, 0}, 10.0f)}));
        fresh.update(10.0f);
        ASSERT_TRUE(manager.animationQueue.front().started);
        ASSERT_TRUE(input.keyboardCaptured);
        for (float passed = 0.0f; passed < hold.realMs; passed += 10.0f)
            fresh.update(10.0f);
        EXPECT_EQ(input.keyboardCaptured, hold.captured) << hold.realMs;
        EXPECT_EQ(manager.animationQueue.back().started, hold.nextStarted) << hold.realMs;
    }
}

// The 500 ms hold outlasts the three updates of 10, so the second ordinary animation keeps
// waiting, while the immediate one starts although it was queued later.
TEST_F(AnimationPlayback, TheImmediateQueueStartsWhileABlockingAnimationRuns)
{
    manager.animationQueue.push_back(animationOfSteps({standingParticle({1, 1, 0}, 500.0f)}, 500.0f));
    processor.update(10.0f);
    manager.animationQueue.push_back(animationOfSteps({standingParticle({2, 2, 0}, 10.0f)}));
    manager.immediateAnimationQueue.push_back(animationOfSteps({standingParticle({3, 3, 0}, 10.0f)}));
    processor.update(10.0f);
    EXPECT_TRUE(manager.immediateAnimationQueue.front().started);
    EXPECT_FALSE(manager.animationQueue.back().started);
    processor.update(10.0f);
    EXPECT_TRUE(manager.immediateAnimationQueue.empty()) << "a started animation leaves at the next update";
}

// At speed 2, 60 ms would already be 120 in animation time, past the start delay of 100; the
// animation still waits, and starts at 60 + 40. The particle's delay is scaled: 20 ms take 40 off
// its 50. The next 10 ms are worth 20, more than the 10 left, yet the whole 20 comes off its life.
TEST_F(AnimationPlayback, AStartDelayCountsInRealTimeAndAParticleDelayInAnimationTime)
{
    settings.animationSpeed = 2.0f;
    AbilityAnimation waiting = animationOfSteps({standingParticle({1, 1, 0}, 100.0f, 50.0f)});
    waiting.startDelay = 100.0f;
    manager.immediateAnimationQueue.push_back(waiting);
    processor.update(60.0f);
    EXPECT_FALSE(manager.immediateAnimationQueue.front().started);
    processor.update(40.0f);
    ASSERT_TRUE(manager.immediateAnimationQueue.front().started);

    // The update that started the animation took nothing off this particle, so its delay still
    // counts from the full 50.
    player.update(manager, 20.0f);
    EXPECT_EQ(player.pool[0].life, 100.0f) << "not advanced before its delay has run";
    EXPECT_EQ(player.pool[0].delay, 10.0f);
    player.update(manager, 10.0f);
    EXPECT_EQ(player.pool[0].life, 80.0f) << "the step that starts it counts whole";
}

// Only the front particle of a chain runs, and the delays of 30, 40 and 50 are not waited for. An
// update of 105 ends the first with 5 left over, which come off the second: 200 - 5 = 195. The
// next 195 end that one exactly, so the third begins with its whole 300.
TEST_F(AnimationPlayback, ChainsRunOneParticleAfterAnotherCarryingTheOvershoot)
{
    AbilityAnimation chained = animationOfSteps({standingParticle({0, 0, 0}, 100.0f, 30.0f),
                                                 standingParticle({0, 0, 0}, 200.0f, 40.0f),
                                                 standingParticle({0, 0, 0}, 300.0f, 50.0f)},
                                                0.0f, true);
    player.start(chained);
    ASSERT_EQ(player.chains.size(), 1u);
    player.update(manager, 105.0f);
    ASSERT_EQ(player.chains[0].size(), 2u);
    EXPECT_EQ(player.chains[0].front().life, 195.0f);
    player.update(manager, 195.0f);
    EXPECT_EQ(player.chains[0].front().life, 300.0f);
    player.update(manager, 300.0f);
    EXPECT_TRUE(player.chains[0].empty());

    // "Repeat every square" on the first step: one chain on each target, side by side.
    AbilityAnimation perTarget = chained;
    // Set on the first step alone, yet the whole chain is repeated: each target gets all three
    // particles, the first of them standing on it.
    perTarget.steps[0].flags = ParticleFlag::repeatEverySquare;
    perTarget.targets = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    player.start(perTarget);
    // Three, not four: the chain emptied above does not remain beside the new ones.
    ASSERT_EQ(player.chains.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(player.chains[i].size(), 3u);
        EXPECT_EQ(player.chains[i].front().position, perTarget.targets[i]);
    }
}

// Lives of 10 are over after an update of 20, so three slots are free when two particles arrive,
// and the pool does not grow to 5. Its size therefore counts slots, not running particles.
TEST_F(AnimationPlayback, PoolSlotsAreReusedAndThePoolNeverShrinks)
{
    AbilityAnimation three =
        animationOfSteps({standingParticle({0, 0, 0}, 10.0f), standingParticle({1, 0, 0}, 10.0f),
                          standingParticle({2, 0, 0}, 10.0f)});
    player.start(three);
    player.update(manager, 20.0f);
    AbilityAnimation two =
        animationOfSteps({standingParticle({5, 0, 0}, 10.0f), standingParticle({6, 0, 0}, 10.0f)});
    player.start(two);
    EXPECT_EQ(player.pool.size(), 3u);
    player.update(manager, 20.0f);
    EXPECT_EQ(player.pool.size(), 3u);
}

// The animation's own volume of 12 does not reach the sound, which plays at the effects volume
// from the settings, held within 0 to 128. The animation that sets no sound adds no entry to the
// list.
TEST_F(AnimationPlayback, StartingPlaysTheSoundAtTheEffectsVolumeAndKeepsTheShake)
{
    AbilityAnimation loud = animationOfSteps({standingParticle({0, 0, 0}, 10.0f)});
    loud.soundId = "hit";
    loud.volume = 12;
    loud.shakeDuration = 0.5f;
    loud.shakePower = 3.0f;
    loud.shakeBounces = 2;
    player.start(loud);
    AbilityAnimation silent = animationOfSteps({});
    player.start(silent);
    EXPECT_THAT(sounds, testing::ElementsAre(std::pair<std::string, int>(
                            "hit", std::clamp(settings.getEffectsVolume(), 0, 128))));

    // Started again because the player keeps a single shake, that of the latest animation, and the
    // silent one came in between.
    player.start(loud);
    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0, 0, 800, 600));
    // While the setting is off, the shake is neither given to the camera nor used up. Once it is
    // on, the camera gets it and the duration drops to 0, which marks it as spent.
    settings.document["gameplay"]["camera_shake"] = false;
    player.applyCameraShake(camera);
    EXPECT_TRUE(camera.shakes.empty());
    EXPECT_EQ(player.shakeDuration, 0.5f) << "kept until the next animation replaces it";
    settings.document["gameplay"]["camera_shake"] = true;
    player.applyCameraShake(camera);
    EXPECT_EQ(camera.shakes.size(), 1u);
    EXPECT_EQ(player.shakeDuration, 0.0f);
}

// Velocity is the time per tile: at 5 the bolt reaches the third tile after 10 and stays there
// until its life of 20 is over. The impact begins with its full life of 50; the 5 left over from
// the update of 25 are not taken off, unlike in a chain.
TEST_F(AnimationPlayback, AnEndedParticleStartsItsImpactWhereItEnded)
{
    nlohmann::json boom = {{"id", "boom"},
                           {"name", "Boom"},
                           {"sound", {{"id", "blast"}, {"volume", 9}}},
                           {"particles", {{{"flags", 0}, {"life", 50}}}}};
    EntityDatabase::instance().setAnimations({{"boom", boom}});
    AnimationParticle bolt = standingParticle({0, 0, 0}, 20.0f);
    bolt.path = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    bolt.velocity = 5.0f;
    bolt.onImpact = "boom";
    AbilityAnimation shot = animationOfSteps({bolt});
    player.start(shot);
    player.update(manager, 25.0f);
    ASSERT_EQ(player.pool.size(), 1u) << "the ended bolt's slot is free for the impact";
    EXPECT_EQ(player.pool[0].position, Kelvane::GridPosition(2, 0, 0)) << "the end of the path";
    EXPECT_EQ(player.pool[0].life, 50.0f);
    EXPECT_EQ(sounds.back().first, "blast");
}

// In state 31 update returns 0 and leaves the queue as it is. Back in state 0 the same animation
// starts and the call returns 1, so the pause loses nothing.
TEST_F(AnimationPlayback, TheWorldMapViewPausesEverything)
{
    const int playerEntity = manager.createEntity();
    Player state;
    state.state = 31;
    manager.addComponent(playerEntity, state);
    setPlayer(playerEntity);
    manager.animationQueue.push_back(animationOfSteps({standingParticle({1, 1, 0}, 100.0f)}, 100.0f));
    EXPECT_EQ(processor.update(10.0f), 0);
    EXPECT_FALSE(manager.animationQueue.front().started);
    manager.getComponent<Player>(playerEntity).state = 0;
    EXPECT_EQ(processor.update(10.0f), 1);
    EXPECT_TRUE(manager.animationQueue.front().started);
}

// At 10 per tile the bolt is on the second tile after 15, and its life is simply 1000 - 15 = 985.
// After 25 it has reached the wall at x 2: 975 would be left, but life is cut to 10, the time for
// one tile.
TEST_F(AnimationPlayback, ALightBlockingTileCutsAMovingParticleShort)
{
    TileLayer wall;
    wall.blocksLight = true;
    map.pushLayer(wall, {2, 0, 0});
    AnimationParticle bolt = standingParticle({0, 0, 0}, 1000.0f);
    bolt.flags = ParticleFlag::breakOnBlockLight;
    bolt.path = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    bolt.velocity = 10.0f;
    AbilityAnimation shot = animationOfSteps({bolt});
    player.start(shot);
    player.update(manager, 15.0f);
    EXPECT_EQ(player.pool[0].life, 985.0f) << "the wall is not reached yet";
    player.update(manager, 10.0f);
    EXPECT_EQ(player.pool[0].life, 10.0f) << "one more step, then it ends";
}
