// How the wanderer judges what an action did: the player before and after it, the lines the message
// log gained, the crossings of a region's edge, and the creatures the player sees, drawn where they
// stand.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <tuple>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/Markup.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/MoveAnimation.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "systems/actions/ActionSelector.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayWander.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// The last tile seen before a crossing lies this close to the edge crossed: a step's glide may hide
// the edge tile itself.
constexpr int wanderEdgeReach = 2;
// Frames after a crossing its arrival may still read the tile left.
constexpr int wanderArrivalFrames = 10;
// How far from the matching place across the edge an arrival may stand, where that tile is taken, and
// the glide of a step besides.
constexpr int wanderArrivalSlack = 8 + wanderEdgeReach;
// A creature's tile shows something standing this share of it at least, this far from the ground's
// colour: a beast's glyph is a thin letter, dimmed at night, where bare ground shows nothing.
constexpr double wanderCreatureCover = 0.02;
constexpr int wanderCreatureContrast = 16;
// A creature shown as bare ground for a blink (a frame between two states) is no fault a player sees.
constexpr int wanderCreatureHiddenFrames = 30;
// A walk over an edge costs the game's clock less than this (the way over the world map, the step).
constexpr double wanderCrossingMinutes = 24.0 * 60.0;
// A blow from further than this is a shot, whose shooter may stand out of sight.
constexpr int wanderStrikeReach = 1;
// Changes of what the player does kept for a report.
constexpr std::size_t wanderDoingKept = 16;

// Checks that find a known fault of the game not mended yet: each failure is told with its picture and
// the wanderer goes on. Empty once every such fault is mended.
const std::set<std::string> wanderOpenFaults = {};

std::string wanderEdgeName(glm::ivec2 heading)
{
    if (heading.x != 0)
        return heading.x < 0 ? "west edge (x = 0)" : "east edge (the last x)";
    return heading.y < 0 ? "edge at y = 0" : "edge at the last y";
}

} // namespace

int wanderChebyshev(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

std::vector<std::string> wanderReasons(const std::vector<std::string>& lines,
                                       std::initializer_list<int> reports)
{
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        bool report = false;
        for (const int id : reports) {
            const std::string& format = MessageDatabase::instance().getMessage(id).text;
            report = report || (!format.empty() && (wanderLineIs(line, format) || line.ends_with(format)));
        }
        if (!report)
            found.push_back(line);
    }
    return found;
}

std::string wanderName(int entity)
{
    Manager& manager = Manager::instance();
    return manager.entities.contains(entity) && manager.has<Name>(entity)
               ? manager.getComponent<Name>(entity).getFullName()
               : "?";
}

float wanderMinutesSince(const WanderSnapshot& was)
{
    return -WorldClock::instance().minutesUntil(was.minute, was.day, was.year);
}

int wanderEatenSince(const WanderLogMark& mark, const std::string& eater, const std::string& food)
{
    const std::string told =
        fmt::format(fmt::runtime(MessageDatabase::instance().getMessage(wanderEatsMessage).text), eater, food);
    const std::vector<std::string> lines = wanderLinesSince(mark);
    return static_cast<int>(std::count(lines.begin(), lines.end(), told));
}

int wanderPlayerAteSince(const WanderLogMark& mark, const std::string& definition)
{
    const nlohmann::json& found = EntityDatabase::instance().getDefinitionJson(definition);
    const std::string food = found.is_object() && found.contains("name") && found["name"].is_string()
                                 ? found["name"].get<std::string>()
                                 : definition;
    return wanderEatenSince(mark, wanderName(playerEntityId), food);
}

bool wanderDiedSince(const WanderLogMark& mark)
{
    const std::string& death = MessageDatabase::instance().getMessage(wanderKilledMessage).text;
    const std::vector<std::string> lines = wanderLinesSince(mark);
    return !death.empty() && std::any_of(lines.begin(), lines.end(), [&death](const std::string& line) {
               return wanderLineIs(line, death);
           });
}

double wanderClockMinutes()
{
    const WorldClock& clock = WorldClock::instance();
    return (static_cast<double>(clock.year) * clock.daysPerYear + clock.day) * clock.minutesPerDay + clock.minute;
}

std::string WanderSleepWatch::asleep(int frame, double clockMinutes, float fatigue)
{
    if (began_ < 0.0 || clockMinutes != lastMinutes_) {
        if (began_ < 0.0) {
            began_ = clockMinutes;
            leastFatigue_ = fatigue;
            leastSince_ = clockMinutes;
        }
        lastMinutes_ = clockMinutes;
        movedFrame_ = frame;
    }
    if (fatigue < leastFatigue_) {
        leastFatigue_ = fatigue;
        leastSince_ = clockMinutes;
    }
    if (frame - movedFrame_ > wanderSleepFrames)
        return fmt::format("the sleep's clock stood still at minute {:.1f} for {} frames", clockMinutes,
                           frame - movedFrame_);
    // Every minute of sleep takes some fatigue away until none is left; a sleep until dawn or dusk
    // then ends within the day.
    const double standing = clockMinutes - leastSince_;
    if (leastFatigue_ > 0.0f && standing > wanderSleepStallMinutes)
        return fmt::format("the sleep's fatigue stood at {:.1f} for {:.0f} minutes of it ({:.0f} in all)",
                           leastFatigue_, standing, clockMinutes - began_);
    if (leastFatigue_ <= 0.0f && standing > wanderLongestSleepMinutes)
        return fmt::format("the sleep never ended: {:.0f} minutes of it after the fatigue was gone", standing);
    return {};
}

std::string WanderSettleWatch::waiting(int frame, int limit, int region, Kelvane::GridPosition tile)
{
    if (began_ < 0)
        began_ = frame;
    if (began_ == frame || region != region_ || tile != tile_) {
        region_ = region;
        tile_ = tile;
        movedFrame_ = frame;
    }
    if (frame - movedFrame_ > limit)
        return movedFrame_ == began_
                   ? fmt::format("within {} frames", limit)
                   : fmt::format(
                         "within {} frames of the player standing at ({}, {}, {}) after a walk of {} frames",
                         limit, tile.x, tile.y, tile.z, movedFrame_ - began_);
    if (frame - began_ > limit + wanderLongFrames)
        return fmt::format("within {} frames, the player walking on all the while", frame - began_);
    return {};
}

std::string wanderStepJudged(const WanderSnapshot& was, const std::string& what, bool turning)
{
    const WanderSnapshot now = wanderSnapshot();
    if (now.region != was.region || now.tile != was.tile || (turning && now.facing != was.facing))
        return {};
    const std::vector<std::string> lines = wanderLinesSince(was.log);
    if (!lines.empty())
        return {};
    return fmt::format("expected {} to move the player from ({}, {}, {}){}, or the log to say why not, but it "
                       "stands there facing ({}, {}) as before and the log gained no line",
                       what, was.tile.x, was.tile.y, was.tile.z, turning ? " or turn it" : "", now.facing.x,
                       now.facing.y);
}

std::string wanderPlacingJudged(const WanderSnapshot& was, const std::string& definition,
                                const Kelvane::GridPosition& at, bool paidFor, bool stands)
{
    const std::vector<std::string> lines = wanderLinesSince(was.log);
    if ((paidFor && stands) || (!paidFor && !lines.empty()) || wanderDiedSince(was.log))
        return {};
    return fmt::format(
        "expected placing {} at ({}, {}) to stand it there for its materials, or the log to say "
        "why not, but it {} there, the pack and purse {}, and the log has {}",
        definition, at.x, at.y, stands ? "stands" : "is not", paidFor ? "paid" : "paid nothing",
        wanderQuoted(lines));
}

std::map<std::string, int> wanderGroundNear(const std::vector<Kelvane::GridPosition>& around)
{
    Manager& manager = Manager::instance();
    const RegionMap& map = RegionMap::instance();
    std::set<std::tuple<int, int, int>> tiles;
    for (const Kelvane::GridPosition& centre : around)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                tiles.insert({centre.x + dx, centre.y + dy, centre.z});
    std::map<std::string, int> found;
    for (const auto& [x, y, z] : tiles) {
        const Kelvane::GridPosition tile{x, y, z};
        if (!map.isInBounds(tile) || map.levelAt(tile.z) == nullptr)
            continue;
        for (const TileLayer& layer : map.tileAt(tile)) {
            const int e = layer.entityId;
            if (e == 0 || !manager.entities.contains(e) || !manager.has<Item>(e) || !manager.has<Name>(e))
                continue;
            found[manager.getComponent<Name>(e).definitionId] +=
                manager.has<Stackable>(e) ? manager.getComponent<Stackable>(e).count : 1;
        }
    }
    return found;
}

std::string wanderGained(const std::map<std::string, int>& before, const std::map<std::string, int>& after)
{
    std::string text;
    for (const auto& [id, count] : after) {
        const auto was = before.find(id);
        const int more = count - (was == before.end() ? 0 : was->second);
        if (more > 0)
            text += fmt::format("{}{} {}", text.empty() ? "" : ", ", more, id);
    }
    return text;
}

WanderLogMark wanderLogMark()
{
    return {MessageLog::instance().added};
}

std::vector<std::string> wanderLinesSince(const WanderLogMark& mark)
{
    const MessageLog& log = MessageLog::instance();
    const std::vector<Kelvane::TextLabel>& lines = log.lines;
    // Counted, not matched: a line may repeat the ones before it word for word. What the log dropped
    // since cannot be read: the newest it kept.
    const std::size_t since = std::min(log.added - std::min(mark.added, log.added), lines.size());
    const std::size_t first = lines.size() - since;
    std::vector<std::string> found;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string text = lines[i].text;
        Kelvane::ColorRanges colours;
        std::vector<Kelvane::TextLink> links;
        Kelvane::parseMarkup(text, Kelvane::Color(), colours, links);
        found.push_back(text);
    }
    return found;
}

std::string wanderDoing(const std::deque<std::string>& doing)
{
    std::string text;
    for (const std::string& step : doing)
        text += (text.empty() ? "" : " -> ") + step;
    return "the player's state, facing and queue (action types) frame by frame: " + text;
}

std::string wanderQuoted(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return "no line";
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "\"" : ", \"") + line + "\"";
    return text;
}

bool wanderLineIs(const std::string& line, const std::string& format)
{
    // The format's pieces between its "{}" follow one another in the line.
    std::size_t at = 0;
    std::size_t from = 0;
    bool first = true;
    while (true) {
        const std::size_t hole = format.find("{}", from);
        const std::string piece =
            format.substr(from, hole == std::string::npos ? std::string::npos : hole - from);
        if (first) {
            if (line.compare(0, piece.size(), piece) != 0)
                return false;
            at = piece.size();
        } else if (hole == std::string::npos) {
            return line.size() >= at + piece.size() &&
                   line.compare(line.size() - piece.size(), piece.size(), piece) == 0;
        } else {
            const std::size_t found = line.find(piece, at);
            if (found == std::string::npos)
                return false;
            at = found + piece.size();
        }
        if (hole == std::string::npos)
            return at == line.size();
        first = false;
        from = hole + 2;
    }
}

WanderSnapshot wanderSnapshot()
{
    WanderSnapshot snap;
    snap.log = wanderLogMark();
    snap.minute = WorldClock::instance().minute;
    snap.day = WorldClock::instance().day;
    snap.year = WorldClock::instance().year;
    snap.region = RegionMap::instance().regionIndex;
    snap.state = wanderPlayerState();
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    if (p == 0 || !manager.entities.contains(p))
        return snap;
    if (manager.has<Position2D>(p))
        snap.tile = manager.getComponent<Position2D>(p).grid();
    if (manager.has<Sight>(p))
        snap.facing = manager.getComponent<Sight>(p).desiredFacing;
    if (manager.has<Health>(p))
        snap.health = manager.getComponent<Health>(p).current;
    if (manager.has<Stamina>(p)) {
        snap.stamina = manager.getComponent<Stamina>(p).stamina;
        snap.fatigue = manager.getComponent<Stamina>(p).fatigue;
    }
    if (manager.has<Consumer>(p)) {
        const Consumer& needs = manager.getComponent<Consumer>(p);
        snap.food = needs.food;
        snap.water = needs.water;
        snap.hungerStage = needs.hungerStage;
        snap.thirstStage = needs.thirstStage;
    }
    if (manager.has<Equipment>(p)) {
        const Equipment& equipment = manager.getComponent<Equipment>(p);
        const auto count = [&](std::uint32_t held) {
            const int item = static_cast<int>(held);
            if (item == 0 || !manager.entities.contains(item) || !manager.has<Name>(item))
                return;
            snap.pack[manager.getComponent<Name>(item).definitionId] +=
                manager.has<Stackable>(item) ? manager.getComponent<Stackable>(item).count : 1;
        };
        for (const std::uint32_t held : equipment.backpack)
            count(held);
        for (const std::uint32_t held : equipment.slots)
            count(held);
    }
    return snap;
}

bool wanderPlainWalk(int player, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to)
{
    Manager& manager = Manager::instance();
    RegionMap& map = RegionMap::instance();
    if (to == from || to.z != from.z || !map.isInBounds(to))
        return false;
    if (ActionSelector::defaultAction(player, manager, to, false).type != ActionType::Moving)
        return false;
    LocalMap* level = map.levelAt(from.z);
    if (level == nullptr)
        return false;
    level->computeAreas(manager);
    return level->isReachable(from, to);
}

void PlayDriver::wanderPurposeFailed(Wander& wander, const std::string& check, const std::string& what)
{
    static const bool goOn = std::getenv("TOLVREN_WANDER_GO_ON") != nullptr;
    const bool open = wanderOpenFaults.contains(check);
    if (!goOn && !open)
        wanderFail(wander, fmt::format("[{}] {}", check, what));
    ++wander.failedPurposes;
    std::printf("play: purpose failed%s: [%s] seed %llu, action %d (%s): %s\n",
                open ? " (a known fault, not failed)" : "", check.c_str(),
                static_cast<unsigned long long>(wander.seed), wander.done + 1, wander.action.c_str(),
                what.c_str());
    // Out of a drawn frame the picture waits for the check after the action, which reads one: the
    // judgement is not made twice.
    if (frameReadable())
        wanderPicture(wander);
    else
        wander.pictureDue = true;
    std::fflush(stdout);
}

void PlayDriver::wanderPicture(Wander& wander)
{
    wander.pictureDue = false;
    try {
        savePicture(fmt::format("purpose-{}", wander.done + 1));
    } catch (const std::exception& e) {
        std::printf("play: no picture of it: %s\n", e.what());
    }
}

void PlayDriver::wanderNoteTile(Wander& wander) const
{
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    const int region = RegionMap::instance().regionIndex;
    if (region < 0 || p == 0 || !manager.entities.contains(p) || !manager.has<Position2D>(p)) {
        // Off to the world map: a journey, not a walk over an edge.
        wander.seenRegion = -1;
        return;
    }
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(p).grid();
    const double clock = wanderClockMinutes();
    std::string doing = fmt::format("state {} at ({}, {})", wanderPlayerState(), at.x, at.y);
    if (manager.has<Sight>(p)) {
        const Sight& sight = manager.getComponent<Sight>(p);
        doing += fmt::format(" facing ({}, {}) turning to ({}, {}) by {}", sight.facing.x, sight.facing.y,
                             sight.desiredFacing.x, sight.desiredFacing.y, sight.turnDirection);
    }
    if (manager.has<Actor>(p))
        for (const Action& action : manager.getComponent<Actor>(p).actionQueue)
            doing += fmt::format(" {}", action.type);
    // What else holds a click or a key back: an open action ring, an aim, a step under way.
    if (manager.has<Player>(p)) {
        const Player& state = manager.getComponent<Player>(p);
        if (state.menuTarget != Kelvane::noPosition)
            doing += fmt::format(" ring ({}, {})", state.menuTarget.x, state.menuTarget.y);
        if (state.aimEntity != 0)
            doing += fmt::format(" aim {}{}", state.aimEntity,
                                 manager.has<Name>(state.aimEntity) && manager.has<Position2D>(state.aimEntity)
                                     ? ""
                                     : " gone");
    }
    if (manager.has<Moveable>(p) && manager.getComponent<Moveable>(p).grid() != Kelvane::noPosition) {
        const Kelvane::GridPosition step = manager.getComponent<Moveable>(p).grid();
        doing += fmt::format(" step ({}, {})", step.x, step.y);
    }
    if (wander.doing.empty() || wander.doing.back() != doing) {
        wander.doing.push_back(doing);
        if (wander.doing.size() > wanderDoingKept)
            wander.doing.pop_front();
    }
    // Waking at home after a fall passes days of the game's time at once: no walk over an edge.
    if (wander.seenRegion >= 0 && region != wander.seenRegion && clock - wander.seenClock < wanderCrossingMinutes)
        wander.crossings.push_back({wander.seenRegion, wander.seenTile, region, at});
    // A frame or two in the new region may still show the tile left: the arrival is the first other.
    else if (!wander.crossings.empty() && wander.crossings.back().toRegion == region &&
             wander.crossings.back().arrival == wander.crossings.back().from &&
             ++wander.crossings.back().frames <= wanderArrivalFrames)
        wander.crossings.back().arrival = at;
    wander.seenRegion = region;
    wander.seenTile = at;
    wander.seenClock = clock;
}

std::string PlayDriver::wanderJudgeCrossings(Wander& wander) const
{
    std::string wrong;
    const RegionMap& map = RegionMap::instance();
    const int lastX = map.width() - 1;
    const int lastY = map.height() - 1;
    for (const WanderCrossing& crossing : wander.crossings) {
        // A fall that woke the player at home, a door to a place: no walk over an edge.
        if (crossing.from.z != 0)
            continue;
        // Near a corner either edge may be the one crossed: the walk arrived across one of them.
        const std::pair<glm::ivec2, int> edges[] = {{{-1, 0}, crossing.from.x},
                                                    {{1, 0}, lastX - crossing.from.x},
                                                    {{0, -1}, crossing.from.y},
                                                    {{0, 1}, lastY - crossing.from.y}};
        std::optional<glm::ivec2> crossed;
        std::optional<glm::ivec2> nearest;
        for (const auto& [heading, distance] : edges) {
            if (distance > wanderEdgeReach)
                continue;
            if (!nearest)
                nearest = heading;
            // Across the edge crossed, where the walk reached it: never the settlement's middle nor
            // that of the edge.
            const int last = heading.x != 0 ? lastX : lastY;
            const int inside = heading.x < 0 || heading.y < 0 ? last : 0;
            const int across = heading.x != 0 ? crossing.arrival.x : crossing.arrival.y;
            const int along = heading.x != 0 ? crossing.arrival.y : crossing.arrival.x;
            const int leftAlong = heading.x != 0 ? crossing.from.y : crossing.from.x;
            if (crossing.arrival.z == 0 && std::abs(across - inside) <= wanderArrivalSlack &&
                std::abs(along - leftAlong) <= wanderArrivalSlack)
                crossed = heading;
        }
        if (!nearest)
            continue;
        std::printf("play: over the %s of region %d at (%d, %d) into region %d at (%d, %d, %d)\n",
                    wanderEdgeName(crossed.value_or(*nearest)).c_str(), crossing.fromRegion, crossing.from.x,
                    crossing.from.y, crossing.toRegion, crossing.arrival.x, crossing.arrival.y, crossing.arrival.z);
        if (!crossed)
            wrong += fmt::format("{}expected the walk over the {} of region {} at ({}, {}) to arrive across it in "
                                 "region {} at the matching place, but it arrived at ({}, {}, {})",
                                 wrong.empty() ? "" : "; ", wanderEdgeName(*nearest), crossing.fromRegion,
                                 crossing.from.x, crossing.from.y, crossing.toRegion, crossing.arrival.x,
                                 crossing.arrival.y, crossing.arrival.z);
    }
    wander.crossings.clear();
    std::fflush(stdout);
    return wrong;
}

PlayDriver::Tick PlayDriver::wanderCheckCreatures(Wander& wander, const Frame& shown)
{
    Manager& manager = Manager::instance();
    const RegionMap& map = RegionMap::instance();
    const int p = player();
    const Kelvane::GridPosition at = playerTile();
    if (manager.has<Player>(p) && manager.getComponent<Player>(p).viewedLevelOffset != 0)
        return Tick::Next;
    std::vector<int> seen;
    for (const int e : manager.view<Position2D, Glyph, ArtificialIntelligence>()) {
        if (e == p || !manager.has<Health>(e) || manager.getComponent<Health>(e).current <= 0.0f ||
            !manager.has<Name>(e))
            continue;
        const Kelvane::GridPosition there = manager.getComponent<Position2D>(e).grid();
        if (there.z == at.z)
            seen.push_back(e);
    }
    const Health& health = manager.getComponent<Health>(p);
    const bool struck = health.current < wander.before.health && wander.before.region == map.regionIndex;
    // A card the pointer holds up over the map (an action bar slot's, after a click there) hides what
    // lies beneath, as it would from a player.
    const std::optional<Kelvane::Rect> card = publishedHudArea(kHoverCardArea);
    const auto underCard = [this, &card](const Kelvane::GridPosition& tile) {
        if (!card)
            return false;
        const glm::vec2 centre = tileOnWindow(tile);
        const glm::vec2 side = glm::abs(tileOnWindow({tile.x + 1, tile.y + 1, tile.z}) - centre);
        const glm::vec2 at = onWindow(centre);
        return Kelvane::Rect::overlaps(*card, Kelvane::Rect(at.x - side.x, at.y - side.y, 2.0f * side.x, 2.0f * side.y));
    };
    for (const int e : seen) {
        const Kelvane::GridPosition there = manager.getComponent<Position2D>(e).grid();
        const LayerStack& stack = map.tileAt(there);
        const auto layer =
            std::find_if(stack.begin(), stack.end(), [e](const TileLayer& l) { return l.entityId == e; });
        // Under way between two tiles, or off the part of the map a player can see and click.
        if (layer == stack.end() || layer->moving || layer->hidden ||
            (manager.has<MoveAnimation>(e) && manager.getComponent<MoveAnimation>(e).kind != 0) ||
            !tileClickable(there) || underCard(there))
            continue;
        const std::string name = wanderName(e);
        const std::string definition = manager.getComponent<Name>(e).definitionId;
        const bool striker = struck && health.killer == e && wanderChebyshev(there, at) <= wanderStrikeReach;
        if (!layer->visible) {
            if (striker)
                wanderPurposeFailed(
                    wander, wander.slept ? "sight asleep" : "sight", fmt::format("expected the {} ({}) that struck the player from ({}, {}) to "
                                        "be drawn there, but its tile is out of the player's view "
                                        "(the player stands at ({}, {}))",
                                        name, definition, there.x, there.y, at.x, at.y));
            continue;
        }
        std::string why;
        if (tileDrawn(shown, there, name, wanderCreatureCover, wanderCreatureContrast, 1.0f, why)) {
            wander.hiddenCreatures.erase(e);
            // By its own picture: a beast by its glyph, a person by a face.
            const Glyph& glyph = manager.getComponent<Glyph>(e);
            const bool person = manager.has<Humanoid>(e) && !manager.getComponent<Humanoid>(e).race.empty();
            if (!person && (!glyph.layers.empty() || glyph.frames.empty()))
                wanderPurposeFailed(wander, "drawn",
                                    fmt::format("expected the {} ({}) at ({}, {}), of no people, to be drawn by "
                                                "its own glyph, but it has {} portrait layers over its {} glyph "
                                                "frames",
                                                name, definition, there.x, there.y, glyph.layers.size(),
                                                glyph.frames.size()));
            else if (person && glyph.layers.empty())
                wanderPurposeFailed(wander, "drawn",
                                    fmt::format("expected the {} ({}) at ({}, {}), a person of the {}, to be "
                                                "drawn by a face, but it has no portrait layers",
                                                name, definition, there.x, there.y,
                                                manager.getComponent<Humanoid>(e).race));
            continue;
        }
        if (++wander.hiddenCreatures[e] < wanderCreatureHiddenFrames)
            return Tick::Again;
        wander.hiddenCreatures.erase(e);
        wanderPurposeFailed(wander, "drawn",
                            fmt::format("expected the {} ({}) in the player's view to be drawn at its tile, "
                                        "but {}; {}",
                                        name, definition, why, describeTileDrawing(there)));
    }
    return Tick::Next;
}
