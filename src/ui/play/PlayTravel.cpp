// The travel steps: leaving the region with the world map's travel button, clicking a free region some
// way off, and walking over one edge of the region into the next. A walk to the map's edge can be
// stopped (a creature in the way, a fight): a player then opens the map and presses the button again.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

#include "Kelvane/map/PathFinding.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/ActionNames.h"
#include "components/Player.h"
#include "core/Game.h"
#include "core/RegionTravel.h"
#include "core/ScreenId.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/actions/ActionSelector.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayMenuSteps.h"
#include "worldgen/RegionCrossing.h"

namespace {

constexpr int kPlayTravelButton = 4;
constexpr int kPlayLeaveSettleFrames = 30;
// A hostile on the way to the edge turns the walk into a fight, one blow a press, as a player who
// keeps pressing the button meets it; a marsh's toads can take a dozen.
constexpr int kPlayLeaveAttempts = 20;
// Frames the world map is given to show after its key.
constexpr int kPlayMapOpenFrames = 60;

// A walk over an edge: clicks along a way found to the edge, each on a tile of the way that shows on
// the map and takes a plain walk (no door, person or thing to act on), as far along as one shows.
constexpr int kCrossClicks = 80;
// Clicks in a row that took the player nowhere, each aimed at half the distance of the last.
constexpr int kCrossMisses = 8;
// Frames a walk between two clicks, or the game after an arrival, may take.
constexpr int kCrossWalkFrames = 1800;
// Edge tiles tried, nearest first, for a way that touches no other edge on its way.
constexpr int kCrossGoals = 8;
constexpr int kCrossPathLimit = 10000;
// A player hidden for a blink after an arrival is no fault a player would see.
constexpr int kCrossHiddenFrames = 30;
// How far from the matching place across the edge an arrival may stand, where that tile is taken.
constexpr int kCrossArrivalSlack = 8;

struct CrossWalk
{
    std::vector<glm::ivec2> legs;
    std::size_t leg = 0;
    int startRegion = -1;
    // Where the leg began, and the region beyond the edge it walks to.
    int region = -1;
    int beyond = -1;
    // The player's last tile seen in the region left, a step short of the edge.
    Kelvane::GridPosition lastSeen = Kelvane::noPosition;
    Kelvane::GridPosition from = Kelvane::noPosition;
    int clicks = 0;
    int misses = 0;
    // The path steps ahead of the player that the last click lay, and the most the next may.
    int steps = 0;
    int reach = INT_MAX;
    int waitedFrom = -1;
    int hiddenFrames = 0;
    std::size_t errorOffset = 0;
};

struct CrossPlan
{
    Kelvane::GridPosition click = Kelvane::noPosition;
    int steps = 0;
    std::string failure;
};

std::string crossEdgeName(glm::ivec2 heading, int lastX, int lastY)
{
    if (heading.x != 0)
        return fmt::format("edge at x = {}", heading.x < 0 ? 0 : lastX);
    return fmt::format("edge at y = {}", heading.y < 0 ? 0 : lastY);
}

// The tile `along` of the edge the heading points at.
Kelvane::GridPosition crossEdgeTile(glm::ivec2 heading, int along, int lastX, int lastY)
{
    if (heading.x != 0)
        return {heading.x < 0 ? 0 : lastX, along, 0};
    return {along, heading.y < 0 ? 0 : lastY, 0};
}

// A step onto any other edge, corners included, would cross there instead.
bool onOtherEdge(const Kelvane::GridPosition& tile, glm::ivec2 heading, int lastX, int lastY)
{
    const bool west = tile.x == 0, east = tile.x == lastX, south = tile.y == 0, north = tile.y == lastY;
    if (heading.x != 0)
        return south || north || (heading.x < 0 ? east : west);
    return west || east || (heading.y < 0 ? north : south);
}

// Where the next click goes: along a way to an enterable edge tile the player's walkable area reaches,
// the edge tiles tried nearest the player's own line first, those that show on the map before those
// that do not; the click lands on the way's farthest tile within `reach` steps that can be clicked.
CrossPlan planCrossClick(Manager& manager, RegionMap& map, int player, const Kelvane::GridPosition& at,
                         glm::ivec2 heading, int reach,
                         const std::function<bool(const Kelvane::GridPosition&)>& clickable)
{
    CrossPlan plan;
    const int lastX = map.width() - 1;
    const int lastY = map.height() - 1;
    const std::string edge = crossEdgeName(heading, lastX, lastY);
    LocalMap* level = map.levelAt(at.z);
    if (level == nullptr || at.z != 0) {
        plan.failure = fmt::format("the player stands on level {} of region {} at ({}, {}); only the surface "
                                   "reaches the region's edge",
                                   at.z, map.regionIndex, at.x, at.y);
        return plan;
    }
    level->computeAreas(manager);
    const int across = heading.x != 0 ? lastY : lastX;
    const int mine = heading.x != 0 ? at.y : at.x;
    std::vector<std::tuple<bool, int, int>> goals;
    for (int along = 1; along < across; ++along) {
        const Kelvane::GridPosition tile = crossEdgeTile(heading, along, lastX, lastY);
        if (tile != at && level->canEnter(manager, tile, false, true) && level->isReachable(at, tile))
            goals.emplace_back(!clickable(tile), std::abs(along - mine), along);
    }
    if (goals.empty()) {
        plan.failure = fmt::format("no tile of the {} of region {} can be reached from ({}, {}): that side has "
                                   "no crossing from here",
                                   edge, map.regionIndex, at.x, at.y);
        return plan;
    }
    std::sort(goals.begin(), goals.end());
    int tried = 0;
    for (const auto& [hidden, distance, along] : goals) {
        if (tried++ == kCrossGoals)
            break;
        const Kelvane::GridPosition goal = crossEdgeTile(heading, along, lastX, lastY);
        // From the goal back to the first step.
        const std::vector<Kelvane::GridPosition> path =
            map.findPath(manager, at, goal, kCrossPathLimit, false, true, octileDistance, true);
        if (path.empty() || path.front() != goal ||
            std::any_of(path.begin(), path.end(),
                        [&](const Kelvane::GridPosition& p) { return onOtherEdge(p, heading, lastX, lastY); }))
            continue;
        const int length = static_cast<int>(path.size());
        for (int i = 0; i < length; ++i) {
            const int steps = length - i;
            const Kelvane::GridPosition& tile = path[static_cast<std::size_t>(i)];
            if (steps <= reach && clickable(tile) &&
                ActionSelector::defaultAction(player, manager, tile, false).type == ActionType::Moving) {
                plan.click = tile;
                plan.steps = steps;
                return plan;
            }
        }
    }
    plan.failure = fmt::format("no way from ({}, {}) to the {} of region {} has a tile within {} steps that "
                               "shows on the map and takes a plain walk",
                               at.x, at.y, edge, map.regionIndex, reach == INT_MAX ? lastX + lastY : reach);
    return plan;
}

} // namespace

bool PlayDriver::tileClickable(const Kelvane::GridPosition& tile) const
{
    const glm::vec2 at = tileOnWindow(tile);
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    const float margin = GlobalSettings::instance().tileDimensions.x;
    if (at.x < margin || at.y < margin || at.x > window.x - margin || at.y > window.y - margin)
        return false;
    for (const glm::vec2 offset : {glm::vec2(0.0f), glm::vec2(-margin / 2.0f, -margin / 2.0f),
                                   glm::vec2(margin / 2.0f, margin / 2.0f), glm::vec2(-margin / 2.0f, margin / 2.0f),
                                   glm::vec2(margin / 2.0f, -margin / 2.0f)})
        if (game.input.isCovered({at.x + offset.x, window.y - (at.y + offset.y)}))
            return false;
    return true;
}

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
            const Kelvane::GridPosition at = playerTile();
            if (++leave->attempts > kPlayLeaveAttempts)
                playFail(fmt::format("the player was still in region {} at ({}, {}, {}) after {} presses of the "
                                     "travel button: {}",
                                     RegionMap::instance().regionIndex, at.x, at.y, at.z, kPlayLeaveAttempts,
                                     describeNeighbours(at)));
            const std::optional<glm::vec2> button = playWorldMapButtonPoint(kPlayTravelButton);
            if (!button) {
                pushKey(SDLK_m, true);
                leave->phase = 1;
                return Tick::Again;
            }
            std::printf("play: the travel button pressed with the player in region %d at (%d, %d, %d)\n",
                        RegionMap::instance().regionIndex, at.x, at.y, at.z);
            std::fflush(stdout);
            // The menu lays itself out with y upward from the window's bottom.
            leave->at = onWindow(*button);
            pushPointer(leave->at, 0);
            leave->phase = 3;
            return Tick::Again;
        }
        case 1:
            pushKey(SDLK_m, false);
            leave->phase = 2;
            leave->acted = frame;
            return Tick::Again;
        case 2:
            // The menu shows its map from the next frame on; a press the game did not take counts as
            // one of the attempts, told rather than waited on to the step's end.
            if (!playWorldMapButtonPoint(kPlayTravelButton).has_value()) {
                if (frame - leave->acted < kPlayMapOpenFrames)
                    return Tick::Again;
                const int p = playerEntityId;
                std::printf("play: the world map did not open with \"m\" (the player's state %d, screen %d); "
                            "pressing it again\n",
                            Manager::instance().has<Player>(p)
                                ? Manager::instance().getComponent<Player>(p).state
                                : -1,
                            currentScreen());
                std::fflush(stdout);
                leave->phase = 0;
                leave->acted = frame - kPlayLeaveSettleFrames;
                return Tick::Again;
            }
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
        return onWindow(*at);
    });
}

void PlayDriver::addCross(glm::ivec2 heading, bool back)
{
    auto walk = std::make_shared<CrossWalk>();
    walk->legs = {heading};
    if (back)
        walk->legs.push_back(-heading);

    // The legs' ticks are laid out at once; each click adds the next one's ticks ahead of the rest.
    struct Crosser
    {
        PlayDriver& d;
        std::shared_ptr<CrossWalk> walk;

        [[noreturn]] void fail(const std::string& what) const
        {
            playFail(fmt::format("the walk over the edge (leg {} of {}, from region {}) failed: {}", walk->leg + 1,
                                 walk->legs.size(), walk->region, what));
        }

        int playerState() const
        {
            Manager& manager = Manager::instance();
            const int p = playerEntityId;
            return p != 0 && manager.entities.contains(p) && manager.has<Player>(p)
                       ? manager.getComponent<Player>(p).state
                       : -1;
        }

        bool clickable(const Kelvane::GridPosition& tile) const { return d.tileClickable(tile); }

        // Until the player stands still on the game screen, the view no longer gliding after it.
        void addSettle(const std::string& what) const
        {
            auto started = std::make_shared<int>(-1);
            d.addWait([c = *this, what, started] {
                if (*started < 0)
                    *started = c.d.frame;
                if (RegionMap::instance().regionIndex == c.walk->region)
                    c.walk->lastSeen = c.d.playerTile();
                if (c.d.currentScreen() == ScreenId::Game && c.d.playerIdle() && c.d.cameraStill())
                    return true;
                if (c.d.frame - *started > kCrossWalkFrames)
                    c.fail(fmt::format("waited {} frames for {} (screen {}, player state {})", kCrossWalkFrames,
                                       what, c.d.currentScreen(), c.playerState()));
                return false;
            });
        }

        void addLeg(std::size_t leg) const
        {
            d.ticks.push_back([c = *this, leg] {
                CrossWalk& w = *c.walk;
                RegionMap& map = RegionMap::instance();
                w.leg = leg;
                w.region = map.regionIndex;
                w.lastSeen = Kelvane::noPosition;
                w.clicks = 0;
                w.misses = 0;
                w.reach = INT_MAX;
                w.from = Kelvane::noPosition;
                if (w.region < 0)
                    c.fail("the player is in no region");
                const glm::ivec2 heading = w.legs[leg];
                const Kelvane::GridPosition edgeTile =
                    crossEdgeTile(heading, map.width() / 2, map.width() - 1, map.height() - 1);
                w.beyond = worldTileBeyond(map, edgeTile.x, edgeTile.y);
                const std::string refusal = crossingRefusal(map, w.beyond);
                if (!refusal.empty())
                    c.fail(fmt::format("region {} has no crossing over its {}: {}", w.region,
                                       crossEdgeName(heading, map.width() - 1, map.height() - 1), refusal));
                return Tick::Next;
            });
            addHop();
            addArrival();
        }

        void addHop() const
        {
            addSettle("the walk to end");
            d.ticks.push_back([c = *this] {
                CrossWalk& w = *c.walk;
                RegionMap& map = RegionMap::instance();
                if (map.regionIndex != w.region)
                    return Tick::Next;
                const glm::ivec2 heading = w.legs[w.leg];
                const std::string edge = crossEdgeName(heading, map.width() - 1, map.height() - 1);
                const Kelvane::GridPosition at = c.d.playerTile();
                if (c.playerState() != PlayerState::Normal)
                    c.fail(fmt::format("on the way to the {} the player at ({}, {}) came to player state {}",
                                       edge, at.x, at.y, c.playerState()));
                if (w.clicks > 0 && at == w.from) {
                    if (++w.misses > kCrossMisses)
                        c.fail(fmt::format("{} clicks on the way to the {} took the player nowhere from ({}, {}): {}",
                                           kCrossMisses, edge, at.x, at.y, c.d.describeNeighbours(at)));
                    w.reach = std::max(1, w.steps / 2);
                } else {
                    w.misses = 0;
                    w.reach = INT_MAX;
                }
                if (w.clicks >= kCrossClicks)
                    c.fail(fmt::format("{} clicks did not take the player over the {}; it stands at ({}, {})",
                                       kCrossClicks, edge, at.x, at.y));
                const CrossPlan plan =
                    planCrossClick(Manager::instance(), map, c.d.player(), at, heading, w.reach,
                                   [&c](const Kelvane::GridPosition& tile) { return c.clickable(tile); });
                if (!plan.failure.empty())
                    c.fail(plan.failure);
                w.from = at;
                w.steps = plan.steps;
                ++w.clicks;
                std::deque<TickFn> rest;
                rest.swap(c.d.ticks);
                const Kelvane::GridPosition target = plan.click;
                c.d.addClick([d = &c.d, target] { return d->tileOnWindow(target); });
                // Until the walk is under way; a slow frame may take a while to start it.
                auto clicked = std::make_shared<int>(c.d.frame);
                c.d.addWait([d = &c.d, clicked, walk = c.walk] {
                    if (RegionMap::instance().regionIndex == walk->region)
                        walk->lastSeen = d->playerTile();
                    return (d->frame - *clicked >= 5 && !d->playerIdle()) || d->frame - *clicked >= 30;
                });
                c.addHop();
                c.d.ticks.insert(c.d.ticks.end(), std::make_move_iterator(rest.begin()),
                                 std::make_move_iterator(rest.end()));
                return Tick::Next;
            });
        }

        // Beyond the edge: in the region that lies there, standing on a walkable tile of a loaded level,
        // drawn, with no error logged on the way.
        void addArrival() const
        {
            addSettle("the game to take the player's input after the crossing");
            d.ticks.push_back([c = *this] {
                CrossWalk& w = *c.walk;
                Manager& manager = Manager::instance();
                const RegionMap& map = RegionMap::instance();
                const int region = map.regionIndex;
                const Kelvane::GridPosition at = c.d.playerTile();
                if (c.playerState() != PlayerState::Normal)
                    c.fail(fmt::format("after the crossing into region {} the player is in player state {}", region,
                                       c.playerState()));
                if (region != w.beyond)
                    c.fail(fmt::format("the walk ended in region {} at ({}, {}), not in region {} beyond the edge",
                                       region, at.x, at.y, w.beyond));
                if (w.leg == 1 && region != w.startRegion)
                    c.fail(fmt::format("the walk back ended in region {}, not {} where it began", region,
                                       w.startRegion));
                if (map.levelAt(at.z) == nullptr || !map.isInBounds(at))
                    c.fail(fmt::format("the player stands at ({}, {}, {}) on no loaded level", at.x, at.y, at.z));
                if (map.isBlocked(manager, at, false, true))
                    c.fail(fmt::format("the player stands on a tile nobody can stand on: {}",
                                       c.d.describeNeighbours(at)));
                const LayerStack& stack = map.tileAt(at);
                const int p = c.d.player();
                if (std::none_of(stack.begin(), stack.end(), [p](const TileLayer& layer) { return layer.entityId == p; }))
                    c.fail(fmt::format("the player has no layer on its tile ({}, {}, {})", at.x, at.y, at.z));
                std::string why;
                if (!c.d.playerDrawn(c.d.readFrame(), why)) {
                    if (++w.hiddenFrames < kCrossHiddenFrames)
                        return Tick::Again;
                    c.fail(fmt::format("{} for {} frames; the tile and its neighbours: {}", why, w.hiddenFrames,
                                       c.d.describeNeighbours(at)));
                }
                w.hiddenFrames = 0;
                // Across the edge walked over, where the walk reached it: never the settlement's
                // middle nor that of the edge.
                const glm::ivec2 heading = w.legs[w.leg];
                const int last = heading.x != 0 ? map.width() - 1 : map.height() - 1;
                const int inside = heading.x < 0 || heading.y < 0 ? last - 1 : 1;
                const int across = heading.x != 0 ? at.x : at.y;
                const int along = heading.x != 0 ? at.y : at.x;
                const int leftAlong = heading.x != 0 ? w.lastSeen.y : w.lastSeen.x;
                if (w.lastSeen != Kelvane::noPosition &&
                    (std::abs(across - inside) > kCrossArrivalSlack || std::abs(along - leftAlong) > kCrossArrivalSlack))
                    c.fail(fmt::format("the walk left region {} a step from its edge at ({}, {}) and arrived in "
                                       "region {} at ({}, {}), not across that edge at the matching place",
                                       w.region, w.lastSeen.x, w.lastSeen.y, region, at.x, at.y));
                const std::string errors = c.d.newErrorLines(w.errorOffset);
                if (!errors.empty())
                    c.fail("logs/errors.log holds error lines:\n" + errors);
                std::printf("play: over the edge from region %d at (%d, %d) into region %d in %d clicks, now at "
                            "(%d, %d)\n",
                            w.region, w.lastSeen.x, w.lastSeen.y, region, w.clicks, at.x, at.y);
                std::fflush(stdout);
                return Tick::Next;
            });
        }
    };

    const Crosser crosser{*this, walk};
    ticks.push_back([walk, this] {
        std::size_t offset = 0;
        newErrorLines(offset);
        walk->errorOffset = offset;
        walk->startRegion = RegionMap::instance().regionIndex;
        return Tick::Next;
    });
    for (std::size_t leg = 0; leg < walk->legs.size(); ++leg)
        crosser.addLeg(leg);
}
