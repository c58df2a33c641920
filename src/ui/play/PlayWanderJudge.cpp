// How the wanderer judges what an action did: the player before and after it, the lines the message
// log gained, the crossings of a region's edge, and the creatures the player sees, drawn where they
// stand.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "Kelvane/text/Markup.h"
#include "components/ActionNames.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/MoveAnimation.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "systems/actions/ActionSelector.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayWander.h"

namespace {

// Lines of the log a mark keeps, to find its place again after the log was cut short.
constexpr std::size_t wanderMarkLines = 4;
// The last tile seen before a crossing lies this close to the edge crossed: a step's glide may hide
// the edge tile itself.
constexpr int wanderEdgeReach = 2;
// A creature's tile shows something standing this share of it at least, this far from the ground's
// colour: a beast's glyph is a thin letter, dimmed at night, where bare ground shows nothing.
constexpr double wanderCreatureCover = 0.02;
constexpr int wanderCreatureContrast = 16;
// A creature shown as bare ground for a blink (a frame between two states) is no fault a player sees.
constexpr int wanderCreatureHiddenFrames = 30;
// A blow from further than this is a shot, whose shooter may stand out of sight.
constexpr int wanderStrikeReach = 1;

// The border of the region nearest the tile, as the heading a walk over it takes, and how far away.
std::pair<glm::ivec2, int> wanderNearestEdge(const Kelvane::GridPosition& tile, int lastX, int lastY)
{
    const std::pair<glm::ivec2, int> edges[] = {
        {{-1, 0}, tile.x}, {{1, 0}, lastX - tile.x}, {{0, -1}, tile.y}, {{0, 1}, lastY - tile.y}};
    return *std::min_element(std::begin(edges), std::end(edges),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
}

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

WanderLogMark wanderLogMark()
{
    const std::vector<Kelvane::TextLabel>& lines = MessageLog::instance().lines;
    WanderLogMark mark;
    mark.size = lines.size();
    for (std::size_t i = lines.size() - std::min(lines.size(), wanderMarkLines); i < lines.size(); ++i)
        mark.tail.push_back(lines[i].text);
    return mark;
}

std::vector<std::string> wanderLinesSince(const WanderLogMark& mark)
{
    const std::vector<Kelvane::TextLabel>& lines = MessageLog::instance().lines;
    const std::size_t n = mark.tail.size();
    // The index past the mark's last line: where it was, or lower once the log dropped its oldest lines.
    const auto tailEndsAt = [&](std::size_t end) {
        if (end < n || end > lines.size())
            return false;
        for (std::size_t k = 0; k < n; ++k)
            if (lines[end - n + k].text != mark.tail[k])
                return false;
        return true;
    };
    std::size_t first = 0;
    if (n > 0) {
        for (std::size_t end = std::min(mark.size, lines.size()); end >= n; --end)
            if (tailEndsAt(end)) {
                first = end;
                break;
            }
    }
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
    snap.region = RegionMap::instance().regionIndex;
    snap.state = wanderPlayerState();
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    if (p == 0 || !manager.entities.contains(p))
        return snap;
    if (manager.has<Position2D>(p))
        snap.tile = manager.getComponent<Position2D>(p).grid();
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

void PlayDriver::wanderPurposeFailed(Wander& wander, const std::string& what)
{
    static const bool goOn = std::getenv("TOLVREN_WANDER_GO_ON") != nullptr;
    if (!goOn)
        wanderFail(wander, what);
    ++wander.failedPurposes;
    std::printf("play: purpose failed: seed %llu, action %d (%s): %s\n",
                static_cast<unsigned long long>(wander.seed), wander.done + 1, wander.action.c_str(),
                what.c_str());
    try {
        savePicture(fmt::format("purpose-{}", wander.done + 1));
    } catch (const std::exception& e) {
        std::printf("play: no picture of it: %s\n", e.what());
    }
    std::fflush(stdout);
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
    if (wander.seenRegion >= 0 && region != wander.seenRegion)
        wander.crossings.push_back({wander.seenRegion, wander.seenTile, region, at});
    wander.seenRegion = region;
    wander.seenTile = at;
}

std::string PlayDriver::wanderJudgeCrossings(Wander& wander) const
{
    std::string wrong;
    const RegionMap& map = RegionMap::instance();
    const int lastX = map.width() - 1;
    const int lastY = map.height() - 1;
    for (const WanderCrossing& crossing : wander.crossings) {
        // A fall that woke the player at home, a door to a place: no walk over an edge.
        const auto [heading, distance] = wanderNearestEdge(crossing.from, lastX, lastY);
        if (crossing.from.z != 0 || distance > wanderEdgeReach)
            continue;
        std::printf("play: over the %s of region %d at (%d, %d) into region %d at (%d, %d, %d)\n",
                    wanderEdgeName(heading).c_str(), crossing.fromRegion, crossing.from.x, crossing.from.y,
                    crossing.toRegion, crossing.arrival.x, crossing.arrival.y, crossing.arrival.z);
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
    for (const int e : seen) {
        const Kelvane::GridPosition there = manager.getComponent<Position2D>(e).grid();
        const LayerStack& stack = map.tileAt(there);
        const auto layer =
            std::find_if(stack.begin(), stack.end(), [e](const TileLayer& l) { return l.entityId == e; });
        // Under way between two tiles, or off the part of the map a player can see and click.
        if (layer == stack.end() || layer->moving || layer->hidden ||
            (manager.has<MoveAnimation>(e) && manager.getComponent<MoveAnimation>(e).kind != 0) ||
            !tileClickable(there))
            continue;
        const std::string name = wanderName(e);
        const std::string definition = manager.getComponent<Name>(e).definitionId;
        const bool striker = struck && health.killer == e && wanderChebyshev(there, at) <= wanderStrikeReach;
        if (!layer->visible) {
            if (striker)
                wanderPurposeFailed(
                    wander, fmt::format("expected the {} ({}) that struck the player from ({}, {}) to "
                                        "be drawn there, but its tile is out of the player's view "
                                        "(the player stands at ({}, {}))",
                                        name, definition, there.x, there.y, at.x, at.y));
            continue;
        }
        std::string why;
        if (tileDrawn(shown, there, name, wanderCreatureCover, wanderCreatureContrast, why)) {
            wander.hiddenCreatures.erase(e);
            continue;
        }
        if (++wander.hiddenCreatures[e] < wanderCreatureHiddenFrames)
            return Tick::Again;
        wander.hiddenCreatures.erase(e);
        wanderPurposeFailed(wander,
                            fmt::format("expected the {} ({}) in the player's view to be drawn at its tile, "
                                        "but {}; {}",
                                        name, definition, why, describeTileDrawing(there)));
    }
    return Tick::Next;
}
