// The wanderer's talks: to somebody near, a row of the conversation picked (or the one that opens the
// trading overlay), and away again. Each row chosen is judged by what it answers or opens: a row the
// game offers answers in words, not with a lead-in that goes nowhere or a note that it cannot be done
// yet, and a row that promises a trade or a passage opens it or says why not.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "Kelvane/text/Markup.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/ScreenId.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/social/Conversation.h"
#include "data/social/ConversationDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/conversation/Conversing.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayWander.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

// Clicks on somebody to talk to before the wanderer turns away: a partner going about their day can
// take a few.
constexpr int wanderTalkClicks = 5;
// Frames a partner standing on the player's tile is given to step off it before the click.
constexpr int wanderTalkStepOffFrames = 60;
// Frames a row is given to answer or open what it opens.
constexpr int wanderRowFrames = 10;

const Conversing* wanderConversing()
{
    for (const auto& system : Manager::instance().systems)
        if (const auto* found = dynamic_cast<const Conversing*>(system.get()))
            return found;
    return nullptr;
}

// The step of the conversation a row's words lead to; null for a row of no step (a place to be shown
// the way to, a trainer).
std::shared_ptr<Conversation> wanderRowStep(const std::string& text)
{
    for (const auto& [id, step] : ConversationDatabase::instance().byId)
        if (step->text == text)
            return step;
    return nullptr;
}

// What the partner says now: the step's answer with the notice under it, as the overlay draws them.
std::string wanderShownAnswer(Conversing& talk)
{
    if (!talk.current)
        return {};
    std::string text = talk.substitutePlaceholders(Kelvane::escapeMarkup(talk.current->answerPositive));
    if (!talk.notice.text.empty())
        text += (text.empty() ? "" : " ") + talk.notice.text;
    Kelvane::ColorRanges colours;
    std::vector<Kelvane::TextLink> links;
    Kelvane::parseMarkup(text, Kelvane::Color(), colours, links);
    return text;
}

bool wanderEndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Words a player cannot act on: nothing, a lead-in that stops, a placeholder left in, or a note that
// the thing asked cannot be done yet.
bool wanderPlaceholder(const std::string& answer)
{
    return answer.empty() || wanderEndsWith(answer, "...") || wanderEndsWith(answer, "\u2026") ||
           answer.find("{}") != std::string::npos || answer.find("::") != std::string::npos ||
           wanderEndsWith(answer, " yet.");
}

} // namespace

void PlayDriver::addWanderTalk(const std::shared_ptr<Wander>& wander, bool trade)
{
    const std::uint64_t choice = wander->engine();
    const char* verb = trade ? "trade" : "talk";
    wander->action = verb;
    // Those who would answer: a click on anyone else only picks them out.
    const auto answers = [trade](int e) {
        Manager& m = Manager::instance();
        return trade ? playOffersTrade(m, e)
                     : m.has<Name>(e) && ConversationDatabase::instance().hasBeginConversation(
                                             m.getComponent<Name>(e).definitionId);
    };
    // Partners only on another level (a new Tarn's traders are in the cellars under the hall): down the
    // stairs, as a player goes, and back again after the talk.
    auto left = std::make_shared<std::optional<int>>();
    const auto tell = [wander](const std::string& why) { wander->action += ", but " + why; };
    ticks.push_back([this, wander, answers, trade, left, tell] {
        Manager& m = Manager::instance();
        const auto partner = [&](int e) { return answers(e) && (!trade || !m.has<Party>(e)); };
        const std::vector<int> here = creaturesNear(LocalMap::kLevelSide, true, true);
        if (std::any_of(here.begin(), here.end(), partner))
            return Tick::Next;
        if (const std::optional<int> level = playLevelWithPartner(m, player(), partner)) {
            wander->action += fmt::format(", by the stairs to level {}", *level);
            *left = playerTile().z;
            addAhead([&] { addStairsTo(*level, tell); });
        }
        return Tick::Next;
    });
    addWanderSeek(
        wander,
        [this, answers, choice, trade](bool anywhere) {
            std::vector<int> talkers =
                creaturesNear(anywhere ? LocalMap::kLevelSide : wanderFar, true, anywhere);
            std::erase_if(talkers, [&](int e) { return !answers(e); });
            // A trader the player cannot walk to (another level, behind walls), or a companion who came
            // along and trades no more, never begins the talk: as a player would, the wanderer turns to
            // one it can trade with.
            if (trade) {
                const Kelvane::GridPosition from = playerTile();
                std::erase_if(talkers, [&](int e) {
                    Manager& m = Manager::instance();
                    const Kelvane::GridPosition at = m.getComponent<Position2D>(e).grid();
                    return m.has<Party>(e) || at.z != from.z || !RegionMap::instance().isReachable(from, at);
                });
            }
            return wanderPick(talkers, choice, anywhere);
        },
        [this, wander, choice, trade](int other) {
            wander->action += fmt::format(" with {}", wanderName(other));
            addWanderTalkClick(wander, other, 0);
            ticks.push_back([this, wander, choice, trade, other] {
                if (wanderPlayerState() != PlayerState::Conversation) {
                    Manager& m = Manager::instance();
                    const bool there = m.entities.contains(other) && m.has<Position2D>(other);
                    const Kelvane::GridPosition at = there ? m.getComponent<Position2D>(other).grid() : playerTile();
                    const Kelvane::GridPosition from = playerTile();
                    wander->action += there ? fmt::format(", who did not talk ({} tiles away on level {}, the "
                                                          "player on {} in state {})",
                                                          std::max(std::abs(at.x - from.x), std::abs(at.y - from.y)),
                                                          at.z, from.z, wanderPlayerState())
                                            : ", who did not talk (gone)";
                    return Tick::Next;
                }
                addAhead([&] {
                    addWanderRow(wander, trade, choice);
                    // Away again, as a player leaves a conversation.
                    ticks.push_back([this] {
                        if (wanderPlayerState() == PlayerState::Conversation)
                            addAhead([this] { addKeyPress(SDLK_ESCAPE); });
                        return Tick::Next;
                    });
                });
                return Tick::Next;
            });
        },
        ", but nobody in the region answers");
    ticks.push_back([this, left, tell] {
        if (left->has_value() && playerTile().z != **left)
            addAhead([&] { addStairsTo(**left, tell); });
        return Tick::Next;
    });
}

void PlayDriver::addWanderRow(const std::shared_ptr<Wander>& wander, bool trade, std::uint64_t choice)
{
    ticks.push_back([this, wander, trade, choice] {
        const std::vector<const DrawnText*> rows = conversationRows(trade);
        if (rows.empty()) {
            wander->action += trade ? ", who offers no trade" : ", who offers nothing to say";
            return Tick::Next;
        }
        const DrawnText row = *rows[(choice >> 8) % rows.size()];
        const std::string said = row.text.substr(0, 40);
        wander->action += fmt::format(", row \"{}\"", said);
        const std::shared_ptr<Conversation> step = wanderRowStep(row.text);
        const int partner = Manager::instance().getComponent<Player>(player()).interactionTarget;
        addAhead([&] {
            ticks.push_back([wander] {
                wander->before = wanderSnapshot();
                return Tick::Next;
            });
            // On the row's first words: its text area is as wide as the panel, the words that take the
            // click are not.
            addClick([this, row] {
                return onWindow({row.area.x() + std::min(row.area.width / 2.0f, 12.0f), row.area.center().y});
            });
            auto clicked = std::make_shared<int>(frame);
            addWait([this, clicked] {
                return frame - *clicked >= wanderRowFrames || wanderPlayerState() == PlayerState::Trading;
            });
            ticks.push_back([this, wander, step, said, partner, text = row.text] {
                const int state = wanderPlayerState();
                auto* talk = const_cast<Conversing*>(wanderConversing());
                if (state != PlayerState::Conversation || talk == nullptr || !talk->current)
                    return Tick::Next;
                const std::string answer = wanderShownAnswer(*talk);
                if (wanderPlaceholder(answer)) {
                    wanderPurposeFailed(*wander, "talk",
                                        fmt::format("expected the row \"{}\" to answer in words or not to be "
                                                    "offered, but it answered \"{}\"",
                                                    said, answer));
                    return Tick::Next;
                }
                if (!step || talk->current != step)
                    return Tick::Next;
                const auto type = static_cast<ConversationType>(step->type);
                // A yes with nothing opened and no word why.
                const bool promised = talk->notice.text.empty() &&
                                      talk->current->answerPositive == step->answerPositive &&
                                      wanderLinesSince(wander->before.log).empty();
                if (type == ConversationType::Trade && promised)
                    wanderPurposeFailed(
                        *wander, "talk trade",
                        fmt::format("expected the row \"{}\" to open a trade or to say why not, "
                                    "but it answered \"{}\" and the talk goes on",
                                    said, answer));
                // The fare is named in the answer and asked on the row under it, which opens the map.
                if (type == ConversationType::Sail)
                    addAhead([&] { addWanderPassage(wander, said); });
                if (type == ConversationType::HireToParty && Manager::instance().has<Party>(partner)) {
                    const std::vector<const DrawnText*> again = conversationRows(false);
                    if (std::any_of(again.begin(), again.end(),
                                    [&](const DrawnText* r) { return r->text == text; }))
                        wanderPurposeFailed(
                            *wander, "talk", fmt::format("expected the row \"{}\" to be offered no more once {} "
                                                 "came along, but it still is",
                                                 said, wanderName(partner)));
                }
                return Tick::Next;
            });
            if (trade)
                addWanderTrading(wander, choice >> 16);
            // Whatever the row opened (a trade, the map for a passage, a task's tab) is closed again.
            addWanderEscape(wander, fmt::format("what the row \"{}\" opened", said), 0);
        });
        return Tick::Next;
    });
}

void PlayDriver::addWanderPassage(const std::shared_ptr<Wander>& wander, const std::string& said)
{
    ticks.push_back([this, wander, said] {
        const std::string label = MessageDatabase::instance().getMessage(Conversing::kSailRowMessage).text;
        const std::vector<const DrawnText*> rows = conversationRows(false);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const DrawnText* r) {
            return r->text.find(label) != std::string::npos;
        });
        if (row == rows.end()) {
            wanderPurposeFailed(
                *wander, "talk passage",
                fmt::format("expected the answer to \"{}\" to be followed by the row \"{}\" that "
                            "takes ship, but no such row is offered",
                            said, label));
            return Tick::Next;
        }
        Manager& manager = Manager::instance();
        const std::int64_t gold =
            manager.has<Equipment>(player()) ? manager.getComponent<Equipment>(player()).gold : 0;
        wander->action += ", then the passage row";
        const Kelvane::Rect area = (*row)->area;
        addAhead([&] {
            addClick([this, area] {
                return onWindow({area.x() + std::min(area.width / 2.0f, 12.0f), area.center().y});
            });
            auto clicked = std::make_shared<int>(frame);
            addWait([this, clicked] {
                return frame - *clicked >= wanderRowFrames ||
                       wanderPlayerState() == PlayerState::WorldMapView;
            });
            ticks.push_back([this, wander, label, gold] {
                const Manager& m = Manager::instance();
                const bool opened = wanderPlayerState() == PlayerState::WorldMapView &&
                                    m.has<Player>(player()) && m.getComponent<Player>(player()).sailing;
                const bool paid = gold >= Conversing::kSailingPrice;
                if (opened != paid)
                    wanderPurposeFailed(
                        *wander, "talk passage",
                        paid ? fmt::format(
                                   "expected the row \"{}\" to open the world map to choose where the ship "
                                   "lands, with {} gold for the fare of {}, but it did not",
                                   label, gold, Conversing::kSailingPrice)
                             : fmt::format(
                                   "expected the row \"{}\" to stay shut with {} gold, short of the fare of "
                                   "{}, but it opened the map",
                                   label, gold, Conversing::kSailingPrice));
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
    // A partner passing over the player's own tile takes no click there: it is given a moment to step
    // off, as a player waits for someone walking by.
    auto waited = std::make_shared<int>(-1);
    addWait([this, other, waited] {
        if (*waited < 0)
            *waited = frame;
        Manager& m = Manager::instance();
        return !m.entities.contains(other) || !m.has<Position2D>(other) ||
               m.getComponent<Position2D>(other).grid() != playerTile() || frame - *waited > wanderTalkStepOffFrames;
    });
    addClick([this, other] {
        Manager& m = Manager::instance();
        if (!m.entities.contains(other) || !m.has<Position2D>(other))
            return tileOnWindow(playerTile());
        return tileOnWindow(m.getComponent<Position2D>(other).grid());
    });
    // Counted from the click on: the walk there keeps the player busy until the talk begins.
    auto started = std::make_shared<int>(-1);
    addWait([this, wander, started] {
        if (*started < 0)
            *started = frame;
        // The walk there may cross the region and go over its edge: each tile is noted on the way.
        wanderNoteTile(*wander);
        return wanderPlayerState() == PlayerState::Conversation || (playerIdle() && frame - *started > 10) ||
               frame - *started > wanderLongFrames;
    });
    ticks.push_back([this, wander, other, clicks] {
        Manager& m = Manager::instance();
        if (wanderPlayerState() == PlayerState::Normal && clicks + 1 < wanderTalkClicks &&
            m.entities.contains(other))
            addAhead([&] { addWanderTalkClick(wander, other, clicks + 1); });
        return Tick::Next;
    });
}

std::vector<const PlayDriver::DrawnText*> PlayDriver::conversationRows(bool trade) const
{
    const Conversing* talk = wanderConversing();
    std::vector<const DrawnText*> rows;
    if (talk == nullptr)
        return rows;
    // The rows of the conversation's current step that open the trading overlay, by their texts.
    std::vector<std::string> tradeTexts;
    if (trade && talk->current != nullptr) {
        const ConversationDatabase& conversations = ConversationDatabase::instance();
        for (const std::string& id : talk->current->options)
            if (const auto found = conversations.byId.find(id);
                found != conversations.byId.end() &&
                found->second->type == static_cast<int>(ConversationType::Trade))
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
