#pragma once
// The clock a play script's run goes by: every frame is three of the game's fixed steps long, however
// long it took to make, and the loop never sleeps. The game meets the same steps, the same input between
// them, as on a machine drawing twenty frames a second; the script runs as fast as the processor allows.

#include <cstdint>

#include "Kelvane/app/FrameClock.h"

class PlayClock final : public Kelvane::FrameClock
{
  public:
    // Three whole steps of 16 2/3 ms: a frame of whole milliseconds that the loop splits into whole steps.
    static constexpr std::uint32_t frameMilliseconds = 50;

    std::uint32_t ticks() override { return now; }
    // A frame always lasts a frame here: the loop has nothing to wait for.
    void delay(std::uint32_t) override {}
    // Once a frame.
    void advance() { now += frameMilliseconds; }

  private:
    std::uint32_t now = 0;
};
