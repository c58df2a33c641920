// The wanderer's needs: eating and drinking from the pack in the equipment tab, drinking water the map
// offers, a load lightened, rest and sleep. Eating and drinking are judged by the need they meet: the
// bar rose (or was full), else the log says why not.

#include <algorithm>
#include <cstdlib>
#include <map>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Consumer.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Player.h"
#include "core/ScreenId.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/menu/GameMenuTab.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayMenuSteps.h"
#include "ui/play/PlayWander.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

constexpr int wanderTabFrames = 5;
// A sleep this long in the game's minutes lasted, whatever woke the sleeper.
constexpr float wanderSleepMinutes = 60.0f;
// The messages a need's deed reports itself with, which tell no reason it went wrong (and
// wanderEatsMessage).
constexpr int wanderDrinksMessage = 172;
constexpr int wanderDrinksDeepMessage = 174;
constexpr int wanderWater = 1;

// The first backpack entry that holds something the test takes; -1 none.
int wanderPackEntry(const std::function<bool(Manager&, int)>& wanted)
{
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    if (p == 0 || !manager.has<Equipment>(p))
        return -1;
    const std::vector<std::uint32_t>& pack = manager.getComponent<Equipment>(p).backpack;
    for (std::size_t k = 0; k < pack.size(); ++k) {
        const int item = static_cast<int>(pack[k]);
        if (item != 0 && manager.entities.contains(item) && wanted(manager, item))
            return static_cast<int>(k);
    }
    return -1;
}

} // namespace

// Something from the pack eaten or drunk in the equipment tab: its cell chosen, its key pressed.
void PlayDriver::addWanderFromPack(const std::shared_ptr<Wander>& wander, int entry, const char* key)
{
    const std::string opened = "the equipment tab";
    addWanderSnapshot(wander);
    addWanderKeyUntil(wander, wanderKey("i"), opened,
                      [] { return playShownMenuTab() == static_cast<int>(GameMenuTab::Equipment); });
    addPause(wanderTabFrames);
    // The tab keeps what was chosen in it last time, and a click on the cell would move that there:
    // a player lets go of it first.
    ticks.push_back([this] {
        if (const std::optional<glm::vec2> letGo = playEquipmentLetGoPoint()) {
            addAhead([&] {
                addClick([this, at = *letGo] { return onWindow(at); }, SDL_BUTTON_RIGHT);
                addPause(wanderTabFrames);
            });
        }
        return Tick::Next;
    });
    addClick([this, entry] {
        const std::optional<glm::vec2> cell = playBackpackCellPoint(entry);
        if (!cell)
            playFail(fmt::format("the equipment tab does not show its backpack cell {}", entry));
        return onWindow(*cell);
    });
    addPause(wanderTabFrames);
    addWanderPress(wander, wanderKey(key));
    addPause(wanderTabFrames);
    addWanderEscape(wander, opened, 0);
}

// The needs judged after eating or drinking: the bar rose, or it was full, or the log says why not.
std::string PlayDriver::wanderNeedJudged(const Wander& wander, bool food, const std::string& what) const
{
    const WanderSnapshot& was = wander.before;
    const WanderSnapshot now = wanderSnapshot();
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    if (p == 0 || !manager.has<Consumer>(p) || now.region != was.region)
        return {};
    const Consumer& needs = manager.getComponent<Consumer>(p);
    const float before = food ? was.food : was.water;
    const float after = food ? now.food : now.water;
    const int stageBefore = food ? was.hungerStage : was.thirstStage;
    const int stageAfter = food ? now.hungerStage : now.thirstStage;
    const bool full = before >= (food ? needs.maxFood : needs.maxWater) && stageBefore == 0;
    const std::vector<std::string> lines = wanderLinesSince(was.log);
    const std::vector<std::string> why =
        food ? wanderReasons(lines, {wanderEatsMessage})
             : wanderReasons(lines, {wanderDrinksMessage, wanderDrinksDeepMessage});
    if (after > before || stageAfter < stageBefore || full || !why.empty())
        return {};
    return fmt::format(
        "expected {} to raise the player's {} or the log to say why not, but it stayed {} (stage {}) "
        "and the log has {}",
        what, food ? "food" : "water", after, stageAfter, wanderQuoted(lines));
}

void PlayDriver::addWanderEat(const std::shared_ptr<Wander>& wander)
{
    wander->action = "eat";
    ticks.push_back([this, wander] {
        const int entry = wanderPackEntry([](Manager& m, int item) { return m.has<Food>(item); });
        if (entry < 0) {
            wander->action = "eat, but the pack holds no food";
            return Tick::Next;
        }
        const int item = static_cast<int>(
            Manager::instance().getComponent<Equipment>(player()).backpack[static_cast<std::size_t>(entry)]);
        const std::string what = fmt::format("eating {}", wanderName(item));
        wander->action = what;
        addAhead([&] {
            addWanderFromPack(wander, entry, "e");
            ticks.push_back([this, wander, what] {
                wander->purposeCheck = "eat";
                wander->purpose = [this, wander, what] { return wanderNeedJudged(*wander, true, what); };
                return Tick::Next;
            });
        });
        return Tick::Next;
    });
}

// Water drunk where the map offers it near, walked to and chosen in the action ring; else from a flask
// in the pack.
void PlayDriver::addWanderDrink(const std::shared_ptr<Wander>& wander)
{
    wander->action = "drink";
    ticks.push_back([this, wander] {
        Manager& manager = Manager::instance();
        const RegionMap& map = RegionMap::instance();
        const Kelvane::GridPosition at = playerTile();
        std::optional<Kelvane::GridPosition> water;
        int best = 1 << 30;
        for (int dx = -wanderFar; dx <= wanderFar; ++dx)
            for (int dy = -wanderFar; dy <= wanderFar; ++dy) {
                const Kelvane::GridPosition tile{at.x + dx, at.y + dy, at.z};
                if (!map.isInBounds(tile) || wanderChebyshev(at, tile) >= best || !tileClickable(tile))
                    continue;
                const LayerStack& stack = map.tileAt(tile);
                if (stack.empty() || stack.back().entityId == 0 ||
                    !manager.has<LiquidSource>(stack.back().entityId) ||
                    manager.getComponent<LiquidSource>(stack.back().entityId).liquidType != wanderWater)
                    continue;
                best = wanderChebyshev(at, tile);
                water = tile;
            }
        if (water) {
            const std::string what =
                fmt::format("drinking from the {} at ({}, {})",
                            wanderName(map.tileAt(*water).back().entityId), water->x, water->y);
            wander->action = what;
            auto offered = std::make_shared<std::string>();
            addAhead([&] {
                addWanderBeside(
                    wander, [to = *water] { return to; }, 1);
                addWanderSnapshot(wander);
                addWanderRing(
                    wander, [to = *water] { return to; }, {ActionType::DrinkingFromMap}, offered);
                ticks.push_back([this, wander, what, offered] {
                    if (offered->empty()) {
                        wander->action += ", but the ring offered no drink";
                        return Tick::Next;
                    }
                    wander->purposeCheck = "drink";
                    wander->purpose = [this, wander, what] { return wanderNeedJudged(*wander, false, what); };
                    return Tick::Next;
                });
            });
            return Tick::Next;
        }
        const int entry = wanderPackEntry([](Manager& m, int item) {
            return m.has<LiquidSource>(item) && m.getComponent<LiquidSource>(item).amount != 0;
        });
        if (entry < 0) {
            wander->action = "drink, but no water is near and the pack holds none";
            return Tick::Next;
        }
        const int item = static_cast<int>(
            manager.getComponent<Equipment>(player()).backpack[static_cast<std::size_t>(entry)]);
        const std::string what = fmt::format("drinking from {}", wanderName(item));
        wander->action = what;
        addAhead([&] {
            addWanderFromPack(wander, entry, "n");
            ticks.push_back([this, wander, what] {
                wander->purposeCheck = "drink";
                wander->purpose = [this, wander, what] { return wanderNeedJudged(*wander, false, what); };
                return Tick::Next;
            });
        });
        return Tick::Next;
    });
}

// Over the weight the player can carry no step is walked: as a player would, the wanderer drops the
// heaviest thing in its pack from the equipment tab. Judged by the pack losing it to the ground at the
// player's feet, or the log saying why not.
void PlayDriver::addWanderUnload(const std::shared_ptr<Wander>& wander)
{
    wander->action = "unload";
    ticks.push_back([this, wander] {
        Manager& manager = Manager::instance();
        const int entry = playHeaviestPackEntry(manager, player());
        const int item = entry < 0 ? 0
                                   : static_cast<int>(manager.getComponent<Equipment>(player())
                                                          .backpack[static_cast<std::size_t>(entry)]);
        if (item == 0 || !manager.has<Name>(item)) {
            wander->action = "unload, but nothing in the pack weighs anything";
            return Tick::Next;
        }
        const std::string definition = manager.getComponent<Name>(item).definitionId;
        wander->action = fmt::format("drop {}, carrying more than the player can", wanderName(item));
        const auto ground = std::make_shared<std::map<std::string, int>>(wanderGroundNear({playerTile()}));
        addAhead([&] {
            addWanderFromPack(wander, entry, "d");
            ticks.push_back([wander, definition, ground] {
                wander->purposeCheck = "drop";
                wander->purpose = [wander, definition, ground] {
                    const WanderSnapshot& was = wander->before;
                    const WanderSnapshot now = wanderSnapshot();
                    const auto held = [&definition](const WanderSnapshot& snapshot) {
                        const auto found = snapshot.pack.find(definition);
                        return found == snapshot.pack.end() ? 0 : found->second;
                    };
                    const int lost = held(was) - held(now);
                    const std::map<std::string, int> after = wanderGroundNear({was.tile, now.tile});
                    const auto lying = [&definition](const std::map<std::string, int>& tiles) {
                        const auto found = tiles.find(definition);
                        return found == tiles.end() ? 0 : found->second;
                    };
                    const int laid = lying(after) - lying(*ground);
                    const std::vector<std::string> lines = wanderLinesSince(was.log);
                    if ((lost > 0 && laid >= lost) || (lost == 0 && !lines.empty()))
                        return std::string();
                    return fmt::format("expected dropping {} to lay it from the pack on the ground at the player's "
                                       "feet, or the log to say why not, but the pack lost {} of it, the ground "
                                       "gained {} and the log has {}",
                                       definition, lost, laid, wanderQuoted(lines));
                };
                return Tick::Next;
            });
        });
        return Tick::Next;
    });
}

// A rest: the clock goes on while the player rests, or the log says why not.
void PlayDriver::addWanderRest(const std::shared_ptr<Wander>& wander)
{
    wander->action = "rest";
    addWanderKeyFree(wander);
    addWanderSnapshot(wander);
    addKeyPress(wanderKey("r"));
    ticks.push_back([wander] {
        wander->purposeCheck = "rest";
        wander->purpose = [wander] {
            const WanderSnapshot& was = wander->before;
            const WanderSnapshot now = wanderSnapshot();
            if (now.region != was.region || wanderMinutesSince(was) > 0.0f || now.stamina < was.stamina ||
                !wanderLinesSince(was.log).empty())
                return std::string();
            return fmt::format("expected a rest to pass time or the log to say why not, but the clock stands at "
                               "minute {:.1f} of day {} as before (stamina spent {:.1f}, fatigue {:.1f}, health "
                               "{:.1f}) and the log gained no line; {}",
                               now.minute, now.day, now.stamina, now.fatigue, now.health,
                               wanderDoing(wander->doing));
        };
        return Tick::Next;
    });
}

// A sleep, got up from after an hour.
void PlayDriver::addWanderSleep(const std::shared_ptr<Wander>& wander)
{
    wander->action = "sleep";
    wander->settleLimit = wanderSleepFrames;
    addWanderSnapshot(wander);
    addWanderKeyFree(wander);
    ticks.push_back([this, wander] {
        wander->slept = false;
        pushKey(SDLK_LSHIFT, true);
        return Tick::Next;
    });
    addKeyPress(wanderKey("r"));
    ticks.push_back([this] {
        pushKey(SDLK_LSHIFT, false);
        return Tick::Next;
    });
    // An hour of it is a sleep that lasted: the player gets up then, as one who only wants to rest a
    // while, rather than sleep the world through the night frame by frame.
    auto began = std::make_shared<int>(-1);
    addWanderWait(wander, "the sleep to last an hour or end", wanderSleepFrames, [this, wander, began] {
        if (*began < 0)
            *began = frame;
        if (frame - *began < wanderTabFrames)
            return false;
        return !playerAsleep() || wanderMinutesSince(wander->before) >= wanderSleepMinutes;
    });
    // Got up from after the hour, or ended before it on its own: then the log says why.
    ticks.push_back([this, wander] {
        const bool asleep = playerAsleep();
        const float minutes = wanderMinutesSince(wander->before);
        const WanderSnapshot was = wander->before;
        const std::vector<std::string> lines = wanderLinesSince(was.log);
        wander->action += fmt::format(", {:.0f} minutes", minutes);
        // Each way a sleep ends has its own line: rested, the hour chosen, worn out still, attacked.
        if (!asleep && minutes < wanderSleepMinutes && lines.empty() &&
            was.region == RegionMap::instance().regionIndex)
            wanderPurposeFailed(*wander, "sleep",
                                fmt::format("expected the sleep to last an hour or the log to say why it ended, "
                                            "but it {} after {:.0f} minutes (fatigue {:.1f} before, {:.1f} now; "
                                            "stamina spent {:.1f}) and the log has {}",
                                            wander->slept ? "ended" : "never began", minutes, was.fatigue,
                                            wanderSnapshot().fatigue, was.stamina, wanderQuoted(lines)));
        if (asleep)
            addAhead([&] { addWanderCancel(wander); });
        return Tick::Next;
    });
}
