// The core mod's sound effects read as start-up reads them, against reading each through the mixer in
// the same run. The mixer reads one file at a time under a lock of its own, so start-up used to wait
// for every effect in turn ("mixer_ms"); it now reads them side by side on the pool and takes them
// from the cache ("preload_ms", the wait of the thread that loads). "of_before" is the one over the
// other. Every run reads every file afresh into an engine of its own; "first_*" are the first run's.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include <benchmark/benchmark.h>

#include "CoreDefinitions.h"
#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/audio/AudioEngine.h"

namespace soundbench {

std::vector<std::string> coreSoundFiles()
{
    std::vector<std::string> paths;
    const std::filesystem::path folder = benchSourceRoot() / "data" / "mods" / "core_2" / "assets" / "sounds";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".ogg")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The wall time of reading every path into a fresh engine, with or without the preload first.
double readAll(const std::vector<std::string>& paths, bool preload, bool& whole)
{
    Kelvane::AudioEngine engine;
    engine.init();
    whole = engine.isOpen();
    const auto start = std::chrono::steady_clock::now();
    if (preload)
        engine.preloadSoundEffects(paths);
    for (const std::string& path : paths)
        whole = engine.loadSoundEffect(path).chunk != nullptr && whole;
    const double ms = millisecondsSince(start);
    engine.shutdown();
    return ms;
}

void BM_CoreSoundEffects(benchmark::State& state)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        state.SkipWithError("no SDL audio");
        return;
    }
    const std::vector<std::string> paths = coreSoundFiles();
    // The program starts its pool with the process, long before the assets are read.
    Kelvane::globalThreadPool();
    double preloadMs = 0.0;
    double mixerMs = 0.0;
    double firstPreloadMs = -1.0;
    double firstMixerMs = -1.0;
    for (auto _ : state) {
        bool whole = false;
        const double preloaded = readAll(paths, true, whole);
        bool mixerWhole = false;
        const double mixer = readAll(paths, false, mixerWhole);
        if (!whole || !mixerWhole) {
            state.SkipWithError("a core sound did not read");
            break;
        }
        preloadMs += preloaded;
        mixerMs += mixer;
        if (firstPreloadMs < 0) {
            firstPreloadMs = preloaded;
            firstMixerMs = mixer;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const double runs = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(paths.size());
    state.counters["preload_ms"] = preloadMs / runs;
    state.counters["mixer_ms"] = mixerMs / runs;
    state.counters["of_before"] = preloadMs / mixerMs;
    state.counters["first_preload_ms"] = firstPreloadMs;
    state.counters["first_mixer_ms"] = firstMixerMs;
}

} // namespace soundbench

BENCHMARK(soundbench::BM_CoreSoundEffects)->Iterations(5)->Unit(benchmark::kMillisecond);
