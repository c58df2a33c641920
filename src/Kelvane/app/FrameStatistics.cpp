#include "Kelvane/app/FrameStatistics.h"

#include <algorithm>
#include <numeric>

namespace Kelvane {

float FrameStatistics::addFrame(std::uint32_t nowTicks)
{
    // Differences of the integer ticks stay exact however long the game runs; converting the ticks
    // themselves to float would lose whole milliseconds after a few hours.
    const std::uint32_t previous = previousTicks.value_or(nowTicks);
    previousTicks = nowTicks;
    frameTimes[frameCount % SAMPLES] = static_cast<float>(nowTicks - previous);
    ++frameCount;
    const std::uint64_t samples = std::min(frameCount, SAMPLES);
    const float sum = std::accumulate(frameTimes.begin(), frameTimes.begin() + samples, 0.0f);
    const float mean = sum / static_cast<float>(samples);
    return mean > 0.0f ? 1000.0f / mean : 60.0f;
}

} // namespace Kelvane
