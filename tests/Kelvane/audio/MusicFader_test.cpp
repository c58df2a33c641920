/*
 * Checks when the fader lets combat music give way to the biome's track. Each update() reads a
 * fake world, whose clock and fight state the tests set, and acts on a real MusicPlayer with a
 * stub output. Finding peace only queues the new track; a later update carries out the switch.
 */
#include "Kelvane/audio/MusicFader.h"

#include <gtest/gtest.h>

#include "Kelvane/audio/MusicPlayer.h"

using Kelvane::Music;
using Kelvane::MusicPlayer;

namespace {

// A fade-out ends at once here, so one update is enough to go from the old track to the queued
// one.
class QuietOutput : public Kelvane::MusicOutput
{
  public:
    bool isPlaying() override { return playing; }
    bool startNow(Music, int, int) override { return playing = true; }
    void fadeIn(Music, int) override { playing = true; }
    void fadeOut(int) override { playing = false; }
    void setVolume(int) override {}

    bool playing = false;
};

class FakeWorld : public Kelvane::FaderWorld
{
  public:
    double runningMinutes() override { return minutes; }
    double lastCombatMusicCheck() override { return lastCheck; }
    void setLastCombatMusicCheck(double value) override { lastCheck = value; }
    bool playerHasPosition() override { return hasPosition; }
    bool playerIsFought() override
    {
        // Counted so that tests can tell a skipped check from one that found no fight.
        ++fightChecks;
        return fought;
    }
    std::int32_t playerBiome() override { return 2; }

    // With the last check at 0, the first update at minute 100 is already due.
    double minutes = 100;
    double lastCheck = 0;
    bool hasPosition = true;
    bool fought = true;
    int fightChecks = 0;
};

class MusicFaderTest : public testing::Test
{
  protected:
    MusicFaderTest()
    {
        // The key 2 matches the biome the fake world reports.
        player.biomeMusic = {{2, Music{}}};
        player.combatMusic = {Music{}};
        // Started from silence, so combat music is the current kind before the first update.
        player.playCombatMusic(50);
    }

    // The player uses this output and the fader uses the player and world, so the order of
    // declaration matters.
    QuietOutput output;
    MusicPlayer player{output};
    FakeWorld world;
    Kelvane::MusicFader fader{player, world};
};

} // namespace

TEST_F(MusicFaderTest, CombatMusicStaysWhileThePlayerIsFought)
{
    EXPECT_EQ(fader.update(), 1);
    EXPECT_EQ(player.state().musicKind, Kelvane::MusicCombat);
    EXPECT_EQ(player.state().queuedKind, Kelvane::MusicNone);
    EXPECT_EQ(world.lastCheck, 100);
}

TEST_F(MusicFaderTest, ChecksAtMostOncePerFiveWorldMinutes)
{
    fader.update();
    // The first update checked at 100. At 105 exactly five minutes have passed, which is not yet
    // enough.
    for (double minutes : {100.0, 103.0, 105.0}) {
        world.minutes = minutes;
        fader.update();
    }
    EXPECT_EQ(world.fightChecks, 1);
    // Part of a minute counts: 5.5 minutes after the last check one is due.
    world.minutes = 105.5;
    fader.update();
    EXPECT_EQ(world.fightChecks, 2);
    EXPECT_EQ(world.lastCheck, 105.5);
}

TEST_F(MusicFaderTest, PeaceQueuesTheBiomeTrackAndFadesIntoIt)
{
    world.fought = false;
    fader.update();
    EXPECT_EQ(player.state().queuedKind, Kelvane::MusicBiome);
    EXPECT_EQ(player.state().queuedTrack, 2);

    fader.update();
    EXPECT_EQ(player.state().musicKind, Kelvane::MusicBiome);
    EXPECT_EQ(player.state().musicTrack, 2);
}

TEST_F(MusicFaderTest, NoPositionOrNoCombatSkipsTheCheck)
{
    world.hasPosition = false;
    world.fought = false;
    fader.update();
    EXPECT_EQ(world.fightChecks, 0);
    // A skipped check leaves its time untouched, so it is still due once a position exists.
    EXPECT_EQ(world.lastCheck, 0);

    // This player never started combat music, so even with a position the world is not asked about
    // a fight.
    MusicPlayer calm{output};
    Kelvane::MusicFader calmFader{calm, world};
    world.hasPosition = true;
    calmFader.update();
    EXPECT_EQ(world.fightChecks, 0);
}
