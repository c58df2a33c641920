/*
 * Implements the frame clock over SDL's tick counter and delay, handing out one shared instance
 * built on first use.
 */
#include "Kelvane/app/FrameClock.h"

#include <SDL2/SDL.h>

namespace Kelvane {

namespace {

class SdlFrameClock final : public FrameClock
{
  public:
    std::uint32_t ticks() override { return SDL_GetTicks(); }
    void delay(std::uint32_t milliseconds) override { SDL_Delay(milliseconds); }
};

} // namespace

FrameClock& sdlFrameClock()
{
    static SdlFrameClock clock;
    return clock;
}

} // namespace Kelvane
