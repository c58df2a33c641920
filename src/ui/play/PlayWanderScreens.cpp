// The screens the wanderer opens from the game: the in-game menu's tabs and the building menu, clicked
// about in and closed again; a journey over the world map into another region. Each leaves the game as a player leaves it, by Escape or the key that opened it.

#include <algorithm>
#include <iterator>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "Kelvane/util/Random.h"
#include "components/Player.h"
#include "core/Game.h"
#include "core/RegionTravel.h"
#include "core/ScreenId.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/menu/GameMenuTab.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayMenuSteps.h"
#include "ui/play/PlayWander.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

// The building menu is no tab of the in-game menu.
constexpr int wanderBuildingMenu = -1;

struct WanderScreen
{
    const char* name;
    // The key that opens it; the settlement tab is reached from the map's tab strip.
    const char* key;
    int tab;
};

constexpr WanderScreen wanderScreens[] = {
    {"the world map", "m", static_cast<int>(GameMenuTab::WorldMap)},
    {"the equipment tab", "i", static_cast<int>(GameMenuTab::Equipment)},
    {"the skills tab", "v", static_cast<int>(GameMenuTab::Skills)},
    {"the crafting tab", "c", static_cast<int>(GameMenuTab::Crafting)},
    {"the knowledge tab", "k", static_cast<int>(GameMenuTab::Knowledge)},
    {"the settlement tab", "m", static_cast<int>(GameMenuTab::Settlement)},
    {"the building menu", "l", wanderBuildingMenu},
};

// Clicks at most on a screen or in the trading overlay.
constexpr int wanderScreenClicks = 3;
// Frames a click or a key is given before the next.
constexpr int wanderClickFrames = 5;
// Escape presses that must shut what is open: a popup, a focused box, the screen.
constexpr int wanderEscapes = 5;
// Walks to the region's edge set off again after a blow or a creature stopped one.
constexpr int wanderLeaveTries = 3;
constexpr int wanderTravelButton = 4;
// Frames a key is given to show what it opens, and how often it is pressed.
constexpr int wanderKeyFrames = 60;
constexpr int wanderKeyPresses = 4;

// A point inside `area` (interface pixels) drawn from `choice`.
glm::vec2 pointIn(const Kelvane::Rect& area, std::uint64_t choice)
{
    const float across = static_cast<float>(choice % 997) / 997.0f;
    const float up = static_cast<float>((choice >> 20) % 991) / 991.0f;
    return {area.x() + 1.0f + across * std::max(area.width - 2.0f, 0.0f),
            area.y() + 1.0f + up * std::max(area.height - 2.0f, 0.0f)};
}

bool screenShown(int tab)
{
    if (tab == wanderBuildingMenu)
        return wanderPlayerState() == PlayerState::BuildingMenu;
    return playShownMenuTab() == tab;
}

} // namespace

void PlayDriver::addWanderScreen(const std::shared_ptr<Wander>& wander)
{
    const WanderScreen screen =
        wanderScreens[Kelvane::randomUpTo(wander->engine, std::size(wanderScreens) - 1)];
    std::vector<std::uint64_t> clicks(
        static_cast<std::size_t>(Kelvane::randomInt(wander->engine, 0, wanderScreenClicks)));
    for (std::uint64_t& click : clicks)
        click = wander->engine();
    const bool settlement = screen.tab == static_cast<int>(GameMenuTab::Settlement);
    // Half the time the key that opened the screen closes it again, as Escape does the rest.
    const bool byKey = !settlement && (wander->engine() & 1) != 0;
    wander->action = fmt::format("look at {}", screen.name);
    const std::string name = screen.name;
    const int opened = settlement ? static_cast<int>(GameMenuTab::WorldMap) : screen.tab;
    addWanderKeyUntil(wander, wanderKey(screen.key), name, [opened] { return screenShown(opened); });
    if (settlement) {
        addClick([this, tab = screen.tab] {
            const std::optional<glm::vec2> at = playMenuTabPoint(tab);
            if (!at)
                playFail("the menu no longer shows its tab strip");
            return onWindow(*at);
        });
        addWanderWait(wander, name, wanderSettleFrames, [tab = screen.tab] { return screenShown(tab); });
    }
    for (const std::uint64_t choice : clicks)
        ticks.push_back([this, wander, choice, tab = screen.tab] {
            // A click before may have shut the screen (its close button) or opened another tab.
            std::optional<glm::vec2> at;
            if (tab == wanderBuildingMenu) {
                const auto areas = publishedHudAreas("building_");
                if (wanderPlayerState() == PlayerState::BuildingMenu && !areas.empty()) {
                    const auto& [element, area] = areas[choice % areas.size()];
                    at = area.center();
                    wander->action += fmt::format(", {}", element);
                }
            } else if (const std::optional<Kelvane::Rect> area = playMenuClickArea()) {
                at = pointIn(*area, choice);
                wander->action += fmt::format(", a click at ({:.0f}, {:.0f})", at->x, at->y);
            }
            if (!at)
                return Tick::Next;
            addAhead([&] {
                addClick([window = onWindow(*at)] { return window; });
                addPause(wanderClickFrames);
            });
            return Tick::Next;
        });
    if (byKey)
        ticks.push_back([this, wander, key = wanderKey(screen.key), tab = screen.tab] {
            if (screenShown(tab))
                addAhead([&] {
                    addWanderPress(wander, key);
                    addPause(wanderClickFrames);
                });
            return Tick::Next;
        });
    addWanderEscape(wander, name, 0);
    addWanderWalkAway(wander);
}

// A key pressed until what it opens shows, as a player presses it again when a blow or a step in
// progress swallowed it.
void PlayDriver::addWanderKeyUntil(const std::shared_ptr<Wander>& wander, std::uint32_t key,
                                   const std::string& what, const std::function<bool()>& shown, int presses)
{
    addWanderPress(wander, key);
    auto pressed = std::make_shared<int>(-1);
    ticks.push_back([this, wander, key, what, shown, presses, pressed] {
        if (*pressed < 0)
            *pressed = frame;
        if (shown())
            return Tick::Next;
        if (frame - *pressed < wanderKeyFrames)
            return Tick::Again;
        if (presses + 1 >= wanderKeyPresses)
            wanderFail(*wander, fmt::format("{} presses of its key did not show {} (the player's state {})",
                                            wanderKeyPresses, what, wanderPlayerState()));
        addAhead([&] { addWanderKeyUntil(wander, key, what, shown, presses + 1); });
        return Tick::Next;
    });
}

void PlayDriver::addWanderEscape(const std::shared_ptr<Wander>& wander, const std::string& what, int pressed)
{
    ticks.push_back([this, wander, what, pressed] {
        const int state = wanderPlayerState();
        if (state == PlayerState::Normal || state < 0 || currentScreen() != ScreenId::Game)
            return Tick::Next;
        if (pressed == wanderEscapes)
            wanderFail(*wander, fmt::format("{} presses of Escape did not close {} (the player's state {})",
                                            pressed, what, state));
        addAhead([&] {
            // The help pages close by their own key.
            const std::uint32_t escape = SDLK_ESCAPE;
            addKeyPress(state == wanderTutorialState ? wanderKey("j") : escape);
            addPause(wanderClickFrames);
            addWanderEscape(wander, what, pressed + 1);
        });
        return Tick::Next;
    });
}

// Out of the region by the world map's travel button (the player walks to the nearest edge), a
// neighbouring region over land chosen and travelled to, and that region entered. A walk to the edge
// that is stopped is set off again a few times, then given up as a player gives it up.
void PlayDriver::addWanderTravel(const std::shared_ptr<Wander>& wander)
{
    wander->action = "travel over the world map";
    wander->settleLimit = wanderLongFrames;
    ticks.push_back([wander] {
        wander->region = RegionMap::instance().regionIndex;
        wander->hops = 0;
        return Tick::Next;
    });
    addWanderLeave(wander);
}

void PlayDriver::addWanderLeave(const std::shared_ptr<Wander>& wander)
{
    addWanderKeyUntil(wander, wanderKey("m"), "the world map's travel button",
                      [] { return playWorldMapButtonPoint(wanderTravelButton).has_value(); });
    auto pressed = std::make_shared<int>(0);
    addClick([this, pressed] {
        const std::optional<glm::vec2> at = playWorldMapButtonPoint(wanderTravelButton);
        if (!at)
            playFail("the world map no longer shows its travel button");
        *pressed = frame;
        return onWindow(*at);
    });
    // Until the player is out of the region, or the walk there stopped.
    addWanderWait(wander, "the walk to the region's edge", wanderLongFrames, [this, pressed] {
        return RegionMap::instance().regionIndex == -1 ||
               (frame - *pressed > 10 && playerIdle() && !walkingToWorldMap(Manager::instance()));
    });
    ticks.push_back([this, wander] {
        if (RegionMap::instance().regionIndex == -1) {
            addAhead([&] { addWanderJourney(wander); });
            return Tick::Next;
        }
        if (++wander->hops < wanderLeaveTries) {
            addAhead([&] { addWanderLeave(wander); });
            return Tick::Next;
        }
        wander->action += ", but the walk to the edge stopped each time";
        return Tick::Next;
    });
}

void PlayDriver::addWanderJourney(const std::shared_ptr<Wander>& wander)
{
    ticks.push_back([this, wander] {
        const std::optional<glm::vec2> free = playWorldMapFreeRegionPoint(1);
        addAhead([&] {
            if (!free) {
                wander->action += ", no free region beside it";
            } else {
                // The first click shows the way, the second sets off.
                for (int i = 0; i < 2; ++i) {
                    addClick([at = onWindow(*free)] { return at; });
                    addPause(wanderClickFrames);
                }
                addWanderWait(wander, "the journey", wanderLongFrames, [] {
                    const WorldMapScreen* map = playShownWorldMap();
                    return map != nullptr && !map->travelling && map->pendingPlan == 0;
                });
            }
            addWanderEnterRegion(wander);
        });
        return Tick::Next;
    });
}

// From the world map between regions into the region the player stands on: that region chosen, so that
// the travel button enters it.
void PlayDriver::addWanderEnterRegion(const std::shared_ptr<Wander>& wander)
{
    addWanderWait(wander, "the player's region on the map", wanderSettleFrames,
                  [] { return playWorldMapRegionPoint(0, 0).has_value(); });
    addClick([this] {
        const std::optional<glm::vec2> at = playWorldMapRegionPoint(0, 0);
        if (!at)
            playFail("the world map no longer shows the player's region");
        return onWindow(*at);
    });
    auto chosen = std::make_shared<int>(0);
    ticks.push_back([this, chosen] {
        *chosen = frame;
        return Tick::Next;
    });
    addWait([this, chosen] { return frame - *chosen >= wanderClickFrames; });
    addWanderWait(wander, "the travel button", wanderSettleFrames,
                  [] { return playWorldMapButtonPoint(wanderTravelButton).has_value(); });
    addClick([this] {
        const std::optional<glm::vec2> at = playWorldMapButtonPoint(wanderTravelButton);
        if (!at)
            playFail("the world map no longer shows its travel button");
        return onWindow(*at);
    });
    addWanderWait(wander, "the region to be entered", wanderLongFrames, [this] {
        return RegionMap::instance().regionIndex != -1 && currentScreen() == ScreenId::Game;
    });
    addWanderEscape(wander, "the world map", 0);
}
