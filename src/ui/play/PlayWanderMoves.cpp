// The wanderer's walks: steps with the movement keys, taps of the keypad, clicks on the map and walks
// over an edge of the region and back, and the walks that take it to whom or what it wants to act on.

#include <algorithm>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "Kelvane/map/PathFinding.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/MoveAnimation.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/ScreenId.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/actions/ActionSelector.h"
#include "systems/actions/PlayerInputStates.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayWander.h"

namespace {

constexpr int wanderPathLimit = 10000;
// Clicks a walk towards somebody beyond the window makes before the wanderer turns away.
constexpr int wanderApproachHops = 4;

constexpr int wanderHop = 14;
// Enough hops to cross a whole region from its far side: a walk to the edge that stops short of it
// would never take the wanderer into the next region.
constexpr int wanderHops = (LocalMap::kLevelSide + wanderHop - 1) / wanderHop;
// A walk to the edge that a wall or a crowd stops tries this many clicks further to each side in turn,
// this many tiles apart, before it gives up.
constexpr int wanderEdgeTries = 6;
constexpr int wanderSideStep = 3;
// Frames a press is given to start its step: a tap while a step is under way begins once it ends.
constexpr int wanderStepFrames = 60;
// Frames a tap holds its key down: a finger's tap lasts a few frames at the game's pace.
constexpr int wanderTapFrames = 3;

// The tile a movement key steps onto from where the player stands is one nobody can stand on.
bool wanderPressBlocked(const char* key)
{
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    if (p == 0 || !manager.has<Sight>(p) || !manager.has<Position2D>(p))
        return false;
    const glm::ivec2 facing = manager.getComponent<Sight>(p).facing;
    const auto& ring = TileDirections::eight2D;
    const auto index = static_cast<int>(std::find(ring.begin(), ring.end(), facing) - ring.begin());
    glm::ivec2 offset = facing;
    if (key[0] == 's')
        offset = -facing;
    else if ((key[0] == 'a' || key[0] == 'd') && index < 8)
        offset = ring[static_cast<std::size_t>((index + (key[0] == 'a' ? -2 : 2) + 8) % 8)];
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(p).grid();
    const Kelvane::GridPosition to{at.x + offset.x, at.y + offset.y, at.z};
    const RegionMap& map = RegionMap::instance();
    return map.isInBounds(to) && map.isBlocked(manager, to, true, false);
}

bool wanderActing()
{
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    return p != 0 && manager.has<Actor>(p) && !manager.getComponent<Actor>(p).actionQueue.empty();
}

// The tiles a walk took: each change of the player's tile or region seen, one a frame.
struct WanderStepCount
{
    Kelvane::GridPosition tile = Kelvane::noPosition;
    int region = -1;
    int steps = 0;
};

} // namespace

// A few steps one way with the movement keys, a turn first now and then; a step onto the region's edge
// crosses into the next region.
void PlayDriver::addWanderWalk(const std::shared_ptr<Wander>& wander)
{
    static const char* const moves[] = {"w", "a", "s", "d"};
    const char* key = moves[Kelvane::randomUpTo(wander->engine, 3)];
    const int turns = Kelvane::randomInt(wander->engine, 0, 3);
    const int steps = Kelvane::randomInt(wander->engine, 1, 4);
    wander->action = fmt::format("walk {} x{} after {} turns", key, steps, turns);
    for (int t = 0; t < turns; ++t)
        addWanderPress(wander, wanderKey("e"));
    const std::uint32_t code = wanderKey(key);
    for (int i = 0; i < steps; ++i) {
        auto pressed = std::make_shared<int>(0);
        // The tile the press steps onto is in the way: its press is told as a bump.
        auto bump = std::make_shared<bool>(false);
        addWanderWait(wander, "the player to stand still", wanderLongFrames,
                      [this] { return playerIdle() || currentScreen() != ScreenId::Game; });
        addWanderKeyFree(wander);
        ticks.push_back([this, wander, code, pressed, bump, key] {
            if (currentScreen() != ScreenId::Game)
                return Tick::Next;
            wander->before = wanderSnapshot();
            *bump = wanderPressBlocked(key);
            pushKey(code, true);
            *pressed = frame;
            return Tick::Next;
        });
        // Held until the step is under way, as a player holds it.
        addWait([this, wander, pressed] {
            wanderNoteTile(*wander);
            return currentScreen() != ScreenId::Game ||
                   RegionMap::instance().regionIndex != wander->before.region ||
                   playerTile() != wander->before.tile || wanderActing() || frame - *pressed >= 30;
        });
        ticks.push_back([this, code] {
            pushKey(code, false);
            return Tick::Next;
        });
        addWanderWait(wander, "the step to end", wanderLongFrames,
                      [this] { return playerIdle() || currentScreen() != ScreenId::Game; });
        // Every press is a step, a turn, or the log says why not.
        ticks.push_back([this, wander, key, i, bump] {
            if (currentScreen() != ScreenId::Game || wander->before.region != RegionMap::instance().regionIndex)
                return Tick::Next;
            if (const std::string wrong = wanderStepJudged(
                    wander->before,
                    fmt::format("the press {} of {}{}", i + 1, key, *bump ? " into something in the way" : ""), true);
                !wrong.empty())
                wanderPurposeFailed(*wander, *bump ? "bump" : "walk", wrong);
            return Tick::Next;
        });
    }
}

// Taps of one keypad key, each as soon as the step before is under way, as a player taps a way along.
void PlayDriver::addWanderKeypad(const std::shared_ptr<Wander>& wander)
{
    static const char* const pads[] = {"Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4",
                                       "Keypad 6", "Keypad 7", "Keypad 8", "Keypad 9"};
    const char* key = pads[Kelvane::randomUpTo(wander->engine, std::size(pads) - 1)];
    const int taps = Kelvane::randomInt(wander->engine, 1, 4);
    wander->action = fmt::format("tap {} x{}", key, taps);
    const std::uint32_t code = wanderKey(key);
    auto count = std::make_shared<WanderStepCount>();
    const auto counting = [this, wander, count] {
        wanderNoteTile(*wander);
        if (currentScreen() != ScreenId::Game)
            return;
        const Kelvane::GridPosition at = playerTile();
        const int region = RegionMap::instance().regionIndex;
        if (at != count->tile || region != count->region)
            ++count->steps;
        count->tile = at;
        count->region = region;
    };
    addWanderWait(wander, "the player to stand still", wanderLongFrames,
                  [this] { return playerIdle() || currentScreen() != ScreenId::Game; });
    ticks.push_back([wander, count] {
        wander->before = wanderSnapshot();
        wander->doing.clear();
        count->tile = wander->before.tile;
        count->region = wander->before.region;
        count->steps = 0;
        return Tick::Next;
    });
    for (int i = 0; i < taps; ++i) {
        // Down for a few frames, as a finger taps.
        addWanderKeyFree(wander);
        ticks.push_back([this, code] {
            pushKey(code, true);
            return Tick::Next;
        });
        addPause(wanderTapFrames);
        ticks.push_back([this, code] {
            pushKey(code, false);
            return Tick::Next;
        });
        auto tapped = std::make_shared<int>(-1);
        auto stepsBefore = std::make_shared<int>(0);
        addWait([this, count, counting, tapped, stepsBefore] {
            if (*tapped < 0) {
                *tapped = frame;
                *stepsBefore = count->steps;
            }
            counting();
            return count->steps > *stepsBefore || currentScreen() != ScreenId::Game ||
                   frame - *tapped >= wanderStepFrames;
        });
    }
    addWanderWait(wander, "the taps' steps to end", wanderLongFrames, [this, counting] {
        counting();
        return playerIdle() || currentScreen() != ScreenId::Game;
    });
    // Every tap is a step, but the first in a new direction, which only turns the player; else the log
    // says why not.
    ticks.push_back([this, wander, count, key, taps] {
        const WanderSnapshot now = wanderSnapshot();
        if (currentScreen() != ScreenId::Game || now.region != wander->before.region)
            return Tick::Next;
        const bool turned = now.facing != wander->before.facing;
        const int expected = taps - (turned ? 1 : 0);
        const std::vector<std::string> lines = wanderLinesSince(wander->before.log);
        wander->action += fmt::format(", {} steps", count->steps);
        if (count->steps < expected && lines.empty())
            wanderPurposeFailed(*wander, "keypad",
                                fmt::format("expected {} taps of {} from ({}, {}, {}) facing ({}, {}) to take {} "
                                            "steps, or the log to say why not, but they took {} to ({}, {}, {}) "
                                            "facing ({}, {}) and the log gained no line",
                                            taps, key, wander->before.tile.x, wander->before.tile.y,
                                            wander->before.tile.z, wander->before.facing.x,
                                            wander->before.facing.y, expected, count->steps, now.tile.x,
                                            now.tile.y, now.tile.z, now.facing.x, now.facing.y) +
                                    "; " + wanderDoing(wander->doing));
        return Tick::Next;
    });
}

// Straight for one edge of the region, a dozen tiles a click, until the walk crosses it or stops; once
// over, back the other way over the edge it came in by.
void PlayDriver::addWanderToEdge(const std::shared_ptr<Wander>& wander, glm::ivec2 heading)
{
    wander->heading = heading;
    wander->action = fmt::format("walk towards the edge ({}, {})", heading.x, heading.y);
    wander->settleLimit = wanderLongFrames;
    addWanderLeg(wander, 0);
}

void PlayDriver::addWanderLeg(const std::shared_ptr<Wander>& wander, int leg)
{
    ticks.push_back([wander, leg] {
        if (leg == 1) {
            wander->heading = -wander->heading;
            wander->action += ", and back";
        }
        wander->hops = 0;
        wander->misses = 0;
        wander->region = RegionMap::instance().regionIndex;
        return Tick::Next;
    });
    addWanderHop(wander);
    if (leg == 0)
        ticks.push_back([this, wander] {
            if (currentScreen() == ScreenId::Game && RegionMap::instance().regionIndex >= 0 &&
                RegionMap::instance().regionIndex != wander->region)
                addAhead([&] { addWanderLeg(wander, 1); });
            return Tick::Next;
        });
}

void PlayDriver::addWanderHop(const std::shared_ptr<Wander>& wander)
{
    addWanderWait(wander, "the walk to end", wanderLongFrames,
                  [this] { return playerIdle() || currentScreen() != ScreenId::Game; });
    ticks.push_back([this, wander] {
        if (currentScreen() != ScreenId::Game || RegionMap::instance().regionIndex != wander->region ||
            wander->hops >= wanderHops + wanderEdgeTries)
            return Tick::Next;
        const Kelvane::GridPosition at = playerTile();
        if (wander->hops > 0 && at == wander->from) {
            // The last click took the player nowhere: a tile further to one side, then the other.
            if (wander->misses >= wanderEdgeTries)
                return Tick::Next;
            ++wander->misses;
        } else {
            wander->misses = 0;
        }
        const int side = (wander->misses + 1) / 2 * (wander->misses % 2 == 1 ? 1 : -1) * wanderSideStep;
        const glm::ivec2 across{wander->heading.y, wander->heading.x};
        const int last = RegionMap::instance().width() - 1;
        // As far as the window shows the map, clear of the panels over it.
        Kelvane::GridPosition target = at;
        for (int hop = wanderHop; hop > 0; --hop) {
            target = {std::clamp(at.x + wander->heading.x * hop + across.x * side, 0, last),
                      std::clamp(at.y + wander->heading.y * hop + across.y * side, 0, last), at.z};
            if (tileClickable(target))
                break;
        }
        wander->from = at;
        ++wander->hops;
        wander->before = wanderSnapshot();
        addAhead([&] {
            addClick([this, target] { return tileOnWindow(target); });
            // Until the walk is under way; a slow frame may take a while to start it.
            auto clicked = std::make_shared<int>(frame);
            addWait([this, wander, clicked] {
                wanderNoteTile(*wander);
                return (frame - *clicked >= 5 && !playerIdle()) || frame - *clicked >= 30;
            });
            addWanderHop(wander);
        });
        return Tick::Next;
    });
}

void PlayDriver::addWanderClick(const std::shared_ptr<Wander>& wander)
{
    const int dx = Kelvane::randomInt(wander->engine, -wanderNear, wanderNear);
    const int dy = Kelvane::randomInt(wander->engine, -wanderNear, wanderNear);
    wander->action = fmt::format("click the tile {} {} from the player", dx, dy);
    ticks.push_back([this, wander, dx, dy] {
        const Kelvane::GridPosition at = playerTile();
        const Kelvane::GridPosition to{at.x + dx, at.y + dy, at.z};
        if (wanderPlainWalk(player(), at, to) && tileClickable(to)) {
            wander->action += ", a walk";
            addAhead([&] { addWanderWalkTo(wander, to); });
            return Tick::Next;
        }
        addAhead([&] {
            addClick([this, to] { return tileOnWindow(to); });
            addWanderLeaveConversation(wander);
        });
        return Tick::Next;
    });
}

void PlayDriver::addWanderWalkTo(const std::shared_ptr<Wander>& wander, const Kelvane::GridPosition& to)
{
    auto judged = std::make_shared<bool>(false);
    ticks.push_back([this, wander, to, judged] {
        wander->before = wanderSnapshot();
        wander->doing.clear();
        // Only a tile a plain walk reaches promises a walk; a click on anything else acts on it.
        *judged = wanderPlainWalk(player(), wander->before.tile, to);
        return Tick::Next;
    });
    addClick([this, to] { return tileOnWindow(to); });
    // The game takes the click some frames after the look above, and a slow machine lets the world
    // go on further meanwhile: a creature stepping onto the tile, or the view still gliding after the
    // player, makes it a click on someone or somewhere else, which no walk promises.
    ticks.push_back([this, wander, to, judged] {
        if (!*judged)
            return Tick::Next;
        const Kelvane::GridPosition pointed = RegionMap::instance().mouseTile;
        if (pointed.x != to.x || pointed.y != to.y) {
            wander->action += fmt::format(", a click the view took for ({}, {})", pointed.x, pointed.y);
            *judged = false;
        } else if (playerTile() == wander->before.tile && !wanderPlainWalk(player(), wander->before.tile, to)) {
            wander->action += ", a walk no longer when the game took the click";
            *judged = false;
        }
        return Tick::Next;
    });
    addWanderLeaveConversation(wander);
    // The walk took the player on its way, or the log says why not.
    ticks.push_back([this, wander, to, judged] {
        if (!*judged || currentScreen() != ScreenId::Game ||
            wander->before.region != RegionMap::instance().regionIndex ||
            wanderPlayerState() == PlayerState::Conversation)
            return Tick::Next;
        if (const std::string wrong = wanderStepJudged(
                wander->before, fmt::format("the click on ({}, {}), a way leading there,", to.x, to.y), false);
            !wrong.empty())
            wanderPurposeFailed(*wander, "click walk",
                                fmt::format("{}; {}; {}", wrong, describeNeighbours(wander->before.tile),
                                            wanderDoing(wander->doing)));
        return Tick::Next;
    });
}

void PlayDriver::addWanderApproach(const std::shared_ptr<Wander>& wander,
                                   const std::function<Kelvane::GridPosition()>& where, int near, int hops)
{
    ticks.push_back([this, wander, where, near, hops] {
        const Kelvane::GridPosition there = where();
        if (hops <= 0 || there == Kelvane::noPosition || currentScreen() != ScreenId::Game)
            return Tick::Next;
        const Kelvane::GridPosition at = playerTile();
        if (there.z != at.z || wanderChebyshev(at, there) <= near)
            return Tick::Next;
        if (const std::optional<Kelvane::GridPosition> tile = clickableStepTowards(there))
            addAhead([&] {
                addWanderWalkTo(wander, *tile);
                addWanderApproach(wander, where, near, hops - 1);
            });
        return Tick::Next;
    });
}

std::optional<Kelvane::GridPosition> PlayDriver::clickableStepTowards(const Kelvane::GridPosition& there) const
{
    Manager& manager = Manager::instance();
    // From the goal back to the first step: the first tile of it the window shows and a plain walk
    // answers is the farthest one a click reaches.
    const std::vector<Kelvane::GridPosition> path = RegionMap::instance().findPath(
        manager, playerTile(), there, wanderPathLimit, false, true, octileDistance, true);
    for (const Kelvane::GridPosition& tile : path)
        if (tile != there && tileClickable(tile) &&
            ActionSelector::defaultAction(player(), manager, tile, false).type == ActionType::Moving)
            return tile;
    return std::nullopt;
}

int PlayDriver::wanderPick(const std::vector<int>& creatures, std::uint64_t choice, bool nearest) const
{
    if (creatures.empty())
        return 0;
    if (!nearest)
        return creatures[choice % creatures.size()];
    Manager& manager = Manager::instance();
    const Kelvane::GridPosition at = playerTile();
    return *std::min_element(creatures.begin(), creatures.end(), [&](int a, int b) {
        return wanderChebyshev(at, manager.getComponent<Position2D>(a).grid()) <
               wanderChebyshev(at, manager.getComponent<Position2D>(b).grid());
    });
}

void PlayDriver::addWanderSeek(const std::shared_ptr<Wander>& wander, const std::function<int(bool)>& pick,
                               const std::function<void(int)>& then, const std::string& nobody,
                               bool approached)
{
    ticks.push_back([this, wander, pick, then, nobody, approached] {
        if (currentScreen() != ScreenId::Game)
            return Tick::Next;
        const int near = pick(false);
        if (near != 0) {
            addAhead([&] { then(near); });
            return Tick::Next;
        }
        const int far = approached ? 0 : pick(true);
        if (far == 0) {
            wander->action += nobody;
            return Tick::Next;
        }
        wander->action += fmt::format(", towards {}", wanderName(far));
        addAhead([&] {
            addWanderApproach(
                wander,
                [far] {
                    Manager& m = Manager::instance();
                    return m.entities.contains(far) && m.has<Position2D>(far)
                               ? m.getComponent<Position2D>(far).grid()
                               : Kelvane::noPosition;
                },
                wanderFar / 2, wanderApproachHops);
            addWanderSeek(wander, pick, then, nobody, true);
        });
        return Tick::Next;
    });
}

void PlayDriver::addWanderCloseIn(const std::shared_ptr<Wander>& wander, int creature, int reach)
{
    addWanderBeside(
        wander,
        [creature] {
            Manager& manager = Manager::instance();
            return manager.entities.contains(creature) && manager.has<Position2D>(creature)
                       ? manager.getComponent<Position2D>(creature).grid()
                       : Kelvane::noPosition;
        },
        reach);
}

void PlayDriver::addWanderBeside(const std::shared_ptr<Wander>& wander,
                                 const std::function<Kelvane::GridPosition()>& where, int reach)
{
    ticks.push_back([this, wander, where, reach] {
        const Kelvane::GridPosition there = where();
        const Kelvane::GridPosition at = playerTile();
        if (there == Kelvane::noPosition || wanderChebyshev(at, there) <= reach)
            return Tick::Next;
        std::optional<Kelvane::GridPosition> beside;
        int best = 1 << 30;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const Kelvane::GridPosition tile{there.x + dx, there.y + dy, at.z};
                if ((dx != 0 || dy != 0) && wanderChebyshev(at, tile) < best && tileClickable(tile) &&
                    wanderPlainWalk(player(), at, tile)) {
                    best = wanderChebyshev(at, tile);
                    beside = tile;
                }
            }
        if (beside)
            addAhead([&] { addWanderWalkTo(wander, *beside); });
        else
            wander->action += ", but no way leads beside it";
        return Tick::Next;
    });
}
