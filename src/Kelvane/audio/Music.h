#pragma once
// One loaded music track; the mixer music belongs to the engine's cache.

#include <SDL2/SDL_mixer.h>

namespace Kelvane {

struct Music
{
    Mix_Music* music = nullptr;

    // Fades in over a second; loops -1 repeats forever. A mixer failure is only logged.
    void play(int loops);
};

} // namespace Kelvane
