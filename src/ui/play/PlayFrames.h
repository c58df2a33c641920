#pragma once
// Which frames of a play run are drawn, and which of those a tick may read. A frame is drawn when a
// tick asked for it and, for whoever watches the window, once a second of the real clock. Only the
// asked ones are read: which frames the real clock picks differs from run to run, and a tick that
// read one would go on a frame sooner than it does in another run of the same script.

#include <cstdint>

class PlayFrames
{
  public:
    // Real milliseconds between the frames drawn for the watcher. The rest are left undrawn: drawing
    // them cost a software renderer most of a run's time, and one in thirty frames still a fifth of a
    // wanderer's.
    static constexpr std::uint32_t watchedMilliseconds = 1000;

    // Once a frame, after its tick: chooses for the next frame. `asked`: a tick reads it, or the run
    // has ended; `realNow`: the real clock's milliseconds.
    void chooseNext(bool asked, std::uint32_t realNow)
    {
        readable = asked;
        shown = asked || realNow - lastShown >= watchedMilliseconds;
        if (shown)
            lastShown = realNow;
    }
    // The frame is drawn now, out of turn (the picture of a failure), and may be read.
    void drawNow()
    {
        shown = true;
        readable = true;
    }

    bool drawn() const { return shown; }
    bool readableByTicks() const { return readable; }

  private:
    bool shown = false;
    bool readable = false;
    std::uint32_t lastShown = 0;
};
