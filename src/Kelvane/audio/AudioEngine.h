#pragma once
// Opens the mixer and loads every sound and music file once, cached by path.

#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL_mixer.h>

#include "Kelvane/audio/Music.h"
#include "Kelvane/audio/SoundEffect.h"

namespace Kelvane {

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
    // Reads the Ogg Vorbis effects among `paths` side by side on the pool into the cache, so that
    // their loadSoundEffect calls then wait for none of them. A file this cannot read is left for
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
