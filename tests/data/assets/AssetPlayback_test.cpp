/*
 * Plays a fixture mod's sounds and music through SDL_mixer and checks the outcome both in the
 * mixer's own state and in what the registry reports. Set-up runs in a fixed order: the base class
 * opens the engine, the output is built on it, and the registry is given that output before any
 * test plays music.
 */
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "Kelvane/audio/MusicOutput.h"
#include "Kelvane/log/LogCapture.h"

namespace {

class AssetPlaybackTest : public AssetLoadingTest
{
  protected:
    void SetUp() override
    {
        AssetLoadingTest::SetUp();
        output = std::make_unique<Kelvane::MixerMusicOutput>(*engine);
        registry.setMusicOutput(*output);
        loadMod("sample_core", true);
    }

    std::unique_ptr<Kelvane::MixerMusicOutput> output;
};

} // namespace

TEST_F(AssetPlaybackTest, LoadedSoundsPlayByType)
{
    std::set<Mix_Chunk*> grass;
    // The set drops repeats, so ending with 2 means type 1 holds two chunks and getSound hands out
    // both.
    for (int i = 0; i < 64; ++i)
        grass.insert(registry.getSound(1)->chunk);
    EXPECT_EQ(grass.size(), 2u);

    registry.playSoundAtVolume(1, 200, 0);
    EXPECT_EQ(Mix_Playing(-1), 1);
    registry.playSoundAtVolume(34, 64, -1);
    EXPECT_TRUE(registry.isSoundPlaying(34));
    EXPECT_FALSE(registry.isSoundPlaying(1));
    registry.stopSound(34);
    EXPECT_FALSE(registry.isSoundPlaying(34));
}

TEST_F(AssetPlaybackTest, TypesAndTracksWithoutFilesAreSilentAndLoggedOnce)
{
    LogCapture log;
    Mix_HaltChannel(-1);
    // The second round repeats each miss, so a message logged per call would show up twice.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(registry.getSound(46), nullptr);
        registry.playSoundAtVolume(46, 64, 0);
        registry.playMusic(2, 64, false);
        registry.playAreaMusic(9, 64);
    }
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(registry.musicState().musicKind, 0);
    const std::string text = log.text();
    for (const std::string line :
         {"No sound loaded for sound type 46", "No music loaded for kind 1 and key 2",
          "No music loaded for kind 4 and key 9"}) {
        ASSERT_NE(text.find(line), std::string::npos) << line;
        EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << line;
    }
}

TEST_F(AssetPlaybackTest, MusicStartsAtOnceThenQueuesBehindAFadeOut)
{
    registry.playMusic(3, 64, true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    EXPECT_EQ(registry.musicState().musicKind, 1);
    EXPECT_EQ(registry.musicState().musicTrack, 3);

    // Track 3 is still playing, so kind 4 is only queued, and advanceMusicQueue returns false
    // until the fade-out ends.
    registry.playAreaMusic(2, 64);
    EXPECT_EQ(registry.musicState().queuedKind, 4);
    EXPECT_FALSE(registry.advanceMusicQueue());
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);

    Mix_HaltMusic(); // the fade has run its course
    EXPECT_TRUE(registry.advanceMusicQueue());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(registry.musicState().musicKind, 4);
    EXPECT_EQ(registry.musicState().musicTrack, 2);
    EXPECT_EQ(registry.musicState().queuedKind, 0);

    // The idle state is kind 0 with track -1.
    registry.reset();
    EXPECT_EQ(registry.musicState().musicKind, 0);
    EXPECT_EQ(registry.musicState().musicTrack, -1);
}
