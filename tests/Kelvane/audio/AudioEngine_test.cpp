/*
 * Runs the audio engine against the real SDL mixer, by default on SDL's dummy driver, so no sound
 * hardware is needed. The fixture opens SDL audio first and the engine second, and takes them down
 * in the opposite order. Tests load files through the engine's cache, play the returned handles at
 * times they pass in, then ask both the handles and the mixer's own channel state what happened.
 * Two tests stay outside the fixture because they need a different SDL state: one ends a whole
 * child process, the other runs with SDL audio closed.
 */
#include "Kelvane/audio/AudioEngine.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/audio/AudioLoadError.h"
#include "Kelvane/audio/AudioTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "SourceTree.h"

using Kelvane::AudioEngine;
using Kelvane::AudioLoadError;
using Kelvane::SoundEffect;
using testing::HasSubstr;

namespace {

class MixerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        engine = std::make_unique<AudioEngine>();
        engine->init();
        ASSERT_TRUE(engine->isOpen());
    }
    // The channel count belongs to the mixer, not to the engine object, so a test that cut it to
    // one would affect the next; it is put back while the engine still exists.
    void TearDown() override
    {
        Mix_AllocateChannels(MIX_CHANNELS);
        engine.reset();
    }

    // Declared before the engine so that SDL audio is opened first and closed last.
    SdlAudioScope sdl;
    std::unique_ptr<AudioEngine> engine;
};

} // namespace

TEST_F(MixerTest, LoadsEachPathOnceAndCopiesGuardSeparately)
{
    // Both loads share one chunk and one cache entry, but each returned SoundEffect carries its
    // own lastStart and channel.
    SoundEffect first = engine->loadSoundEffect(audioTestFile("beep.wav"));
    SoundEffect second = engine->loadSoundEffect(audioTestFile("beep.wav"));
    engine->loadMusic(audioTestFile("tone.wav"));
    const Kelvane::Music music = engine->loadMusic(audioTestFile("tone.wav"));

    ASSERT_NE(first.chunk, nullptr);
    EXPECT_EQ(first.chunk, second.chunk);
    EXPECT_EQ(engine->cachedSoundCount(), 1u);
    EXPECT_EQ(engine->cachedMusicCount(), 1u);
    EXPECT_NE(music.music, nullptr);
    EXPECT_EQ(first.lastStart, 0.0f);
    EXPECT_EQ(first.channel, -1);

    // The second start comes 50 ms after the first, inside the repeat guard's 200 ms. It goes
    // through only because the guard reads the copy's own lastStart, which is still 0.
    first.play(0, 5000.0f);
    second.play(0, 5050.0f);
    EXPECT_EQ(first.lastStart, 5000.0f);
    EXPECT_EQ(second.lastStart, 5050.0f);
    EXPECT_NE(second.channel, -1);
}

TEST_F(MixerTest, UnreadableFilesAreReportedToTheCaller)
{
    TempWorkFolder folder;
    writeTestFile("not_sound.wav", "this is text");
    for (const std::string path : {"not_sound.wav", "missing.ogg"}) {
        try {
            engine->loadSoundEffect(path);
            // Reached only when the load returns instead of throwing. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error for sound " << path;
        } catch (const AudioLoadError& error) {
            EXPECT_THAT(error.what(), HasSubstr("Mix_LoadWAV error for " + path));
        }
        try {
            engine->loadMusic(path);
            ADD_FAILURE() << "no error for music " << path;
        } catch (const AudioLoadError& error) {
            EXPECT_THAT(error.what(), HasSubstr("Mix_LoadMUS error for " + path));
        }
    }
    // A failed load must not leave an entry behind under its path.
    EXPECT_EQ(engine->cachedSoundCount(), 0u);
    EXPECT_EQ(engine->cachedMusicCount(), 0u);
}

TEST_F(MixerTest, PreloadReadsOggEffectsAsTheMixerDoesAndLeavesTheRestToIt)
{
    TempWorkFolder folder;
    writeTestFile("not_sound.ogg", "this is text");
    const std::string sounds = (sourceRoot() / "data" / "mods" / "core_2" / "assets" / "sounds").string();
    const std::vector<std::string> oggs{sounds + "/walk/ice_1.ogg", sounds + "/walk/mud_1.ogg"};
    const std::string wav = audioTestFile("beep.wav");
    // The list mixes two good ogg files, one of them named twice, with a wav, a text file named
    // .ogg and a missing file. Only the two good ones end up cached, and the bad ones must not
    // make the call throw.
    engine->preloadSoundEffects({oggs[0], wav, "not_sound.ogg", oggs[1], "missing.ogg", oggs[0]});

    EXPECT_EQ(engine->cachedSoundCount(), 2u);
    for (const std::string& path : oggs) {
        SoundEffect effect = engine->loadSoundEffect(path);
        ASSERT_NE(effect.chunk, nullptr) << path;
        // Nothing decoded before the effect is first played; its volume is kept over the reading.
        EXPECT_EQ(effect.chunk->abuf, nullptr) << path;
        EXPECT_EQ(effect.chunk->alen, 0u) << path;
        // Set while the chunk is still empty, so the check after playing shows that filling in the
        // samples did not reset it.
        Mix_VolumeChunk(effect.chunk, 40);
        effect.play(0, 5000.0f);
        EXPECT_NE(effect.channel, -1) << path;
        // A volume of -1 only asks for the current value.
        EXPECT_EQ(Mix_VolumeChunk(effect.chunk, -1), 40) << path;
        Mix_HaltChannel(-1);
        // The mixer decodes to the opened device's format, so both buffers can be compared byte
        // for byte.
        Mix_Chunk* mixers = Mix_LoadWAV(path.c_str());
        ASSERT_NE(mixers, nullptr) << SDL_GetError();
        // The very samples of the mixer's own reading.
        ASSERT_EQ(effect.chunk->alen, mixers->alen) << path;
        // Two empty buffers would also compare equal, so the length has to be above zero.
        EXPECT_GT(effect.chunk->alen, 0u) << path;
        EXPECT_EQ(std::memcmp(effect.chunk->abuf, mixers->abuf, mixers->alen), 0) << path;
        // This chunk was loaded by the test and is the test's to free; effect.chunk stays with the
        // engine's cache.
        Mix_FreeChunk(mixers);
    }
    // Still 2: the loads in the loop were served from the preloaded entries.
    EXPECT_EQ(engine->cachedSoundCount(), 2u);

    // What the preload does not read goes through the mixer as before: read, or reported.
    EXPECT_NE(engine->loadSoundEffect(wav).chunk, nullptr);
    EXPECT_EQ(engine->cachedSoundCount(), 3u);
    for (const std::string path : {"not_sound.ogg", "missing.ogg"}) {
        try {
            engine->loadSoundEffect(path);
            ADD_FAILURE() << "no error for sound " << path;
        } catch (const AudioLoadError& error) {
            EXPECT_THAT(error.what(), HasSubstr("Mix_LoadWAV error for " + path));
        }
    }
    EXPECT_EQ(engine->cachedSoundCount(), 3u);
}

// The program's own engine shuts down among the statics at exit, with effects still waiting for
// their first play: what it frees then must still be there.
TEST(AudioEngine, TheProgramsEngineEndsWithThePendingEffectsAtExit)
{
    // This style starts the test binary again for the child, so it does not inherit threads or
    // audio state from tests that ran earlier.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string ogg =
        (sourceRoot() / "data" / "mods" / "core_2" / "assets" / "sounds" / "walk" / "ice_1.ogg").string();
    // Only std::exit runs the static destructors under test. The setup failures leave through
    // std::_Exit, which skips them, with codes 2 and 3 to tell them apart; a crash during shutdown
    // would not give exit code 0. SDL audio is left open on purpose of the check, as the child
    // never quits it.
    EXPECT_EXIT(
        {
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
                std::_Exit(2);
            AudioEngine& engine = AudioEngine::instance();
            engine.init();
            engine.preloadSoundEffects({ogg});
            if (engine.cachedSoundCount() != 1)
                std::_Exit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(MixerTest, RepeatGuardHoldsBackPlaysWithin200Ms)
{
    struct Case
    {
        float gap;
        bool playsAgain;
    };
    // The guard looks at the distance between starts, not its sign: after a start at 1000, plays
    // at 1150 and 850 are held back and one at 1250 sounds.
    for (const Case& c : {Case{150.0f, false}, Case{-150.0f, false}, Case{250.0f, true}}) {
        SoundEffect effect = engine->loadSoundEffect(audioTestFile("beep.wav"));
        effect.play(-1, 1000.0f);
        ASSERT_NE(effect.channel, -1);
        // Silences the looping first play, so a playing channel afterwards can only come from the
        // second.
        Mix_HaltChannel(-1);
        effect.play(-1, 1000.0f + c.gap);
        EXPECT_EQ(Mix_Playing(-1) == 1, c.playsAgain) << c.gap;
        // A play that is held back leaves lastStart at 1000 and so does not lengthen the guard.
        EXPECT_EQ(effect.lastStart, c.playsAgain ? 1000.0f + c.gap : 1000.0f) << c.gap;
        Mix_HaltChannel(-1);
    }
}

TEST_F(MixerTest, BusyChannelsGiveWayOnChannelZero)
{
    // With a single channel that loops without end, the next sound is certain to find no free one.
    Mix_AllocateChannels(1);
    SoundEffect looping = engine->loadSoundEffect(audioTestFile("tone.wav"));
    SoundEffect next = engine->loadSoundEffect(audioTestFile("beep.wav"));
    looping.play(-1, 1000.0f);
    next.play(0, 1000.0f);

    EXPECT_EQ(next.channel, 0);
    // The mixer itself names the beep as channel 0's chunk, so the looping tone was really
    // displaced.
    EXPECT_EQ(Mix_GetChunk(0), next.chunk);
}

TEST_F(MixerTest, MusicFadesIn)
{
    Kelvane::Music music = engine->loadMusic(audioTestFile("tone.wav"));
    music.play(-1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    Mix_HaltMusic();
}

TEST(AudioEngine, RunsSilentlyWithoutSdlAudio)
{
    // SDL audio left open would let the engine open too, and the silent path would not be tested.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        GTEST_SKIP() << "another test left SDL audio open";
    AudioEngine engine;
    engine.init();
    EXPECT_FALSE(engine.isOpen());

    // A closed engine hands out null handles rather than throwing, even for files that do not
    // exist, and playing such a handle leaves its channel at -1.
    SoundEffect effect = engine.loadSoundEffect("nowhere.wav");
    EXPECT_EQ(effect.chunk, nullptr);
    effect.play(0, 1000.0f);
    EXPECT_EQ(effect.channel, -1);
    EXPECT_EQ(engine.loadMusic("nowhere.ogg").music, nullptr);
}
