/*
 * Forwards music requests to SDL_mixer's one music stream, each behind mixerOpen(), so a closed
 * mixer makes them do nothing and isPlaying() answer false.
 */
#include "Kelvane/audio/MusicOutput.h"

#include <algorithm>

#include "Kelvane/audio/AudioEngine.h"

namespace Kelvane {

MixerMusicOutput::MixerMusicOutput(AudioEngine& engine) : engine(engine)
{
}

bool MixerMusicOutput::mixerOpen() const
{
    return engine.isOpen();
}

bool MixerMusicOutput::isPlaying()
{
    return mixerOpen() && Mix_PlayingMusic() == 1;
}

bool MixerMusicOutput::startNow(Music track, int loops, int volume)
{
    // Counts as started, so the caller still records the track as current; false is left for a
    // failure of Mix_PlayMusic.
    if (!mixerOpen() || track.music == nullptr)
        return true;
    Mix_VolumeMusic(std::clamp(volume, 0, MIX_MAX_VOLUME));
    return Mix_PlayMusic(track.music, loops) != -1;
}

void MixerMusicOutput::fadeIn(Music track, int loops)
{
    if (mixerOpen())
        track.play(loops);
}

void MixerMusicOutput::fadeOut(int ms)
{
    if (mixerOpen())
        Mix_FadeOutMusic(ms);
}

void MixerMusicOutput::setVolume(int volume)
{
    if (mixerOpen())
        Mix_VolumeMusic(std::clamp(volume, 0, MIX_MAX_VOLUME));
}

} // namespace Kelvane
