// The "talk" step: the player walks beside the nearest creature that offers trade (or takes crafting
// orders) and talks to it, as a player clicks it twice (the first click picks it, the second walks there and starts the talk).

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <fmt/format.h>

#include "components/ArtificialIntelligence.h"
#include "components/Health.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/social/ConversationDatabase.h"
#include "systems/crafting/CraftingOrders.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayMenuSteps.h"
#include "ui/play/PlayWorldChecks.h"

bool playOffersTrade(Manager& manager, int entity)
{
    if (!manager.has<Member>(entity) || !playInRegionHere(manager, entity) || !manager.has<Name>(entity) ||
        !manager.has<ArtificialIntelligence>(entity) ||
        (manager.has<Health>(entity) && manager.getComponent<Health>(entity).current <= 0.0f))
        return false;
    const int family = manager.getComponent<Member>(entity).family;
    if (family <= 0)
        return false;
    FactionRegistry& factions = FactionRegistry::instance();
    {
        WorldReadLock guard(factions.lock);
        if (!factions.families.contains(family))
            return false;
    }
    return ConversationDatabase::instance().hasBeginConversation(manager.getComponent<Name>(entity).definitionId);
}

namespace {

std::optional<CraftingOrder> latestOrder(int player)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    std::shared_lock guard(buildings.lock);
    const std::vector<CraftingOrder> orders = buildings.getPlayerOrders(static_cast<unsigned>(player));
    const auto latest = std::max_element(orders.begin(), orders.end(),
                                         [](const CraftingOrder& a, const CraftingOrder& b) { return a.id < b.id; });
    if (latest == orders.end())
        return std::nullopt;
    return *latest;
}

// The crafter of the player's latest order, 0 with none: a talk with "the crafter" goes back to it.
int crafterOfLatestOrder(int player)
{
    const std::optional<CraftingOrder> latest = latestOrder(player);
    return latest ? static_cast<int>(latest->crafter) : 0;
}

bool wantedPartner(Manager& manager, int entity, bool crafterOnly, int ordered, const std::string& recipe)
{
    if (!playOffersTrade(manager, entity))
        return false;
    if (!crafterOnly)
        return true;
    if (ordered != 0)
        return entity == ordered;
    return takesOrders(manager, entity) && (recipe.empty() || canMakeForOrder(manager, entity, recipe));
}

// Why none of the region's people would do, so a failure names what stood in the way.
std::string whyNobodyTrades(Manager& manager, int player, const Kelvane::GridPosition& from, bool crafterOnly,
                            const std::string& recipe)
{
    const int region = manager.getComponent<Position2D>(player).region;
    int here = 0;
    int traders = 0;
    int elsewhere = 0;
    int apart = 0;
    for (const int entity : manager.getStorage<Member>().direct) {
        if (entity == player || !manager.has<Position2D>(entity) ||
            manager.getComponent<Position2D>(entity).region != region)
            continue;
        ++here;
        if (!wantedPartner(manager, entity, crafterOnly, crafterOnly ? crafterOfLatestOrder(player) : 0, recipe))
            continue;
        ++traders;
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
        if (at.z != from.z)
            ++elsewhere;
        else if (!RegionMap::instance().isReachable(from, at))
            ++apart;
    }
    return fmt::format(
        "{} people in the region, {} of them offering trade{}, {} on another level, {} out of reach", here,
        traders, crafterOnly ? " and taking orders" : "", elsewhere, apart);
}

// The player's own level when a partner can be walked to there; else another level of the region that
// holds one and that stairs from here lead to.
int partnerLevel(Manager& manager, int player, const Kelvane::GridPosition& from, bool crafterOnly,
                 const std::string& recipe)
{
    const int ordered = crafterOnly ? crafterOfLatestOrder(player) : 0;
    std::optional<int> other;
    for (const int entity : manager.getStorage<Member>().direct) {
        if (entity == player || !wantedPartner(manager, entity, crafterOnly, ordered, recipe))
            continue;
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
        if (at.z == from.z && RegionMap::instance().isReachable(from, at))
            return from.z;
        if (at.z != from.z && !other && playStairsTo(manager, player, at.z) != 0)
            other = at.z;
    }
    return other.value_or(from.z);
}

} // namespace

std::optional<bool> playLatestOrderDone(int player)
{
    const std::optional<CraftingOrder> latest = latestOrder(player);
    if (!latest)
        return std::nullopt;
    return latest->done;
}

void PlayDriver::addTalk(bool crafterOnly, const std::string& recipe)
{
    auto partner = std::make_shared<int>(0);
    // Those who would not talk: a partner caught up in a fight or a task is passed over for the next
    // nearest, as a player would turn to someone else.
    auto passedOver = std::make_shared<std::set<int>>();
    const auto pick = [this, partner, passedOver, crafterOnly, recipe] {
        Manager& manager = Manager::instance();
        const int p = player();
        const Kelvane::GridPosition from = playerTile();
        int best = 0;
        int bestReach = std::numeric_limits<int>::max();
        const int ordered = crafterOnly ? crafterOfLatestOrder(p) : 0;
        for (const int entity : manager.getStorage<Member>().direct) {
            if (entity == p || passedOver->contains(entity) || !wantedPartner(manager, entity, crafterOnly, ordered, recipe))
                continue;
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
            const int reach = std::max(std::abs(at.x - from.x), std::abs(at.y - from.y));
            if (at.z != from.z || !RegionMap::instance().isReachable(from, at))
                continue;
            if (reach < bestReach || (reach == bestReach && entity < best)) {
                best = entity;
                bestReach = reach;
            }
        }
        if (best == 0)
            playFail(fmt::format("no creature offering trade{} can be reached from the player ({})",
                                 crafterOnly ? " and taking orders" : "", whyNobodyTrades(manager, p, from, crafterOnly, recipe)));
        *partner = best;
        talkPartner = manager.getComponent<Name>(best).getFullName();
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(best).grid();
        std::printf("play: talking to %s at (%d, %d), %d tiles away\n",
                    manager.getComponent<Name>(best).getFullName().c_str(), at.x, at.y, bestReach);
    };
    // Nobody to walk to on the player's level: down or up the stairs first, as a new Tarn goes down to
    // the traders under the hall.
    ticks.push_back([this, crafterOnly, recipe] {
        const Kelvane::GridPosition from = playerTile();
        const int level = partnerLevel(Manager::instance(), player(), from, crafterOnly, recipe);
        if (level != from.z) {
            std::printf("play: by the stairs from level %d to level %d\n", from.z, level);
            addAhead([&] {
                addStairsTo(level, [](const std::string& why) {
                    playFail(fmt::format("the partners to talk to are on another level, but {}", why));
                });
            });
        }
        return Tick::Next;
    });
    ticks.push_back([pick] {
        pick();
        return Tick::Next;
    });
    const auto where = [this, partner] {
        Manager& manager = Manager::instance();
        if (!manager.entities.contains(*partner) || !manager.has<Position2D>(*partner))
            playFail("the creature to talk to is gone");
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(*partner).grid();
        // A partner under a panel of the interface (the action bar) takes no click: a player walks
        // towards it first, and the view follows.
        if (!tileClickable(at))
            if (const std::optional<Kelvane::GridPosition> step = clickableStepTowards(at))
                return tileOnWindow(*step);
        return tileOnWindow(at);
    };
    for (int click = 0; click < 2; ++click) {
        addWait([this] { return playerIdle(); });
        addClick(where);
    }
    // The partner goes about its day: a click can land where it stood a moment ago, and the player stops
    // there with nobody to talk to. A player clicks again where the partner is now.
    struct Retry
    {
        int attempts = 0;
        int clicked = 0;
        // 0 waiting; 1 to 3 the pointer moved, pressed and released.
        int phase = 0;
        glm::vec2 at{0.0f};
    };
    auto retry = std::make_shared<Retry>();
    ticks.push_back([this, retry] {
        retry->clicked = frame;
        return Tick::Next;
    });
    ticks.push_back([this, where, retry, pick, partner, passedOver] {
        constexpr int playTalkSettleFrames = 30;
        constexpr int playTalkAttempts = 6;
        constexpr std::size_t playTalkPartners = 3;
        if (Manager::instance().getComponent<Player>(player()).state == PlayerState::Conversation)
            return Tick::Next;
        switch (retry->phase) {
        case 0:
            if (!playerIdle() || frame - retry->clicked < playTalkSettleFrames)
                return Tick::Again;
            if (++retry->attempts > playTalkAttempts) {
                passedOver->insert(*partner);
                if (passedOver->size() >= playTalkPartners)
                    playFail(fmt::format("no talk began after {} clicks on each of {} partners", playTalkAttempts + 2,
                                         playTalkPartners));
                pick();
                retry->attempts = 1;
            }
            retry->at = where();
            pushPointer(retry->at, 0);
            break;
        case 1:
            pushPointer(retry->at, 1, 1);
            break;
        default:
            pushPointer(retry->at, 2, 1);
            retry->clicked = frame;
            retry->phase = 0;
            return Tick::Again;
        }
        ++retry->phase;
        return Tick::Again;
    });
}

void PlayDriver::addPartnerLookUp()
{
    if (talkPartner.empty())
        playFail("no talk step has named a partner to look up");
    const std::string name = talkPartner;
    addWait([] { return playKnowledgeSearchPoint().has_value(); });
    addClick([this] {
        const std::optional<glm::vec2> at = playKnowledgeSearchPoint();
        if (!at)
            playFail("the knowledge tab no longer shows its search box");
        return onWindow(*at);
    });
    addTyping(name);
    // Only the list's own row of that name, not the name in a page's text.
    const auto row = [this, name]() -> std::optional<glm::vec2> {
        for (const DrawnText& text : drawn)
            if (text.text == name)
                if (const std::optional<glm::vec2> at = playKnowledgeRowAround(text.area.center()))
                    return at;
        return std::nullopt;
    };
    addWait([row] { return row().has_value(); });
    addClick([this, row, name] {
        const std::optional<glm::vec2> at = row();
        if (!at)
            playFail(fmt::format("the knowledge tab no longer lists \"{}\"", name));
        return onWindow(*at);
    });
}
