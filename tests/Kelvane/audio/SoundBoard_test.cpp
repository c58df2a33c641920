/*
 * Tests the sound board, which maps type numbers to sound effects, on a real engine and mixer. The
 * board takes its time from a function that returns the fixture's now, so tests move the clock by
 * hand instead of waiting. Results are read from the mixer's channels and chunk volumes, and from
 * the log for types with no sound.
 */
#include "Kelvane/audio/SoundBoard.h"

#include <memory>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/audio/AudioTestSupport.h"
#include "Kelvane/log/LogCapture.h"

using Kelvane::SoundBoard;
using Kelvane::SoundEffect;

namespace {

class SoundBoardTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        engine = std::make_unique<Kelvane::AudioEngine>();
        engine->init();
        ASSERT_TRUE(engine->isOpen());
        beep = engine->loadSoundEffect(audioTestFile("beep.wav"));
        tone = engine->loadSoundEffect(audioTestFile("tone.wav"));
    }
    void TearDown() override
    {
        // Playing channels still use the engine's chunks, so they are stopped before the engine
        // goes.
        Mix_HaltChannel(-1);
        engine.reset();
    }

    SdlAudioScope sdl;
    std::unique_ptr<Kelvane::AudioEngine> engine;
    // Starts well above 200, as a fresh effect's lastStart is 0 and the first play would otherwise
    // be held back.
    float now = 1000.0f;
    SoundBoard board{[this] { return now; }};
    SoundEffect beep;
    SoundEffect tone;
};

} // namespace

TEST_F(SoundBoardTest, VariantTypesPickAFreshVariantPerCall)
{
    for (int type : {1, 54, 19, 55}) {
        board.addSound(type, beep);
        board.addSound(type, tone);
    }
    for (int type : {1, 54, 19, 55}) {
        std::set<Mix_Chunk*> seen;
        // If both variants are equally likely, 64 picks miss one of them with a chance of only 2
        // in 2^64.
        for (int i = 0; i < 64; ++i) {
            SoundEffect* sound = board.getSound(type);
            ASSERT_NE(sound, nullptr);
            seen.insert(sound->chunk);
        }
        EXPECT_EQ(seen.size(), 2u) << type;
    }
}

TEST_F(SoundBoardTest, MissingTypesPlayNothingAndAreLoggedOnce)
{
    LogCapture log;
    // Each type is looked up four times, twice per round, yet may appear in the log only once.
    for (int round = 0; round < 2; ++round) {
        for (int type : {2, 20, 40}) {
            EXPECT_EQ(board.getSound(type), nullptr) << type;
            board.playSoundAtVolume(type, 64, 0);
        }
    }
    EXPECT_EQ(Mix_Playing(-1), 0);
    const std::string text = log.text();
    for (const std::string type : {"2", "20", "40"}) {
        // The line break keeps type 2 from matching the line for type 20.
        const std::string line = "No sound loaded for sound type " + type + "\n";
        const auto first = text.find(line);
        ASSERT_NE(first, std::string::npos) << type;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << type;
    }
}

TEST_F(SoundBoardTest, VolumeIsClampedAndTypeZeroIsSilence)
{
    board.addSound(40, beep);
    struct Case
    {
        int volume;
        int expected;
    };
    for (const Case& c : {Case{200, 128}, Case{-5, 0}, Case{64, 64}}) {
        // Moves past the repeat guard, so every case really plays.
        now += 1000.0f;
        board.playSoundAtVolume(40, c.volume, 0);
        // The board's effect shares this chunk, so the volume it sets can be read here. 200 is cut
        // to the mixer's maximum of 128 and -5 is raised to 0.
        EXPECT_EQ(Mix_VolumeChunk(beep.chunk, -1), c.expected) << c.volume;
    }
    Mix_HaltChannel(-1);
    board.playSoundAtVolume(0, 64, 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundBoardTest, RepeatGuardFollowsTheBoardClock)
{
    board.addSound(40, beep);
    board.playSoundAtVolume(40, 64, -1);
    Mix_HaltChannel(-1);
    now += 150.0f;
    board.playSoundAtVolume(40, 64, -1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    now += 100.0f;
    // The clock stands 250 ms after the first start. Had the held-back play at 150 ms counted as a
    // start, only 100 ms would have passed and this one would be held back too.
    board.playSoundAtVolume(40, 64, -1);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SoundBoardTest, OnlySingleSoundsCanBeWatchedAndStopped)
{
    board.addSound(40, tone);
    board.addSound(1, beep);
    EXPECT_FALSE(board.isSoundPlaying(40));

    board.playSoundAtVolume(40, 64, -1);
    board.playSoundAtVolume(1, 64, -1);
    EXPECT_TRUE(board.isSoundPlaying(40));
    // Type 1 chooses among variants, so it reports false although its beep is sounding.
    EXPECT_FALSE(board.isSoundPlaying(1));

    board.stopSound(1);
    // Stopping a variant type changes nothing: both the tone and the beep play on.
    EXPECT_EQ(Mix_Playing(-1), 2);
    board.stopSound(40);
    EXPECT_FALSE(board.isSoundPlaying(40));
    EXPECT_EQ(Mix_Playing(-1), 1);
}
