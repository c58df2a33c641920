#pragma once
// Opens SDL audio on the dummy driver for tests that need the real mixer.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "SourceTree.h"
#include <SDL2/SDL.h>

inline std::string audioTestFile(const std::string& name)
{
    return (sourceRoot() / "tests" / "fixtures" / "audio" / name).string();
}

class SdlAudioScope
{
  public:
    SdlAudioScope()
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    ~SdlAudioScope()
    {
        if (ok)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioScope(const SdlAudioScope&) = delete;
    SdlAudioScope& operator=(const SdlAudioScope&) = delete;

    bool ok = false;
};
