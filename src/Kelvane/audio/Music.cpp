/*
 * Plays a track through SDL_mixer; the empty handle loadMusic returns without an open mixer stays
 * silent.
 */
#include "Kelvane/audio/Music.h"

#include <SDL2/SDL.h>

#include "Kelvane/log/Logger.h"

namespace Kelvane {

void Music::play(int loops)
{
    if (music == nullptr)
        return;
    if (Mix_FadeInMusic(music, loops, 1000) == -1)
        getLogger("")->warn("Mix_FadeInMusic: {}", SDL_GetError());
}

} // namespace Kelvane
