#pragma once
// Opens the mixer and loads every sound and music file once, cached by path.

#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL_mixer.h>

#include "Kelvane/audio/Music.h"
#include "Kelvane/audio/SoundEffect.h"

namespace Kelvane {

// Reads the samples of a chunk preloadSoundEffects left waiting for its first play: true when it has
// them now, false when it is no such chunk or its file did not read (logged; it stays silent).
bool readPendingSamples(Mix_Chunk* chunk);

class AudioEngine
{
  public:
    static AudioEngine& instance();

    AudioEngine() = default;
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Opens the mixer on the first call. Without SDL audio (no device) the game runs silently:
    // loads then hand out empty effects and tracks that play nothing.
    void init();
    bool isOpen() const { return initialised; }

    // Throw AudioLoadError when the mixer cannot read the file.
    SoundEffect loadSoundEffect(const std::string& path);
    // Reads the headers of the Ogg Vorbis effects among `paths` side by side on the pool and caches a
    // chunk for each whose samples are read on its first play (readPendingSamples), so that their
    // loadSoundEffect calls then wait for none of them. A file whose headers do not read is left for
    // loadSoundEffect, which reads it through the mixer or throws as it always did.
    void preloadSoundEffects(const std::vector<std::string>& paths);
    Music loadMusic(const std::string& path);

    // Frees every cached chunk and track and closes the mixer; handles held elsewhere die with it.
    void shutdown();

    std::size_t cachedSoundCount() const { return chunkCache.size(); }
    std::size_t cachedMusicCount() const { return musicCache.size(); }

  private:
    std::map<std::string, Mix_Chunk*> chunkCache;
    std::map<std::string, Mix_Music*> musicCache;
    bool initialised = false;
    bool started = false;
};

} // namespace Kelvane
