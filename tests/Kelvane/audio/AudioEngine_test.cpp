#include "Kelvane/audio/AudioEngine.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/audio/AudioLoadError.h"
#include "Kelvane/audio/AudioTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"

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
    void TearDown() override
    {
        Mix_AllocateChannels(MIX_CHANNELS);
        engine.reset();
    }

    SdlAudioScope sdl;
    std::unique_ptr<AudioEngine> engine;
};

} // namespace

TEST_F(MixerTest, LoadsEachPathOnceAndCopiesGuardSeparately)
{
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
    EXPECT_EQ(engine->cachedSoundCount(), 0u);
    EXPECT_EQ(engine->cachedMusicCount(), 0u);
}

TEST_F(MixerTest, RepeatGuardHoldsBackPlaysWithin200Ms)
{
    struct Case
    {
        float gap;
        bool playsAgain;
    };
    for (const Case& c : {Case{150.0f, false}, Case{-150.0f, false}, Case{250.0f, true}}) {
        SoundEffect effect = engine->loadSoundEffect(audioTestFile("beep.wav"));
        effect.play(-1, 1000.0f);
        ASSERT_NE(effect.channel, -1);
        Mix_HaltChannel(-1);
        effect.play(-1, 1000.0f + c.gap);
        EXPECT_EQ(Mix_Playing(-1) == 1, c.playsAgain) << c.gap;
        EXPECT_EQ(effect.lastStart, c.playsAgain ? 1000.0f + c.gap : 1000.0f) << c.gap;
        Mix_HaltChannel(-1);
    }
}

TEST_F(MixerTest, BusyChannelsGiveWayOnChannelZero)
{
    Mix_AllocateChannels(1);
    SoundEffect looping = engine->loadSoundEffect(audioTestFile("tone.wav"));
    SoundEffect next = engine->loadSoundEffect(audioTestFile("beep.wav"));
    looping.play(-1, 1000.0f);
    next.play(0, 1000.0f);

    EXPECT_EQ(next.channel, 0);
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
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        GTEST_SKIP() << "another test left SDL audio open";
    AudioEngine engine;
    engine.init();
    EXPECT_FALSE(engine.isOpen());

    SoundEffect effect = engine.loadSoundEffect("nowhere.wav");
    EXPECT_EQ(effect.chunk, nullptr);
    effect.play(0, 1000.0f);
    EXPECT_EQ(effect.channel, -1);
    EXPECT_EQ(engine.loadMusic("nowhere.ogg").music, nullptr);
}
