#pragma once
// The millisecond clock and the sleep the frame loop runs on; tests put a scripted clock in their place.

#include <cstdint>

namespace Kelvane {

class FrameClock
{
  public:
    virtual ~FrameClock() = default;
    // Milliseconds since the clock started; wraps after about 49 days.
    virtual std::uint32_t ticks() = 0;
    virtual void delay(std::uint32_t milliseconds) = 0;
};

// SDL_GetTicks and SDL_Delay.
FrameClock& sdlFrameClock();

} // namespace Kelvane
