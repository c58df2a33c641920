// Taking the stairs to another level of the region, as a player does: a click on them from afar walks
// beside them and the next one takes them; stairs the window does not show are walked towards first,
// each click on the farthest tile of the way there that the window shows.

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "components/Position2D.h"
#include "core/ScreenId.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

// Clicks towards and on the stairs before the way down or up is given up.
constexpr int playStairsClicks = 8;
// Frames one click's walk or descent may take.
constexpr int playStairsFrames = 1800;

} // namespace

void PlayDriver::addStairsTo(int level, const std::function<void(const std::string&)>& failed, int clicks)
{
    ticks.push_back([this, level, failed, clicks] {
        if (currentScreen() != ScreenId::Game || playerTile().z == level)
            return Tick::Next;
        Manager& manager = Manager::instance();
        const Kelvane::GridPosition from = playerTile();
        const int stairs = playStairsTo(manager, player(), level);
        if (stairs == 0 || clicks >= playStairsClicks) {
            failed(stairs == 0 ? fmt::format("no stairs the player can walk to on level {} lead to level {}", from.z,
                                             level)
                               : fmt::format("{} clicks towards the stairs to level {} took the player there not",
                                             clicks, level));
            return Tick::Next;
        }
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(stairs).grid();
        const std::optional<Kelvane::GridPosition> click = tileClickable(at) ? at : clickableStepTowards(at);
        if (!click) {
            failed(fmt::format("no way the window shows leads to the stairs at ({}, {})", at.x, at.y));
            return Tick::Next;
        }
        addAhead([&] {
            addClick([this, to = *click] { return tileOnWindow(to); });
            auto started = std::make_shared<int>(-1);
            addWait([this, started, level] {
                if (*started < 0)
                    *started = frame;
                return playerTile().z == level || (playerIdle() && frame - *started > 10) ||
                       frame - *started > playStairsFrames;
            });
            addStairsTo(level, failed, clicks + 1);
        });
        return Tick::Next;
    });
}
