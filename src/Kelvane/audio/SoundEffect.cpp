#include "Kelvane/audio/SoundEffect.h"

#include <cmath>
#include <string>

#include <SDL2/SDL.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/log/Logger.h"

namespace Kelvane {

namespace {
constexpr float repeatGuardMs = 200.0f;
}

void SoundEffect::play(int loops)
{
    play(loops, static_cast<float>(SDL_GetTicks()));
}

void SoundEffect::play(int loops, float now)
{
    // A silent run (no mixer) hands out effects without a chunk.
    if (chunk == nullptr)
        return;
    if (chunk->abuf == nullptr && !readPendingSamples(chunk))
        return;
    // A never-played effect is not held back, even in the first 200 ms of the run.
    if (lastStart != 0.0f && std::fabs(now - lastStart) < repeatGuardMs)
        return;
    channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel == -1)
        channel = Mix_PlayChannel(0, chunk, loops);
    if (channel == -1)
        getLogger("errors.log")->error("Mix_PlayChannel error: " + std::string(SDL_GetError()));
    lastStart = now;
}

} // namespace Kelvane
