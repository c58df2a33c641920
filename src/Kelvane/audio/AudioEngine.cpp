#include "Kelvane/audio/AudioEngine.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <system_error>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/audio/AudioLoadError.h"
#include "Kelvane/audio/SoundDecoding.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/log/Logger.h"

namespace Kelvane {

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

AudioEngine::~AudioEngine()
{
    shutdown();
}

void AudioEngine::init()
{
    if (started)
        return;
    started = true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        getLogger("errors.log")->warn("SDL audio is not available, running without sound");
        return;
    }
    // Mix_Init reports the decoders it managed to load; the game's music is OGG, MP3 is optional.
    const int loaded = Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if ((loaded & MIX_INIT_OGG) == 0)
        fatalError(fmt::format("Mix_Init error: {}", SDL_GetError()));
    if ((loaded & MIX_INIT_MP3) == 0)
        getLogger("errors.log")->warn("Mix_Init: no MP3 support: {}", SDL_GetError());
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) != 0) {
        getLogger("errors.log")->warn("Mix_OpenAudio error, running without sound: {}", SDL_GetError());
        Mix_Quit();
        return;
    }
    initialised = true;
}

namespace {

// Sound paths come from mod data: a pipe would block the decoder for good, a device never ends.
void refuseUnlessFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw AudioLoadError("Unable to load sound " + path + ": it is no file");
}

} // namespace

SoundEffect AudioEngine::loadSoundEffect(const std::string& path)
{
    SoundEffect effect;
    if (!initialised)
        return effect;
    auto found = chunkCache.find(path);
    if (found == chunkCache.end()) {
        refuseUnlessFile(path);
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (chunk == nullptr)
            throw AudioLoadError("Mix_LoadWAV error for " + path + ": " + SDL_GetError());
        found = chunkCache.emplace(path, chunk).first;
    }
    effect.chunk = found->second;
    return effect;
}

namespace {

// The effects whose samples wait for their first play, by their placeholder chunk, with the format the
// mixer was open in then. Every engine's placeholders are here, freed or filled by it.
struct PendingSamples
{
    std::string path;
    MixerFormat target;
};

// Never destroyed: the engine's own static instance frees its placeholders at exit, and a map made on
// the first preload would be gone by then (statics end in the reverse order of their making).
std::map<Mix_Chunk*, PendingSamples>& pendingSamples()
{
    static auto* pending = new std::map<Mix_Chunk*, PendingSamples>;
    return *pending;
}

} // namespace

void AudioEngine::preloadSoundEffects(const std::vector<std::string>& paths)
{
    if (!initialised)
        return;
    MixerFormat target;
    int channels = 0;
    if (Mix_QuerySpec(&target.frequency, &target.format, &channels) == 0)
        return;
    target.channels = channels;
    std::vector<std::string> wanted;
    for (const std::string& path : paths) {
        std::error_code error;
        if (!chunkCache.contains(path) && std::filesystem::is_regular_file(path, error) &&
            std::find(wanted.begin(), wanted.end(), path) == wanted.end())
            wanted.push_back(path);
    }
    // Only the headers are read now, side by side: a mod names a hundred-odd effects and a game plays
    // few of them soon, so decoding them all held start-up up for the processor time of every one.
    std::vector<std::future<bool>> reads;
    reads.reserve(wanted.size());
    for (const std::string& path : wanted) {
        try {
            reads.push_back(globalThreadPool().push([path] { return oggVorbisHeadersRead(path); }));
        } catch (const std::exception&) {
            // A pool that stopped: read here.
            std::promise<bool> here;
            here.set_value(oggVorbisHeadersRead(path));
            reads.push_back(here.get_future());
        }
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!reads[i].get())
            continue;
        auto* chunk = static_cast<Mix_Chunk*>(SDL_calloc(1, sizeof(Mix_Chunk)));
        if (chunk == nullptr)
            continue;
        // Freed by Mix_FreeChunk as a chunk of the mixer's own: its samples once they are read, then it.
        chunk->volume = MIX_MAX_VOLUME;
        pendingSamples().emplace(chunk, PendingSamples{wanted[i], target});
        chunkCache.emplace(wanted[i], chunk);
    }
}

bool readPendingSamples(Mix_Chunk* chunk)
{
    const auto found = pendingSamples().find(chunk);
    if (found == pendingSamples().end())
        return false;
    const PendingSamples pending = std::move(found->second);
    pendingSamples().erase(found);
    if (std::optional<DecodedSound> decoded = decodeOggVorbis(pending.path, pending.target)) {
        chunk->alen = decoded->size();
        chunk->abuf = decoded->release();
        chunk->allocated = 1;
        return true;
    }
    // Headers that read over a stream this reader does not take whole: the mixer's reader is asked.
    Mix_Chunk* mixers = Mix_LoadWAV(pending.path.c_str());
    if (mixers == nullptr) {
        getLogger("errors.log")->error("Mix_LoadWAV error for {}: {}", pending.path, SDL_GetError());
        return false;
    }
    chunk->abuf = mixers->abuf;
    chunk->alen = mixers->alen;
    chunk->allocated = mixers->allocated;
    // Only the mixer's chunk itself: its samples are the placeholder's now.
    SDL_free(mixers);
    return true;
}

Music AudioEngine::loadMusic(const std::string& path)
{
    Music music;
    if (!initialised)
        return music;
    auto found = musicCache.find(path);
    if (found == musicCache.end()) {
        refuseUnlessFile(path);
        Mix_Music* loaded = Mix_LoadMUS(path.c_str());
        if (loaded == nullptr)
            throw AudioLoadError("Mix_LoadMUS error for " + path + ": " + SDL_GetError());
        found = musicCache.emplace(path, loaded).first;
    }
    music.music = found->second;
    return music;
}

void AudioEngine::shutdown()
{
    if (!initialised)
        return;
    initialised = false;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : chunkCache) {
        pendingSamples().erase(chunk);
        Mix_FreeChunk(chunk);
    }
    for (auto& [path, music] : musicCache)
        Mix_FreeMusic(music);
    chunkCache.clear();
    musicCache.clear();
    Mix_CloseAudio();
    Mix_Quit();
}

} // namespace Kelvane
