#pragma once
// Chooses the music: general tracks, a location's track, the biome's track and combat music.
// A new track never cuts in while another plays; it waits in the queue until the old one has
// faded out. The asset loader fills the tables.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/audio/Music.h"
#include "Kelvane/audio/MusicOutput.h"
#include "Kelvane/audio/MusicState.h"

namespace Kelvane {

class MusicPlayer
{
  public:
    explicit MusicPlayer(MusicOutput& output);

    // Swaps the mixer for another output (tests, a silent run); the state is kept.
    void setOutput(MusicOutput& newOutput) { output = &newOutput; }

    // General music ids: 1 death, 2 level_up, 3 main_menu, 4 theme.
    std::map<std::int32_t, Music> generalMusic;
    // "x,y,z" of a world position → location track id.
    std::map<std::string, std::int32_t> positionMusic;
    std::map<std::int32_t, Music> locationMusic;
    std::map<std::int32_t, Music> biomeMusic;
    std::vector<Music> combatMusic;

    const MusicState& state() const { return musicState; }
    // Back to silence without touching the mixer, for a reload of the mods.
    void reset();

    void playMusic(std::int32_t id, std::int32_t volume, bool loop);
    void playLocationMusic(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t volume);
    void playAreaMusic(std::int32_t biome, std::int32_t volume);
    void playCombatMusic(std::int32_t volume);
    void setMusicVolume(std::int32_t volume);
    // True when it switched to the queued track; asks for the fade-out on every call until then.
    bool advanceMusicQueue();

  private:
    const Music* findTrack(std::int32_t kind, std::int32_t key);
    void startNow(std::int32_t kind, std::int32_t key, const Music& track, std::int32_t volume, int loops);
    void enqueue(std::int32_t kind, std::int32_t key, int loops);

    MusicOutput* output;
    MusicState musicState;
    std::set<std::pair<std::int32_t, std::int32_t>> reportedMissing;
};

} // namespace Kelvane
