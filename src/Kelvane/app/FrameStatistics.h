#pragma once
// Frame rate averaged over the last 60 frames.

#include <array>
#include <cstdint>
#include <optional>

namespace Kelvane {

class FrameStatistics
{
  public:
    static constexpr std::uint64_t SAMPLES = 60;

    // Records the frame that ended at `nowTicks` and returns the averaged frame rate. The first frame
    // only sets the starting tick (its time counts as 0); a zero mean reports 60.
    float addFrame(std::uint32_t nowTicks);

  private:
    std::array<float, SAMPLES> frameTimes{};
    std::uint64_t frameCount = 0;
    std::optional<std::uint32_t> previousTicks;
};

} // namespace Kelvane
