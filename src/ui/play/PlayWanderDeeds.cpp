// The wanderer's work: a production key at whatever offers its work near, walked to first, judged by
// the yield; and how the wanderer leaves work or an action under way, as a player does.

#include <algorithm>
#include <cstdlib>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "Kelvane/util/Random.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/LiquidSource.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Stamina.h"
#include "core/ScreenId.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/actions/ActionSelector.h"
#include "systems/actions/PlayerInputStates.h"
#include "systems/combat/BaseAttack.h"
#include "systems/crafting/Recipes.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/menu/GameMenuTab.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayMenuSteps.h"
#include "ui/play/PlayWander.h"

namespace {

// Frames the wanderer waits on its work before it walks away from it; a gather by hand is given
// longer, to be judged by its yield.
constexpr int wanderWorkFrames = 100;
constexpr int wanderGatherFrames = 400;
constexpr int wanderPressFrames = 5;
// The message work reports its end with, which tells no reason it failed.
constexpr int wanderFinishMessage = 281;
constexpr int wanderProductionType = ActionType::Production;

bool wanderQueued(int type)
{
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    if (p == 0 || !manager.has<Actor>(p))
        return false;
    const std::deque<Action>& queue = manager.getComponent<Actor>(p).actionQueue;
    return std::any_of(queue.begin(), queue.end(), [type](const Action& a) { return a.type == type; });
}

// The production actions of a key that the player may take: its tool at hand, its race allowed.
std::vector<const ProductionAction*> wanderProductionsOfKey(std::uint32_t key)
{
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    const std::string race = manager.has<Humanoid>(p) ? manager.getComponent<Humanoid>(p).race : "";
    std::vector<const ProductionAction*> found;
    for (const ProductionAction& action : CharacterDatabase::instance().productionActions) {
        const std::vector<std::string>& races = action.raceRestriction;
        if (static_cast<std::uint32_t>(action.actionKey) != key || action.requireUnlock ||
            (!races.empty() && std::find(races.begin(), races.end(), race) == races.end()))
            continue;
        if (action.requiredTool > 0 &&
            (!manager.has<Equipment>(p) ||
             !hasToolAvailable(manager, RegionMap::instance(), p, manager.getComponent<Equipment>(p),
                               action.requiredTool)))
            continue;
        found.push_back(&action);
    }
    return found;
}

} // namespace

void PlayDriver::addWanderSnapshot(const std::shared_ptr<Wander>& wander)
{
    ticks.push_back([wander] {
        wander->before = wanderSnapshot();
        wander->doing.clear();
        return Tick::Next;
    });
}

// A production key, then a producer beside the player that offers the key's work, walked to first
// when one stands near; without one, a tile beside the player, as a player tries a key.
void PlayDriver::addWanderProduce(const std::shared_ptr<Wander>& wander)
{
    static const char* const keys[] = {"f", "t", "b"};
    const char* key = keys[Kelvane::randomUpTo(wander->engine, 2)];
    const std::uint64_t choice = wander->engine();
    wander->action = fmt::format("produce with {}", key);
    ticks.push_back([this, wander, key, choice] {
        Manager& manager = Manager::instance();
        const RegionMap& map = RegionMap::instance();
        const Kelvane::GridPosition at = playerTile();
        const std::vector<const ProductionAction*> productions = wanderProductionsOfKey(wanderKey(key));
        struct Found
        {
            int producer;
            Kelvane::GridPosition tile;
            std::string work;
        };
        std::vector<Found> producers;
        for (int dx = -wanderFar; dx <= wanderFar; ++dx)
            for (int dy = -wanderFar; dy <= wanderFar; ++dy) {
                const Kelvane::GridPosition tile{at.x + dx, at.y + dy, at.z};
                if (!map.isInBounds(tile) || !tileClickable(tile))
                    continue;
                for (const TileLayer& layer : map.tileAt(tile)) {
                    if (layer.entityId == 0 || !manager.has<Producer>(layer.entityId))
                        continue;
                    const ProductTable products = EntityTemplates::instance().getProducts(layer.name);
                    for (const ProductionAction* action : productions)
                        if (products.count(action->id) != 0) {
                            producers.push_back({layer.entityId, tile, action->name});
                            break;
                        }
                }
            }
        if (producers.empty()) {
            // Nothing near offers the key's work: the key and a click beside the player, unjudged.
            addAhead([&] {
                addWanderPress(wander, wanderKey(key));
                addPause(3);
                addClick([this, choice] {
                    const Kelvane::GridPosition now = playerTile();
                    return tileOnWindow({now.x + static_cast<int>(choice % 3) - 1,
                                         now.y + static_cast<int>((choice >> 4) % 3) - 1, now.z});
                });
                ticks.push_back([this] {
                    const int state = wanderPlayerState();
                    if (state != PlayerState::Normal && state != PlayerState::Conversation && state >= 0)
                        addAhead([this] { addKeyPress(SDLK_ESCAPE); });
                    return Tick::Next;
                });
                addWanderWalkAway(wander);
            });
            return Tick::Next;
        }
        const Found target = producers[choice % producers.size()];
        wander->action = fmt::format("{} ({}) at {}", target.work, key, wanderName(target.producer));
        addAhead([&] {
            addWanderBeside(
                wander, [tile = target.tile] { return tile; }, 1);
            addWanderWork(wander, key, target.producer, target.tile, target.work);
        });
        return Tick::Next;
    });
}

void PlayDriver::addWanderWork(const std::shared_ptr<Wander>& wander, const std::string& key, int producer,
                               const Kelvane::GridPosition& tile, const std::string& work)
{
    struct Work
    {
        bool chosen = false;
        bool started = false;
        bool walkedAway = false;
        int began = -1;
        // What lay about the player and the producer before: a yield the pack cannot hold is dropped.
        std::map<std::string, int> ground;
    };
    auto state = std::make_shared<Work>();
    const bool byHand = key == "f";
    ticks.push_back([this, wander, tile, state] {
        // Too far still (the walk beside it was stopped): not this time.
        if (wanderChebyshev(playerTile(), tile) > 1 || currentScreen() != ScreenId::Game)
            return Tick::Next;
        wander->before = wanderSnapshot();
        state->ground = wanderGroundNear({playerTile(), tile});
        return Tick::Next;
    });
    addWanderPress(wander, wanderKey(key.c_str()));
    addPause(3);
    ticks.push_back([state] {
        state->chosen = wanderPlayerState() == InputState::ChoosingProductionTarget;
        return Tick::Next;
    });
    addClick([this, tile] { return tileOnWindow(tile); });
    addWait([this, wander, state, byHand] {
        if (state->began < 0)
            state->began = frame;
        wanderNoteTile(*wander);
        const bool working = wanderQueued(wanderProductionType);
        state->started = state->started || working;
        if (frame - state->began < 5)
            return false;
        return !working || frame - state->began >= (byHand ? wanderGatherFrames : wanderWorkFrames);
    });
    ticks.push_back([this, wander, state] {
        if (wanderQueued(wanderProductionType)) {
            state->walkedAway = true;
            wander->action += ", walked away from the long work";
            addAhead([&] { addWanderStopWork(wander); });
        }
        return Tick::Next;
    });
    ticks.push_back([this, wander, state, producer, tile, work] {
        if (!state->chosen || state->walkedAway || wander->before.region != RegionMap::instance().regionIndex)
            return Tick::Next;
        const std::vector<std::string> lines = wanderLinesSince(wander->before.log);
        const std::vector<std::string> why = wanderReasons(lines, {wanderFinishMessage});
        if (!state->started) {
            if (lines.empty())
                wanderPurposeFailed(*wander, "work",
                                    fmt::format("expected the click on {} with {} chosen to start the work "
                                                "or the log to say why not, but nothing began and the log "
                                                "gained no line",
                                                wanderName(producer), work));
            return Tick::Next;
        }
        const std::string got = wanderGained(wander->before.pack, wanderSnapshot().pack);
        const std::string dropped = wanderGained(state->ground, wanderGroundNear({playerTile(), tile}));
        if (got.empty() && dropped.empty() && why.empty())
            wanderPurposeFailed(
                *wander, "work",
                fmt::format("expected {} at {} to add its yield to the pack or the ground or the log to say "
                            "why not, but neither gained anything and the log has {}",
                            work, wanderName(producer), wanderQuoted(lines)));
        if (!got.empty())
            wander->action += fmt::format(", gained {}", got);
        if (!dropped.empty())
            wander->action += fmt::format(", dropped {}", dropped);
        return Tick::Next;
    });
}

// Work can take hours of the game's time (a child felling a tree near wolves, a minute of it a frame):
// a player who does not want to wait for it walks away, which stops it.
void PlayDriver::addWanderWalkAway(const std::shared_ptr<Wander>& wander)
{
    auto started = std::make_shared<int>(-1);
    addWait([this, started] {
        if (*started < 0)
            *started = frame;
        return takesPlayerInput() || frame - *started >= wanderWorkFrames;
    });
    ticks.push_back([this, wander] {
        if (!wanderQueued(wanderProductionType))
            return Tick::Next;
        wander->action += ", walked away from the long work";
        addAhead([&] { addWanderStopWork(wander); });
        return Tick::Next;
    });
}

void PlayDriver::addWanderCancel(const std::shared_ptr<Wander>& wander)
{
    ticks.push_back([this] {
        Manager& manager = Manager::instance();
        const int p = playerEntityId;
        if (p == 0 || !manager.has<Actor>(p) || manager.getComponent<Actor>(p).actionQueue.empty())
            return Tick::Next;
        addAhead([this] {
            addKeyPress(SDLK_ESCAPE);
            addPause(wanderPressFrames);
        });
        return Tick::Next;
    });
    // The same key opens the exit menu, which is shut again.
    addWanderEscape(wander, "the exit menu the cancelling key opened", 0);
}

// A step back held until the work is left, as a player holds a key.
void PlayDriver::addWanderStopWork(const std::shared_ptr<Wander>& wander)
{
    const std::uint32_t back = wanderKey("s");
    addWanderKeyFree(wander);
    ticks.push_back([this, back] {
        pushKey(back, true);
        return Tick::Next;
    });
    auto pressed = std::make_shared<int>(-1);
    addWait([this, pressed] {
        if (*pressed < 0)
            *pressed = frame;
        return !wanderQueued(wanderProductionType) || frame - *pressed >= wanderPressFrames * 2;
    });
    ticks.push_back([this, back] {
        pushKey(back, false);
        return Tick::Next;
    });
}
