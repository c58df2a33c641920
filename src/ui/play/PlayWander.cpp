// The wanderer: a seeded player who takes random actions, every one a player could take, and after
// each checks that the game is still one a player can go on playing.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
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
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/social/Conversation.h"
#include "data/social/ConversationDatabase.h"
#include "ui/conversation/Conversing.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayWander.h"

namespace {

// Frames the wanderer waits on its work before it walks away from it.
constexpr int wanderWorkFrames = 100;
constexpr int wanderRecentActions = 10;
// A player hidden for a blink (a frame drawn between two states) is no fault a player would see; one
// hidden this long is.
constexpr int wanderHiddenFrames = 30;
constexpr int wanderReloadEvery = 50;
constexpr int wanderHop = 14;
// Enough hops to cross a whole region from its far side: a walk to the edge that stops short of it
// would never take the wanderer into the next region.
constexpr int wanderHops = (LocalMap::kLevelSide + wanderHop - 1) / wanderHop;
// A walk to the edge that a wall or a crowd stops tries this many clicks further to each side in turn,
// this many tiles apart, before it gives up.
constexpr int wanderEdgeTries = 6;
constexpr int wanderSideStep = 3;
// Clicks on somebody to talk to before the wanderer turns away: a partner going about their day can
// take a few.
constexpr int wanderTalkClicks = 5;
// Frames an overlay may stay open after an action before the wanderer closes it, and how often.
constexpr int wanderOverlayFrames = 10;
constexpr int wanderTidies = 3;

// A menu or overlay over the game that takes the player's input: the in-game menu, the building menu,
// the trading overlay.
bool wanderOverlayOpen()
{
    const int state = wanderPlayerState();
    return state == PlayerState::WorldMapView || state == PlayerState::BuildingMenu || state == PlayerState::Trading;
}

struct WanderWeight
{
    WanderKind kind;
    int weight;
};

// Walking comes most often; the rest are the things a player does now and then. A journey over the
// world map costs as much as two walks over an edge, so it comes seldom. The weights are shares of a
// wanderer's actions, dealt in an order the seed shuffles (wanderDeck).
constexpr WanderWeight wanderWeights[] = {
    {WanderKind::Walk, 28},  {WanderKind::ToEdge, 4}, {WanderKind::Travel, 2},   {WanderKind::Click, 12},
    {WanderKind::Talk, 8},   {WanderKind::Trade, 4},  {WanderKind::Produce, 10}, {WanderKind::Rest, 7},
    {WanderKind::Sleep, 4},  {WanderKind::Attack, 8}, {WanderKind::Menu, 3},     {WanderKind::Screen, 10},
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

int wanderPlayerState()
{
    const int p = playerEntityId;
    Manager& manager = Manager::instance();
    return p != 0 && manager.entities.contains(p) && manager.has<Player>(p) ? manager.getComponent<Player>(p).state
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
        std::printf("play: the wanderer %s sets out from region %d with seed %llu for %d actions\n", name.c_str(),
                    RegionMap::instance().regionIndex, static_cast<unsigned long long>(wander->seed), wander->total);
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
    if ((wander->done + 1) % wanderReloadEvery == 0) {
        addWanderReload(wander);
    } else {
        if (wander->deck.empty())
            wander->deck = wanderDeck(wander->engine, wander->total - wander->total / wanderReloadEvery);
        const WanderKind kind = wander->deck[wander->dealt++ % wander->deck.size()];
        switch (kind) {
        case WanderKind::Walk:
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
            wander->action = "rest";
            addKeyPress(wanderKey("r"));
            break;
        case WanderKind::Sleep:
            wander->action = "sleep";
            wander->settleLimit = wanderSleepFrames;
            ticks.push_back([this] {
                pushKey(SDLK_LSHIFT, true);
                return Tick::Next;
            });
            addKeyPress(wanderKey("r"));
            ticks.push_back([this] {
                pushKey(SDLK_LSHIFT, false);
                return Tick::Next;
            });
            break;
        case WanderKind::Attack:
            addWanderAttack(wander);
            break;
        case WanderKind::Menu:
            addWanderMenu(wander);
            break;
        }
    }
    addWanderCheck(wander);
}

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
        addKeyPress(wanderKey("e"));
    const std::uint32_t code = wanderKey(key);
    for (int i = 0; i < steps; ++i) {
        auto pressed = std::make_shared<int>(0);
        addWanderWait(wander, "the player to stand still", wanderLongFrames,
                      [this] { return playerIdle() || currentScreen() != ScreenId::Game; });
        ticks.push_back([this, wander, code, pressed] {
            wander->from = playerTile();
            wander->region = RegionMap::instance().regionIndex;
            pushKey(code, true);
            *pressed = frame;
            return Tick::Next;
        });
        // Held until the step is under way, as a player holds it.
        addWait([this, wander, pressed] {
            Manager& manager = Manager::instance();
            const int p = playerEntityId;
            const bool acting = p != 0 && manager.has<Actor>(p) && !manager.getComponent<Actor>(p).actionQueue.empty();
            return RegionMap::instance().regionIndex != wander->region || playerTile() != wander->from || acting ||
                   frame - *pressed >= 30;
        });
        ticks.push_back([this, code] {
            pushKey(code, false);
            return Tick::Next;
        });
    }
}

// Straight for one edge of the region, a dozen tiles a click, until the walk crosses it or stops.
void PlayDriver::addWanderToEdge(const std::shared_ptr<Wander>& wander, glm::ivec2 heading)
{
    wander->heading = heading;
    wander->hops = 0;
    wander->misses = 0;
    wander->action = fmt::format("walk towards the edge ({}, {})", wander->heading.x, wander->heading.y);
    wander->settleLimit = wanderLongFrames;
    ticks.push_back([wander] {
        wander->region = RegionMap::instance().regionIndex;
        return Tick::Next;
    });
    addWanderHop(wander);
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
        const Kelvane::GridPosition target{std::clamp(at.x + wander->heading.x * wanderHop + across.x * side, 0, last),
                                           std::clamp(at.y + wander->heading.y * wanderHop + across.y * side, 0, last),
                                           at.z};
        wander->from = at;
        ++wander->hops;
        addAhead([&] {
            addClick([this, target] { return tileOnWindow(target); });
            // Until the walk is under way; a slow frame may take a while to start it.
            auto clicked = std::make_shared<int>(frame);
            addWait([this, clicked] { return (frame - *clicked >= 5 && !playerIdle()) || frame - *clicked >= 30; });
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
    addClick([this, dx, dy] {
        const Kelvane::GridPosition at = playerTile();
        return tileOnWindow({at.x + dx, at.y + dy, at.z});
    });
    addWanderLeaveConversation();
}

void PlayDriver::addWanderLeaveConversation()
{
    auto clicked = std::make_shared<int>(-1);
    const auto talking = [] { return wanderPlayerState() == PlayerState::Conversation; };
    addWait([this, clicked, talking] {
        if (*clicked < 0)
            *clicked = frame;
        return talking() || (playerIdle() && frame - *clicked > 20) || frame - *clicked > wanderLongFrames;
    });
    ticks.push_back([this, talking] {
        if (talking())
            addAhead([this] { addKeyPress(SDLK_ESCAPE); });
        return Tick::Next;
    });
}

// To the nearest one who talks, a row of the conversation picked at random (or the one that opens the
// trading overlay), and away again.
void PlayDriver::addWanderTalk(const std::shared_ptr<Wander>& wander, bool trade)
{
    const std::uint64_t choice = wander->engine();
    const char* verb = trade ? "trade" : "talk";
    wander->action = verb;
    ticks.push_back([this, wander, choice, trade, verb] {
        // Those who would answer: a click on anyone else only picks them out.
        std::vector<int> talkers = creaturesNear(wanderNear, true);
        std::erase_if(talkers, [trade](int e) {
            Manager& m = Manager::instance();
            return trade ? !playOffersTrade(m, e)
                         : !m.has<Name>(e) ||
                               !ConversationDatabase::instance().hasBeginConversation(m.getComponent<Name>(e).definitionId);
        });
        if (talkers.empty()) {
            wander->action = fmt::format("{}, but nobody is near", verb);
            return Tick::Next;
        }
        const int other = talkers[choice % talkers.size()];
        Manager& manager = Manager::instance();
        wander->action = fmt::format("{} with {}", verb,
                                     manager.has<Name>(other) ? manager.getComponent<Name>(other).getFullName() : "?");
        addAhead([&] {
            addWanderTalkClick(wander, other, 0);
            ticks.push_back([this, wander, choice, trade] {
                if (wanderPlayerState() != PlayerState::Conversation) {
                    wander->action += ", who did not talk";
                    return Tick::Next;
                }
                const std::vector<const DrawnText*> rows = conversationRows(trade);
                addAhead([&] {
                    if (rows.empty()) {
                        wander->action += trade ? ", who offers no trade" : ", who offers nothing to say";
                    } else {
                        const DrawnText row = *rows[(choice >> 8) % rows.size()];
                        wander->action += fmt::format(", row \"{}\"", row.text.substr(0, 40));
                        // On the row's first words: its text area is as wide as the panel, the
                        // words that take the click are not.
                        addClick([this, row] {
                            return onWindow({row.area.x() + std::min(row.area.width / 2.0f, 12.0f),
                                             row.area.center().y});
                        });
                        auto clicked = std::make_shared<int>(frame);
                        addWait([this, clicked] {
                            return frame - *clicked >= 10 || wanderPlayerState() == PlayerState::Trading;
                        });
                        if (trade)
                            addWanderTrading(wander, choice >> 16);
                        // Whatever the row opened (a trade, the map for a passage, a task's tab) is
                        // closed again.
                        addWanderEscape(wander, fmt::format("what the row \"{}\" opened", row.text.substr(0, 40)), 0);
                    }
                    // Away again, as a player leaves a conversation.
                    ticks.push_back([this] {
                        if (wanderPlayerState() == PlayerState::Conversation)
                            addAhead([this] { addKeyPress(SDLK_ESCAPE); });
                        return Tick::Next;
                    });
                });
                return Tick::Next;
            });
        });
        return Tick::Next;
    });
}

// The first click picks the partner out, the next walks there and begins the talk; each is aimed where
// they stand by then, and a partner who walked on is clicked again, as a player follows them.
void PlayDriver::addWanderTalkClick(const std::shared_ptr<Wander>& wander, int other, int clicks)
{
    addWanderWait(wander, "the player to stand still", wanderLongFrames,
                  [this] { return playerIdle() || currentScreen() != ScreenId::Game; });
    addClick([this, other] {
        Manager& m = Manager::instance();
        if (!m.entities.contains(other) || !m.has<Position2D>(other))
            return tileOnWindow(playerTile());
        return tileOnWindow(m.getComponent<Position2D>(other).grid());
    });
    // Counted from the click on: the walk there keeps the player busy until the talk begins.
    auto started = std::make_shared<int>(-1);
    addWait([this, started] {
        if (*started < 0)
            *started = frame;
        return wanderPlayerState() == PlayerState::Conversation || (playerIdle() && frame - *started > 10) ||
               frame - *started > wanderLongFrames;
    });
    ticks.push_back([this, wander, other, clicks] {
        Manager& m = Manager::instance();
        if (wanderPlayerState() == PlayerState::Normal && clicks + 1 < wanderTalkClicks && m.entities.contains(other))
            addAhead([&] { addWanderTalkClick(wander, other, clicks + 1); });
        return Tick::Next;
    });
}

std::vector<const PlayDriver::DrawnText*> PlayDriver::conversationRows(bool trade) const
{
    Manager& manager = Manager::instance();
    const Conversing* talk = nullptr;
    for (const auto& system : manager.systems)
        if (const auto* found = dynamic_cast<const Conversing*>(system.get()))
            talk = found;
    std::vector<const DrawnText*> rows;
    if (talk == nullptr)
        return rows;
    // The rows of the conversation's current step that open the trading overlay, by their texts.
    std::vector<std::string> tradeTexts;
    if (trade && talk->current != nullptr) {
        const ConversationDatabase& conversations = ConversationDatabase::instance();
        for (const std::string& id : talk->current->options)
            if (const auto found = conversations.byId.find(id);
                found != conversations.byId.end() && found->second->type == static_cast<int>(ConversationType::Trade))
                tradeTexts.push_back(found->second->text);
    }
    const Kelvane::Rect& area = talk->optionsArea;
    for (const DrawnText& text : drawn) {
        const float x = text.area.x() + text.area.width / 2.0f;
        const float y = text.area.y() + text.area.height / 2.0f;
        if (x < area.x() || x > area.x() + area.width || y < area.y() || y > area.y() + area.height)
            continue;
        if (!trade || std::find(tradeTexts.begin(), tradeTexts.end(), text.text) != tradeTexts.end())
            rows.push_back(&text);
    }
    return rows;
}

// A production key, then a target beside the player: a producer when one stands there.
void PlayDriver::addWanderProduce(const std::shared_ptr<Wander>& wander)
{
    static const char* const keys[] = {"f", "t", "b"};
    const char* key = keys[Kelvane::randomUpTo(wander->engine, 2)];
    const std::uint64_t choice = wander->engine();
    wander->action = fmt::format("produce with {}", key);
    addKeyPress(wanderKey(key));
    auto pressed = std::make_shared<int>(0);
    ticks.push_back([this, pressed] {
        *pressed = frame;
        return Tick::Next;
    });
    addWait([this, pressed] { return frame - *pressed >= 3; });
    addClick([this, choice] {
        const Kelvane::GridPosition at = playerTile();
        Manager& manager = Manager::instance();
        const RegionMap& map = RegionMap::instance();
        std::vector<Kelvane::GridPosition> producers;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (const TileLayer& layer : map.tileAt({at.x + dx, at.y + dy, at.z}))
                    if (layer.entityId != 0 && manager.has<Producer>(layer.entityId))
                        producers.push_back({at.x + dx, at.y + dy, at.z});
        if (!producers.empty())
            return tileOnWindow(producers[choice % producers.size()]);
        return tileOnWindow({at.x + static_cast<int>(choice % 3) - 1, at.y + static_cast<int>((choice >> 4) % 3) - 1,
                             at.z});
    });
    // A key that offered no target to choose leaves the click to do whatever a click does; a choice
    // still open is given up as a player would.
    ticks.push_back([this] {
        const int p = playerEntityId;
        Manager& manager = Manager::instance();
        if (p != 0 && manager.has<Player>(p) && manager.getComponent<Player>(p).state != PlayerState::Normal &&
            manager.getComponent<Player>(p).state != PlayerState::Conversation)
            addAhead([this] { addKeyPress(SDLK_ESCAPE); });
        return Tick::Next;
    });
    addWanderWalkAway(wander);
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
        const int p = playerEntityId;
        Manager& manager = Manager::instance();
        if (p == 0 || !manager.has<Actor>(p))
            return Tick::Next;
        const std::deque<Action>& queue = manager.getComponent<Actor>(p).actionQueue;
        if (std::none_of(queue.begin(), queue.end(),
                         [](const Action& action) { return action.type == ActionType::Production; }))
            return Tick::Next;
        wander->action += ", walked away from the long work";
        addAhead([this] { addKeyPress(wanderKey("s")); });
        return Tick::Next;
    });
}

void PlayDriver::addWanderAttack(const std::shared_ptr<Wander>& wander)
{
    const std::uint64_t choice = wander->engine();
    wander->action = "attack";
    ticks.push_back([this, wander, choice] {
        const std::vector<int> creatures = creaturesNear(wanderNear, false);
        if (creatures.empty()) {
            wander->action = "attack, but nothing is near";
            return Tick::Next;
        }
        const int target = creatures[choice % creatures.size()];
        Manager& manager = Manager::instance();
        wander->action = fmt::format(
            "attack {}", manager.has<Name>(target) ? manager.getComponent<Name>(target).getFullName() : "?");
        addAhead([this, target] {
            addClick([this, target] {
                Manager& m = Manager::instance();
                if (!m.entities.contains(target) || !m.has<Position2D>(target))
                    return tileOnWindow(playerTile());
                return tileOnWindow(m.getComponent<Position2D>(target).grid());
            });
            addWanderLeaveConversation();
        });
        return Tick::Next;
    });
}

void PlayDriver::addWanderMenu(const std::shared_ptr<Wander>& wander)
{
    wander->action = "open and close the exit menu";
    addKeyPress(SDLK_ESCAPE);
    addWanderWait(wander, "the exit menu", wanderSettleFrames, [this] { return findText("Resume") != nullptr; });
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
    clickCaption("Main Menu");
    waitFor("the main menu", [this] { return currentScreen() == ScreenId::MainMenu; });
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
}

void PlayDriver::addWanderWait(const std::shared_ptr<Wander>& wander, const std::string& what, int frames,
                               std::function<bool()> until)
{
    auto started = std::make_shared<int>(-1);
    auto slept = std::make_shared<int>(0);
    addWait([this, wander, what, frames, until = std::move(until), started, slept] {
        if (*started < 0)
            *started = frame;
        if (until())
            return true;
        // A click on a bed puts the player to sleep: the sleep's frames are judged by the sleep's limit.
        if (playerAsleep() && *slept < wanderSleepFrames) {
            ++*slept;
            return false;
        }
        if (frame - *started - *slept > frames)
            wanderFail(*wander, fmt::format("waited {} frames for {}", frames, what));
        return false;
    });
}

void PlayDriver::addWanderCheck(const std::shared_ptr<Wander>& wander)
{
    auto settled = std::make_shared<int>(-1);
    auto escapeDown = std::make_shared<int>(-1);
    addWait([this, wander, settled, escapeDown] {
        if (*settled < 0)
            *settled = frame;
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
        // A click on a bed puts the player to sleep as the sleep action does.
        const int limit = playerAsleep() ? std::max(wander->settleLimit, wanderSleepFrames) : wander->settleLimit;
        if (frame - *settled > limit) {
            const int p = playerEntityId;
            Manager& manager = Manager::instance();
            const int state = p != 0 && manager.has<Player>(p) ? manager.getComponent<Player>(p).state : -1;
            wanderFail(*wander, fmt::format("the game did not take the player's input again within {} frames "
                                            "(screen {}, player state {})",
                                            limit, currentScreen(), state));
        }
        return false;
    });
    ticks.push_back([this, wander] {
        if (wanderOverlayOpen()) {
            if (++wander->tidies > wanderTidies)
                wanderFail(*wander, fmt::format("the player's state stayed {} after closing what was open {} times",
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
                wanderFail(*wander, fmt::format("the player stands at ({}, {}, {}) on no loaded level", at.x, at.y, at.z));
            if (map.isBlocked(manager, at, false, true))
                wanderFail(*wander, fmt::format("the player stands on a tile nobody can stand on: {}",
                                                describeNeighbours(at)));
            const LayerStack& stack = map.tileAt(at);
            if (std::none_of(stack.begin(), stack.end(), [p](const TileLayer& layer) { return layer.entityId == p; }))
                wanderFail(*wander, fmt::format("the player has no layer on its tile ({}, {}, {})", at.x, at.y, at.z));
            // A second layer elsewhere is drawn and bumped into as the player.
            if (const LocalMap* level = map.levelAt(at.z))
                for (int x = 0; x < level->width(); ++x)
                    for (int y = 0; y < level->height(); ++y) {
                        const LayerStack& other = level->tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                        if ((x != at.x || y != at.y) &&
                            std::any_of(other.begin(), other.end(), [p](const TileLayer& l) { return l.entityId == p; }))
                            wanderFail(*wander, fmt::format("the player standing at ({}, {}, {}) has a layer at ({}, {}) too",
                                                            at.x, at.y, at.z, x, y));
                    }
            const Frame& shown = readFrame();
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
            const std::string errors = newErrorLines(wander->errorOffset);
            if (!errors.empty())
                wanderFail(*wander, "logs/errors.log holds error lines:\n" + errors);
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

std::vector<int> PlayDriver::creaturesNear(int reach, bool talkers) const
{
    Manager& manager = Manager::instance();
    const int p = player();
    const Kelvane::GridPosition at = playerTile();
    std::vector<int> found;
    for (const int e : manager.view<Position2D, Health>()) {
        if (e == p || manager.getComponent<Health>(e).current <= 0.0f ||
            (talkers && !manager.has<Dialogue>(e)) || (!talkers && !manager.has<ArtificialIntelligence>(e)))
            continue;
        const Kelvane::GridPosition there = manager.getComponent<Position2D>(e).grid();
        if (there.z == at.z && std::max(std::abs(there.x - at.x), std::abs(there.y - at.y)) <= reach &&
            RegionMap::instance().isReachable(at, there))
            found.push_back(e);
    }
    std::sort(found.begin(), found.end());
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
    return manager.getComponent<Player>(p).state == PlayerState::Normal && playerIdle();
}
