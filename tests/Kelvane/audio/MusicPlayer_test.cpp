/*
 * Fixes the rules by which the music player starts, queues and switches tracks, using a fake
 * output that records calls. A request starts at once when the player itself has nothing current;
 * otherwise it usually lands in a queue with a single slot. Repeated calls to advanceMusicQueue()
 * ask for a fade-out until the output falls silent, then fade the queued track in. Lookups that
 * find no track change nothing but the log. Several tests build extra players on the same output,
 * which separates a player's own state from what is audible.
 */
#include "Kelvane/audio/MusicPlayer.h"

#include <array>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/Random.h"

using Kelvane::Music;
using Kelvane::MusicPlayer;
using testing::HasSubstr;

namespace {

// Stands in for the mixer: music keeps playing for a number of fade-out requests.
class FakeMusicOutput : public Kelvane::MusicOutput
{
  public:
    bool isPlaying() override { return playing; }
    bool startNow(Music track, int loops, int volume) override
    {
        if (refuse)
            return false;
        started.push_back({track.music, loops, volume});
        playing = true;
        return true;
    }
    void fadeIn(Music track, int loops) override
    {
        // A fade-in is given no volume, so -1 fills the field.
        fadedIn.push_back({track.music, loops, -1});
        playing = true;
    }
    void fadeOut(int ms) override
    {
        EXPECT_EQ(ms, 1000);
        ++fadeOutRequests;
        // With fadeSteps at 3, the first two requests leave the music playing and the third
        // silences it.
        if (playing && --fadeSteps <= 0)
            playing = false;
    }
    void setVolume(int volume) override { volumes.push_back(volume); }

    struct Call
    {
        Mix_Music* music;
        int loops;
        int volume;
    };
    bool playing = false;
    // Makes startNow fail, as a mixer that cannot play the track would.
    bool refuse = false;
    int fadeSteps = 3;
    int fadeOutRequests = 0;
    std::vector<Call> started;
    std::vector<Call> fadedIn;
    std::vector<int> volumes;
};

class MusicPlayerTest : public testing::Test
{
  protected:
    MusicPlayerTest()
    {
        player.generalMusic = {{1, track(1)}, {3, track(3)}};
        // A position leads to a key and the key to a track: "12,7,0" gives 5, which locationMusic
        // turns into track(5).
        player.positionMusic = {{"12,7,0", 5}, {"3,4,0", 6}};
        player.locationMusic = {{5, track(5)}, {6, track(6)}};
        player.biomeMusic = {{2, track(12)}, {7, track(17)}};
        // Combat tracks are known by their index, so index n has the tag 20 + n.
        player.combatMusic = {track(20), track(21), track(22)};
    }

    // Makes distinct handles out of addresses in the tags array. They are only compared, never
    // used as real music, and a tag must stay below 32.
    Music track(int tag) { return Music{reinterpret_cast<Mix_Music*>(&tags[static_cast<std::size_t>(tag)])}; }
    Mix_Music* handle(int tag) { return track(tag).music; }
    const Kelvane::MusicState& state() const { return player.state(); }

    std::array<char, 32> tags{};
    FakeMusicOutput output;
    MusicPlayer player{output};
};

} // namespace

TEST_F(MusicPlayerTest, FromSilenceMusicStartsAtOnce)
{
    player.playMusic(3, 90, false);
    ASSERT_EQ(output.started.size(), 1u);
    EXPECT_EQ(output.started[0].music, handle(3));
    EXPECT_EQ(output.started[0].loops, 1);
    EXPECT_EQ(output.started[0].volume, 90);
    EXPECT_EQ(state().musicKind, 1);
    EXPECT_EQ(state().musicTrack, 3);
}

TEST_F(MusicPlayerTest, SecondRequestWhilePlayingReplacesTheQueuedOne)
{
    // General track 3 plays and track 1 waits; the area request then takes over the only slot, so
    // track 1 is dropped and nothing new is started.
    player.playMusic(3, 90, true);
    player.playMusic(1, 90, false);
    player.playAreaMusic(7, 90);
    EXPECT_EQ(output.started.size(), 1u);
    EXPECT_EQ(state().queuedKind, 4);
    EXPECT_EQ(state().queuedTrack, 7);
    EXPECT_EQ(state().queuedLoops, -1);
}

TEST_F(MusicPlayerTest, SilentCurrentKindStillStartsAtOnce)
{
    output.playing = true; // someone else's music is audible
    // The player's own state is still empty, and that decides, not the sound on the output.
    player.playMusic(1, 50, false);
    EXPECT_EQ(output.started.size(), 1u);

    output.playing = false; // a one-off general track has ended
    // The current kind is still general, but its track is silent, so another general request
    // starts directly instead of queueing.
    player.playMusic(3, 50, true);
    EXPECT_EQ(output.started.size(), 2u);
    EXPECT_EQ(state().musicTrack, 3);
    EXPECT_EQ(state().queuedKind, 0);
}

TEST_F(MusicPlayerTest, QueueWaitsForTheFadeOutThenSwitchesOnce)
{
    // With nothing queued the call does nothing; the count of three fade-outs below shows it did
    // not ask for one either.
    EXPECT_FALSE(player.advanceMusicQueue());
    player.playAreaMusic(2, 70);
    player.playCombatMusic(70);
    // The combat track is picked by the player, so its index is read here, before the switch sets
    // the slot back to -1.
    const int queued = state().queuedTrack;

    // Each call asks for one fade-out. The third finds the output silent and fades the new track
    // in within the same call, returning true; the fourth has an empty queue.
    EXPECT_FALSE(player.advanceMusicQueue());
    EXPECT_FALSE(player.advanceMusicQueue());
    EXPECT_TRUE(player.advanceMusicQueue());
    EXPECT_FALSE(player.advanceMusicQueue());

    EXPECT_EQ(output.fadeOutRequests, 3);
    ASSERT_EQ(output.fadedIn.size(), 1u);
    EXPECT_EQ(output.fadedIn[0].music, handle(20 + queued));
    EXPECT_EQ(output.fadedIn[0].loops, -1);
    EXPECT_EQ(state().musicKind, 3);
    EXPECT_EQ(state().musicTrack, queued);
    EXPECT_EQ(state().queuedKind, 0);
    EXPECT_EQ(state().queuedTrack, -1);
}

TEST_F(MusicPlayerTest, AreaMusicSkipsPlayingOrQueuedBiomeOnlyUnderBiomeMusic)
{
    // The first call starts biome 2 and the second finds it already current, so nothing is queued.
    player.playAreaMusic(2, 70);
    player.playAreaMusic(2, 70);
    EXPECT_EQ(state().queuedKind, 0);

    player.playAreaMusic(7, 70);
    player.playAreaMusic(7, 70);
    EXPECT_EQ(state().queuedTrack, 7);

    // Under combat music the same biome request is queued, since the current track is of another
    // kind.
    MusicPlayer combat{output};
    combat.biomeMusic = player.biomeMusic;
    combat.combatMusic = {track(20)};
    combat.playCombatMusic(70);
    combat.playAreaMusic(2, 70);
    EXPECT_EQ(combat.state().queuedKind, 4);
    EXPECT_EQ(combat.state().queuedTrack, 2);
}

// Whether combat music is chosen hangs on the mixer's fades, timed by the real clock: the choice must
// leave the game's engine where it was, or a fight's outcome would follow the mixer.
TEST_F(MusicPlayerTest, CombatMusicTakesNoDrawFromTheGamesEngine)
{
    // Gives the first draw that follows a seed. If the draw after playCombatMusic equals it, the
    // call used none of the engine's numbers.
    const auto nextDraw = [](std::uint64_t seed) {
        Kelvane::seedRandom(seed);
        return Kelvane::randomInt(0, 1000);
    };
    Kelvane::seedRandom(42);
    player.playCombatMusic(60);
    // Repeated to cover a request made while combat music is already current.
    player.playCombatMusic(60);
    EXPECT_EQ(Kelvane::randomInt(0, 1000), nextDraw(42));
    EXPECT_EQ(state().musicKind, 3);

    MusicPlayer other{output};
    other.combatMusic = player.combatMusic;
    other.generalMusic = player.generalMusic;
    // General music comes first here, so the combat request takes the queueing path.
    other.playMusic(1, 60, true);
    Kelvane::seedRandom(7);
    other.playCombatMusic(60);
    EXPECT_EQ(Kelvane::randomInt(0, 1000), nextDraw(7));
    EXPECT_EQ(other.state().queuedKind, 3);

    // Without any combat tracks there is nothing to choose, and the player stays silent.
    MusicPlayer empty{output};
    Kelvane::seedRandom(9);
    empty.playCombatMusic(60);
    EXPECT_EQ(Kelvane::randomInt(0, 1000), nextDraw(9));
    EXPECT_EQ(empty.state().musicKind, 0);
}

TEST_F(MusicPlayerTest, LocationMusicFollowsThePositionTable)
{
    // This position is not in the table, so the request is ignored.
    player.playLocationMusic(1, 1, 1, 80);
    EXPECT_EQ(state().musicKind, 0);

    player.playLocationMusic(12, 7, 0, 80);
    EXPECT_EQ(state().musicKind, 2);
    EXPECT_EQ(state().musicTrack, 5);
    EXPECT_EQ(output.started.back().loops, -1);

    // The location's track is already current and is not queued behind itself.
    player.playLocationMusic(12, 7, 0, 80);
    EXPECT_EQ(state().queuedKind, 0);
    player.playLocationMusic(3, 4, 0, 80);
    EXPECT_EQ(state().queuedKind, 2);
    EXPECT_EQ(state().queuedTrack, 6);

    MusicPlayer general{output};
    general.generalMusic = player.generalMusic;
    general.positionMusic = player.positionMusic;
    general.locationMusic = player.locationMusic;
    output.playing = false;
    general.playMusic(1, 80, false);
    output.playing = false; // queued even when the general track has already ended
    // Unlike a second general request, a location request waits in the queue even though the
    // general track is silent.
    general.playLocationMusic(12, 7, 0, 80);
    EXPECT_EQ(general.state().queuedKind, 2);
    EXPECT_EQ(general.state().queuedTrack, 5);
}

TEST_F(MusicPlayerTest, MissingTracksPlaySilenceAndAreNeverQueued)
{
    LogCapture log;
    // The position is known but its key 99 has no track, so the lookup fails at the second table.
    player.positionMusic["9,9,9"] = 99;
    player.playMusic(4, 60, true);
    // Asked for again to show that a missing track is logged once.
    player.playMusic(4, 60, true);
    EXPECT_TRUE(output.started.empty());
    EXPECT_EQ(state().musicKind, 0);

    // Biome 2 has a track and starts, so the missing ones that follow are tried against the queue.
    player.playAreaMusic(2, 60);
    player.playAreaMusic(3, 60);
    player.playLocationMusic(9, 9, 9, 60);
    EXPECT_EQ(state().queuedKind, 0);

    const std::string text = log.text();
    const std::string line = "No music loaded for kind 1 and key 4";
    ASSERT_NE(text.find(line), std::string::npos);
    // Searching from one past the first match finds a second copy of the line if there is one.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
    EXPECT_THAT(text, HasSubstr("No music loaded for kind 4 and key 3"));
    EXPECT_THAT(text, HasSubstr("No music loaded for kind 2 and key 99"));
}

TEST_F(MusicPlayerTest, RefusedStartIsLoggedAndLeavesSilence)
{
    LogCapture log;
    output.refuse = true;
    player.playAreaMusic(2, 60);
    // The player's state must not name a track that the output refused.
    EXPECT_EQ(state().musicKind, 0);
    EXPECT_THAT(log.text(), HasSubstr("Mix_PlayMusic error: "));
}

TEST_F(MusicPlayerTest, VolumeAndResetTouchOnlyWhatTheyShould)
{
    player.setMusicVolume(40);
    // Without a current track the volume is not passed on to the output.
    EXPECT_TRUE(output.volumes.empty());
    player.playMusic(1, 60, true);
    player.setMusicVolume(40);
    EXPECT_EQ(output.volumes, std::vector<int>{40});

    player.playAreaMusic(2, 60);
    // Clears the current and queued entries in the player only; the output is not stopped and goes
    // on playing.
    player.reset();
    EXPECT_EQ(state().musicKind, 0);
    EXPECT_EQ(state().musicTrack, -1);
    EXPECT_EQ(state().queuedKind, 0);
    EXPECT_EQ(state().queuedTrack, -1);
    EXPECT_EQ(state().queuedLoops, -1);
    EXPECT_TRUE(output.playing);
}
