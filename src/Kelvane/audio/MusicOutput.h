#pragma once
// What the music state asks of the mixer. The mixer's fades run in real time, so tests drive
// the state through a stand-in instead.

#include "Kelvane/audio/Music.h"

namespace Kelvane {

class MusicOutput
{
  public:
    virtual ~MusicOutput() = default;
    virtual bool isPlaying() = 0;
    // Starts at once, no fade; false when the mixer refused.
    virtual bool startNow(Music track, int loops, int volume) = 0;
    virtual void fadeIn(Music track, int loops) = 0;
    virtual void fadeOut(int ms) = 0;
    virtual void setVolume(int volume) = 0;
};

// The real mixer; does nothing while the engine's mixer is closed.
class AudioEngine;

class MixerMusicOutput : public MusicOutput
{
  public:
    explicit MixerMusicOutput(AudioEngine& engine);
    bool isPlaying() override;
    bool startNow(Music track, int loops, int volume) override;
    void fadeIn(Music track, int loops) override;
    void fadeOut(int ms) override;
    void setVolume(int volume) override;

  private:
    bool mixerOpen() const;

    AudioEngine& engine;
};

} // namespace Kelvane
