// The world map's travel steps: leaving the region with the travel button, and clicking a free region
// some way off. A walk to the map's edge can be stopped (a creature in the way, a fight): a player then
// opens the map and presses the button again.

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

#include "core/maps/RegionMap.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayMenuSteps.h"

namespace {

constexpr int kPlayTravelButton = 4;
constexpr int kPlayLeaveSettleFrames = 30;
constexpr int kPlayLeaveAttempts = 6;

} // namespace

void PlayDriver::addLeaveRegion()
{
    struct Leave
    {
        int attempts = 0;
        int acted = 0;
        // 0 waiting; 1 and 2 the menu key pressed and released; 3 to 5 the button clicked.
        int phase = 0;
        glm::vec2 at{0.0f};
    };
    auto leave = std::make_shared<Leave>();
    ticks.push_back([this, leave] {
        leave->acted = frame - kPlayLeaveSettleFrames;
        return Tick::Next;
    });
    ticks.push_back([this, leave] {
        if (RegionMap::instance().regionIndex == -1)
            return Tick::Next;
        switch (leave->phase) {
        case 0: {
            if (!playerIdle() || frame - leave->acted < kPlayLeaveSettleFrames)
                return Tick::Again;
            if (++leave->attempts > kPlayLeaveAttempts)
                playFail(fmt::format("the player was still in the region after {} presses of the travel button",
                                     kPlayLeaveAttempts));
            const std::optional<glm::vec2> button = playWorldMapButtonPoint(kPlayTravelButton);
            if (!button) {
                pushKey(SDLK_m, true);
                leave->phase = 1;
                return Tick::Again;
            }
            // The menu lays itself out with y upward from the window's bottom.
            leave->at = glm::vec2(button->x, static_cast<float>(game.window.height) - button->y);
            pushPointer(leave->at, 0);
            leave->phase = 3;
            return Tick::Again;
        }
        case 1:
            pushKey(SDLK_m, false);
            leave->phase = 2;
            return Tick::Again;
        case 2:
            // The menu shows its map from the next frame on.
            if (!playWorldMapButtonPoint(kPlayTravelButton).has_value())
                return Tick::Again;
            leave->phase = 0;
            leave->acted = frame - kPlayLeaveSettleFrames;
            --leave->attempts;
            return Tick::Again;
        case 3:
            pushPointer(leave->at, 1, 1);
            leave->phase = 4;
            return Tick::Again;
        default:
            pushPointer(leave->at, 2, 1);
            leave->acted = frame;
            leave->phase = 0;
            return Tick::Again;
        }
    });
}

void PlayDriver::addFreeRegionClick(int distance)
{
    addWait([distance] { return playWorldMapFreeRegionPoint(distance).has_value(); });
    addClick([this, distance] {
        const std::optional<glm::vec2> at = playWorldMapFreeRegionPoint(distance);
        if (!at)
            playFail("the world map no longer shows a free region that far off");
        return glm::vec2(at->x, static_cast<float>(game.window.height) - at->y);
    });
}
