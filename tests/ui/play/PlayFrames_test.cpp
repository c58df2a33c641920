// Which frames of a play run the ticks may read: those they asked for, however the real clock ran, so
// that a script goes the same way on a fast machine and a slow one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/play/PlayFrames.h"

namespace {

struct Frame
{
    bool asked;
    bool drawn;
    bool readable;
};

std::vector<Frame> runFrames(const std::vector<bool>& asked, std::uint32_t realMillisecondsAFrame)
{
    PlayFrames frames;
    std::vector<Frame> made;
    std::uint32_t now = 0;
    for (bool ask : asked) {
        now += realMillisecondsAFrame;
        frames.chooseNext(ask, now);
        made.push_back({ask, frames.drawn(), frames.readableByTicks()});
    }
    return made;
}

TEST(PlayFrames, TicksReadTheFramesTheyAskedForHoweverLongAFrameTakes)
{
    const std::vector<bool> asked = {false, true,  false, false, true,  true,  false, false, false, true,
                                     false, false, false, false, false, false, false, false, true,  false};
    // A frame's real length: a quick run, one about as long as a watched frame, slow runs.
    for (const std::uint32_t realMs : {7u, 240u, 999u, 1000u, 1700u}) {
        SCOPED_TRACE(realMs);
        const std::vector<Frame> made = runFrames(asked, realMs);
        int watched = 0;
        for (const Frame& frame : made) {
            EXPECT_EQ(frame.readable, frame.asked);
            // An asked frame is always drawn.
            EXPECT_TRUE(frame.drawn || !frame.asked);
            watched += frame.drawn && !frame.asked ? 1 : 0;
        }
        // The watcher still sees a frame a second where the ticks asked for none.
        if (realMs >= PlayFrames::watchedMilliseconds)
            EXPECT_EQ(watched, static_cast<int>(std::count(asked.begin(), asked.end(), false)));
        if (realMs == 240u)
            EXPECT_GT(watched, 0);
    }
}

TEST(PlayFrames, AFrameDrawnOutOfTurnMayBeRead)
{
    PlayFrames frames;
    frames.chooseNext(false, 10);
    EXPECT_FALSE(frames.readableByTicks());
    frames.drawNow();
    EXPECT_TRUE(frames.drawn());
    EXPECT_TRUE(frames.readableByTicks());
    // The next frame is chosen afresh.
    frames.chooseNext(false, 20);
    EXPECT_FALSE(frames.readableByTicks());
}

} // namespace
