// The wanderer: a seeded player who takes random actions, every one a player could take, and after
// each checks that the game is still one a player can go on playing.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Dialogue.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Stamina.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/social/Conversation.h"
#include "data/social/ConversationDatabase.h"
#include "data/texts/MessageLog.h"
#include "systems/actions/PlayerInputStates.h"
#include "systems/animation/AbilityAnimationProcessor.h"
#include "ui/conversation/Conversing.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayWander.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

constexpr int wanderRecentActions = 10;
constexpr std::size_t wanderFailLogLines = 12;
// A player hidden for a blink (a frame drawn between two states) is no fault a player would see; one
// hidden this long is.
constexpr int wanderHiddenFrames = 30;
constexpr int wanderReloadEvery = 50;
// Frames an overlay may stay open after an action before the wanderer closes it, and how often.
constexpr int wanderOverlayFrames = 10;
constexpr int wanderTidies = 3;

struct WanderWeight
{
    WanderKind kind;
    int weight;
};

// Walking comes most often; the rest are the things a player does now and then. A journey over the
// world map costs as much as two walks over an edge, so it comes seldom. The weights are shares of a
// wanderer's actions, dealt in an order the seed shuffles (wanderDeck).
constexpr WanderWeight wanderWeights[] = {
    {WanderKind::Walk, 26}, {WanderKind::ToEdge, 4}, {WanderKind::Travel, 2},   {WanderKind::Click, 12},
    {WanderKind::Talk, 8},  {WanderKind::Trade, 3},  {WanderKind::Produce, 10}, {WanderKind::Rest, 5},
    {WanderKind::Sleep, 4}, {WanderKind::Attack, 7}, {WanderKind::Ability, 6},  {WanderKind::Eat, 3},
    {WanderKind::Drink, 3}, {WanderKind::Menu, 2},   {WanderKind::Screen, 8},  {WanderKind::Craft, 3},
    {WanderKind::Build, 3},
};

// The kinds of `count` actions in their shares of the weights, the largest remainders rounded up, in
// an order the engine shuffles: every wanderer does each thing about as often as the weights say,
// rather than a seed's luck walking it over seven edges in fifty actions, or never to the world map.
std::vector<WanderKind> wanderDeck(std::mt19937_64& engine, int count)
{
    int total = 0;
    for (const WanderWeight& entry : wanderWeights)
        total += entry.weight;
    std::vector<std::pair<int, std::size_t>> remainders;
    std::vector<WanderKind> deck;
    for (std::size_t k = 0; k < std::size(wanderWeights); ++k) {
        const long long share = static_cast<long long>(wanderWeights[k].weight) * count;
        deck.insert(deck.end(), static_cast<std::size_t>(share / total), wanderWeights[k].kind);
        remainders.emplace_back(static_cast<int>(share % total), k);
    }
    // The largest remainders first, the earlier kind of two equal ones.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t r = 0; deck.size() < static_cast<std::size_t>(count); ++r)
        deck.push_back(wanderWeights[remainders[r % remainders.size()].second].kind);
    Kelvane::shuffleList(engine, deck);
    return deck;
}

} // namespace

std::uint32_t wanderKey(const char* name)
{
    return static_cast<std::uint32_t>(SDL_GetKeyFromName(name));
}

bool wanderOverlayOpen()
{
    const int state = wanderPlayerState();
    return state == PlayerState::WorldMapView || state == PlayerState::BuildingMenu ||
           state == PlayerState::Trading || state == PlayerState::Settings || state == wanderTutorialState ||
           state == wanderChoosingSlotTarget || state == InputState::ChoosingProductionTarget ||
           state == wanderPickupState;
}

int wanderPlayerState()
{
    const int p = playerEntityId;
    Manager& manager = Manager::instance();
    return p != 0 && manager.entities.contains(p) && manager.has<Player>(p)
               ? manager.getComponent<Player>(p).state
               : -1;
}

void PlayDriver::addWander(int actions, std::uint64_t seed)
{
    auto wander = std::make_shared<Wander>(actions, seed);
    ticks.push_back([this, wander] {
        std::size_t offset = 0;
        newErrorLines(offset);
        wander->errorOffset = offset;
        wander->worldName = RegionMap::instance().worldRegions.name;
        wander->actionStarted = SDL_GetTicks();
        wander->actionFrame = frame;
        Manager& manager = Manager::instance();
        const int player = playerEntityId;
        const std::string name =
            player != 0 && manager.has<Name>(player) ? manager.getComponent<Name>(player).getFullName() : "?";
        std::printf("play: the wanderer %s sets out from region %d with seed %llu for %d actions\n",
                    name.c_str(), RegionMap::instance().regionIndex,
                    static_cast<unsigned long long>(wander->seed), wander->total);
        std::fflush(stdout);
        return Tick::Next;
    });
    addWanderAction(wander);
}

void PlayDriver::addWanderAction(const std::shared_ptr<Wander>& wander)
{
    if (wander->done >= wander->total) {
        ticks.push_back([wander] {
            std::printf("play: the wanderer took %d actions\n", wander->done);
            std::fflush(stdout);
            return Tick::Next;
        });
        return;
    }
    wander->settleLimit = wanderSettleFrames;
    wander->tidies = 0;
    wander->purpose = nullptr;
    wander->slept = false;
    // Each action is judged against the player as it stands when the action begins; an action that
    // judges its own steps takes its own picture of the player before each.
    addWanderSnapshot(wander);
    if ((wander->done + 1) % wanderReloadEvery == 0) {
        addWanderReload(wander);
    } else if (playUnloadsNext(Manager::instance(), player(), wander->unloaded)) {
        // Overloaded, the player walks nowhere: a player lightens the load before anything else, and
        // goes on with other things where a drop did not lighten it enough (worn armour, a refusal).
        wander->unloaded = true;
        addWanderUnload(wander);
    } else {
        wander->unloaded = false;
        if (wander->deck.empty())
            wander->deck = wanderDeck(wander->engine, wander->total - wander->total / wanderReloadEvery);
        const WanderKind kind = wander->deck[wander->dealt++ % wander->deck.size()];
        switch (kind) {
        case WanderKind::Walk:
            // The keypad's taps as often as the movement keys' steps.
            if ((wander->engine() & 1) != 0)
                addWanderKeypad(wander);
            else
                addWanderWalk(wander);
            break;
        case WanderKind::ToEdge: {
            static const glm::ivec2 headings[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            addWanderToEdge(wander, headings[Kelvane::randomUpTo(wander->engine, 3)]);
            break;
        }
        case WanderKind::Click:
            addWanderClick(wander);
            break;
        case WanderKind::Talk:
            addWanderTalk(wander, false);
            break;
        case WanderKind::Trade:
            addWanderTalk(wander, true);
            break;
        case WanderKind::Craft:
            addWanderCraft(wander);
            break;
        case WanderKind::Build:
            addWanderBuild(wander);
            break;
        case WanderKind::Travel:
            addWanderTravel(wander);
            break;
        case WanderKind::Screen:
            addWanderScreen(wander);
            break;
        case WanderKind::Produce:
            addWanderProduce(wander);
            break;
        case WanderKind::Rest:
            addWanderRest(wander);
            break;
        case WanderKind::Sleep:
            addWanderSleep(wander);
            break;
        case WanderKind::Attack:
            addWanderAttack(wander);
            break;
        case WanderKind::Ability:
            addWanderAbility(wander);
            break;
        case WanderKind::Eat:
            addWanderEat(wander);
            break;
        case WanderKind::Drink:
            addWanderDrink(wander);
            break;
        case WanderKind::Menu:
            addWanderMenu(wander);
            break;
        }
    }
    addWanderCheck(wander);
}

void PlayDriver::addWanderLeaveConversation(const std::shared_ptr<Wander>& wander)
{
    auto clicked = std::make_shared<int>(-1);
    const auto talking = [] { return wanderPlayerState() == PlayerState::Conversation; };
    addWait([this, wander, clicked, talking] {
        if (*clicked < 0)
            *clicked = frame;
        // A walk's crossing of an edge is noted where it arrives, not a few clicks on.
        wanderNoteTile(*wander);
        return talking() || (playerIdle() && frame - *clicked > 20) || frame - *clicked > wanderLongFrames;
    });
    ticks.push_back([this, talking] {
        if (talking())
            addAhead([this] { addKeyPress(SDLK_ESCAPE); });
        return Tick::Next;
    });
}

void PlayDriver::addWanderMenu(const std::shared_ptr<Wander>& wander)
{
    wander->action = "open and close the exit menu";
    addKeyPress(SDLK_ESCAPE);
    addWanderWait(wander, "the exit menu", wanderSettleFrames,
                  [this] { return findText("Resume") != nullptr; });
    addClick([this] {
        const DrawnText* resume = findText("Resume");
        if (resume == nullptr)
            playFail("\"Resume\" is no longer drawn");
        return onWindow(resume->area.center());
    });
}

// Out to the main menu, as a player leaves, and the same world and character loaded again.
void PlayDriver::addWanderReload(const std::shared_ptr<Wander>& wander)
{
    wander->action = "save, leave for the main menu and load again";
    wander->settleLimit = wanderLongFrames;
    const auto clickCaption = [this](const std::string& caption) {
        addClick([this, caption] {
            const DrawnText* text = findText(caption);
            if (text == nullptr)
                playFail(fmt::format("\"{}\" is no longer drawn", caption));
            return onWindow(text->area.center());
        });
    };
    const auto waitFor = [this, wander](const std::string& what, std::function<bool()> until) {
        addWanderWait(wander, what, wanderLongFrames, std::move(until));
    };
    addKeyPress(SDLK_ESCAPE);
    waitFor("the exit menu", [this] { return findText("Main Menu") != nullptr; });
    // The game as it is saved: the clock runs on under the exit menu (a rest, a sleep or a work goes
    // on), and what the player ate (its own meal when hungry) or dropped on the way out is in it. So the
    // last frame of the game is taken.
    addWanderSnapshot(wander);
    clickCaption("Main Menu");
    waitFor("the main menu", [this, wander] {
        if (currentScreen() == ScreenId::Game && wanderPlayerState() != PlayerState::MainMenu)
            wander->before = wanderSnapshot();
        return currentScreen() == ScreenId::MainMenu;
    });
    waitFor("\"To Adventure!\"", [this] { return findText("To Adventure!") != nullptr; });
    clickCaption("To Adventure!");
    waitFor("the world list", [this] { return currentScreen() == ScreenId::WorldGeneration; });
    waitFor("the world's name", [this, wander] { return findText(wander->worldName) != nullptr; });
    auto listed = std::make_shared<int>(0);
    ticks.push_back([this, listed] {
        *listed = frame;
        return Tick::Next;
    });
    addWait([this, listed] { return frame - *listed >= 10; });
    addKeyPress(SDLK_RETURN);
    waitFor("the game", [this] { return currentScreen() == ScreenId::Game; });
    // The game loaded is the one saved: the player where it stood, with what it carried, and the log
    // of what happened before.
    ticks.push_back([wander] {
        wander->purposeCheck = "reload";
        wander->purpose = [wander] {
            const WanderSnapshot& was = wander->before;
            const WanderSnapshot now = wanderSnapshot();
            // Poison or a need that ticks on with that clock may kill the player before the save, which
            // then holds its return home.
            if (wanderDiedSince(was.log)) {
                wander->action += ", the player died before the save";
                return std::string();
            }
            std::string wrong;
            if (now.region != was.region || now.tile != was.tile)
                wrong += fmt::format(
                    "the player stands in region {} at ({}, {}, {}), not in region {} at ({}, {}, {}) "
                    "where it was saved; ",
                    now.region, now.tile.x, now.tile.y, now.tile.z, was.region, was.tile.x, was.tile.y,
                    was.tile.z);
            if (now.pack != was.pack) {
                std::string differs;
                std::set<std::string> ids;
                for (const auto& [id, count] : was.pack)
                    ids.insert(id);
                for (const auto& [id, count] : now.pack)
                    ids.insert(id);
                for (const std::string& id : ids) {
                    const auto before = was.pack.find(id);
                    const auto after = now.pack.find(id);
                    const int had = before == was.pack.end() ? 0 : before->second;
                    const int has = after == now.pack.end() ? 0 : after->second;
                    // The game goes on once loaded: a hungry player eats at once, and the log tells it.
                    if (had != has && had - has != wanderPlayerAteSince(was.log, id))
                        differs += fmt::format("{}{} {} saved, {} loaded", differs.empty() ? "" : ", ", id, had, has);
                }
                if (!differs.empty())
                    wrong += "the pack holds other things than it held when saved (" + differs + "); ";
            }
            if (MessageLog::instance().lines.empty())
                wrong += "the message log is empty; ";
            if (wrong.empty())
                return wrong;
            // The pack alone differing is a fault of its own.
            if (now.region == was.region && now.tile == was.tile && !MessageLog::instance().lines.empty())
                wander->purposeCheck = "reload pack";
            return "expected the game loaded to be the one saved, but " + wrong.substr(0, wrong.size() - 2);
        };
        return Tick::Next;
    });
}

void PlayDriver::addWanderKeyFree(const std::shared_ptr<Wander>& wander)
{
    // An ability's animation holds the keys while it plays, as a text box holds them while it is typed in.
    addWanderWait(wander, "the keyboard, held by an animation or a text box", wanderLongFrames, [this] {
        return !game.input.keyboardCaptured || currentScreen() != ScreenId::Game ||
               wanderPlayerState() != PlayerState::Normal;
    });
}

void PlayDriver::addWanderPress(const std::shared_ptr<Wander>& wander, std::uint32_t key)
{
    addWanderKeyFree(wander);
    addKeyPress(key);
}

void PlayDriver::addWanderWait(const std::shared_ptr<Wander>& wander, const std::string& what, int frames,
                               std::function<bool()> until)
{
    auto started = std::make_shared<int>(-1);
    auto slept = std::make_shared<int>(0);
    auto sleep = std::make_shared<WanderSleepWatch>();
    auto picking = std::make_shared<int>(-1);
    auto escapeDown = std::make_shared<bool>(false);
    addWait([this, wander, what, frames, until = std::move(until), started, slept, sleep, picking, escapeDown] {
        if (*started < 0)
            *started = frame;
        wanderNoteTile(*wander);
        wander->slept = wander->slept || playerAsleep();
        if (*escapeDown) {
            pushKey(SDLK_ESCAPE, false);
            *escapeDown = false;
        }
        if (until())
            return true;
        // A walk onto a pile ends in the pick-up window, which waits for the player's pick as long as
        // it takes: a player who wanted nothing of it closes it, and the walk has ended.
        if (wanderPlayerState() != wanderPickupState) {
            *picking = -1;
        } else if (*picking < 0) {
            *picking = frame;
        } else if (frame - *picking >= wanderOverlayFrames) {
            pushKey(SDLK_ESCAPE, true);
            *escapeDown = true;
            *picking = -1;
            wander->action += ", closing the pick-up window it ended in";
        }
        // A click on a bed puts the player to sleep: the sleep is judged by its clock.
        if (wanderSleepGoesOn(*wander, *sleep, "waited for " + what)) {
            ++*slept;
            return false;
        }
        if (frame - *started - *slept > frames)
            wanderFail(*wander, fmt::format("waited {} frames for {}", frames, what));
        return false;
    });
}

bool PlayDriver::wanderSleepGoesOn(Wander& wander, WanderSleepWatch& sleep, const std::string& what)
{
    if (!playerAsleep()) {
        sleep.awake();
        return false;
    }
    Manager& manager = Manager::instance();
    const float fatigue =
        manager.has<Stamina>(playerEntityId) ? manager.getComponent<Stamina>(playerEntityId).fatigue : 0.0f;
    const std::string stuck = sleep.asleep(frame, wanderClockMinutes(), fatigue);
    if (!stuck.empty())
        wanderFail(wander, fmt::format("{}: {}", what, stuck));
    return true;
}

void PlayDriver::addWanderCheck(const std::shared_ptr<Wander>& wander)
{
    auto settled = std::make_shared<int>(-1);
    auto escapeDown = std::make_shared<int>(-1);
    auto slept = std::make_shared<int>(0);
    auto sleep = std::make_shared<WanderSleepWatch>();
    auto settle = std::make_shared<WanderSettleWatch>();
    addWait([this, wander, settled, escapeDown, slept, sleep, settle] {
        if (*settled < 0)
            *settled = frame;
        wanderNoteTile(*wander);
        wander->slept = wander->slept || playerAsleep();
        // The camera glides after the player, and back after a bump, for some frames more.
        if (takesPlayerInput() && cameraStill())
            return true;
        // A menu or overlay the action opened by the way (a click that landed on a button of the
        // interface) is closed next, as a player closes it.
        if (wanderOverlayOpen() && frame - *settled >= wanderOverlayFrames)
            return true;
        // A talk that began after the action's own wait (a walk to someone clicked ended late) is left
        // as a player leaves it.
        const bool talking = wanderPlayerState() == PlayerState::Conversation;
        if (*escapeDown >= 0 && frame - *escapeDown >= 2) {
            pushKey(SDLK_ESCAPE, false);
            *escapeDown = -1;
        } else if (talking && *escapeDown < 0) {
            pushKey(SDLK_ESCAPE, true);
            *escapeDown = frame;
        }
        // A click on a bed puts the player to sleep as the sleep action does: judged by its clock.
        if (wanderSleepGoesOn(*wander, *sleep, "the game did not take the player's input again"))
            ++*slept;
        const int p = playerEntityId;
        Manager& manager = Manager::instance();
        const Kelvane::GridPosition at = p != 0 && manager.entities.contains(p) && manager.has<Position2D>(p)
                                             ? manager.getComponent<Position2D>(p).grid()
                                             : Kelvane::noPosition;
        const std::string stuck =
            settle->waiting(frame - *slept, wander->settleLimit, RegionMap::instance().regionIndex, at);
        if (!stuck.empty()) {
            const int state = p != 0 && manager.has<Player>(p) ? manager.getComponent<Player>(p).state : -1;
            wanderFail(*wander, fmt::format("the game did not take the player's input again {} "
                                            "(screen {}, player state {})",
                                            stuck, currentScreen(), state));
        }
        return false;
    });
    ticks.push_back([this, wander] {
        if (wanderOverlayOpen()) {
            if (++wander->tidies > wanderTidies)
                wanderFail(*wander,
                           fmt::format("the player's state stayed {} after closing what was open {} times",
                                       wanderPlayerState(), wanderTidies));
            addAhead([&] {
                if (RegionMap::instance().regionIndex == -1) {
                    wander->action += ", out of the region";
                    addWanderEnterRegion(wander);
                } else {
                    wander->action += fmt::format(", closing what was open (state {})", wanderPlayerState());
                    addWanderEscape(wander, "what the action opened", 0);
                }
                addWanderCheck(wander);
            });
            return Tick::Next;
        }
        try {
            Manager& manager = Manager::instance();
            const RegionMap& map = RegionMap::instance();
            const int p = player();
            const Kelvane::GridPosition at = playerTile();
            if (map.levelAt(at.z) == nullptr || !map.isInBounds(at))
                wanderFail(*wander, fmt::format("the player stands at ({}, {}, {}) on no loaded level", at.x,
                                                at.y, at.z));
            if (map.isBlocked(manager, at, false, true))
                wanderFail(*wander, fmt::format("the player stands on a tile nobody can stand on: {}",
                                                describeNeighbours(at)));
            const LayerStack& stack = map.tileAt(at);
            if (std::none_of(stack.begin(), stack.end(),
                             [p](const TileLayer& layer) { return layer.entityId == p; }))
                wanderFail(*wander,
                           fmt::format("the player has no layer on its tile ({}, {}, {})", at.x, at.y, at.z));
            // A second layer elsewhere is drawn and bumped into as the player.
            if (const LocalMap* level = map.levelAt(at.z))
                for (int x = 0; x < level->width(); ++x)
                    for (int y = 0; y < level->height(); ++y) {
                        const LayerStack& other =
                            level->tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                        if ((x != at.x || y != at.y) &&
                            std::any_of(other.begin(), other.end(),
                                        [p](const TileLayer& l) { return l.entityId == p; }))
                            wanderFail(
                                *wander,
                                fmt::format("the player standing at ({}, {}, {}) has a layer at ({}, {}) too",
                                            at.x, at.y, at.z, x, y));
                    }
            const Frame& shown = readFrame();
            if (wander->pictureDue)
                wanderPicture(*wander);
            bool plain = true;
            for (std::size_t i = 3; i < shown.pixels.size() && plain; ++i)
                plain = shown.pixels[i] == shown.pixels[i % 3];
            if (plain)
                wanderFail(*wander, "the window shows one colour");
            std::string why;
            if (!playerDrawn(shown, why)) {
                if (++wander->hiddenFrames < wanderHiddenFrames)
                    return Tick::Again;
                wanderFail(*wander, fmt::format("{} for {} frames; the tile and its neighbours: {}; {}", why,
                                                wander->hiddenFrames, describeNeighbours(at),
                                                describeTileDrawing(at)));
            }
            if (wander->hiddenFrames > 0)
                std::printf("play: the player's tile showed only the ground for %d frames\n",
                            wander->hiddenFrames);
            wander->hiddenFrames = 0;
            if (wanderCheckCreatures(*wander, shown) == Tick::Again)
                return Tick::Again;
            const std::string errors = newErrorLines(wander->errorOffset);
            if (!errors.empty())
                wanderFail(*wander, "logs/errors.log holds error lines:\n" + errors);
            // What the action was for.
            if (const std::string wrong = wanderJudgeCrossings(*wander); !wrong.empty())
                wanderPurposeFailed(*wander, "crossing", wrong);
            if (wander->purpose) {
                const std::function<std::string()> purpose = std::move(wander->purpose);
                wander->purpose = nullptr;
                if (const std::string wrong = purpose(); !wrong.empty())
                    wanderPurposeFailed(*wander, wander->purposeCheck, wrong);
            }
        } catch (const PlayFailure&) {
            throw;
        } catch (const std::exception& e) {
            wanderFail(*wander, e.what());
        }
        const int region = RegionMap::instance().regionIndex;
        ++wander->done;
        if (wander->checkedRegion >= 0 && region != wander->checkedRegion)
            wander->action += fmt::format(", into region {}", region);
        wander->checkedRegion = region;
        const std::uint32_t now = SDL_GetTicks();
        std::printf("play: action %d, %s, took %.1f s, %d frames\n", wander->done, wander->action.c_str(),
                    static_cast<double>(now - wander->actionStarted) / 1000.0, frame - wander->actionFrame);
        std::fflush(stdout);
        wander->actionStarted = now;
        wander->actionFrame = frame;
        wander->recent.push_back(fmt::format("{}: {}", wander->done, wander->action));
        while (wander->recent.size() > wanderRecentActions)
            wander->recent.pop_front();
        addAhead([this, wander] { addWanderAction(wander); });
        return Tick::Next;
    });
}

void PlayDriver::wanderFail(const Wander& wander, const std::string& what)
{
    std::string recent;
    for (const std::string& line : wander.recent)
        recent += "\n  " + line;
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    if (p != 0 && manager.entities.contains(p) && manager.has<Actor>(p)) {
        const std::deque<Action>& queue = manager.getComponent<Actor>(p).actionQueue;
        recent += fmt::format("\nthe player's actions queued: {}", queue.size());
        for (const Action& action : queue)
            recent += fmt::format(" \"{}\" (type {})", action.name, action.type);
    }
    if (game.input.keyboardCaptured || game.input.textEntryActive) {
        float blocking = 0.0f;
        for (const auto& system : manager.systems)
            if (const auto* animations = dynamic_cast<const AbilityAnimationProcessor*>(system.get()))
                blocking = animations->player.blockingTime;
        recent +=
            fmt::format("\nthe keyboard is held{}{}", game.input.textEntryActive ? ", text being typed" : "",
                        blocking > 0.0f ? fmt::format(", an animation blocking for {:.0f} ms more", blocking)
                                        : ", by no animation");
    }
    // Where the player stands and what it has, before the action and now, and the log's last lines.
    const auto described = [](const WanderSnapshot& s) {
        return fmt::format("region {} at ({}, {}, {}) facing ({}, {}), health {:.1f}, stamina spent {:.1f}, "
                           "fatigue {:.1f}, day {} minute {:.0f}, state {}",
                           s.region, s.tile.x, s.tile.y, s.tile.z, s.facing.x, s.facing.y, s.health, s.stamina,
                           s.fatigue, s.day, s.minute, s.state);
    };
    recent += "\nthe player before the action: " + described(wander.before);
    recent += "\nthe player now: " + described(wanderSnapshot());
    const std::vector<std::string> lines = wanderLinesSince({});
    recent += "\nthe message log's last lines:";
    for (std::size_t i = lines.size() - std::min(lines.size(), wanderFailLogLines); i < lines.size(); ++i)
        recent += "\n  " + lines[i];
    // The entities an error line names ("Entity 16441 ..."), as they stand now.
    for (std::size_t at = what.find("Entity "); at != std::string::npos; at = what.find("Entity ", at + 7)) {
        const int e = std::atoi(what.c_str() + at + 7);
        if (e == 0 || recent.find(fmt::format("\nentity {}:", e)) != std::string::npos)
            continue;
        if (!manager.entities.contains(e)) {
            recent += fmt::format("\nentity {}: gone", e);
            continue;
        }
        const std::string definition = manager.has<Name>(e) ? manager.getComponent<Name>(e).definitionId : "?";
        const Kelvane::GridPosition there =
            manager.has<Position2D>(e) ? manager.getComponent<Position2D>(e).grid() : Kelvane::noPosition;
        recent += fmt::format("\nentity {}: {} ({}){} at ({}, {}, {}), health {:.1f}", e, wanderName(e), definition,
                              e == p ? ", the player" : "", there.x, there.y, there.z, healthOf(e));
        if (manager.has<Actor>(e))
            for (const Action& action : manager.getComponent<Actor>(e).actionQueue)
                recent += fmt::format(" \"{}\" (type {})", action.name, action.type);
    }
    playFail(fmt::format("the wanderer with seed {} failed at action {} of {} ({}): {}\nits last actions:{}",
                         wander.seed, wander.done + 1, wander.total, wander.action, what, recent));
}

std::string PlayDriver::newErrorLines(std::size_t& offset) const
{
    std::ifstream log("logs/errors.log", std::ios::binary);
    if (!log)
        return {};
    log.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(log.tellg());
    if (size < offset)
        offset = 0;
    log.seekg(static_cast<std::streamoff>(offset));
    std::string line;
    std::string found;
    while (std::getline(log, line))
        if (line.find("[error]") != std::string::npos || line.find("[critical]") != std::string::npos)
            found += line + "\n";
    offset = size;
    return found;
}

std::vector<int> PlayDriver::creaturesNear(int reach, bool talkers, bool anywhere) const
{
    std::vector<int> found = playCreaturesNear(Manager::instance(), player(), reach, talkers);
    // On the window, where a player sees and clicks them.
    if (!anywhere)
        std::erase_if(found, [this](int e) {
            return !tileClickable(Manager::instance().getComponent<Position2D>(e).grid());
        });
    return found;
}

bool PlayDriver::takesPlayerInput() const
{
    if (currentScreen() != ScreenId::Game)
        return false;
    const int p = playerEntityId;
    Manager& manager = Manager::instance();
    if (p == 0 || !manager.entities.contains(p) || !manager.has<Player>(p))
        return false;
    // While an animation plays out the game holds the presses made meanwhile, and takes them after it.
    if (game.input.pressesHeld)
        return false;
    return manager.getComponent<Player>(p).state == PlayerState::Normal && playerIdle();
}
