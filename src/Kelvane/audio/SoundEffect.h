#pragma once
// One loaded sound. Copies share the chunk but keep their own repeat guard.

#include <SDL2/SDL_mixer.h>

namespace Kelvane {

struct SoundEffect
{
    // Tick (ms) of the last attempt to play; 0 while it never was.
    float lastStart = 0.0f;
    int channel = -1;
    Mix_Chunk* chunk = nullptr;

    void play(int loops);
    // The same with the current tick given, so callers can drive the clock themselves.
    void play(int loops, float now);
};

} // namespace Kelvane
